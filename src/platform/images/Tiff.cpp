#include <tiffio.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/ScopeExit.h"
#include "platform/images/Codec.h"

// TIFF through libtiff, on streams in memory or read in place from a file:
// header, whole and reduced decoding, the check of every strip or tile, and
// the encoder.

namespace ImageFiles::codec {

namespace {

struct TiffErrors {
  char message[kMessageSize];
  bool any;
};

extern "C" {
static int tiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* e = static_cast<TiffErrors*>(user);
  if (!e->any) {  // the first error says most
    // "module: message", cut to the buffer: the prefix first, the message after it.
    int used = module ? std::snprintf(e->message, sizeof e->message, "%s: ", module) : 0;
    used = std::clamp(used, 0, int(sizeof e->message) - 1);
    std::vsnprintf(e->message + used, sizeof e->message - size_t(used), fmt, ap);
    e->any = true;
  }
  return 1;  // handled: nothing goes to stderr
}

static int tiffWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

static tmsize_t tiffReadProc(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffStream*>(h);
  if (n < 0 || s->pos < 0) return -1;
  const qint64 available = s->size - s->pos;
  const qint64 count = qMin<qint64>(qint64(n), qMax<qint64>(available, 0));
  if (s->countOnly) {
    // Nothing copied: as many bytes as a read would give.
  } else if (s->file) {
    try {
      if (count > 0 && (!s->file->seek(s->pos) || s->file->read(static_cast<char*>(buf), count) != count))
        return -1;
    } catch (...) {  // libtiff callback: nothing may unwind through C
      return -1;
    }
  } else if (count > 0) {
    const uchar* from = s->out ? reinterpret_cast<const uchar*>(s->out->constData()) : s->data;
    std::memcpy(buf, from + s->pos, size_t(count));
  }
  s->pos += count;
  return tmsize_t(count);
}

static tmsize_t tiffWriteProc(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffStream*>(h);
  if (!s->out || n < 0) return -1;
  try {
    const qint64 end = s->pos + qint64(n);
    if (end > s->out->size()) s->out->resize(end, '\0');
    std::memcpy(s->out->data() + s->pos, buf, size_t(n));
    s->pos = end;
    s->size = s->out->size();
  } catch (...) {  // libtiff callback: nothing may unwind through C
    return -1;
  }
  return n;
}

static toff_t tiffSeekProc(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<TiffStream*>(h);
  qint64 base = 0;
  if (whence == SEEK_CUR)
    base = s->pos;
  else if (whence == SEEK_END)
    base = s->size;
  const qint64 target = base + qint64(offset);
  if (target < 0) return toff_t(-1);
  s->pos = target;
  return toff_t(target);
}

static int tiffCloseProc(thandle_t) {
  return 0;
}

static toff_t tiffSizeProc(thandle_t h) {
  return toff_t(static_cast<TiffStream*>(h)->size);
}

static int tiffMapProc(thandle_t, void**, toff_t*) {
  return 0;
}

static void tiffUnmapProc(thandle_t, void*, toff_t) {}
}

class TiffHandle {
 public:
  TiffHandle(TiffStream* stream, const char* mode, qint64 maxAlloc) {
    std::memset(&m_errors, 0, sizeof m_errors);
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) {
      std::snprintf(m_errors.message, sizeof m_errors.message, "Not enough memory");
      return;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffError, &m_errors);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffWarning, nullptr);
    if (maxAlloc > 0) TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(maxAlloc));
    m_tif = TIFFClientOpenExt("memory", mode, stream, tiffReadProc, tiffWriteProc, tiffSeekProc,
                              tiffCloseProc, tiffSizeProc, tiffMapProc, tiffUnmapProc, opts);
    TIFFOpenOptionsFree(opts);
    if (!m_tif && !m_errors.any)
      std::snprintf(m_errors.message, sizeof m_errors.message, "Cannot open TIFF data");
  }
  ~TiffHandle() { close(); }
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;
  TIFF* get() const { return m_tif; }
  bool close() {
    if (!m_tif) return true;
    TIFFClose(m_tif);
    m_tif = nullptr;
    return !m_errors.any;
  }
  bool failed() const { return m_errors.any; }
  QString message() const { return QStringLiteral("TIFF: ") + QString::fromLocal8Bit(m_errors.message); }

 private:
  TIFF* m_tif = nullptr;
  TiffErrors m_errors;
};

