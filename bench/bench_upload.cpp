// A real picture of about 2 GB through the Upload button's path: the upload
// request to the fake service, the file opened once as the window opens it,
// the check the window runs on that opened file before a transfer (type by
// name and content, every strip of the picture judged as the readers judge
// it, aside from the window's thread), and the PUT of the same descriptor to the fake's storage
// over loopback TLS, each logged through the window's debug log. Shown
// against their goals: memory growth (< 20 MB), the longest pause of the
// event loop over the whole path (< 50 ms), and throughput (>= 0.9 x
// `curl -T` of the same file, medians); with the time and peak memory of both.
//
// The picture is an uncompressed RGB TIFF of 26,000 x 27,500 pixels (715
// megapixels, 2.1 GB), written into this run's folder under /tmp and removed
// with it. Both sides send to the same fake service, a process of its own
// that counts what it receives instead of writing it to disk (its storage
// answers 2xx only once every announced byte came in), and they take turns:
// TESSIVO_BENCH_ROUNDS rounds (3 unless set), each side once a round, the
// side that goes first changing from round to round. Each figure is given as
// min / median / max over the rounds.
// TESSIVO_BENCH_GAPS=1 prints each pause over 30 ms and when each step ended.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "BenchTiff.h"
#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "platform/PendingEvents.h"
#include "platform/SafeOpen.h"
#include "service/Login.h"
#include "service/Requests.h"
#include "support/ProcMemory.h"
#include "upload/UploadRequest.h"
#include "upload/UploadTransfer.h"

namespace {

// Resident sizes in bytes; the peak since the last reset is a thread-free way
// to see a peak that lasts only while the window's thread is busy.
qint64 residentBytes() {
  return procmemory::statusKb("VmRSS") * 1024;
}
qint64 peakResidentBytes() {
  return procmemory::statusKb("VmHWM") * 1024;
}

constexpr int kBigWidth = 26000, kBigHeight = 27500;

// The picture, written into `folder`.
QString bigPicture(const QString& folder) {
  const QString path = folder + QStringLiteral("/big-%1x%2.tif").arg(kBigWidth).arg(kBigHeight);
  return benchtiff::writeGradient(path, kBigWidth, kBigHeight, COMPRESSION_NONE, 0, false) ? path : QString();
}

// Each upload has a key of its own, as each of the window's uploads has.
QString nextImageKey() {
  static int serial = 0;
  return QStringLiteral("big-%1.tif").arg(++serial);
}

// The upload request as the window sends it: one Manual entry, the window's
// call with its options, the answer read by the window's reader.
QString signedAddress(const QString& apiKey, const QString& imageKey, const LogFn& log) {
  uploadrequest::FormValues form;
  form.mode = uploadrequest::Manual;
  form.artist = form.cleanedArtist = QStringLiteral("bench");
  form.itemTitle = imageKey;
  form.uploadCount = 1;
  form.categoryRow = QStringLiteral("Landscape");
  std::vector<nlohmann::ordered_json> entries{uploadrequest::entryFields(form, imageKey)};
  CallOptions waiting;
  waiting.keepResponsive = true;
  const ServiceAnswer reply =
      callService(Request::Upload, uploadrequest::requestBody(apiKey, entries), log, waiting);
  if (!reply.accepted()) return {};
  const uploadrequest::Answer answer =
      uploadrequest::readAnswer(parseServiceAnswer(reply.text.toUtf8(), false));
  if (!answer.ok || answer.entries.isEmpty() || !answer.entries.first().usable) return {};
  return answer.entries.first().url;
}

void useSettings(const QString& ini) {
  qputenv("TESSIVO_SETTINGS", QFile::encodeName(ini));
  InstallationSettings::reload();
}

// The fake service as a process of its own, which both sides send to and
// which nothing else talks to. The program's settings point at it.
class StorageFake {
 public:
  bool start(const QString& folder) {
    m_ini = folder + QStringLiteral("/fake.ini");
    m_process.setProgram(QStringLiteral(TESSIVO_FAKESERVICE));
    m_process.setArguments({QStringLiteral("--settings"), m_ini, QStringLiteral("--storage-counts-only")});
    m_process.start();
    QByteArray said;
    while (!said.contains("Ready.")) {
      if (!m_process.waitForReadyRead(30000)) return false;
      said += m_process.readAllStandardOutput();
    }
    useSettings(m_ini);
    return true;
  }
  ~StorageFake() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    m_process.waitForFinished(10000);
  }
  QString caBundle() const { return QSettings(m_ini, QSettings::IniFormat).value("tls/caBundle").toString(); }

