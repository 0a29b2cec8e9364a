#pragma once
// What the window's benchmarks share: the program's application object and
// the main window against the fake, set up as the tests set them up.
#include <QString>

#include "app/App.h"
#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

namespace benchwindow {

// The program's own application object, in a private home, as the tests
// have it. Like the window, it lives until the process ends: no destructor
// runs after the fake and the window are gone. With `onNamedDisplay`, under
// a named X display (xvfb-run) the window is drawn there, as the program
// draws it; otherwise offscreen as in the tests.
inline App& app(const char* name, bool onNamedDisplay = false) {
  static App* made = nullptr;
  if (made) return *made;
  const bool onDisplay = onNamedDisplay && !qEnvironmentVariableIsEmpty("DISPLAY") &&
                         qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  testenv::isolate();
  if (onDisplay) qunsetenv("QT_QPA_PLATFORM");
  static int argc = 1;
  static QByteArray stored(name);
  static char* argv[] = {stored.data(), nullptr};
  made = new App(argc, argv);
  made->setAttribute(Qt::AA_Use96Dpi, true);
  return *made;
}

// The main window shown at 1024 x 768 against a fake of `artworks`
// artworks, logged in and ready to search, `perPage` cards a page from the
// first page, in the application given.
struct SearchWindow {
  fakeservice::FakeService fake;
  QString error;
  SearchWindow(App&, int artworks, int perPage) : fake(options(artworks)) {
    if (!servicewindow::start(fake)) {
      error = QStringLiteral("the fake did not start");
      return;
    }
    W_Main& w = servicewindow::window();
    w.resize(1024, 768);
    w.show();
    servicewindow::readyToSearch(w, fake, perPage);
    w.PVXfirstPage = 1;
  }

 private:
  static fakeservice::Options options(int artworks) {
    fakeservice::Options o;
    o.generatedArtworks = artworks;
    return o;
  }
};

}  // namespace benchwindow
