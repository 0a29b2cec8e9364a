// The main window's service client: the login with its publisher list, the
// start-up initialisation, the login button, the connectivity probe, the
// update check and the rights query.
#include <QCoreApplication>

#include "app/App.h"
#include "app/StartupTrace.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/CurlOnDemand.h"
#include "platform/Dialogs.h"
#include "platform/InstallationSettings.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"
#include "service/Login.h"
#include "service/Probe.h"
#include "service/Requests.h"
#include "service/Rights.h"
#include "service/ServiceCall.h"
#include "service/VersionFile.h"
#include "service/window/Startup.h"

std::function<void(const QString& step)> W_Main::serviceStepObserver;

namespace {

void step(const char* name) {
  startuptrace::mark(name);
  if (W_Main::serviceStepObserver) W_Main::serviceStepObserver(QString::fromLatin1(name));
}

void setLogSuccess(bool value) {
  if (App* app = App::existing()) app->logSuccess = value;
}

QString setting(const char* key) {
  return InstallationSettings::value(QString::fromLatin1(key));
}

// The update offer's text: the notice, "Your version:" + running, "Latest
// version:" + published, joined by CR LF.
QString updateMessage(const QString& running, const QString& published) {
  const QString crlf = QStringLiteral("\r\n");
  return Strings::text(QStringLiteral("Strings.updateAvailable")) + crlf +
         Strings::text(QStringLiteral("Strings.yourVersion")) + running + crlf +
         Strings::text(QStringLiteral("Strings.latestVersion")) + published;
}

}  // namespace

bool W_Main::IsConnected() {
  return probe::answered(setting(probe::LoginUrlKey), scaledTimeoutMs(2));
}

void W_Main::PVXlogin() {
  // 1. Offline: nothing is sent, and the login counts as failed.
  if (!IsConnected()) {
    setLogSuccess(false);
    return;
  }
  App::debuglog(QStringLiteral("PVX CORE login"));
  PopupMenu_Publishers->RemoveAllRows();

  // A login that fails leaves no earlier session behind: no key, business
  // labels, roles or publishers of the account that was logged in before.
  auto clearSession = [this] {
    APIkey.clear();
    isPublisher = isPub = isArt = isPSP = isCS = false;
    subCompanyName.clear();
    for (Label* l : {Label_Business, Label_Business2, Label_BusinessCurrency, Label_BusinessCurrencySymbol})
      l->setText(QStringLiteral("-"));
    PopupMenu_Publishers->RemoveAllRows();
    PushButton_Search->setEnabled(false);
  };
  // Whatever fails below, this login did not go through; a key that came
  // from it is this account's and may stay, anything older goes.
  bool newKeyStored = false;
  auto failed = onScopeExit([&] {
    setLogSuccess(false);
    PushButton_Search->setEnabled(false);
    if (!newKeyStored) clearSession();
  });
  const ServiceAnswer answer =
      callService(Request::Login, login::requestBody(TextField_username->text(), TextField_password->text()),
                  logFn(), {int(timeout)});
  if (!answer.accepted()) setLogSuccess(false);
  if (!answer.markerFound) {
    App::debuglog(QStringLiteral("Failed to login to PVX"));
    if (App* app = App::existing(); app && app->o && app->o->isVisible()) app->o->hide();
    return;
  }
  const login::Account account = login::readAccount(answer.json);
  isPublisher = isPub = account.isPublisher;
  isArt = account.isArtist;
  isPSP = account.isPSP;
  isCS = account.isCS;
  subCompanyName = account.companyName;
  if (account.businessLabel) Label_Business->setText(*account.businessLabel);
  if (account.businessIdText) Label_Business2->setText(*account.businessIdText);
  if (account.currencyCode) {
    Label_BusinessCurrency->setText(*account.currencyCode);
    Label_BusinessCurrencySymbol->setText(account.currencySymbol.value_or(QString()));
  }
  if (isCS) RoundRectangle_Upload->setVisible(isPublisher);
  Label_UploadSection->setVisible(isPublisher);
  APIkey = account.apiKey;
  newKeyStored = true;
  App::debuglog(QStringLiteral("Core initialised"));

  step("publisherMedia");
  PVXpublisherMedia();

  // The publisher list is asked for with the login answer itself.
  const ServiceAnswer list = callService(Request::Publishers, answer.json, logFn(), {int(timeout)});
  const login::PublisherList publishers = login::readPublishers(list.json, logFn());
  if (publishers.count < 1) {
    // Logged in, but with nothing to work on: the login did not go through.
    failed.release();
    setLogSuccess(false);
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.noPublishers")));
    return;
  }
  if (publishers.listed) {
    PopupMenu_Publishers->AddRow(Strings::text(QStringLiteral("Strings.All")), QString());
    for (const login::Publisher& p : publishers.publishers) PopupMenu_Publishers->AddRow(p.name, p.id);
    if (publishers.failure) std::rethrow_exception(publishers.failure);
    PushButton_Search->setEnabled(true);
    PopupMenu_Publishers->SetSelectedRowIndex(0);
  }
  App::debuglog(QStringLiteral("PVX login succesfully completed"));
  failed.release();
  setLogSuccess(true);
}