// Single allocations libtiff may make while reading: room for a strip of a
// picture at the cap, at most 16-bit RGBA.
qint64 tiffAllocLimit(const ReadOptions& o) {
  const qint64 floor = qint64(256) << 20;
  return o.maxPixels > 0 ? qMax(floor, o.maxPixels * 8) : 0;
}

// Samples of one pixel the readers take: up to four colour channels and the
// extra ones an editing program keeps (alpha and spot channels, 56 channels
// at most in the largest of them).
constexpr uint16_t kMaxTiffSamples = 64;

// The most bytes of pixels one stored byte can give: deflate copies at most
// 258 bytes for a code of two bits and more, PackBits 128 for two bytes, LZW
// a string of the table's 4096 entries for a code of 9 bits and more. 0:
// no bound (uncompressed data is checked as it is read).
quint64 tiffMostBytesPerByte(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return 1032;
    case COMPRESSION_LZW:
      return 4096;
    case COMPRESSION_PACKBITS:
      return 64;
    default:
      return 0;
  }
}

// Whether the directory's layout is one the readers take, judged before any
// buffer is sized from it: no more samples than they read, and a row or a
// tile never more pixels than the capped picture, so that a scanline, a
// strip's rows or a tile is never more than that picture at the file's own
// bytes per pixel. Empty when it is; what is wrong otherwise.
QString tiffLayoutFault(TIFF* t, uint32_t w, const ReadOptions& o) {
  const qint64 cap = o.maxPixels > 0 ? o.maxPixels : kDefaultMaxPixels;
  uint16_t samples = 1;
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (samples == 0 || samples > kMaxTiffSamples)
    return QStringLiteral("TIFF: %1 samples per pixel, more than a picture holds").arg(samples);
  if (qint64(w) > cap) return QStringLiteral("TIFF: a row of %1 pixels, more than a picture holds").arg(w);
  const bool tiled = TIFFIsTiled(t);
  if (tiled) {
    uint32_t tw = 0, th = 0;
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
    if (qint64(tw) * th > cap)
      return QStringLiteral("TIFF: tiles of %1 x %2 pixels, more than a picture holds").arg(tw).arg(th);
  }
  // A strip or tile whose stored bytes cannot code the pixels it claims,
  // for the codecs whose output per byte has a bound (fax, JPEG and the
  // others have none that holds).
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  const quint64 ratio = tiffMostBytesPerByte(compression);
  if (ratio == 0) return {};
  uint32_t h = 0, rowsPerStrip = 0;
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = qBound<uint32_t>(1, rowsPerStrip, qMax<uint32_t>(h, 1));
  const uint32_t count = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
  const uint32_t perPlane = qMax<uint32_t>(1, (h + rowsPerStrip - 1) / rowsPerStrip);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t claimed = 0;
    if (tiled) {
      claimed = TIFFTileSize64(t);
    } else {
      const uint32_t first = (i % perPlane) * rowsPerStrip;
      claimed = first < h ? TIFFVStripSize64(t, qMin(rowsPerStrip, h - first)) : 0;
    }
    // An empty one (a sparse file's) is the library's to judge.
    const uint64_t stored = TIFFGetStrileByteCount(t, i);
    if (stored > 0 && stored * ratio < claimed)
      return QStringLiteral("TIFF: %1 bytes of data for %2 bytes of pixels").arg(stored).arg(claimed);
  }
  return {};
}

