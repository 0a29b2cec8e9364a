#include "app/App.h"

int main(int argc, char** argv) {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  App app(argc, argv);
  if (!app.Event_Open() || app.quitPending()) return app.quitCode();
  return app.exec();
}