void W_Main::PVXinit() {
  skip = true;
  // Also after a failure, so the size fields don't stay dead for the run.
  auto clearSkip = onScopeExit([this] { skip = false; });
  OverlayMBS* splash = App::existing() ? App::existing()->o.data() : nullptr;

  step("probe");
  // Without its network library the program can reach nothing; that is no
  // missing connection.
  if (const QString missing = curlondemand::problem(); !missing.isEmpty()) {
    App::debuglog(QStringLiteral("PVXError: ") + missing);
    Dialogs::current().message(Strings::text("Strings.NoNetworkLibrary"));
    Dialogs::current().quit(0);
  }
  if (!probe::answered(setting(probe::StartupUrlKey), scaledTimeoutMs(1))) {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.Offline")));
    Dialogs::current().quit(0);
  }
  App::debuglog(QStringLiteral("Internet connected"));
  const QPoint at = splash ? startup::splashTextPosition(splash->width(), splash->height()) : QPoint();
  startup::drawProgress(splash, at, startup::progressText(1));

  step("login");
  PVXlogin();
  step("setInterface");
  setInterface();
  startup::drawProgress(splash, at, startup::progressText(2));
  QCoreApplication::processEvents();

  step("artists");
  PVXartistInit();
  // The stored publisher and artist filters need both lists in place.
  SetFilters();
  step("rates");
  updateExchangeRates();
  startup::drawProgress(splash, at, startup::progressText(3));
  QCoreApplication::processEvents();

  step("checkVersion");
  checkVersion();
  step("categories");
  PVXcategoryInit();
  step("media");
  PVXmediaInit();
}

void W_Main::PushButton_PVXlogin_Action() {
  // The button is off while its sequence runs, so a click that arrives while
  // events run inside it can't start a second one.
  if (waitactions::refused(waitactions::Work::Login)) return;
  const waitactions::Running loggingIn(waitactions::Work::Login);
  PushButton_PVXlogin->setEnabled(false);
  ProgressWheel_login->setVisible(true);
  auto restore = onScopeExit([this] {
    ProgressWheel_login->setVisible(false);
    PushButton_PVXlogin->setEnabled(true);
  });
  pendingevents::runExceptInput();

  step("login");
  PVXlogin();
  if (isPub || isArt) {
    step("publisherDefaults");
    PVXgetPublisherDefaults();
  }
  step("artists");
  PVXartistInit();
  SetFilters();
  step("categories");
  PVXcategoryInit();
  step("rates");
  updateExchangeRates();
  step("setInterface");
  setInterface();
  ProgressWheel_login->setVisible(false);
  pendingevents::runExceptInput();

  if (App::existing() && App::existing()->logSuccess) {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.login")) + QStringLiteral(" OK"));
    SavePrefs();
  } else {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.CheckID")));
  }
}

void W_Main::checkVersion() {
  VersionFileClient client;
  client.AWSaccessKeyId = setting(versioncheck::AccessKeyIdKey);
  client.AWSSecretAccessKey = setting(versioncheck::SecretAccessKeyKey);
  const QString published = client.CheckVersion();
  const QString running = App::Version();
  const versioncheck::Verdict verdict = versioncheck::judge(client, published, running);
  App::debuglog(verdict.logLine);
  if (!verdict.newer) return;
  if (App* app = App::existing(); app && app->o) app->o->Close();
  const int answer = Dialogs::current().caution(
      Strings::text(QStringLiteral("Strings.updateRequired")), updateMessage(running, published.trimmed()),
      {Strings::text(QStringLiteral("Strings.Download_")), Strings::text(QStringLiteral("Strings.Cancel"))});
  if (answer == 0) {
    const QString download = setting(versioncheck::DownloadUrlKey).trimmed();
    if (!download.isEmpty()) Dialogs::current().openWithDesktop(download);
    Dialogs::current().quit(0);
  }
  if (answer == 1) Dialogs::current().quit(0);
}

bool W_Main::PVXcheckRights() {
  return rights::query(TextField_username->text(), TextField_password->text(), double(timeout), logFn());
}
