// The main window's service client: the login with its publisher list, the
// start-up initialisation, the login button, the connectivity probe, the
// update check and the rights query.
#include <QCoreApplication>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "service/JsonRead.h"
#include "service/Login.h"
#include "service/Probe.h"
#include "service/Rights.h"
#include "service/ServiceCall.h"
#include "service/Startup.h"
#include "service/VersionFile.h"

// Told the name of a step just before that step starts, so after an exception the last name
// received is the step that was running. Left empty, the names go nowhere.
std::function<void(const QString& step)> W_Main::serviceStepObserver;

namespace {

using servicejson::boolean;
using servicejson::has;
using servicejson::integer;
using servicejson::CountedList;
using servicejson::countedList;
using servicejson::countMismatch;
using servicejson::member;
using servicejson::text;

void step(const char* name) {
  if (W_Main::serviceStepObserver) W_Main::serviceStepObserver(QString::fromLatin1(name));
}

// The login's outcome travels through this flag, as PVXlogin() returns nothing. Without an App
// object the value is dropped.
void setLogSuccess(bool value) {
  if (App* app = App::existing()) app->logSuccess = value;
}

QString setting(const char* key) {
  return InstallationSettings::value(QString::fromLatin1(key));
}

// Runs a cleanup on every way out of a scope, exceptions included.
template <typename F>
struct OnExit {
  F f;
  // Also runs while an exception unwinds the stack. A destructor is noexcept by default, so a
  // cleanup that throws would end the program.
  ~OnExit() { f(); }
};
// Lets a guard be written as OnExit name{lambda}, since a lambda's type can't be spelled out.
template <typename F>
OnExit(F) -> OnExit<F>;

}  // namespace

// Allows 2 seconds of silence before scaling. With no login address in the settings the answer is
// true and the login goes ahead unprobed.
bool W_Main::IsConnected() {
  return probe::answered(setting(probe::LoginUrlKey), scaledTimeoutMs(2));
}

