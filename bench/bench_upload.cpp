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
    // curl -T of the same file to the same address, same server, same run.
    QProcess curl;
    QElapsedTimer curlClock;
    curlClock.start();
    curl.start(QStringLiteral("curl"), {"-sS", "-o", "/dev/null", "--cacert", fake.caBundlePath(), "-H",
                                        "Content-Type: image/jpeg", "-H", "Expect:", "-T", path, url});
    curl.waitForFinished(-1);
    const double curlSeconds = curlClock.nsecsElapsed() / 1e9;
    if (curl.exitCode() != 0) return state.SkipWithError("curl failed");

    // Ours, with the event loop kept running and watched.
    const qint64 before = residentBytes();
    qint64 peak = before;
    qint64 longestGapMs = 0;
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
      longestGapMs = std::max(longestGapMs, gap);
      peak = std::max(peak, residentBytes());
    });
    UploadCURL transfer;
    if (!transfer.openStream(path)) return state.SkipWithError("cannot open the file");
    transfer.OptionURL = url;
    int lines = 0;
    transfer.log = [&](const QString&) { ++lines; };
    transfer.bar = [](double) {};
    QElapsedTimer clock;
    tick.start();
    sinceTick.start();
    clock.start();
    const qint64 code = transfer.Perform();
    const double seconds = clock.nsecsElapsed() / 1e9;
    tick.stop();
    peak = std::max(peak, residentBytes());
    if (code != 0) return state.SkipWithError(qPrintable("transfer failed: " + transfer.LasterrorMessage));

    const double mb = double(bytes) / 1e6;
    state.counters["tessivo_MBps"] = mb / seconds;
    state.counters["curl_MBps"] = mb / curlSeconds;
    state.counters["ratio"] = curlSeconds / seconds;
    state.counters["rss_growth_MB"] = double(peak - before) / 1e6;
    state.counters["max_gap_ms"] = double(longestGapMs);
    state.counters["log_lines"] = lines;
    std::printf(
        "file %.0f MB: tessivo %.1f MB/s (%.2f s), curl -T %.1f MB/s (%.2f s), ratio %.2f; "
        "RSS growth %.1f MB; longest event-loop gap %lld ms; %d progress lines\n",
        mb, mb / seconds, seconds, mb / curlSeconds, curlSeconds, curlSeconds / seconds,
        double(peak - before) / 1e6, static_cast<long long>(longestGapMs), lines);
    std::fflush(stdout);
  }
  fake.stop();
}

}  // namespace

BENCHMARK(BM_Put2GB)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
