// Start-up of the program against the fake service, by phase: launch to
// splash (with the number of shared libraries mapped by then), window build with the preferences, the service initialisation
// with the login, and launch to the logged-in window on screen. Each repetition launches
// the built program as its own process, with a private HOME whose
// preferences name the fake's demo account, and reads the phase marks the
// program writes when TESSIVO_STARTUP_TRACE names a file.
//
// Runs offscreen unless the environment names a display or a platform
// (xvfb-run -a bench_startup measures the X11 path). A first, untimed launch
// makes the data folder, as any later start finds it.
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
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"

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

// One launch: the phase marks in nanoseconds since the launch, or an error.
struct Launch {
  QMap<QString, qint64> marks;
  int librariesAtSplash = 0;  // shared libraries mapped when the splash was up
  QString error;
};

// The shared libraries a process has mapped.
int sharedLibraries(pid_t pid) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return 0;
  QSet<QByteArray> names;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const int slash = line.indexOf('/');
    if (slash < 0) continue;
    const QByteArray file = line.mid(slash);
    if (file.contains(".so")) names.insert(file);
  }
  return int(names.size());
}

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

  const qint64 start = monotonicNs();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    result.error = QStringLiteral("cannot start ") + QString::fromStdString(program);
    return result;
  }
  const qint64 deadline = start + qint64(timeoutMs) * 1000000;
  bool shown = false;
  while (!shown && monotonicNs() < deadline) {
    QThread::msleep(2);
    QFile trace(s.tracePath());
    if (!trace.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : trace.readAll().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() != 2) continue;
      result.marks.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong() - start);
      if (parts[0] == "splash" && result.librariesAtSplash == 0) result.librariesAtSplash = sharedLibraries(pid);
      if (parts[0] == "shown") shown = true;
    }
  }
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
    state.SetIterationTime(double(at("shown")) / 1e9);
    state.counters["launch_splash_ms"] = ms(at("splash"));
    state.counters["window_prefs_ms"] = ms(at("window") - at("window_begin"));
    state.counters["init_login_ms"] = ms(at("pvxinit") - at("window"));
    state.counters["total_ms"] = ms(at("shown"));
    state.counters["libraries_at_splash"] = l.librariesAtSplash;
  }
}

}  // namespace

BENCHMARK(BM_Startup)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);
