// A real picture of about 2 GB through the Upload button's path: the upload
// request to the fake service, the file opened once as the window opens it,
// the check the window runs on that opened file before a transfer (type by
// name and content, every row of the picture decoded, aside from the
// window's thread), and the PUT of the same descriptor to the fake's storage
// over loopback TLS, each logged through the window's debug log. Shown
// against their goals: memory growth (< 20 MB), the longest pause of the
// event loop over the whole path (< 50 ms), and throughput (>= 0.8 x
// `curl -T` of the same file); with the time and peak memory of both.
//
// The picture is an uncompressed RGB TIFF of 26,000 x 27,500 pixels (715
// megapixels, 2.1 GB), made once and kept in ~/.cache/tessivo-bench
// (TESSIVO_BENCH_CACHE names another folder). The `curl -T` anchor is a
// process of its own sending to a second fake, a process of its own that
// nothing else talks to; the program's path and the anchor take turns. Both
// fakes count what they receive instead of writing it to disk, so that
// neither side waits for a disk busy with the other's copy.
// TESSIVO_BENCH_GAPS=1 prints each pause over 30 ms and when each step ended.
#include <benchmark/benchmark.h>
#include <fcntl.h>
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
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "platform/Http.h"
#include "platform/ImageFiles.h"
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

QString cacheFolder() {
  if (qEnvironmentVariableIsSet("TESSIVO_BENCH_CACHE")) return qEnvironmentVariable("TESSIVO_BENCH_CACHE");
  const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
  return (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : xdg) +
         QStringLiteral("/tessivo-bench");
}

// Rows of gradients with a little grain, written as they are made.
bool writeBigTiff(const QString& path, int w, int h) {
  const QString part = path + QStringLiteral(".part");
  TIFF* t = TIFFOpen(QFile::encodeName(part).constData(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  std::vector<unsigned char> row(size_t(w) * 3);
  quint32 seed = 1;
  bool ok = true;
  for (int y = 0; ok && y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 28) - 8;
      row[3 * size_t(x)] = uchar(qBound(0, int(qint64(x) * 255 / w) + grain, 255));
      row[3 * size_t(x) + 1] = uchar(qBound(0, int(qint64(y) * 255 / h) - grain, 255));
      row[3 * size_t(x) + 2] = uchar(qBound(0, 96 + grain, 255));
    }
    ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
  }
  TIFFClose(t);
  return ok && QFile::rename(part, path);
}

// The picture, made on the first run and kept for later ones.
QString bigPicture() {
  const QString folder = cacheFolder();
  const QString path = folder + QStringLiteral("/big-%1x%2.tif").arg(kBigWidth).arg(kBigHeight);
  const ImageFiles::HeaderResult header = ImageFiles::readHeader(path);
  if (header.ok() && header.size == QSize(kBigWidth, kBigHeight)) return path;
  QFile::remove(path);
  if (!QDir().mkpath(folder) || !writeBigTiff(path, kBigWidth, kBigHeight)) return {};
  return path;
}

// Each upload has a key of its own, so that what the fake counted for it
// tells whether every byte arrived.
QString nextImageKey() {
  static int serial = 0;
  return QStringLiteral("big-%1.tif").arg(++serial);
}

bool fakeGotAll(const fakeservice::FakeService& fake, const QString& url, qint64 bytes) {
  const QString key = QUrl(url).path().mid(int(std::strlen("/storage/")));
  return fake.storedObjectSize(key).value_or(-1) == bytes;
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

// The anchor's fake: the fake service as a process of its own, which only
// the anchor's curl talks to.
class AnchorFake {
 public:
  bool start(const QString& folder) {
    m_ini = folder + QStringLiteral("/anchor.ini");
    m_process.setProgram(QStringLiteral(TESSIVO_FAKESERVICE));
    m_process.setArguments({QStringLiteral("--settings"), m_ini, QStringLiteral("--storage-counts-only")});
    m_process.start();
    QByteArray said;
    while (!said.contains("Ready.")) {
      if (!m_process.waitForReadyRead(30000)) return false;
      said += m_process.readAllStandardOutput();
    }
    return true;
  }
  ~AnchorFake() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    m_process.waitForFinished(10000);
  }
  QString caBundle() const { return QSettings(m_ini, QSettings::IniFormat).value("tls/caBundle").toString(); }

  // A signed address of the anchor's fake, asked with the program's own
  // calls; the program's settings are `back` again afterwards.
  QString signedAddress(const QString& back) const {
    useSettings(m_ini);
    const LogFn log = W_Main::logFn();
    const fakeservice::Options account;
    QString url;
    const ServiceAnswer login =
        callService(Request::Login, login::requestBody(account.user, account.password), log);
    const auto answer = nlohmann::json::parse(login.text.toStdString(), nullptr, false);
    if (login.accepted() && answer.is_object() && answer.contains("APIKey") && answer["APIKey"].is_string())
      url = ::signedAddress(QString::fromStdString(answer["APIKey"].get<std::string>()), nextImageKey(), log);
    useSettings(back);
    return url;
  }

 private:
  QString m_ini;
  QProcess m_process;
};

