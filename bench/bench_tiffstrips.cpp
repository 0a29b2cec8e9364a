// A camera-sized picture (6000 x 4000, 24 megapixels, 72 MB of pixels)
// stored as ONE LZW or deflate strip, as some programs write it, beside the
// same picture in strips of 16 rows: the upload's check of every row, and a
// reduced read as a card's thumbnail asks for it (at least 100 x 100). The
// strip is decoded once, so the one-strip file costs about what the striped
// one does; with the peak memory growth of each (on the sanitizer build, run
// with ASAN_OPTIONS=quarantine_size_mb=0 so that freed buffers are not counted).
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QFile>
#include <QTemporaryDir>

#include "BenchTiff.h"
#include "platform/ImageFiles.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// range(0): the compression; range(1): 1 for one strip, 0 for strips of 16 rows.
QString picture(int compression, bool oneStrip) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p-%1-%2.tif").arg(compression).arg(oneStrip));
  if (!QFile::exists(path) &&
      !benchtiff::writeGradient(path, kWidth, kHeight, compression, oneStrip ? kHeight : 16, true))
    return {};
  return path;
}

// The picture of the state's arguments.
QString picture(const benchmark::State& state) {
  return picture(int(state.range(0)), state.range(1) != 0);
}

void CheckWhole(benchmark::State& state) {
  benchtiff::measured(state, picture(state),
                      [](const QString& path) { return ImageFiles::checkWhole(path).ok(); });
}

void ReadReduced(benchmark::State& state) {
  benchtiff::measured(state, picture(state), [](const QString& path) {
    ImageFiles::ReadOptions options;
    options.reducedSize = QSize(100, 100);
    return ImageFiles::read(path, options).ok();
  });
}

// Each compression, one strip and strips of 16 rows.
void pictures(benchmark::internal::Benchmark* b) {
  b->ArgNames({"compression", "one_strip"});
  for (const int compression : {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE})
    for (const int oneStrip : {1, 0}) b->Args({compression, oneStrip});
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

BENCHMARK(CheckWhole)->Apply(pictures);
BENCHMARK(ReadReduced)->Apply(pictures);
