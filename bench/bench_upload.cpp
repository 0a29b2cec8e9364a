// A large artwork file through the Upload button's path: the file check the
// window runs before a transfer (type by name and content, the picture
// decoded whole, aside from the window's thread), the upload request to the
// fake service, and the PUT to the fake's storage over loopback TLS. Memory
// growth, throughput against `curl -T` of the same file to the same address,
// and the longest pause of the event loop over the whole path. The files
// (2 GiB and 8 GiB; TESSIVO_BENCH_BYTES sets one other size) are a real
// JPEG followed by a sparse tail, in /tmp for the run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "fakeservice/FakeService.h"
#include "platform/Http.h"
#include "platform/ImageFiles.h"
#include "platform/InstallationSettings.h"
#include "platform/RunAside.h"
#include "upload/UploadTransfer.h"

namespace {

// The peak resident size since the last reset: a thread-free way to see a
// peak that lasts only while the window's thread is busy.
void resetPeakResident() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

qint64 peakResidentBytes() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

qint64 residentBytes() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.value(1).toLongLong() * 4096;
}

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

QString signedAddress(const fakeservice::FakeService& fake) {
  Http http;
  http.setMethod("POST");
  http.setUrl(fake.baseUrl() + "/core/vault/upload");
  nlohmann::ordered_json body;
  body["APIKey"] = fake.apiKey().toStdString();
  body["ImageKeys"] = nlohmann::ordered_json::array({{{"ImageKey", "bench/big.jpg"}}});
  http.setBody(QByteArray::fromStdString(body.dump()), "application/json");
  const HttpResult r = http.perform();
  const auto answer = nlohmann::ordered_json::parse(r.body.toStdString(), nullptr, false);
  if (answer.is_discarded()) return {};
  return QString::fromStdString(answer["ImageKeys"][0]["URL"].get<std::string>());
}

struct TransferFigures {
  double seconds = 0;
  double checkSeconds = 0;
  qint64 rssGrowth = 0;
  qint64 longestGapMs = 0;
  int lines = 0;
};

// curl -T of the same file to the same address, same server, same run.
bool curlPut(const fakeservice::FakeService& fake, const QString& path, const QString& url, double& seconds) {
  QProcess curl;
  QElapsedTimer clock;
  clock.start();
  curl.start(QStringLiteral("curl"), {"-sS", "-o", "/dev/null", "--cacert", fake.caBundlePath(), "-H",
                                      "Content-Type: image/jpeg", "-H", "Expect:", "-T", path, url});
  curl.waitForFinished(-1);
  seconds = clock.nsecsElapsed() / 1e9;
  return curl.exitCode() == 0;
}

// Ours, the window's steps in its order, with the event loop kept running
// and watched from the click on.
bool ourPut(const fakeservice::FakeService& fake, const QString& path, TransferFigures& f, QString& error) {
  const qint64 before = residentBytes();
  resetPeakResident();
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
  const UploadFileCheck check = runAside([path] { return checkUploadFile(path); });
  closeGap();
  if (!check.refusal.isEmpty() || check.contentType.isEmpty()) {
    error = QStringLiteral("refused: ") + check.refusal;
    return false;
  }
  f.checkSeconds = clock.nsecsElapsed() / 1e9;
  const QString url = signedAddress(fake);
  closeGap();
  if (url.isEmpty()) {
    error = QStringLiteral("no signed address");
    return false;
  }
  UploadCURL transfer;
  if (!transfer.openStream(path)) {
    error = QStringLiteral("cannot open the file");
    return false;
  }
  transfer.OptionURL = url;
  transfer.ContentType = check.contentType.toLatin1();
  transfer.log = [&](const QString&) { ++f.lines; };
  transfer.bar = [](double) {};
  // The fake writes what it receives to disk and answers once it is closed:
  // after gigabytes that flush can outlast the window's idle limit.
  transfer.idleTimeoutMs = 600000;
  const qint64 code = transfer.Perform();
  closeGap();
  f.seconds = clock.nsecsElapsed() / 1e9;
  tick.stop();
  f.rssGrowth = std::max({peak, residentBytes(), peakResidentBytes()}) - before;
  error = transfer.LasterrorMessage;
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

  fakeservice::FakeService fake;
  if (!fake.start()) return state.SkipWithError("fake service did not start");
  const QString ini = dir.filePath(QStringLiteral("tessivo.ini"));
  fake.settingsIni(ini);
  qputenv("TESSIVO_SETTINGS", ini.toLocal8Bit());
  InstallationSettings::reload();
  const QString url = signedAddress(fake);
  if (url.isEmpty()) return state.SkipWithError("no signed address");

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
          if (!curlPut(fake, path, url, s)) return state.SkipWithError("curl failed");
          curlSeconds += s;
          continue;
        }
        TransferFigures f;
        QString error;
        if (!ourPut(fake, path, f, error)) return state.SkipWithError(qPrintable("upload failed: " + error));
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
        "(%.2f s), ratio %.2f; RSS growth %.1f MB; longest event-loop gap %lld ms; %d progress lines per file\n",
        mb / 2, mb / seconds, seconds, checkSeconds, mb / curlSeconds, curlSeconds, curlSeconds / seconds,
        double(growth) / 1e6, static_cast<long long>(longestGapMs), lines);
    std::fflush(stdout);
  }
  fake.stop();
}

}  // namespace

// The argument is the file's size in GiB.
BENCHMARK(BM_UploadButtonPath)->Arg(2)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