  // The demo account's key, by the program's own login call.
  bool logIn(const LogFn& log) {
    const fakeservice::Options account;
    const ServiceAnswer login =
        callService(Request::Login, login::requestBody(account.user, account.password), log);
    const auto answer = nlohmann::json::parse(login.text.toStdString(), nullptr, false);
    if (!login.accepted() || !answer.is_object() || !answer.contains("APIKey") ||
        !answer["APIKey"].is_string())
      return false;
    m_apiKey = QString::fromStdString(answer["APIKey"].get<std::string>());
    return true;
  }
  const QString& apiKey() const { return m_apiKey; }

 private:
  QString m_ini;
  QString m_apiKey;
  QProcess m_process;
};

struct TransferFigures {
  double seconds = 0;
  double checkSeconds = 0;
  double transferSeconds = 0;
  double transferCpuSeconds = 0;
  qint64 rssGrowth = 0;
  qint64 peakBytes = 0;
  qint64 longestGapMs = 0;
  int lines = 0;
};

// A running process's peak resident size in bytes (its VmHWM), 0 when unknown.
qint64 peakResidentBytesOf(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

// Processor time, user and system, of this process or of its waited-for children.
double cpuSecondsOf(int who) {
  rusage use{};
  getrusage(who, &use);
  return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// curl -T of the same file, a process of its own, to a signed address of
// the same fake (asked before its clock starts).
bool curlPut(const StorageFake& fake, const QString& path, double& seconds, double& cpuSeconds,
             qint64& peakBytes) {
  const QString url = signedAddress(fake.apiKey(), nextImageKey(), W_Main::logFn());
  if (url.isEmpty()) return false;
  QProcess curl;
  const double cpuBefore = cpuSecondsOf(RUSAGE_CHILDREN);
  QElapsedTimer clock;
  clock.start();
  curl.start(QStringLiteral("curl"), {"-sSf", "-o", "/dev/null", "--cacert", fake.caBundle(), "-H",
                                      "Content-Type: image/tiff", "-H", "Expect:", "-T", path, url});
  // Its peak is read while it runs: the peak a parent learns from wait()
  // would count the copy of the bench that fork() made before exec().
  const qint64 pid = curl.processId();
  while (!curl.waitForFinished(20)) peakBytes = std::max(peakBytes, peakResidentBytesOf(pid));
  seconds = clock.nsecsElapsed() / 1e9;
  cpuSeconds = cpuSecondsOf(RUSAGE_CHILDREN) - cpuBefore;
  return curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

// Ours, the window's steps in its order (upload request, file check,
// transfer), with the event loop watched from the click on.
// The fake's storage answers 2xx only once every announced byte came in.
bool ourPut(const StorageFake& fake, const QString& path, TransferFigures& f, QString& error) {
  // The window's log, its lines counted on the way.
  const LogFn windowLog = W_Main::logFn();
  const LogFn log = [&](const QString& line) {
    ++f.lines;
    windowLog(line);
  };
  const qint64 before = residentBytes();
  procmemory::resetPeak();
  qint64 peak = before;
  QElapsedTimer sinceTick;
  QTimer tick;
  tick.setInterval(5);
  const bool showGaps = qEnvironmentVariableIsSet("TESSIVO_BENCH_GAPS");
  QElapsedTimer sinceStart;
  sinceStart.start();
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 gap = sinceTick.restart();
    if (showGaps && gap > 30)
      std::printf("gap %lld ms at %lld ms\n", (long long)gap, (long long)sinceStart.elapsed());
    f.longestGapMs = std::max(f.longestGapMs, gap);
    peak = std::max(peak, residentBytes());
  });
  QElapsedTimer clock;
  tick.start();
  sinceTick.start();
  clock.start();
  auto closeGap = [&] { f.longestGapMs = std::max(f.longestGapMs, sinceTick.elapsed()); };
  auto phase = [&](const char* name) {
    if (showGaps)
      std::printf("%s done at %lld ms (%lld ms since the last tick)\n", name, (long long)sinceStart.elapsed(),
                  (long long)sinceTick.elapsed());
  };
  const QString url = signedAddress(fake.apiKey(), nextImageKey(), log);
  phase("upload request");
  closeGap();
  if (url.isEmpty()) {
    error = QStringLiteral("no signed address");
    return false;
  }
  // Opened once, as the window does: the bytes checked are the bytes sent.
  QString problem;
  const int fd = safeopen::openRegular(path, &problem);
  if (fd < 0) {
    error = QStringLiteral("cannot open the file: ") + problem;
    return false;
  }
  QElapsedTimer checkClock;
  checkClock.start();
  const QString opened = safeopen::openedFileName(fd);
  const QString name = QFileInfo(path).fileName();
  const UploadFileCheck check = runAside([opened, name] { return checkUploadFile(opened, name); });
  phase("check");
  closeGap();
  if (!check.refusal.isEmpty() || check.contentType.isEmpty()) {
    ::close(fd);
    error = QStringLiteral("refused: ") + check.refusal;
    return false;
  }
  f.checkSeconds = checkClock.nsecsElapsed() / 1e9;
  UploadCURL transfer;
  QString why;
  const bool streaming = transfer.openStream(::fcntl(fd, F_DUPFD_CLOEXEC, 0), &why);
  ::close(fd);
  if (!streaming) {
    error = QStringLiteral("cannot open the file: ") + why;
    return false;
  }
  transfer.OptionURL = url;
  transfer.ContentType = check.contentType.toLatin1();
  transfer.log = log;
  transfer.bar = [](double) {};
  QElapsedTimer transferClock;
  const double cpuBefore = cpuSecondsOf(RUSAGE_SELF);
  transferClock.start();
  const qint64 code = transfer.Perform();
  f.transferSeconds = transferClock.nsecsElapsed() / 1e9;
  f.transferCpuSeconds = cpuSecondsOf(RUSAGE_SELF) - cpuBefore;
  phase("transfer");
  closeGap();
  f.seconds = clock.nsecsElapsed() / 1e9;
  tick.stop();
  f.peakBytes = std::max({peak, residentBytes(), peakResidentBytes()});
  f.rssGrowth = f.peakBytes - before;
  error = transfer.LasterrorMessage;
  return code == 0;
}

struct Spread {
  double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {};
  const size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {v.front(), median, v.back()};
}

void BM_UploadButtonPath(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_upload";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;

  QTemporaryDir dir(QStringLiteral("/tmp/tessivo-bench-XXXXXX"));
  if (!dir.isValid()) return state.SkipWithError("no folder under /tmp");
  const QString path = bigPicture(dir.path());
  if (path.isEmpty()) return state.SkipWithError("could not write the picture");
  const qint64 bytes = QFileInfo(path).size();
  // The debug log goes where the window writes it, in this run's folder.
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  if (!QDir().mkpath(dir.filePath(QStringLiteral("data/PVXapp"))))
    return state.SkipWithError("could not make the log folder");

  StorageFake fake;
  if (!fake.start(dir.path())) return state.SkipWithError("the fake service did not start");
  if (!fake.logIn(W_Main::logFn())) return state.SkipWithError("no login");
  const int rounds = std::max(1, qEnvironmentVariableIntValue("TESSIVO_BENCH_ROUNDS") ?: 3);

  for (auto _ : state) {
    std::vector<double> ours, transfers, checks, curls, ratios, ourCpu, curlCpu;
    qint64 growth = 0, longestGapMs = 0, peakBytes = 0, curlPeak = 0;
    int lines = 0;
    for (int round = 0; round < rounds; ++round) {
      double curlSeconds = 0, seconds = 0, curlCpuSeconds = 0;
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (round % 2 == 0)) {
          if (!curlPut(fake, path, curlSeconds, curlCpuSeconds, curlPeak))
            return state.SkipWithError("curl failed");
          curlCpu.push_back(curlCpuSeconds);
          continue;
        }
        TransferFigures f;
        QString error;
        if (!ourPut(fake, path, f, error)) return state.SkipWithError(qPrintable("upload failed: " + error));
        seconds = f.seconds;
        transfers.push_back(f.transferSeconds);
        ourCpu.push_back(f.transferCpuSeconds);
        checks.push_back(f.checkSeconds);
        growth = std::max(growth, f.rssGrowth);
        peakBytes = std::max(peakBytes, f.peakBytes);
        longestGapMs = std::max(longestGapMs, f.longestGapMs);
        lines = f.lines;
      }
      ours.push_back(seconds);
      curls.push_back(curlSeconds);
      ratios.push_back(curlSeconds / seconds);
    }
    const double mb = double(bytes) / 1e6;
    const Spread o = spread(ours), t = spread(transfers), c = spread(checks), k = spread(curls),
                 r = spread(ratios), oc = spread(ourCpu), kc = spread(curlCpu);
    const double ratio = k.median / o.median;
    state.counters["tessivo_s"] = o.median;
    state.counters["transfer_s"] = t.median;
    state.counters["check_s"] = c.median;
    state.counters["curl_s"] = k.median;
    state.counters["tessivo_MBps"] = mb / o.median;
    state.counters["curl_MBps"] = mb / k.median;
    state.counters["vs_curl"] = ratio;
    state.counters["transfer_vs_curl"] = k.median / t.median;
    state.counters["rss_growth_MB"] = double(growth) / 1e6;
    state.counters["peak_rss_MB"] = double(peakBytes) / 1e6;
    state.counters["curl_peak_rss_MB"] = double(curlPeak) / 1e6;
    state.counters["max_pause_ms"] = double(longestGapMs);
    state.counters["log_lines"] = lines;
    state.counters["transfer_cpu_s"] = oc.median;
    state.counters["curl_cpu_s"] = kc.median;
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf(
        "file %.0f MB (%d x %d TIFF), %d rounds taking turns, seconds min / median / max\n"
        "  tessivo: %.2f / %.2f / %.2f s a file (%.1f MB/s at the median), peak RSS %.1f MB\n"
        "    of which the whole-picture check %.2f / %.2f / %.2f s, the transfer %.2f / %.2f / %.2f s\n"
        "  curl -T: %.2f / %.2f / %.2f s a file (%.1f MB/s at the median), peak RSS %.1f MB\n"
        "  throughput %.2f x curl -T at the medians (goal >= 0.9: %s); each round's ratio %.2f / %.2f / "
        "%.2f; the transfer alone %.2f x\n"
        "  RSS growth %.1f MB (goal < 20 MB: %s); longest window pause %lld ms (goal < 50 ms: %s); "
        "%d log lines a file\n"
        "  processor time of the transfer, user and system: tessivo %.2f / %.2f / %.2f s, curl -T %.2f / "
        "%.2f / "
        "%.2f s\n",
        mb, kBigWidth, kBigHeight, rounds, o.min, o.median, o.max, mb / o.median, double(peakBytes) / 1e6,
        c.min, c.median, c.max, t.min, t.median, t.max, k.min, k.median, k.max, mb / k.median,
        double(curlPeak) / 1e6, ratio, verdict(ratio >= 0.9), r.min, r.median, r.max, k.median / t.median,
        double(growth) / 1e6, verdict(growth < 20'000'000), static_cast<long long>(longestGapMs),
        verdict(longestGapMs < 50), lines, oc.min, oc.median, oc.max, kc.min, kc.median, kc.max);
    std::fflush(stdout);
  }
}

}  // namespace

BENCHMARK(BM_UploadButtonPath)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
