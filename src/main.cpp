#include "app/App.h"
#include "app/Pictures.h"
#include "app/StartupTrace.h"

int main(int argc, char** argv) {
  startuptrace::mark("main");
  // The splash pictures are decoded while the application connects to the
  // display: the splash then shows as soon as there is a screen for it.
  Pictures::startReadingSplash();
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  App app(argc, argv);
  startuptrace::mark("app");
  // Before the application object exists it would slow the connection to
  // the display.
  App::readFontConfigurationMeanwhile();
  if (!app.Event_Open() || app.quitPending()) return app.quitCode();
  return app.exec();
}