// Bands of rows are read as the library's reader of the whole picture reads
// them: whole strips or whole rows of tiles, as many as fit in this many
// bytes of pixels. A strip larger than that is read k rows at a time; a row
// of tiles larger than that is read whole tiles at a time, left to right, so
// that each tile is decoded once and a row of tiles costs no more than a
// band (or one tile's pixels, where a tile alone is more).
constexpr qint64 kTiffBandBytes = 16 << 20;

// What is read at a time: `rows` rows of `cols` columns, the picture's width
// or whole tiles of a row of tiles.
struct TiffPiece {
  uint32_t rows;
  uint32_t cols;
};

TiffPiece tiffPiece(TIFF* t, uint32_t w, uint32_t h, uint32_t k) {
  const bool tiled = TIFFIsTiled(t);
  uint32_t unit = h, tileWidth = w;
  if (tiled) {
    TIFFGetField(t, TIFFTAG_TILELENGTH, &unit);
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &tileWidth);
  } else {
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &unit);
  }
  unit = qBound<uint32_t>(1, unit, h);
  const qint64 unitBytes = qint64(w) * unit * 4;
  if (unitBytes <= kTiffBandBytes)
    return {uint32_t(qMin<qint64>(qint64(unit) * (kTiffBandBytes / unitBytes), h)), w};
  if (!tiled) return {qMin(k, h), w};
  tileWidth = qMax<uint32_t>(tileWidth, 1);
  const qint64 tiles = qMax<qint64>(1, kTiffBandBytes / (qint64(tileWidth) * unit * 4));
  return {unit, uint32_t(qMin<qint64>(tiles * tileWidth, w))};
}

// Whether the strips are decoded row after row rather than by the reader:
// for each band of a strip larger than a band, the reader decodes the strip
// again from its start. Rows of contiguous samples as the codec gives them
// are what the reader's pixel routine takes; subsampled or recoded samples
// (YCbCr, LogLuv, JPEG) and separate planes are left to the reader.
bool tiffRowByRow(TIFF* t, const TIFFRGBAImage& img, uint32_t h, uint32_t bandRows) {
  if (TIFFIsTiled(t) || !img.isContig) return false;
  uint32_t rowsPerStrip = h;
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (qMin(rowsPerStrip, h) <= bandRows) return false;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE, compression = COMPRESSION_NONE;
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  if (photometric == PHOTOMETRIC_YCBCR) return false;
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
      return true;
    default:
      return false;
  }
}

// Reads the picture top-down in bands through libtiff's RGBA reader set up
// in img, a piece at a time, left to right, handing each to
// take(pixels, x, y, cols, rows): cols x rows pixels whose top left is (x, y);
// the failure, if any.
template <typename Take>
ReadResult tiffEachBand(TiffHandle& tif, TIFFRGBAImage& img, uint32_t w, uint32_t h, const TiffPiece& piece,
                        Take take) {
  const uint32_t bandRows = piece.rows;
  // Not filled first: the reader writes every pixel of a piece it reads.
  std::unique_ptr<uint32_t[]> band(new (std::nothrow) uint32_t[size_t(piece.cols) * bandRows]);
  if (!band) return failed(Failure::OutOfMemory, outOfMemoryReason(piece.cols, bandRows), Format::Tiff);
  // In the order stored: the library flips nothing, and the picture is
  // turned upright once whole.
  img.req_orientation = img.orientation;
  auto damaged = [&tif] {
    return failed(Failure::Corrupt,
                  tif.failed() ? tif.message() : QStringLiteral("TIFF: cannot read the picture"),
                  Format::Tiff);
  };
  const size_t scanline = size_t(TIFFScanlineSize64(tif.get()));
  const bool rowByRow = scanline > 0 && tiffRowByRow(tif.get(), img, h, bandRows);
  std::unique_ptr<uint8_t[]> decoded;
  if (rowByRow) {
    decoded.reset(new (std::nothrow) uint8_t[scanline * bandRows]);
    if (!decoded) return failed(Failure::OutOfMemory, outOfMemoryReason(w, bandRows), Format::Tiff);
  }
  const uint32_t bands = (h + bandRows - 1) / bandRows;
  for (uint32_t b = 0; b < bands; ++b) {
    const uint32_t first = b * bandRows, rows = qMin(bandRows, h - first);
    if (rowByRow) {
      // Decoded once, in order, and made pixels as the reader makes them.
      for (uint32_t r = 0; r < rows; ++r)
        if (TIFFReadScanline(tif.get(), decoded.get() + scanline * r, first + r, 0) < 0 || tif.failed())
          return damaged();
      img.put.contig(&img, band.get(), 0, 0, w, rows, 0, 0, decoded.get());
      take(band.get(), 0, first, w, rows);
      continue;
    }
    for (uint32_t x = 0; x < w; x += piece.cols) {
      const uint32_t cols = qMin(piece.cols, w - x);
      img.row_offset = int(first);
      img.col_offset = int(x);
      if (!TIFFRGBAImageGet(&img, band.get(), cols, rows) || tif.failed()) return damaged();
      take(band.get(), x, first, cols, rows);
    }
  }
  return {};
}

