#pragma once
// A large RGB TIFF of gradients with a little grain, written row by row as
// it is made, so that the benches' pictures never sit whole in memory.
#include <tiffio.h>

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace benchtiff {

// rowsPerStrip 0: libtiff's default strip size. Written under a temporary
// name and renamed once whole, so a bench stopped midway leaves no picture.
inline bool writeGradient(const QString& path, int w, int h, int compression, int rowsPerStrip,
                          bool predictor) {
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
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
               rowsPerStrip > 0 ? uint32_t(rowsPerStrip) : TIFFDefaultStripSize(t, 0));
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

}  // namespace benchtiff
