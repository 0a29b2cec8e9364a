// Start-up of the program against the fake service, by phase: launch to
// splash (with the number of shared libraries mapped by then), window build
// with the preferences, the service initialisation with the login, and
// launch to the logged-in window on screen. Each repetition launches the
// built program as its own process, with a private HOME whose preferences
// name the fake's demo account, and reads the phase marks (and the
// libraries mapped at the splash) that the program writes when
// TESSIVO_STARTUP_TRACE names a file.
//
// Runs offscreen unless the environment names a display or a platform.
// Under an X server (xvfb-run -a bench_startup) launch to splash is taken
// from the X server itself: when the splash window is mapped, and when the
// middle of the screen, where the splash is centred, first shows other
// pixels than before the launch. TESSIVO_BENCH_LIBRARIES=1 prints the
// libraries mapped at the splash of the first timed launch. A first, untimed
// launch makes the data folder, as any later start finds it.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"

#ifdef TESSIVO_BENCH_XCB
#include <xcb/xcb.h>
#endif

extern char** environ;

namespace {

qint64 monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Setup {
  std::unique_ptr<fakeservice::FakeService> fake;
  QTemporaryDir dir;
  QString error;

  Setup() {
    fake = std::make_unique<fakeservice::FakeService>();
    if (!dir.isValid()) {
      error = QStringLiteral("no temporary folder");
      return;
    }
    if (!fake->start(&error)) return;
    if (!fake->settingsIni(path("tessivo.ini"))) {
      error = QStringLiteral("cannot write the settings");
      return;
    }
    for (const char* sub : {"home", "data/PVXapp", "config", "cache", "runtime"}) QDir().mkpath(path(sub));
    QFile::setPermissions(path("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The demo account, the way scripts/run.sh seeds a first run.
    QFile prefs(path("data/PVXapp/Prefs"));
    if (!prefs.open(QIODevice::WriteOnly)) {
      error = QStringLiteral("cannot write the preferences");
      return;
    }
    prefs.write(QByteArray("PVXprefs\r\n") + fake->options().user.toUtf8() + "\r\n" +
                fake->options().password.toUtf8() + "\r\n");
  }

  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QString tracePath() const { return path("trace.txt"); }

  std::vector<std::string> environment() const {
    QMap<QString, QString> set = {
        {QStringLiteral("HOME"), path("home")},
        {QStringLiteral("XDG_DATA_HOME"), path("data")},
        {QStringLiteral("XDG_CONFIG_HOME"), path("config")},
        {QStringLiteral("XDG_CACHE_HOME"), path("cache")},
        {QStringLiteral("XDG_RUNTIME_DIR"), path("runtime")},
        {QStringLiteral("TESSIVO_SETTINGS"), path("tessivo.ini")},
        {QStringLiteral("TESSIVO_STARTUP_TRACE"), tracePath()},
    };
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      set.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const QString entry = QString::fromLocal8Bit(*e);
      if (!set.contains(entry.section(QLatin1Char('='), 0, 0))) env.emplace_back(*e);
    }
    for (auto it = set.cbegin(); it != set.cend(); ++it)
      env.push_back((it.key() + '=' + it.value()).toStdString());
    return env;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// What the X server shows: the first top-level window mapped after a launch
// and the first change of the screen's middle pixel.
class XWatch {
 public:
#ifdef TESSIVO_BENCH_XCB
  XWatch() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
    int screenNumber = 0;
    m_c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_c)) {
      xcb_disconnect(m_c);
      m_c = nullptr;
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    m_root = it.data->root;
    m_middleX = int16_t(it.data->width_in_pixels / 2);
    m_middleY = int16_t(it.data->height_in_pixels / 2);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_c);
  }
  ~XWatch() {
    if (m_c) xcb_disconnect(m_c);
  }
  bool active() const {
    return m_c != nullptr;
  }

  // Before a launch: forget old events, remember the middle pixel.
  void arm() {
    if (!m_c) return;
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) free(e);
    m_before = middlePixel();
    mappedNs = paintedNs = 0;
  }

  // Called often while the program starts.
  void poll() {
    if (!m_c) return;
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
      if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && mappedNs == 0) mappedNs = monotonicNs();
      free(e);
    }
    if (mappedNs != 0 && paintedNs == 0 && middlePixel() != m_before) paintedNs = monotonicNs();
  }

  qint64 mappedNs = 0;
  qint64 paintedNs = 0;

 private:
  quint32 middlePixel() {
    xcb_get_image_cookie_t cookie =
        xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, m_middleX, m_middleY, 1, 1, ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(m_c, cookie, nullptr);
    if (!reply) return 0;
    quint32 pixel = 0;
    const int length = xcb_get_image_data_length(reply);
    std::memcpy(&pixel, xcb_get_image_data(reply), size_t(std::min(length, 4)));
    free(reply);
    return pixel;
  }

  xcb_connection_t* m_c = nullptr;
  xcb_window_t m_root = 0;
  int16_t m_middleX = 0;
  int16_t m_middleY = 0;
  quint32 m_before = 0;
#else
  bool active() const {
    return false;
  }
  void arm() {}
  void poll() {}
  qint64 mappedNs = 0;
  qint64 paintedNs = 0;
