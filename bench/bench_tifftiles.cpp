// Wide tiled TIFFs beside the same pictures in strips of 16 rows, through
// what the window calls: the upload's check of a file (checkUploadFile),
// Detect Colors' read (readPictureForColours) and a batch row's thumbnail
// (batchThumbnail). A picture of 100 megapixels, 8,200 x 12,200, in LZW
// tiles of 512 x 512 (a row of tiles is 16.8 MB of pixels, more than a band
// of rows), and the check of one of 715 megapixels, 26,000 x 27,500, in the
// same tiles (53 MB a row of tiles). Each tile is decoded once, so a tiled
// figure stays within 1.3 x of its striped twin's; with the peak memory
// growth of each (on the sanitizer build, run with
// ASAN_OPTIONS=quarantine_size_mb=0 so that freed buffers are not counted).
// The pictures are written into this run's folder under /tmp (about 2.5 GB)
// and removed with it.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchTiff.h"
#include "platform/SafeOpen.h"
#include "upload/BatchList.h"
#include "upload/ColourWords.h"
#include "upload/UploadTransfer.h"

namespace {

constexpr int kTileSide = 512;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString pictureName(bool large, bool tiled) {
  return QStringLiteral("%1-%2.tif").arg(large ? "715mp" : "100mp", tiled ? "tiles" : "strips");
}

QString picture(bool large, bool tiled) {
  const QString path = folder().filePath(pictureName(large, tiled));
  const int w = large ? 26000 : 8200, h = large ? 27500 : 12200;
  if (!QFileInfo::exists(path) &&
      !benchtiff::writeGradient(path, w, h, COMPRESSION_LZW, 16, true, tiled ? kTileSide : 0))
    return {};
  return path;
}

// range(0): 0 for the 100-megapixel picture, 1 for the 715-megapixel one;
// range(1): 1 for tiles, 0 for strips of 16 rows.
QString picture(const benchmark::State& state) {
  return picture(state.range(0) != 0, state.range(1) != 0);
}

void Check(benchmark::State& state) {
  benchtiff::measured(state, picture(state),
                      [](const QString& path) { return checkUploadFile(path).refusal.isEmpty(); });
}

void Colours(benchmark::State& state) {
  benchtiff::measured(state, picture(state), [](const QString& path) {
    QString why;
    return !uploadform::readPictureForColours(path, &why).isNull();
  });
}

void Thumbnail(benchmark::State& state) {
  const auto pinned = safeopen::PinnedFolder::pin(folder().path(), nullptr);
  benchtiff::measured(state, picture(state), [&pinned](const QString& path) {
    QString why;
    return pinned && !uploadform::batchThumbnail(*pinned, QFileInfo(path).fileName(), &why).isNull();
  });
}

// The 100-megapixel picture, tiled and striped; with `large`, the
// 715-megapixel one too.
void pictures(benchmark::internal::Benchmark* b, bool large) {
  b->ArgNames({"large", "tiled"});
  for (const int big : large ? std::vector<int>{0, 1} : std::vector<int>{0})
    for (const int tiled : {1, 0}) b->Args({big, tiled});
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

BENCHMARK(Check)->Apply([](benchmark::internal::Benchmark* b) { pictures(b, true); });
BENCHMARK(Colours)->Apply([](benchmark::internal::Benchmark* b) { pictures(b, false); });
BENCHMARK(Thumbnail)->Apply([](benchmark::internal::Benchmark* b) { pictures(b, false); });