// The picture as read in the stored order, turned upright: its size, and
// the full picture's, as the person sees them.
ReadResult tiffUpright(QImage image, uint32_t w, uint32_t h, int orientation) {
  ReadResult r;
  r.image = upright(std::move(image), orientation);
  r.format = Format::Tiff;
  r.storedSize = turnsSideways(orientation) ? QSize(int(h), int(w)) : QSize(int(w), int(h));
  if (r.image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(w, h), Format::Tiff);
  return r;
}

// A picture k times smaller on each side, every pixel the mean of its k x k
// block, read a band of rows at a time so the full picture is never held.
ReadResult tiffDecodeReduced(TiffHandle& tif, uint32_t w, uint32_t h, uint32_t k, bool alpha) {
  char why[1024] = {0};
  TIFFRGBAImage img;
  if (!TIFFRGBAImageBegin(&img, tif.get(), 1, why))
    return failed(Failure::Corrupt, QStringLiteral("TIFF: ") + QString::fromLocal8Bit(why), Format::Tiff);
  auto end = onScopeExit([&img] { TIFFRGBAImageEnd(&img); });
  const int ow = int((w + k - 1) / k), oh = int((h + k - 1) / k);
  QImage image(ow, oh, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(ow, oh), Format::Tiff);
  const TiffPiece piece = tiffPiece(tif.get(), w, h, k);
  // A band read in pieces narrower than the picture leaves its blocks open
  // until its last piece: the sums of every row of blocks it touches are
  // kept. A block's sum of 64 x 64 bytes fits in 32 bits.
  const uint32_t window = piece.cols < w ? (piece.rows - 1) / k + 2 : 1;
  std::vector<quint32> sums;
  try {
    sums.resize(size_t(window) * size_t(ow) * 4);
  } catch (const std::bad_alloc&) {
    return failed(Failure::OutOfMemory, outOfMemoryReason(ow, window), Format::Tiff);
  }
  auto add = [&](const uint32_t* pixels, uint32_t x0, uint32_t y0, uint32_t cols, uint32_t rows) {
    // The band's last piece: each of its rows is whole once added.
    const bool last = x0 + cols == w;
    for (uint32_t r = 0; r < rows; ++r) {
      const uint32_t y = y0 + r, oy = y / k;
      quint32* blockSums = &sums[size_t(oy % window) * size_t(ow) * 4];
      const uint32_t* line = pixels + size_t(r) * cols;
      for (uint32_t x = 0; x < cols; ++x) {
        quint32* sum = blockSums + size_t((x0 + x) / k) * 4;
        const uint32_t p = line[x];
        sum[0] += TIFFGetR(p);
        sum[1] += TIFFGetG(p);
        sum[2] += TIFFGetB(p);
        sum[3] += TIFFGetA(p);
      }
      if (!last || ((y + 1) % k != 0 && y + 1 != h)) continue;
      // The block's last row: its means go out.
      const uint32_t blockRows = y - oy * k + 1;
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(oy)));
      for (int ox = 0; ox < ow; ++ox) {
        const quint32 n = blockRows * qMin<uint32_t>(k, w - uint32_t(ox) * k);
        const quint32* sum = blockSums + size_t(ox) * 4;
        out[ox] = qRgba(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
      }
      std::fill(blockSums, blockSums + size_t(ow) * 4, 0);
    }
  };
  if (ReadResult read = tiffEachBand(tif, img, w, h, piece, add); !read.ok()) return read;
  if (!alpha) image.convertTo(QImage::Format_RGB32);
  return tiffUpright(std::move(image), w, h, img.orientation);
}

