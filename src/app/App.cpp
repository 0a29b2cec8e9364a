#include "app/App.h"

#include <fontconfig/fontconfig.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "app/AppStyle.h"
#include "app/DebugLog.h"
#include "app/EndOnSignal.h"
#include "app/MenuBar.h"
#include "app/Pictures.h"
#include "app/StartupTrace.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Guarded.h"
#include "platform/Quitting.h"
#include "platform/SystemInformation.h"

namespace {
App* s_app = nullptr;

// Showing the splash (accessibility) and reading the keyring wait for the
// session bus; with none running, connecting starts one for the display,
// which takes a while: a worker connects while the splash pictures are read.
void connectSessionBusMeanwhile() {
  QFuture<void> connecting = QtConcurrent::run([] { QDBusConnection::sessionBus(); });
  Q_UNUSED(connecting);
}

// The keyring's first read loads libsecret (the library QtKeychain looks
// for by this name) with its own dependencies: a worker loads it once the
// splash shows, before the window needs it. A library that is not there is
// no failure.
void loadKeyringLibraryMeanwhile() {
  QFuture<void> loading = QtConcurrent::run([] { QLibrary(QStringLiteral("secret-1"), 0).load(); });
  Q_UNUSED(loading);
}
}  // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  s_app = this;
  setApplicationName(QStringLiteral("Tessivo"));
  setApplicationVersion(ShortVersion());
  setStyle(new AppStyle);
  setQuitOnLastWindowClosed(false);  // until the start-up is done
  CredentialStore::setLog(&appendDebugLog);
  endonsignal::install();
}

App::~App() {
  // A start-up that ended before the event loop ran never freed its splash.
  delete o.data();
  if (s_app == this) s_app = nullptr;
}

App& App::instance() {
  return *s_app;
}

App* App::existing() {
  return s_app;
}

// fontconfig is safe across threads and whoever comes first loads it. It
// reads the environment as it loads, so it starts only where nothing can
// change the environment meanwhile: the program's own start, never the
// application object a test builds before QTest sets its variables.
void App::readFontConfigurationMeanwhile() {
  QFuture<void> reading = QtConcurrent::run([] { FcInit(); });
  Q_UNUSED(reading);
}

void App::debuglog(const QString& text) {
  appendDebugLog(text);
}

QString App::ShortVersion() {
  return QStringLiteral("%1.%2.%3")
      .arg(TESSIVO_VERSION_MAJOR)
      .arg(TESSIVO_VERSION_MINOR)
      .arg(TESSIVO_VERSION_BUG);
}

QString App::LongVersion() {
  return QStringLiteral("Tessivo %1 by the Tessivo team").arg(ShortVersion());
}

QString App::mutexPath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + QStringLiteral("/PVXMutex.lock");
}

bool App::Event_UnhandledException(const QString& message) {
  debuglog(QStringLiteral("Unhandled exception caught:") + message);
  return true;
}

bool App::notify(QObject* receiver, QEvent* event) {
  // No exception may cross the event loop: log it and go on.
  try {
    return QApplication::notify(receiver, event);
  } catch (const QuitRequested& q) {
    requestQuit(q.exitCode);
  } catch (const std::exception& e) {
    Event_UnhandledException(QString::fromUtf8(e.what()));
  } catch (...) {  // event loop boundary: logged, the program goes on
    Event_UnhandledException(QString());
  }
  return false;
}

void App::requestQuit(int exitCode) {
  // Before the event loop runs, exit() would be forgotten: the start-up
  // checks the pending quit after each of its steps instead.
  m_quitCode = exitCode;
  m_quitPending = true;
  // Waits still on the stack below end at their next pass.
  quitting::request(exitCode);
  if (QThread::currentThread()->loopLevel() > 0) exit(exitCode);
}

void App::runStep(const char* what, const std::function<void()>& step) {
  // A failing step is logged and the start-up goes on, so the program never
  // stays alive without a window or with the start-up flags still set.
  guardedOr(
      [&] {
        step();
        if (m_quitPending) throw QuitRequested{m_quitCode};
      },
      [&](const QString& message) {
        Event_UnhandledException(message.isEmpty()
                                     ? QString::fromUtf8(what)
                                     : QString::fromUtf8(what) + QStringLiteral(": ") + message);
      });
}

