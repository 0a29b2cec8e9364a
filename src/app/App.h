#pragma once
#include <QApplication>
#include <QLockFile>
#include <QPointer>
#include <memory>

#include "app/Splash.h"

// The application object: start-up state, the splash, the single-instance
// guard, the outcome of the last login, the version values and the logger.
class App : public QApplication {
  Q_OBJECT
 public:
  App(int& argc, char** argv);
  ~App() override;
  static App& instance();
  static App* existing();
  // The font configuration the window's first text needs, loaded on a
  // worker while the splash shows.
  static void readFontConfigurationMeanwhile();

  // Appends one line to the debug log. Never fails, never throws.
  static void debuglog(const QString& text);

  // The start-up sequence: splash, folders, main window, service
  // initialisation, single-instance guard, fresh log. Returns false when the
  // program has quit during it (exit code in quitCode()).
  bool Event_Open();
  // Logs an exception that no handler caught; the program goes on.
  bool Event_UnhandledException(const QString& message);

  bool notify(QObject* receiver, QEvent* event) override;

  static QString ShortVersion();
  static QString Version() { return ShortVersion(); }
  static QString LongVersion();
  static int NonReleaseVersion() { return TESSIVO_NON_RELEASE; }
  static QString StageCode() { return QStringLiteral("beta"); }

  int quitCode() const { return m_quitCode; }
  bool quitPending() const { return m_quitPending; }
  // Name of the single-instance lock; tests give each run its own folder.
  static QString mutexPath();

  bool BootFlag = true;
  std::unique_ptr<QLockFile> mMutex;
  QPointer<OverlayMBS> o;
  bool splashFlag = true;
  bool logSuccess = false;

 private:
  void runStep(const char* what, const std::function<void()>& step);
  void requestQuit(int exitCode);
  int m_quitCode = 0;
  bool m_quitPending = false;
};