// Logs in, takes over roles, labels and key from the answer, then fills the publisher popup. The
// result is left in logSuccess. A refused login returns normally, while an exception is passed on
// after the session has been put in order.
void W_Main::PVXlogin() {
  // 1. Offline: nothing is sent, and the login counts as failed.
  if (!IsConnected()) {
    setLogSuccess(false);
    return;
  }
  App::debuglog(QStringLiteral("PVX CORE login"));
  // Emptied before the request, so the rows added further down can't pile up behind those of an
  // earlier login.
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
  // Splits failures in two: before the new key is stored the session is wiped, after it the
  // session is kept. The catch block at the end reads it.
  bool newKeyStored = false;
  try {
    ServiceRequest request;
    request.path = QStringLiteral("/core/apikey");
    request.body = login::requestBody(TextField_username->text(), TextField_password->text());
    request.timeoutSeconds = int(timeout);
    request.refusedPrefix = QStringLiteral("PVXError: API Error:");
    // Letter case is ignored in the test, so this spelling also finds the member "APIKey" that is
    // read below.
    request.marker = QStringLiteral("APIkey");
    const ServiceAnswer answer = ServiceCall(request);
    if (!answer.accepted()) setLogSuccess(false);
    // A refusal, a broken exchange and an oversized answer all arrive here, because ServiceCall()
    // reports the marker missing in each case. The json is unparsed then, so the method has to
    // return before the reads that follow.
    if (!answer.markerFound) {
      App::debuglog(QStringLiteral("Failed to login to PVX"));
      if (App* app = App::existing(); app && app->o && app->o->isVisible()) app->o->hide();
      setLogSuccess(false);
      PushButton_Search->setEnabled(false);
      clearSession();
      return;
    }
    const auto& a = answer.json;

    // The account's roles come with the login answer; the labels below
    // depend on them.
    isPublisher = has(a, "IsPublisher") && boolean(member(a, "IsPublisher"));
    isPub = isPublisher;
    isArt = has(a, "IsArtist") && boolean(member(a, "IsArtist"));
    isPSP = has(a, "IsPSP") && boolean(member(a, "IsPSP"));
    isCS = has(a, "IsCS") && boolean(member(a, "IsCS"));
    // Has to precede the label code, which passes this name to pspBusinessLabel().
    subCompanyName = has(a, "CompanyName") ? text(member(a, "CompanyName")) : QString();

    if (isCS) {
      // In this branch both members are optional, and a label whose member is missing keeps its
      // text.
      if (has(a, "BusinessName")) Label_Business->setText(text(member(a, "BusinessName")));
      if (has(a, "BusinessID"))
        Label_Business2->setText(login::businessIdLabel(text(member(a, "BusinessID"))));
    } else {
      Label_Business->setText(login::pspBusinessLabel(subCompanyName, text(member(a, "BusinessName"))));
      Label_Business2->setText(login::businessIdLabel(text(member(a, "BusinessID"))));
    }
    // The code's presence decides for both currency labels: without it neither is touched.
    if (has(a, "CurrencyCode")) {
      Label_BusinessCurrency->setText(text(member(a, "CurrencyCode")));
      Label_BusinessCurrencySymbol->setText(text(member(a, "CurrencySymbol")));
    }
    if (isCS) RoundRectangle_Upload->setVisible(isPublisher);
    Label_UploadSection->setVisible(isPublisher);

    APIkey = text(member(a, "APIKey"));
    // Set right after the key and not before: if reading "APIKey" throws, the flag is still false
    // and the old session is cleared. From here on, a failure in the media or publisher step keeps
    // the new key.
    newKeyStored = true;
    App::debuglog(QStringLiteral("Core initialised"));

    step("publisherMedia");
    PVXpublisherMedia();

    ServiceRequest publishers;
    publishers.path = QStringLiteral("/pvx/publishers");
    // The complete login answer is sent back as the body, not just the key.
    publishers.body = a;
    publishers.timeoutSeconds = int(timeout);
    publishers.refusedPrefix = QStringLiteral("PVXError: API Error:");
    // No marker is set, so an answer that is no JSON object throws out of ServiceCall() and ends
    // in the catch block below.
    const ServiceAnswer list = ServiceCall(publishers);
    const CountedList publisherList = countedList(list.json, "Publishers");
    const qint64 count = publisherList.count;
    App::debuglog(QStringLiteral("There are %1 publishers linked to this APIkey").arg(count));
    if (count < 1) {
      // Logged in, but with nothing to work on: the login did not go through.
      setLogSuccess(false);
      // Returns without clearSession(): the key, roles and labels just taken over stay, although
      // the login counts as failed.
      Dialogs::current().message(Strings::text(QStringLiteral("Strings.noPublishers")));
      return;
    }
    // When the count is positive but there is no array, the popup stays empty and the search is
    // not enabled here.
    if (publisherList.array) {
      if (const QString mismatch = countMismatch("Publishers", publisherList); !mismatch.isEmpty())
        App::debuglog(mismatch);
      // Goes in first so that it is row 0, the one selected after the loop. Its tag is an empty
      // text, while each publisher row carries its numeric ID.
      PopupMenu_Publishers->AddRow(Strings::text(QStringLiteral("Strings.All")), QString());
      for (qint64 i = 0; i < publisherList.take(); ++i) {
        App::debuglog(QStringLiteral("Adding Publisher %1").arg(count));
        const auto& publisher = publisherList.array->at(std::size_t(i));
        const qint64 id = integer(member(publisher, "ID"));
        const QString name = text(member(publisher, "Name"));
        App::debuglog(QStringLiteral("Found Publisher%1 %2").arg(id).arg(name));
        PopupMenu_Publishers->AddRow(name, id);
      }
      PushButton_Search->setEnabled(true);
      PopupMenu_Publishers->SetSelectedRowIndex(0);
    }
    App::debuglog(QStringLiteral("PVX login succesfully completed"));
    setLogSuccess(true);
  } catch (...) {
    // Whatever failed, this login did not go through; a key that came from
    // it is this account's and may stay, anything older goes.
    setLogSuccess(false);
    PushButton_Search->setEnabled(false);
    if (!newKeyStored) clearSession();
    // Passes the same exception on, so the remaining steps of PVXinit() or of the login button
    // don't run and their OnExit guards do their cleanup.
    throw;
  }
}

// Runs the start-up steps in a fixed order, drawing progress after the probe, after the login with
// the interface, and after artists with rates. A refused login doesn't stop the sequence; an
// exception does.
void W_Main::PVXinit() {
  skip = true;
  // Also after a failure, so the size fields don't stay dead for the run.
  OnExit clearSkip{[this] { skip = false; }};
  OverlayMBS* splash = App::existing() ? App::existing()->o.data() : nullptr;

  step("probe");
  if (!probe::answered(setting(probe::StartupUrlKey), scaledTimeoutMs(1))) {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.Offline")));
    Dialogs::current().quit(0);
  }
  App::debuglog(QStringLiteral("Internet connected"));
  // Falls back to the point (0, 0) when there is no splash window to measure.
  const QPoint at = splash ? startup::splashTextPosition(splash->width(), splash->height()) : QPoint();
  startup::drawProgress(splash, at, startup::progressText(1));

  step("login");
  PVXlogin();
  step("setInterface");
  setInterface();
  startup::drawProgress(splash, at, startup::progressText(2));
  // Handles events that piled up during the blocking steps, repaints among them. Other handlers
  // can run here too, and they find skip still true.
  QCoreApplication::processEvents();

  step("artists");
  PVXartistInit();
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
  if (loginSequenceRunning) return;
  // Must be set before the processEvents() call below, which could deliver another click.
  loginSequenceRunning = true;
  PushButton_PVXlogin->setEnabled(false);
  ProgressWheel_login->setVisible(true);
  // Declared before the first step that can throw, so a failed login still hides the wheel and
  // gives the button back.
  OnExit restore{[this] {
    ProgressWheel_login->setVisible(false);
    PushButton_PVXlogin->setEnabled(true);
    loginSequenceRunning = false;
  }};
  QCoreApplication::processEvents();

  step("login");
  PVXlogin();
  // These flags come from the login just made; a refused one has cleared them, so the defaults are
  // not requested.
  if (isPub || isArt) {
    step("publisherDefaults");
    PVXgetPublisherDefaults();
  }
  step("artists");
  PVXartistInit();
  step("categories");
  PVXcategoryInit();
  step("rates");
  updateExchangeRates();
  step("setInterface");
  setInterface();
  // Hidden here already, because the guard acts only on leaving the method, after the message
  // below. The button stays off until then.
  ProgressWheel_login->setVisible(false);
  QCoreApplication::processEvents();

  // Preferences are saved only after a login that went through; without an App object it counts as
  // failed.
  if (App::existing() && App::existing()->logSuccess) {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.login")) + QStringLiteral(" OK"));
    SavePrefs();
  } else {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.CheckID")));
  }
}