extern "C" {
// The check's pixel routines: the bands are read and decoded as for a
// picture, and no pixel is made of them.
static void tiffSkipContig(TIFFRGBAImage*, uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t, int32_t,
                           int32_t, unsigned char*) {}
static void tiffSkipSeparate(TIFFRGBAImage*, uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t, int32_t,
                             int32_t, unsigned char*, unsigned char*, unsigned char*, unsigned char*) {}
}

}  // namespace

TiffStream memoryStream(const uchar* data, size_t size) {
  TiffStream stream;
  stream.data = data;
  stream.size = qint64(size);
  return stream;
}

TiffStream fileStream(QFile& file) {
  TiffStream stream;
  stream.file = &file;
  stream.size = file.size();
  return stream;
}

HeaderResult tiffHeader(TiffStream stream) {
  TiffHandle tif(&stream, "rm", tiffAllocLimit({}));
  if (!tif.get()) return headerFailed(Failure::Corrupt, tif.message(), Format::Tiff);
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) ||
      !w || !h)
    return headerFailed(Failure::Corrupt, QStringLiteral("TIFF: the picture has no size"), Format::Tiff);
  HeaderResult r;
  r.format = Format::Tiff;
  if (w > uint32_t(INT_MAX) || h > uint32_t(INT_MAX))
    return headerFailed(Failure::TooLarge, QStringLiteral("TIFF: the picture is too large"), Format::Tiff);
  r.size = QSize(int(w), int(h));
  return r;
}

namespace {

// The colours a picture's samples stand for, as a refusal names them.
QString tiffColours(TIFF* t) {
  uint16_t photometric = 0, inks = INKSET_CMYK;
  if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) return QStringLiteral("unnamed colour");
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      return QStringLiteral("grey");
    case PHOTOMETRIC_RGB:
      return QStringLiteral("RGB");
    case PHOTOMETRIC_PALETTE:
      return QStringLiteral("palette");
    case PHOTOMETRIC_MASK:
      return QStringLiteral("transparency mask");
    case PHOTOMETRIC_SEPARATED:
      TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inks);
      return inks == INKSET_CMYK ? QStringLiteral("CMYK") : QStringLiteral("multi-ink");
    case PHOTOMETRIC_YCBCR:
      return QStringLiteral("YCbCr");
    case PHOTOMETRIC_CIELAB:
      return QStringLiteral("CIE L*a*b*");
    case PHOTOMETRIC_ICCLAB:
      return QStringLiteral("ICC L*a*b*");
    case PHOTOMETRIC_ITULAB:
      return QStringLiteral("ITU L*a*b*");
    case PHOTOMETRIC_CFA:
      return QStringLiteral("colour filter array");
    case PHOTOMETRIC_LOGL:
      return QStringLiteral("LogL");
    case PHOTOMETRIC_LOGLUV:
      return QStringLiteral("LogLuv");
    default:
      return QStringLiteral("photometric %1").arg(photometric);
  }
}