struct TransferFigures {
  double seconds = 0;
  double checkSeconds = 0;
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

// curl -T of the same file, a process of its own, to the anchor's fake.
bool curlPut(const AnchorFake& anchor, const QString& ourSettings, const QString& path, double& seconds,
             qint64& peakBytes) {
  const QString url = anchor.signedAddress(ourSettings);
  if (url.isEmpty()) return false;
  QProcess curl;
  QElapsedTimer clock;
  clock.start();
  curl.start(QStringLiteral("curl"), {"-sSf", "-o", "/dev/null", "--cacert", anchor.caBundle(), "-H",
                                      "Content-Type: image/tiff", "-H", "Expect:", "-T", path, url});
  // Its peak is read while it runs: the peak a parent learns from wait()
  // would count the copy of the bench that fork() made before exec().
  const qint64 pid = curl.processId();
  while (!curl.waitForFinished(20)) peakBytes = std::max(peakBytes, peakResidentBytesOf(pid));
  seconds = clock.nsecsElapsed() / 1e9;
  return curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

// Ours, the window's steps in its order (upload request, file check,
// transfer), with the event loop watched from the click on.
bool ourPut(const fakeservice::FakeService& fake, const QString& path, qint64 bytes, TransferFigures& f,
            QString& error) {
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
  const qint64 code = transfer.Perform();
  phase("transfer");
  closeGap();
  f.seconds = clock.nsecsElapsed() / 1e9;
  tick.stop();
  f.peakBytes = std::max({peak, residentBytes(), peakResidentBytes()});
  f.rssGrowth = f.peakBytes - before;
  error = transfer.LasterrorMessage;
  if (code == 0 && !fakeGotAll(fake, url, bytes)) {
    error = QStringLiteral("the fake did not get every byte");
    return false;
  }
  return code == 0;
}

void BM_UploadButtonPath(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_upload";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;

  const QString path = bigPicture();
  if (path.isEmpty()) return state.SkipWithError("could not write the picture");
  const qint64 bytes = QFileInfo(path).size();
  QTemporaryDir dir(QStringLiteral("/tmp/tessivo-bench-XXXXXX"));
  // The debug log goes where the window writes it, in this run's folder.
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  if (!QDir().mkpath(dir.filePath(QStringLiteral("data/PVXapp"))))
    return state.SkipWithError("could not make the log folder");

  fakeservice::Options options;
  options.storageKeepsBodies = false;
  fakeservice::FakeService fake(options);
  if (!fake.start()) return state.SkipWithError("fake service did not start");
  const QString ini = dir.filePath(QStringLiteral("tessivo.ini"));
  fake.settingsIni(ini);
  useSettings(ini);
  if (signedAddress(fake.apiKey(), nextImageKey(), W_Main::logFn()).isEmpty())
    return state.SkipWithError("no signed address");
  AnchorFake anchor;
  if (!anchor.start(dir.path())) return state.SkipWithError("the anchor's fake did not start");

  for (auto _ : state) {
    // Two rounds in opposite order (curl first, then ours first), so that
    // neither side always meets a machine still busy with the other's turn.
    double curlSeconds = 0, seconds = 0, checkSeconds = 0;
    qint64 growth = 0, longestGapMs = 0, peakBytes = 0, curlPeak = 0;
    int lines = 0;
    for (int round = 0; round < 2; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (round == 0)) {
          double s = 0;
          if (!curlPut(anchor, ini, path, s, curlPeak)) return state.SkipWithError("curl failed");
          curlSeconds += s;
          continue;
        }
        TransferFigures f;
        QString error;
        if (!ourPut(fake, path, bytes, f, error))
          return state.SkipWithError(qPrintable("upload failed: " + error));
        seconds += f.seconds;
        checkSeconds += f.checkSeconds;
        growth = std::max(growth, f.rssGrowth);
        peakBytes = std::max(peakBytes, f.peakBytes);
        longestGapMs = std::max(longestGapMs, f.longestGapMs);
        lines = f.lines;
      }
    }
    const double mb = 2 * double(bytes) / 1e6;
    const double ratio = curlSeconds / seconds;
    state.counters["tessivo_s"] = seconds / 2;
    state.counters["curl_s"] = curlSeconds / 2;
    state.counters["tessivo_MBps"] = mb / seconds;
    state.counters["curl_MBps"] = mb / curlSeconds;
    state.counters["vs_curl"] = ratio;
    state.counters["rss_growth_MB"] = double(growth) / 1e6;
    state.counters["peak_rss_MB"] = double(peakBytes) / 1e6;
    state.counters["curl_peak_rss_MB"] = double(curlPeak) / 1e6;
    state.counters["max_pause_ms"] = double(longestGapMs);
    state.counters["log_lines"] = lines;
    state.counters["check_s"] = checkSeconds / 2;
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf(
        "file %.0f MB (%d x %d TIFF), each side twice, taking turns\n"
        "  tessivo: %.2f s a file (of which the whole-picture check %.2f s), %.1f MB/s, peak RSS %.1f MB\n"
        "  curl -T: %.2f s a file, %.1f MB/s, peak RSS %.1f MB\n"
        "  throughput %.2f x curl -T (goal >= 0.8: %s); RSS growth %.1f MB (goal < 20 MB: %s); "
        "longest window pause %lld ms (goal < 50 ms: %s); %d log lines a file\n",
        mb / 2, kBigWidth, kBigHeight, seconds / 2, checkSeconds / 2, mb / seconds, double(peakBytes) / 1e6,
        curlSeconds / 2, mb / curlSeconds, double(curlPeak) / 1e6, ratio, verdict(ratio >= 0.8),
        double(growth) / 1e6, verdict(growth < 20'000'000), static_cast<long long>(longestGapMs),
        verdict(longestGapMs < 50), lines);
    std::fflush(stdout);
  }
  fake.stop();
}

}  // namespace

BENCHMARK(BM_UploadButtonPath)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
