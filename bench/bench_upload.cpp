// A large artwork file through the Upload button's path: the upload request
// to the fake service, the file check the window runs before a transfer
// (type by name and content, the picture decoded whole, aside from the
// window's thread), and the PUT to the fake's storage over loopback TLS,
// each logged through the window's debug log. Memory
// growth, throughput against `curl -T` of the same file to the same address,
// and the longest pause of the event loop over the whole path. The files
// (2 GiB and 8 GiB; TESSIVO_BENCH_BYTES sets one other size) are a real
// JPEG followed by a sparse tail, in /tmp for the run; the fake counts what
// it receives instead of writing it to disk, so that neither side waits for
// a disk busy with the other's copy (TESSIVO_BENCH_KEEP=1 writes it as the
// tests' fake does). TESSIVO_BENCH_GAPS=1 prints each pause over 30 ms and
// when each step ended.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "platform/Http.h"
#include "platform/ImageFiles.h"
#include "platform/InstallationSettings.h"
#include "platform/RunAside.h"
#include "service/Requests.h"
#include "support/ProcMemory.h"
#include "upload/UploadRequest.h"
#include "upload/UploadTransfer.h"

namespace {

// Resident sizes in bytes; the peak since the last reset is a thread-free way
// to see a peak that lasts only while the window's thread is busy.
qint64 residentBytes() { return procmemory::statusKb("VmRSS") * 1024; }
qint64 peakResidentBytes() { return procmemory::statusKb("VmHWM") * 1024; }

// A small real picture and then zeros up to the size: a sparse file, so
// that 8 GiB cost no disk; the check decodes the picture and stops at its end.
bool writeBigJpeg(const QString& path, qint64 bytes) {
  QImage picture(1200, 800, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x * y) & 255));
  if (!ImageFiles::writeJpeg(picture, path, 90).ok()) return false;
  QFile f(path);
  return f.open(QIODevice::ReadWrite) && f.resize(bytes);
}

// Each upload has a key of its own, so that what the fake counted for it
// tells whether every byte arrived.
QString nextImageKey() {
  static int serial = 0;
  return QStringLiteral("big-%1.jpg").arg(++serial);
}

bool fakeGotAll(const fakeservice::FakeService& fake, const QString& url, qint64 bytes) {
  const QString key = QUrl(url).path().mid(int(std::strlen("/storage/")));
  return fake.storedObjectSize(key).value_or(-1) == bytes;
}

// The upload request as the window sends it: one Manual entry, the window's
// call with its options, the answer read by the window's reader.
QString signedAddress(const fakeservice::FakeService& fake, const QString& imageKey, const LogFn& log) {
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
      callService(Request::Upload, uploadrequest::requestBody(fake.apiKey(), entries), log, waiting);
  if (!reply.accepted()) return {};
  const uploadrequest::Answer answer = uploadrequest::readAnswer(parseServiceAnswer(reply.text.toUtf8(), false));
  if (!answer.ok || answer.entries.isEmpty() || !answer.entries.first().usable) return {};
  return answer.entries.first().url;
}

struct TransferFigures {
  double seconds = 0;
  double checkSeconds = 0;
  qint64 rssGrowth = 0;
  qint64 longestGapMs = 0;
  int lines = 0;
};

