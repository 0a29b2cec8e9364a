#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

// Reading and writing JPEG, PNG and TIFF files through libjpeg(-turbo),
// libpng and libtiff. A damaged, truncated or oversized file never ends the
// process: every call returns a result that says what went wrong.
namespace ImageFiles {

enum class Format { Unknown, Jpeg, Png, Tiff };

enum class Failure {
  None,
  Missing,        // no such file
  CannotOpen,     // the file exists but cannot be read
  NotRecognised,  // none of the formats asked for
  Corrupt,        // the format's library refused the data
  Unsupported,    // of a kind the readers do not take (32-bit float, 16-bit CMYK, lossless JPEG)
  TooLarge,       // more pixels than the cap allows
  OutOfMemory,    // the picture could not be allocated
  EmptyImage,     // nothing to write
  CannotCreate,   // the destination cannot be created
  WriteFailed,    // encoding or writing the file failed
};

// Decoding refuses to allocate pictures of more pixels than this: the
// picture it makes (reduced, when a reduced size is asked), and for a JPEG
// whose scans the library must hold whole, what it holds.
constexpr qint64 kDefaultMaxPixels = 100'000'000;

struct ReadOptions {
  qint64 maxPixels = kDefaultMaxPixels;  // 0: no cap
  // When valid, a JPEG may be decoded at 1/2, 1/4 or 1/8 of its size and a
  // TIFF at 1/2 to 1/64 (block means) as long as both sides stay at least
  // this large (PNG decodes at full size).
  QSize reducedSize;
  // When not empty, a file of another format is refused unread.
  QVector<Format> formats;
};

struct ReadResult {
  QImage image;  // null on failure
  Format format = Format::Unknown;
  QSize storedSize;  // the picture's own size, upright, also when decoded reduced
  Failure failure = Failure::None;
  QString reason;  // empty on success
  bool ok() const { return failure == Failure::None; }
};

struct HeaderResult {
  QSize size;
  Format format = Format::Unknown;
  Failure failure = Failure::None;
  QString reason;
  bool ok() const { return failure == Failure::None; }
};

struct WriteResult {
  Failure failure = Failure::None;
  QString reason;
  bool ok() const { return failure == Failure::None; }
};

QString formatName(Format f);
QString failureName(Failure f);

// The format by the file's first bytes, whatever its extension says.
Format sniff(const QByteArray& head);

// Files. Opaque pictures come back as Format_RGB32, pictures with alpha as
// Format_ARGB32 (PNG) or Format_ARGB32_Premultiplied (TIFF); turned upright
// as a TIFF's orientation or a JPEG's EXIF orientation says.
ReadResult readJpeg(const QString& path, const ReadOptions& options = {});
ReadResult readPng(const QString& path, const ReadOptions& options = {});
ReadResult readTiff(const QString& path, const ReadOptions& options = {});
// Whichever of the three the file's bytes hold.
ReadResult read(const QString& path, const ReadOptions& options = {});
// The same from a file the caller opened for reading (a regular file's
// descriptor): read from its start, never again by name, and left open.
ReadResult readOpened(int fd, const ReadOptions& options = {});
// Format and pixel size, as stored, from the header only; reads a few
// kilobytes, not the file.
HeaderResult readHeader(const QString& path);

// Whether the file holds a whole picture: every row decoded at the smallest
// size its decoder offers and none kept, so that memory stays at a few rows
// whatever the picture's size (a JPEG whose scans libjpeg must hold whole
// excepted; an uncompressed TIFF's strips, which only have to lie within the
// file, are not read). Damage of any kind, a cut file included, is a Corrupt
// failure. The format and the stored size come back with the verdict.
HeaderResult checkWhole(const QString& path, const QVector<Format>& formats = {});

// The same from bytes in memory (a download, a cache entry).
ReadResult decodeJpeg(const QByteArray& data, const ReadOptions& options = {});
ReadResult decodePng(const QByteArray& data, const ReadOptions& options = {});
ReadResult decodeTiff(const QByteArray& data, const ReadOptions& options = {});
ReadResult decode(const QByteArray& data, const ReadOptions& options = {});
HeaderResult decodeHeader(const QByteArray& data);

// Encoders to bytes: empty on failure, with the reason in *result.
QByteArray encodeJpeg(const QImage& image, int quality, WriteResult* result = nullptr);
QByteArray encodePng(const QImage& image, WriteResult* result = nullptr);
QByteArray encodeTiff(const QImage& image, WriteResult* result = nullptr);

// Writers. The file is replaced only once the whole picture is encoded and
// written, so a failure leaves an older file as it was.
// JPEG: baseline, 4:4:4 at quality 90 and above; the program writes at 100.
WriteResult writeJpeg(const QImage& image, const QString& path, int quality = 100);
// PNG, RGBA with the picture's alpha (unpremultiplied), RGB when opaque.
WriteResult writePng(const QImage& image, const QString& path);
// TIFF: 8-bit RGB, contiguous, uncompressed; alpha is dropped.
WriteResult writeTiff(const QImage& image, const QString& path);

}  // namespace ImageFiles