// What the readers and the check judge of a file before its pixels, in the
// same order: a size, a layout they take, a kind of picture libtiff's RGBA
// reader reads, compressed as it decodes. A failure, or none with the size
// in w and h.
ReadResult tiffJudged(TiffHandle& tif, const ReadOptions& options, uint32_t* w, uint32_t* h) {
  if (!tif.get()) return failed(Failure::Corrupt, tif.message(), Format::Tiff);
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, h) ||
      !*w || !*h)
    return failed(Failure::Corrupt, QStringLiteral("TIFF: the picture has no size"), Format::Tiff);
  if (*w > uint32_t(INT_MAX) || *h > uint32_t(INT_MAX))
    return failed(Failure::TooLarge, tooLargeReason(*w, *h, options.maxPixels), Format::Tiff);
  if (const QString fault = tiffLayoutFault(tif.get(), *w, options); !fault.isEmpty())
    return failed(Failure::Corrupt, fault, Format::Tiff);
  // Samples the RGBA reader does not take are told as such: the file is whole.
  uint16_t bits = 1, kind = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &kind);
  const bool floating = kind == SAMPLEFORMAT_IEEEFP || kind == SAMPLEFORMAT_COMPLEXIEEEFP;
  if (floating || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16))
    return failed(Failure::Unsupported,
                  QStringLiteral("TIFF: pictures of %1-bit %2 samples are not supported")
                      .arg(bits)
                      .arg(floating ? QStringLiteral("floating-point") : QStringLiteral("integer")),
                  Format::Tiff);
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
  if (!TIFFIsCODECConfigured(compression)) {
    const TIFFCodec* codec = TIFFFindCODEC(compression);
    return failed(
        Failure::Unsupported,
        QStringLiteral("TIFF: pictures compressed with %1 are not supported")
            .arg(codec ? QString::fromLatin1(codec->name) : QStringLiteral("method %1").arg(compression)),
        Format::Tiff);
  }
  // The reader's own word on the kind of picture: what it says "Sorry" of
  // is a kind it does not take, told as such; anything else is damage.
  char why[1024] = {0};
  bool readable = TIFFRGBAImageOK(tif.get(), why);
  if (readable) {
    TIFFRGBAImage img;
    readable = TIFFRGBAImageBegin(&img, tif.get(), 1, why);
    if (readable) TIFFRGBAImageEnd(&img);
  }
  if (readable) return {};
  if (std::strncmp(why, "Sorry", 5) == 0)
    return failed(Failure::Unsupported,
                  QStringLiteral("TIFF: pictures of %1-bit %2 samples are not supported")
                      .arg(bits)
                      .arg(tiffColours(tif.get())),
                  Format::Tiff);
  return failed(Failure::Corrupt, QStringLiteral("TIFF: ") + QString::fromLocal8Bit(why), Format::Tiff);
}

}  // namespace

ReadResult tiffDecode(TiffStream stream, const ReadOptions& options) {
  TiffHandle tif(&stream, "rm", tiffAllocLimit(options));
  uint32_t w = 0, h = 0;
  if (ReadResult judged = tiffJudged(tif, options, &w, &h); !judged.ok()) return judged;
  // As for JPEG: the largest power of two that keeps both sides at least this large.
  uint32_t k = 1;
  if (options.reducedSize.isValid() && options.reducedSize.width() > 0 && options.reducedSize.height() > 0) {
    while (k < 64 && w / (2 * k) >= uint32_t(options.reducedSize.width()) &&
           h / (2 * k) >= uint32_t(options.reducedSize.height()))
      k *= 2;
  }
  // The cap counts what is made: a band of rows and the reduced picture.
  if (exceedsCap((w + k - 1) / k, (h + k - 1) / k, options))
    return failed(Failure::TooLarge, tooLargeReason(w, h, options.maxPixels), Format::Tiff);
  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  if (k > 1) return tiffDecodeReduced(tif, w, h, k, extraCount != 0);

  QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(w, h), Format::Tiff);
  // libtiff fills 32-bit words of A, B, G, R from the top bits down, with
  // the alpha already multiplied in.
  auto* raster = reinterpret_cast<uint32_t*>(image.bits());
  // In the order stored, as the bands are read; turned upright below.
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster, orientation, 1) || tif.failed())
    return failed(Failure::Corrupt,
                  tif.failed() ? tif.message() : QStringLiteral("TIFF: cannot read the picture"),
                  Format::Tiff);
  const qsizetype count = qsizetype(w) * h;
  for (qsizetype i = 0; i < count; ++i) {
    const uint32_t p = raster[i];
    raster[i] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
  }
  if (extraCount == 0) image.convertTo(QImage::Format_RGB32);
  return tiffUpright(std::move(image), w, h, orientation);
}