// curl -T of the same file to the same address, same server, same run.
bool curlPut(const fakeservice::FakeService& fake, const QString& path, qint64 bytes, double& seconds) {
  const QString url = signedAddress(fake, nextImageKey(), W_Main::logFn());
  if (url.isEmpty()) return false;
  QProcess curl;
  QElapsedTimer clock;
  clock.start();
  curl.start(QStringLiteral("curl"), {"-sSf", "-o", "/dev/null", "--cacert", fake.caBundlePath(), "-H",
                                      "Content-Type: image/jpeg", "-H", "Expect:", "-T", path, url});
  curl.waitForFinished(-1);
  seconds = clock.nsecsElapsed() / 1e9;
  return curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0 && fakeGotAll(fake, url, bytes);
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
  const QString url = signedAddress(fake, nextImageKey(), log);
  phase("upload request");
  closeGap();
  if (url.isEmpty()) {
    error = QStringLiteral("no signed address");
    return false;
  }
  QElapsedTimer checkClock;
  checkClock.start();
  const UploadFileCheck check = runAside([path] { return checkUploadFile(path); });
  phase("check");
  closeGap();
  if (!check.refusal.isEmpty() || check.contentType.isEmpty()) {
    error = QStringLiteral("refused: ") + check.refusal;
    return false;
  }
  f.checkSeconds = checkClock.nsecsElapsed() / 1e9;
  UploadCURL transfer;
  if (!transfer.openStream(path)) {
    error = QStringLiteral("cannot open the file");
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
  f.rssGrowth = std::max({peak, residentBytes(), peakResidentBytes()}) - before;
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

  const qint64 bytes = qEnvironmentVariableIsSet("TESSIVO_BENCH_BYTES")
                           ? qEnvironmentVariable("TESSIVO_BENCH_BYTES").toLongLong()
                           : (qint64(state.range(0)) << 30);
  QTemporaryDir dir(QStringLiteral("/tmp/tessivo-bench-XXXXXX"));
  const QString path = dir.filePath(QStringLiteral("big.jpg"));
  if (!writeBigJpeg(path, bytes)) return state.SkipWithError("could not write the test file");
  // The debug log goes where the window writes it, in this run's folder.
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  if (!QDir().mkpath(dir.filePath(QStringLiteral("data/PVXapp"))))
    return state.SkipWithError("could not make the log folder");

  fakeservice::Options options;
  options.storageKeepsBodies = qEnvironmentVariableIsSet("TESSIVO_BENCH_KEEP");
  fakeservice::FakeService fake(options);
  if (!fake.start()) return state.SkipWithError("fake service did not start");
  const QString ini = dir.filePath(QStringLiteral("tessivo.ini"));
  fake.settingsIni(ini);
  qputenv("TESSIVO_SETTINGS", ini.toLocal8Bit());
  InstallationSettings::reload();
  if (signedAddress(fake, nextImageKey(), W_Main::logFn()).isEmpty()) return state.SkipWithError("no signed address");

  for (auto _ : state) {
    // Two rounds in opposite order (curl first, then ours first), so that
    // neither side always meets the server's disk busy with the other's copy.
    double curlSeconds = 0, seconds = 0, checkSeconds = 0;
    qint64 growth = 0, longestGapMs = 0;
    int lines = 0;
    for (int round = 0; round < 2; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (round == 0)) {
          double s = 0;
          if (!curlPut(fake, path, bytes, s)) return state.SkipWithError("curl failed");
          curlSeconds += s;
          continue;
        }
        TransferFigures f;
        QString error;
        if (!ourPut(fake, path, bytes, f, error)) return state.SkipWithError(qPrintable("upload failed: " + error));
        seconds += f.seconds;
        checkSeconds += f.checkSeconds;
        growth = std::max(growth, f.rssGrowth);
        longestGapMs = std::max(longestGapMs, f.longestGapMs);
        lines = f.lines;
      }
    }
    const double mb = 2 * double(bytes) / 1e6;
    state.counters["tessivo_MBps"] = mb / seconds;
    state.counters["curl_MBps"] = mb / curlSeconds;
    state.counters["ratio"] = curlSeconds / seconds;
    state.counters["rss_growth_MB"] = double(growth) / 1e6;
    state.counters["max_gap_ms"] = double(longestGapMs);
    state.counters["log_lines"] = lines;
    state.counters["check_s"] = checkSeconds / 2;
    std::printf(
        "file %.0f MB, two uploads each: tessivo %.1f MB/s (%.2f s, of which check %.2f s), curl -T %.1f MB/s "
        "(%.2f s), ratio %.2f; RSS growth %.1f MB; longest event-loop gap %lld ms; %d log lines per file\n",
        mb / 2, mb / seconds, seconds, checkSeconds, mb / curlSeconds, curlSeconds, curlSeconds / seconds,
        double(growth) / 1e6, static_cast<long long>(longestGapMs), lines);
    std::fflush(stdout);
  }
  fake.stop();
}

}  // namespace

// The argument is the file's size in GiB.
BENCHMARK(BM_UploadButtonPath)->Arg(2)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
