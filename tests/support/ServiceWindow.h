#pragma once
// The fixture of tests that run against the fake service, most of them with
// the main window: the fake started on loopback and named in the installation
// settings, and the checks those tests share.
#include <QList>
#include <QStringList>

#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "support/TestEnv.h"

namespace servicewindow {

// The service time-outs every exchange of a test has: the real ones, so a
// slow answer on a busy machine is not taken for a silent one.
constexpr double kTimeScale = 1.0;
// Only a test about a time-out shortens it, to a twentieth, with ShortTimeOuts.
constexpr double kShortTimeScale = 0.05;

// The service time-outs at `scale` (kShortTimeScale unless said) while it
// lives, when `shorten`; the ones before after.
class ShortTimeOuts {
 public:
  explicit ShortTimeOuts(bool shorten = true, double scale = kShortTimeScale);
  ~ShortTimeOuts();
  ShortTimeOuts(const ShortTimeOuts&) = delete;
  ShortTimeOuts& operator=(const ShortTimeOuts&) = delete;

 private:
  double m_before;
};

// Starts the fake; false, with the reason as a warning, when it cannot.
bool startFake(fakeservice::FakeService& fake);

// Names the running fake in the installation settings the program reads.
bool useFake(const fakeservice::FakeService& fake);

// What a test of the service calls needs: the fake started and, unless the
// test names it itself later, named in the settings; time-outs at kTimeScale;
// the per-user data folder made. Call window() after it for the window.
enum class Settings { Now, Later };
bool start(fakeservice::FakeService& fake, Settings settings = Settings::Now);

// Before each test: no faults, no answers of the test's own, no recorded requests.
void clearFake(fakeservice::FakeService& fake);

// The main window, built on first use (its opening logs lines of its own).
W_Main& window();

// The publisher pop-up as a login leaves it: "All" and the fake's three
// publishers, with the given row selected (-1: none). Raises no change.
void setPublishers(W_Main& w, int selected);

// The cards a page, in the window's value and in its field alike.
void setItemsPerPage(W_Main& w, int itemsPerPage);

// The window logged in to the fake as a search needs it: the fake's key, the
// publisher "All" chosen, Search on, no keyword, `itemsPerPage` cards a page.
void readyToSearch(W_Main& w, const fakeservice::FakeService& fake, int itemsPerPage);

// The texts of the debug log's lines, without date and time.
inline QStringList logTexts() {
  return testenv::logTexts();
}

QStringList rows(const PopupMenu* p);

// The recorded bodies of a path, as sent.
QList<QByteArray> bodies(const fakeservice::FakeService& fake, const QString& path);

// The body of a request that sends only the API key.
QByteArray keyBody(const fakeservice::FakeService& fake);

}  // namespace servicewindow
