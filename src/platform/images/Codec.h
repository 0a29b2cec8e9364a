#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdio>

#include "platform/ImageFiles.h"

class QFile;
class QIODevice;

// What the format files (Jpeg.cpp, Png.cpp, Tiff.cpp, Sniff.cpp) offer the
// dispatcher in ImageFiles.cpp, and the small helpers they share.
//
// How the C libraries are kept from ending the process or unwinding C++:
// libjpeg and libpng report errors through callbacks that longjmp back to a
// setjmp in a small function of plain C data (no C++ object with a
// destructor lives in those frames, so nothing is skipped by the jump);
// libtiff reports through a per-handle handler and return codes. Decoding is
// split in two steps (header, then pixels) so the QImage is allocated in an
// ordinary C++ frame between them.

namespace ImageFiles::codec {

constexpr int kMessageSize = 512;

inline ReadResult failed(Failure f, const QString& reason, Format format = Format::Unknown) {
  ReadResult r;
  r.failure = f;
  r.reason = reason;
  r.format = format;
  return r;
}

inline HeaderResult headerFailed(Failure f, const QString& reason, Format format = Format::Unknown) {
  HeaderResult r;
  r.failure = f;
  r.reason = reason;
  r.format = format;
  return r;
}

inline WriteResult writeFailed(Failure f, const QString& reason) {
  WriteResult r;
  r.failure = f;
  r.reason = reason;
  return r;
}

inline void report(WriteResult* out, const WriteResult& r) {
  if (out) *out = r;
}

inline QString tooLargeReason(qint64 w, qint64 h, qint64 cap) {
  return QStringLiteral("The picture has %1 x %2 pixels, more than the limit of %3 pixels")
      .arg(w)
      .arg(h)
      .arg(cap);
}

inline bool exceedsCap(qint64 w, qint64 h, const ReadOptions& o) {
  return o.maxPixels > 0 && w * h > o.maxPixels;
}

inline QString outOfMemoryReason(qint64 w, qint64 h) {
  return QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(w).arg(h);
}

// The picture's colour channels, unpremultiplied, four bytes per pixel in the
// order R, G, B, A; encoders that keep no alpha skip the fourth byte.
inline QImage rgbaPixels(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGBA8888);
}

inline bool checkWritable(const QImage& image, WriteResult* result) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    report(result, writeFailed(Failure::EmptyImage, QStringLiteral("There is no picture to write")));
    return false;
  }
  return true;
}

// The stored picture turned upright by its orientation, numbered 1 to 8 as
// TIFF and EXIF number them (Orientation.cpp); any other number leaves it as stored.
QImage upright(QImage image, int orientation);
// Whether the orientation swaps the picture's width and height.
bool turnsSideways(int orientation);

// Signatures (Sniff.cpp).
bool isPng(const uchar* data, size_t size);
bool isTiff(const uchar* data, size_t size);

// JPEG (Jpeg.cpp). With a file, the library pulls the bytes it needs a
// buffer at a time; without one it reads data.
HeaderResult jpegHeader(const uchar* data, size_t size, FILE* file = nullptr);
ReadResult jpegDecode(const uchar* data, size_t size, const ReadOptions& options, FILE* file = nullptr);
HeaderResult jpegCheckWhole(FILE* file);
QByteArray jpegEncode(const QImage& image, int quality, WriteResult* result);
// The same written into `device` as it is encoded, so that the file is never
// held in memory whole; a failed write fails with WriteFailed.
WriteResult jpegWrite(const QImage& image, int quality, QIODevice* device);

// PNG (Png.cpp).
HeaderResult pngHeader(const uchar* data, size_t size);
ReadResult pngDecode(const uchar* data, size_t size, const ReadOptions& options);
HeaderResult pngCheckWhole(FILE* file);
QByteArray pngEncode(const QImage& image, WriteResult* result);

// TIFF (Tiff.cpp), on one stream for reading (data, or a file read in
// place) or writing (out).
struct TiffStream {
  const uchar* data = nullptr;
  QFile* file = nullptr;  // read in place: only the parts libtiff asks for
  QByteArray* out = nullptr;
  qint64 size = 0;
  qint64 pos = 0;
  // Bytes whose content cannot change what is judged of them are counted
  // against the file's size, not read.
  bool countOnly = false;
};

TiffStream memoryStream(const uchar* data, size_t size);
TiffStream fileStream(QFile& file);
HeaderResult tiffHeader(TiffStream stream);
ReadResult tiffDecode(TiffStream stream, const ReadOptions& options);
HeaderResult tiffCheckWhole(TiffStream stream);
QByteArray tiffEncode(const QImage& image, WriteResult* result);

}  // namespace ImageFiles::codec