bool App::Event_Open() {
  try {
    // 1. The splash, centred on the main screen.
    QString splashLine;
    runStep("splash", [this, &splashLine] {
      connectSessionBusMeanwhile();
      const Pictures::SplashPictures pictures = Pictures::readSplash();
      const QImage& image = pictures.image;
      const QImage& mask = pictures.mask;
      const int w = image.width();
      const int h = image.height();
      QScreen* screen = QGuiApplication::primaryScreen();
      const QSize screenSize = screen ? screen->geometry().size() : QSize(w, h);
      const int left = int((screenSize.width() - w) * 0.5);
      const int top = int((screenSize.height() - h) * 0.5);
      o = new OverlayMBS(left, top, w, h, false, true);
      QImage pict(w, h, QImage::Format_ARGB32_Premultiplied);
      pict.fill(Qt::transparent);
      {
        QPainter g(&pict);
        g.drawImage(QRect(0, 0, w, h), image);
      }
      o->SetPict(pict);
      QImage maskPict(w, h, QImage::Format_ARGB32_Premultiplied);
      maskPict.fill(Qt::black);
      {
        QPainter g(&maskPict);
        g.drawImage(QRect(0, 0, w, h), mask);
      }
      o->SetMask(maskPict);
      o->SetAlpha(0.9);
      o->UpdateShow();
      startuptrace::mark("splash");
      startuptrace::libraries();
      // The keyring's answer is on its way while the window is built.
      if (!W_Main::readSecretsAhead()) loadKeyringLibraryMeanwhile();
      splashLine = QStringLiteral("Showing splash @%1,%2   %3x%4").arg(left).arg(top).arg(w).arg(h);
    });
    // 2. and 3. The data folder and, when missing, the starter rooms.
    runStep("data folder", [] {
      const QString data = Folders::PVXapp();
      Folders::makePrivateFolder(data);
      const QString rooms = data + QStringLiteral("/Rooms");
      if (!QFileInfo::exists(rooms)) {
        QDir().mkpath(rooms);
        const QDir shipped(Folders::resources() + QStringLiteral("/Rooms"));
        for (const QFileInfo& item : shipped.entryInfoList(QDir::Files, QDir::Name))
          QFile::copy(item.absoluteFilePath(), rooms + QLatin1Char('/') + item.fileName());
      }
    });
    // 4.
    if (!splashLine.isEmpty()) debuglog(splashLine);
    startuptrace::mark("window_begin");

    // 5. The main window, hidden; its opening loads the preferences.
    W_Main* window = nullptr;
    runStep("main window", [&window] { window = &W_Main::instance(); });
    startuptrace::mark("window");
    if (window) {
      runStep("scanRooms", [window] { window->scanRooms(); });
      // 6.
      runStep("PVXinit", [window] { window->PVXinit(); });
      startuptrace::mark("pvxinit");
      // 7.
      window->show();
      startuptrace::mark("shown");
    }
    // 8.
    if (o) o->Close();
    if (!window) {
      // Without a main window there is nothing to keep running for.
      BootFlag = false;
      splashFlag = false;
      debuglog(QStringLiteral("Start-up failed: no main window"));
      Dialogs::current().quit(1);
    }
    // 9. and 10.
    BootFlag = false;
    splashFlag = false;
    setQuitOnLastWindowClosed(true);

    // 11. One copy at a time.
    mMutex = std::make_unique<QLockFile>(mutexPath());
    mMutex->setStaleLockTime(0);
    if (!mMutex->tryLock(0)) {
      Dialogs::current().message(Strings::text(QStringLiteral("Strings.OneAtTheTime")));
      mMutex.reset();
      if (window) window->close();
      Dialogs::current().quit(0);
    }

    // 12. A fresh log, 13. beginning with the start-up block.
    removeDebugLog();
    debuglog(QStringLiteral("PVX launched"));
    debuglog(QStringLiteral("PVX version ") + LongVersion());
    debuglog(QStringLiteral("Computername: ") + SystemInformation::ComputerName());
    debuglog(QStringLiteral("OS :") + SystemInformation::OSName());
    debuglog(QStringLiteral("OS version: ") + SystemInformation::OSVersionString());
    debuglog(QStringLiteral("User: ") + SystemInformation::UserName());
    debuglog(QStringLiteral("RAM: ") + QString::number(SystemInformation::PhysicalRAM(), 'g', 15));
    debuglog(QStringLiteral("Processors: ") + QString::number(SystemInformation::ProcessorCount(0)));

    // A password or PIN still in a legacy Prefs file moves to the credential store.
    if (window) runStep("migrateLegacySecrets", [window] { window->migrateLegacySecrets(); });

    // 14.
    if (window && window->TabPanel1) window->TabPanel1->setEnabled(true);
    startuptrace::mark("ready");
    return true;
  } catch (const QuitRequested& q) {
    m_quitCode = q.exitCode;
    if (o) o->Close();
    return false;
  }
}