// Compares the published version with the running one and offers the download when the published
// one is newer. Problems with the file are only logged, so they never hold up the start.
void W_Main::checkVersion() {
  VersionFileClient client;
  client.AWSaccessKeyId = setting(versioncheck::AccessKeyIdKey);
  client.AWSSecretAccessKey = setting(versioncheck::SecretAccessKeyKey);
  const QString published = client.CheckVersion();
  const QString running = App::Version();

  // Nothing usable came: say why in the log and go on without an offer.
  if (!client.ErrorType.isEmpty()) {
    App::debuglog(QStringLiteral("Version check skipped: ") + client.ErrorMessage);
    return;
  }
  // The checks go from the outside in: client error, exchange, HTTP status, then content. The
  // status is worth reading only once the exchange has completed.
  if (client.TransportCode != HttpResult::Completed) {
    App::debuglog(QStringLiteral("Version file not fetched: error %1").arg(client.TransportCode));
    return;
  }
  if (client.HttpStatus != 200) {
    App::debuglog(QStringLiteral("Version file not fetched: HTTP %1").arg(client.HttpStatus));
    return;
  }
  const auto latest = versioncheck::parseVersion(published);
  if (!latest) {
    App::debuglog(published.trimmed().isEmpty() ? QStringLiteral("Version file empty")
                                                : QStringLiteral("Version file holds no version"));
    return;
  }
  const auto mine = versioncheck::parseVersion(running);
  // A running version that can't be parsed is treated like an up-to-date one: no offer is made.
  if (!mine || versioncheck::compareVersions(*latest, *mine) <= 0) {
    App::debuglog(QStringLiteral("Latest version"));
    return;
  }
  App::debuglog(QStringLiteral("Not the latest version"));
  if (App* app = App::existing(); app && app->o) app->o->Close();
  const int answer = Dialogs::current().caution(
      Strings::text(QStringLiteral("Strings.updateRequired")),
      versioncheck::updateMessage(running, published.trimmed()),
      {Strings::text(QStringLiteral("Strings.Download_")), Strings::text(QStringLiteral("Strings.Cancel"))});
  // The answer is the position in the button list above: 0 for Download, 1 for Cancel. Without a
  // download address the program quits without opening anything.
  if (answer == 0) {
    const QString download = setting(versioncheck::DownloadUrlKey).trimmed();
    if (!download.isEmpty()) Dialogs::current().openWithDesktop(download);
    Dialogs::current().quit(0);
  }
  // Cancel ends the program as well, so neither button lets the outdated version run on.
  if (answer == 1) Dialogs::current().quit(0);
}

// Sends the name and password now in the text fields, not those of the last login, and leaves the
// session untouched. A database failure and read-only rights both return false; only the log tells
// them apart.
bool W_Main::PVXcheckRights() {
  App::debuglog(QStringLiteral("PVX Rights check"));
  Http http;
  http.setMethod("POST");
  http.setUrl(rights::scriptUrl());
  http.setHttpVersion(Http::Version::Http10);
  http.setHeader("Accept", "*/*");
  http.setHeader("Accept-Language", "en");
  http.setBody(rights::requestBody(TextField_username->text(), TextField_password->text()),
               "application/x-www-form-urlencoded");
  // The window's timeout is in seconds: 5 becomes 5000 ms at scale 1.0.
  http.setIdleTimeoutMs(scaledTimeoutMs(double(timeout)));
  const HttpResult result = http.perform();
  if (result.transportCode == 0) App::debuglog(QStringLiteral("OK"));
  const QString answer = percentDecode(result.body);
  App::debuglog(QStringLiteral("Rights:") + answer);
  // Judged after decoding, so an answer sent as "%57" counts as "W" and gives full rights.
  const rights::Verdict verdict = rights::judge(answer);
  if (verdict == rights::Verdict::DatabaseFail) {
    App::debuglog(QStringLiteral("Failed to retrieve rights"));
    return false;
  }
  App::debuglog(QStringLiteral("PVX rights read"));
  if (verdict == rights::Verdict::Full) {
    App::debuglog(QStringLiteral("Full rights"));
    return true;
  }
  App::debuglog(QStringLiteral("Read only"));
  return false;
}
