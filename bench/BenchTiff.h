#pragma once
// A large RGB TIFF of gradients with a little grain, written row by row as
// it is made, so that the benches' pictures never sit whole in memory; and
// the timing of work on such a picture with the memory it takes.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <vector>

#include "support/ProcMemory.h"

namespace benchtiff {

// rowsPerStrip 0: libtiff's default strip size. tileSide > 0: square tiles
// of that side instead of strips, the same pixels (a row of tiles is made
// at a time). Written under a temporary name and renamed once whole, so a
// bench stopped midway leaves no picture.
inline bool writeGradient(const QString& path, int w, int h, int compression, int rowsPerStrip,
                          bool predictor, int tileSide = 0) {
  const QString part = path + QStringLiteral(".part");
  TIFF* t = TIFFOpen(QFile::encodeName(part).constData(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  if (predictor) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (tileSide > 0) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(tileSide));
    TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(tileSide));
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
                 rowsPerStrip > 0 ? uint32_t(rowsPerStrip) : TIFFDefaultStripSize(t, 0));
  }
  const int band = tileSide > 0 ? tileSide : 1;
  std::vector<unsigned char> rows(size_t(w) * 3 * size_t(band)), tile(size_t(band) * size_t(band) * 3);
  quint32 seed = 1;
  bool ok = true;
  for (int y0 = 0; ok && y0 < h; y0 += band) {
    const int count = std::min(band, h - y0);
    for (int r = 0; r < count; ++r) {
      unsigned char* row = rows.data() + size_t(r) * size_t(w) * 3;
      const int y = y0 + r;
      for (int x = 0; x < w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int(seed >> 28) - 8;
        row[3 * size_t(x)] = uchar(qBound(0, int(qint64(x) * 255 / w) + grain, 255));
        row[3 * size_t(x) + 1] = uchar(qBound(0, int(qint64(y) * 255 / h) - grain, 255));
        row[3 * size_t(x) + 2] = uchar(qBound(0, 96 + grain, 255));
      }
      if (tileSide == 0) ok = TIFFWriteScanline(t, row, uint32_t(y), 0) >= 0;
    }
    for (int x0 = 0; ok && tileSide > 0 && x0 < w; x0 += tileSide) {
      // Past the picture's edges a tile holds zeros.
      std::fill(tile.begin(), tile.end(), 0);
      const int cols = std::min(tileSide, w - x0);
      for (int r = 0; r < count; ++r)
        std::memcpy(tile.data() + size_t(r) * size_t(tileSide) * 3,
                    rows.data() + (size_t(r) * size_t(w) + size_t(x0)) * 3, size_t(cols) * 3);
      ok = TIFFWriteTile(t, tile.data(), uint32_t(x0), uint32_t(y0), 0, 0) >= 0;
    }
  }
  TIFFClose(t);
  return ok && QFile::rename(part, path);
}

// Times work(path), which is false when the picture is refused, with the
// peak memory growth and the file's size; `path` empty: the picture was not
// written.
template <typename Work>
void measured(benchmark::State& state, const QString& path, Work work) {
  if (path.isEmpty()) {
    state.SkipWithError("the picture was not written");
    return;
  }
  procmemory::resetPeak();
  const qint64 before = procmemory::statusKb("VmRSS");
  for (auto _ : state)
    if (!work(path)) state.SkipWithError("the picture was refused");
  state.counters["peak_growth_MB"] = double(procmemory::statusKb("VmHWM") - before) / 1024.0;
  state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
}

}  // namespace benchtiff
