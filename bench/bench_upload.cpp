// A large artwork file PUT to the fake's storage over loopback TLS: memory
// growth, throughput against `curl -T` of the same file to the same address,
// and the longest pause of the event loop while the transfer runs.
// TESSIVO_BENCH_BYTES sets the file size (default 2 GiB); the file lives in
// /tmp for the run and is deleted afterwards.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "fakeservice/FakeService.h"
#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "upload/UploadTransfer.h"

namespace {

qint64 residentBytes() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.value(1).toLongLong() * 4096;
}

bool writeBigJpeg(const QString& path, qint64 bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray block(4 << 20, Qt::Uninitialized);
  auto* words = reinterpret_cast<quint32*>(block.data());
  QRandomGenerator::global()->fillRange(words, block.size() / 4);
  block[0] = char(0xFF);  // a JPEG's first bytes
  block[1] = char(0xD8);
  block[2] = char(0xFF);
  block[3] = char(0xE0);
  for (qint64 written = 0; written < bytes;) {
    const qint64 n = std::min<qint64>(block.size(), bytes - written);
    if (f.write(block.constData(), n) != n) return false;
    written += n;
    block[4] = char(written);  // not every block alike
  }
  return true;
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

// Ours, with the event loop kept running and watched.
bool ourPut(const QString& path, const QString& url, TransferFigures& f, QString& error) {
  const qint64 before = residentBytes();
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
  UploadCURL transfer;
  if (!transfer.openStream(path)) {
    error = QStringLiteral("cannot open the file");
    return false;
  }
  transfer.OptionURL = url;
  transfer.log = [&](const QString&) { ++f.lines; };
  transfer.bar = [](double) {};
  QElapsedTimer clock;
  tick.start();
  sinceTick.start();
  clock.start();
  const qint64 code = transfer.Perform();
  f.seconds = clock.nsecsElapsed() / 1e9;
  tick.stop();
  f.rssGrowth = std::max(peak, residentBytes()) - before;
  error = transfer.LasterrorMessage;
  return code == 0;
}

void BM_Put2GB(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_upload";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;

  const qint64 bytes = qEnvironmentVariableIsSet("TESSIVO_BENCH_BYTES")
                           ? qEnvironmentVariable("TESSIVO_BENCH_BYTES").toLongLong()
                           : (qint64(2) << 30);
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
    double curlSeconds = 0, seconds = 0;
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
        if (!ourPut(path, url, f, error)) return state.SkipWithError(qPrintable("transfer failed: " + error));
        seconds += f.seconds;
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
    std::printf(
        "file %.0f MB, two PUTs each: tessivo %.1f MB/s (%.2f s), curl -T %.1f MB/s (%.2f s), ratio %.2f; "
        "RSS growth %.1f MB; longest event-loop gap %lld ms; %d progress lines per file\n",
        mb / 2, mb / seconds, seconds, mb / curlSeconds, curlSeconds, curlSeconds / seconds,
        double(growth) / 1e6, static_cast<long long>(longestGapMs), lines);
    std::fflush(stdout);
  }
  fake.stop();
}

}  // namespace

BENCHMARK(BM_Put2GB)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