HeaderResult tiffCheckWhole(TiffStream stream) {
  // Judged and read as the readers read it, band by band: a file passes
  // exactly when a reader can make its picture, and the memory stays at a
  // band of rows whatever the picture's size.
  TiffHandle tif(&stream, "rm", tiffAllocLimit({}));
  uint32_t w = 0, h = 0;
  const ReadResult judged = tiffJudged(tif, {}, &w, &h);
  if (!judged.ok()) return headerFailed(judged.failure, judged.reason, Format::Tiff);
  char why[1024] = {0};
  TIFFRGBAImage img;
  if (!TIFFRGBAImageBegin(&img, tif.get(), 1, why))
    return headerFailed(Failure::Corrupt, QStringLiteral("TIFF: ") + QString::fromLocal8Bit(why),
                        Format::Tiff);
  auto end = onScopeExit([&img] { TIFFRGBAImageEnd(&img); });
  if (img.isContig)
    img.put.contig = tiffSkipContig;
  else
    img.put.separate = tiffSkipSeparate;
  // The directory and its strip arrays are read whole on opening: from here
  // on only strips and tiles are. Uncompressed ones would only be copied,
  // and no pixel is made of them, so the library judges nothing of them but
  // where they lie against the file's end, whatever their bytes: they are
  // counted, not read. Compressed ones are read and decoded.
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
  stream.countOnly = compression == COMPRESSION_NONE;
  const ReadResult read = tiffEachBand(tif, img, w, h, tiffPiece(tif.get(), w, h, 64),
                                       [](const uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t) {});
  if (!read.ok()) return headerFailed(read.failure, read.reason, Format::Tiff);
  HeaderResult r;
  r.format = Format::Tiff;
  r.size = QSize(int(w), int(h));
  return r;
}

QByteArray tiffEncode(const QImage& image, WriteResult* result) {
  if (!checkWritable(image, result)) return {};
  const QImage pixels = rgbaPixels(image);
  if (pixels.isNull()) {
    report(result, writeFailed(Failure::OutOfMemory, outOfMemoryReason(image.width(), image.height())));
    return {};
  }
  const int w = pixels.width(), h = pixels.height();
  QByteArray bytes;
  QByteArray row(qsizetype(w) * 3, '\0');
  TiffStream stream;
  stream.out = &bytes;
  // Past 4 GiB only BigTIFF can hold the strips.
  const bool big = qint64(w) * h * 3 > (qint64(0xF0000000));
  TiffHandle tif(&stream, big ? "w8" : "w", 0);
  if (!tif.get()) {
    report(result, writeFailed(Failure::WriteFailed, tif.message()));
    return {};
  }
  TIFF* t = tif.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  bool ok = true;
  for (int y = 0; ok && y < h; ++y) {
    const uchar* from = pixels.constScanLine(y);
    auto* to = reinterpret_cast<uchar*>(row.data());
    for (int x = 0; x < w; ++x) {
      to[x * 3] = from[x * 4];
      to[x * 3 + 1] = from[x * 4 + 1];
      to[x * 3 + 2] = from[x * 4 + 2];
    }
    ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
  }
  ok = ok && TIFFFlush(t) && !tif.failed();
  ok = tif.close() && ok;
  if (!ok) {
    report(result, writeFailed(Failure::WriteFailed, tif.message()));
    return {};
  }
  report(result, {});
  return bytes;
}

}  // namespace ImageFiles::codec