#endif
};

XWatch& xwatch() {
  static XWatch w;
  return w;
}

// One launch: the phase marks in nanoseconds since the launch, or an error.
struct Launch {
  QMap<QString, qint64> marks;
  QStringList librariesAtSplash;  // shared libraries mapped when the splash was up
  qint64 splashMappedNs = 0;      // under X: the splash window mapped
  qint64 splashPaintedNs = 0;     // under X: the splash on screen
  QString error;
};

Launch launchOnce(int timeoutMs) {
  Setup& s = setup();
  Launch result;
  QFile::remove(s.tracePath());
  const std::vector<std::string> env = s.environment();
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // TESSIVO_BENCH_PROGRAM names another build to measure, for comparisons.
  const std::string program =
      qEnvironmentVariable("TESSIVO_BENCH_PROGRAM", QStringLiteral(TESSIVO_PROGRAM)).toStdString();
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

  XWatch& x = xwatch();
  x.arm();
  const qint64 start = monotonicNs();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    result.error = QStringLiteral("cannot start ") + QString::fromStdString(program);
    return result;
  }
  const qint64 deadline = start + qint64(timeoutMs) * 1000000;
  bool shown = false;
  qint64 nextRead = 0;
  while (!shown && monotonicNs() < deadline) {
    // The X server is asked often; the trace file every 2 ms.
    x.poll();
    if (monotonicNs() < nextRead) {
      QThread::usleep(200);
      continue;
    }
    nextRead = monotonicNs() + 2000000;
    QFile trace(s.tracePath());
    if (!trace.open(QIODevice::ReadOnly)) continue;
    result.librariesAtSplash.clear();
    for (const QByteArray& line : trace.readAll().split('\n')) {
      const int space = line.indexOf(' ');
      if (space < 0) continue;
      const QByteArray name = line.left(space);
      if (name == "library") {
        result.librariesAtSplash << QString::fromLocal8Bit(line.mid(space + 1));
        continue;
      }
      result.marks.insert(QString::fromLatin1(name), line.mid(space + 1).toLongLong() - start);
      if (name == "shown") shown = true;
    }
  }
  if (x.mappedNs) result.splashMappedNs = x.mappedNs - start;
  if (x.paintedNs) result.splashPaintedNs = x.paintedNs - start;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!shown) result.error = QStringLiteral("the window did not show within %1 ms").arg(timeoutMs);
  return result;
}

double ms(qint64 ns) {
  return double(ns) / 1e6;
}

void BM_Startup(benchmark::State& state) {
  Setup& s = setup();
  if (!s.error.isEmpty()) {
    state.SkipWithError(s.error.toStdString().c_str());
    return;
  }
  static bool warmedUp = false;
  if (!warmedUp) {
    warmedUp = true;
    launchOnce(30000);
  }
  for (auto _ : state) {
    const Launch l = launchOnce(30000);
    if (!l.error.isEmpty()) {
      state.SkipWithError(l.error.toStdString().c_str());
      return;
    }
    const auto at = [&](const char* name) { return l.marks.value(QString::fromLatin1(name)); };
    static bool listed = false;
    if (!listed && qEnvironmentVariableIsSet("TESSIVO_BENCH_LIBRARIES")) {
      listed = true;
      std::fprintf(stderr, "Libraries at the splash (%d):\n%s\n", int(l.librariesAtSplash.size()),
                   qPrintable(l.librariesAtSplash.join(QLatin1Char('\n'))));
    }
    state.SetIterationTime(double(at("shown")) / 1e9);
    // Under X the splash counts once it is on screen; elsewhere when the
    // program has drawn it.
    const bool onX = xwatch().active();
    if (onX && l.splashPaintedNs == 0) {
      state.SkipWithError("the X server never showed the splash");
      return;
    }
    state.counters["launch_splash_ms"] = ms(onX ? l.splashPaintedNs : at("splash"));
    state.counters["splash_drawn_ms"] = ms(at("splash"));
    if (onX) state.counters["splash_mapped_ms"] = ms(l.splashMappedNs);
    state.counters["window_prefs_ms"] = ms(at("window") - at("window_begin"));
    state.counters["init_login_ms"] = ms(at("pvxinit") - at("window"));
    state.counters["total_ms"] = ms(at("shown"));
    // Each step from its mark to the next one the launch wrote.
    static const char* const steps[] = {"main",         "app",     "splash",  "window_begin",
                                        "window",       "probe",   "login",   "publisherMedia",
                                        "setInterface", "artists", "rates",   "checkVersion",
                                        "categories",   "media",   "pvxinit", "shown"};
    const char* last = nullptr;
    for (const char* step : steps) {
      if (!l.marks.contains(QString::fromLatin1(step))) continue;
      if (last) state.counters[std::string("step_") + last + "_ms"] = ms(at(step) - at(last));
      last = step;
    }
    state.counters["launch_main_ms"] = ms(at("main"));
    state.counters["libraries_at_splash"] = double(l.librariesAtSplash.size());
  }
}

}  // namespace

BENCHMARK(BM_Startup)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly(true);
