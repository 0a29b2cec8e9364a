#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

#include "support/TestEnv.h"

// After <cstdio>: jpeglib.h needs size_t and FILE.
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "platform/ImageFiles.h"
#include "support/CameraJpeg.h"
#include "support/ProcMemory.h"

using namespace ImageFiles;
Q_DECLARE_METATYPE(ImageFiles::Format)
Q_DECLARE_METATYPE(ImageFiles::Failure)

namespace {

// Bytes this process has read through system calls so far (Linux), -1 when unknown.
qint64 bytesReadSoFar() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = io.readAll();
  const int at = text.indexOf("rchar:");
  if (at < 0) return -1;
  // Reading this file counts too; its few hundred bytes change nothing here.
  return text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toLongLong();
}

// A picture with smooth areas, hard edges and a little texture, the same on
// every run.
QImage testPicture(int w, int h, bool withAlpha) {
  QImage image(w, h, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  quint32 seed = 12345;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) % 7) - 3;
      int r = (x * 255) / qMax(1, w - 1);
      int g = (y * 255) / qMax(1, h - 1);
      int b = (x < w / 2) == (y < h / 2) ? 40 : 210;
      r = qBound(0, r + noise, 255);
      g = qBound(0, g - noise, 255);
      const int a = withAlpha ? (x * 7 + y * 13) % 256 : 255;
      line[x] = qRgba(r, g, b, a);
    }
  }
  if (withAlpha) {
    image.setPixel(0, 0, qRgba(10, 20, 30, 0));  // colour under full transparency
    image.setPixel(w - 1, h - 1, qRgba(250, 5, 128, 255));
  }
  return image;
}

struct Difference {
  int maxChannel = 0;
  double mean = 0;
};

Difference compareRgb(const QImage& a, const QImage& b) {
  Difference d;
  qint64 sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int dr = qAbs(qRed(p) - qRed(q)), dg = qAbs(qGreen(p) - qGreen(q)),
                db = qAbs(qBlue(p) - qBlue(q));
      d.maxChannel = qMax(d.maxChannel, qMax(dr, qMax(dg, db)));
      sum += dr + dg + db;
    }
  d.mean = double(sum) / (3.0 * a.width() * a.height());
  return d;
}

QByteArray encode(Format f, const QImage& image) {
  WriteResult r;
  QByteArray bytes;
  switch (f) {
    case Format::Jpeg:
      bytes = encodeJpeg(image, 100, &r);
      break;
    case Format::Png:
      bytes = encodePng(image, &r);
      break;
    case Format::Tiff:
      bytes = encodeTiff(image, &r);
      break;
    case Format::Unknown:
      break;
  }
  if (!r.ok()) qWarning() << "encode failed:" << r.reason;
  return bytes;
}

ReadResult readAs(Format f, const QString& path, const ReadOptions& o = {}) {
  switch (f) {
    case Format::Jpeg:
      return readJpeg(path, o);
    case Format::Png:
      return readPng(path, o);
    case Format::Tiff:
      return readTiff(path, o);
    case Format::Unknown:
      break;
  }
  return read(path, o);
}

ReadResult decodeAs(Format f, const QByteArray& bytes) {
  switch (f) {
    case Format::Jpeg:
      return decodeJpeg(bytes);
    case Format::Png:
      return decodePng(bytes);
    case Format::Tiff:
      return decodeTiff(bytes);
    case Format::Unknown:
      break;
  }
  return decode(bytes);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Written by our own writer of the format named by its extension.
bool writeAs(const QString& format, const QImage& img, const QString& path) {
  return format == "png"   ? writePng(img, path).ok()
         : format == "tif" ? writeTiff(img, path).ok()
                           : writeJpeg(img, path, 90).ok();
}

// --- fixtures made straight with the libraries, for layouts our writers
// don't produce (CMYK and grey JPEG, interlaced and 16-bit PNG, RGBA TIFF).

QByteArray rawJpeg(const QByteArray& pixels, int w, int h, int components, J_COLOR_SPACE space) {
  return camerajpeg::encodeRows(pixels, w, h, components, space, 95);
}

extern "C" void fixturePngWrite(png_structp png, png_bytep data, size_t n) {
  static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(n));
}
extern "C" void fixturePngFlush(png_structp) {}

bool rawPngInto(png_structp png, png_infop info, QByteArray* out, const unsigned char* rows, int w, int h,
                int bitDepth, int colourType, int interlace, int bytesPerRow) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, fixturePngWrite, fixturePngFlush);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bitDepth, colourType, interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  for (int p = 0; p < passes; ++p)
    for (int y = 0; y < h; ++y) png_write_row(png, rows + y * bytesPerRow);
  png_write_end(png, info);
  return true;
}

QByteArray rawPng(const QByteArray& rows, int w, int h, int bitDepth, int colourType, int interlace,
                  int bytesPerRow) {
  QByteArray out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool ok = rawPngInto(png, info, &out, reinterpret_cast<const unsigned char*>(rows.constData()), w, h,
                             bitDepth, colourType, interlace, bytesPerRow);
  png_destroy_write_struct(&png, &info);
  return ok ? out : QByteArray();
}

bool rawRgbaTiff(const QString& path, const QByteArray& rgba, int w, int h) {
  TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!t) return false;
  const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
  bool ok = true;
  for (int y = 0; y < h; ++y)
    ok = ok && TIFFWriteScanline(t, const_cast<char*>(rgba.constData()) + y * w * 4, uint32_t(y), 0) >= 0;
  TIFFClose(t);
  return ok;
}

// A w x h TIFF of a colour gradient, 8 bits a sample, written with libtiff:
// `samples` of 3 (RGB), 4 (RGB and alpha) or 4 with CMYK; strips of
// `rowsPerStrip` rows, or square tiles of `tileSide` pixels when set;
// planes contiguous or separate.
struct TiffLayout {
  int samples = 3;
  bool cmyk = false;
  bool planar = false;
  int compression = COMPRESSION_NONE;
  int rowsPerStrip = 16;
  int tileSide = 0;
  int orientation = ORIENTATION_TOPLEFT;
  int predictor = PREDICTOR_NONE;
};

bool rawTiff(const QString& path, int w, int h, const TiffLayout& l,
             const std::function<QRgb(int x, int y)>& colour = {}) {
  TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB);
  if (l.samples > (l.cmyk ? 4 : 3)) {
    // Alpha first, then channels of no meaning to a reader (an editing program's spot colours).
    std::vector<uint16_t> extra(size_t(l.samples - (l.cmyk ? 4 : 3)), EXTRASAMPLE_UNSPECIFIED);
    extra[0] = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()), extra.data());
  }
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression);
  if (l.tileSide) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(l.tileSide));
    TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(l.tileSide));
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(l.rowsPerStrip));
  }
  TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(l.orientation));
  if (l.predictor != PREDICTOR_NONE) TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(l.predictor));
  const int planes = l.planar ? l.samples : 1, perPixel = l.planar ? 1 : l.samples;
  auto sampleAt = [&](int x, int y, int p, int s) {
    const QRgb c = colour ? colour(x, y) : qRgba(x * 255 / w, y * 255 / h, 128, 200);
    const uchar v[4] = {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), uchar(qAlpha(c))};
    const int sample = l.planar ? p : s;
    return char(sample < 4 ? v[sample] : 0x55);
  };
  bool ok = true;
  if (l.tileSide) {
    const int side = l.tileSide;
    QByteArray tile(side * side * perPixel, '\0');
    for (int p = 0; p < planes; ++p)
      for (int ty = 0; ok && ty < h; ty += side)
        for (int tx = 0; ok && tx < w; tx += side) {
          for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
              for (int s = 0; s < perPixel; ++s)
                tile[(y * side + x) * perPixel + s] =
                    tx + x < w && ty + y < h ? sampleAt(tx + x, ty + y, p, s) : '\0';
          ok = TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(p)) >= 0;
        }
  } else {
    QByteArray row(w * perPixel, '\0');
    for (int p = 0; p < planes; ++p)
      for (int y = 0; ok && y < h; ++y) {
        for (int x = 0; x < w; ++x)
          for (int s = 0; s < perPixel; ++s) row[x * perPixel + s] = sampleAt(x, y, p, s);
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(p)) >= 0;
      }
  }
  TIFFClose(t);
  return ok;
}

// --- header surgery: the same small file claiming a huge size.

void patchJpegSize(QByteArray& jpeg, quint16 w, quint16 h) {
  for (int i = 2; i + 9 < jpeg.size(); ++i) {
    const auto m = uchar(jpeg[i + 1]);
    if (uchar(jpeg[i]) == 0xff && (m == 0xc0 || m == 0xc1 || m == 0xc2)) {
      qToBigEndian<quint16>(h, jpeg.data() + i + 5);
      qToBigEndian<quint16>(w, jpeg.data() + i + 7);
      return;
    }
  }
  QFAIL("no frame header");
}

quint32 crc32(const QByteArray& bytes) {
  quint32 crc = 0xffffffffu;
  for (char ch : bytes) {
    crc ^= uchar(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void patchPngSize(QByteArray& png, quint32 w, quint32 h) {
  // IHDR is the first chunk: length at 8, type at 12, data at 16, CRC at 29.
  qToBigEndian<quint32>(w, png.data() + 16);
  qToBigEndian<quint32>(h, png.data() + 20);
  qToBigEndian<quint32>(crc32(png.mid(12, 17)), png.data() + 29);
}

// Sets the inline value of one tag of the first directory.
bool patchTiffTag(QByteArray& tiff, quint16 wanted, quint32 value) {
  if (!tiff.startsWith("II*")) return false;  // our writer on this machine: little-endian
  const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
  const quint16 entries = qFromLittleEndian<quint16>(tiff.constData() + ifd);
  for (int i = 0; i < entries; ++i) {
    char* e = tiff.data() + ifd + 2 + i * 12;
    const quint16 tag = qFromLittleEndian<quint16>(e);
    const quint16 type = qFromLittleEndian<quint16>(e + 2);
    if (tag != wanted) continue;
    if (type == TIFF_SHORT)
      qToLittleEndian<quint16>(quint16(value), e + 8);
    else
      qToLittleEndian<quint32>(value, e + 8);
    return true;
  }
  return false;
}

// Sets every value of one SHORT tag of the first directory, inline or not.
bool patchTiffShorts(QByteArray& tiff, quint16 wanted, quint16 value) {
  if (!tiff.startsWith("II*")) return false;
  const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
  const quint16 entries = qFromLittleEndian<quint16>(tiff.constData() + ifd);
  for (int i = 0; i < entries; ++i) {
    char* e = tiff.data() + ifd + 2 + i * 12;
    if (qFromLittleEndian<quint16>(e) != wanted || qFromLittleEndian<quint16>(e + 2) != TIFF_SHORT) continue;
    const quint32 count = qFromLittleEndian<quint32>(e + 4);
    char* values = count <= 2 ? e + 8 : tiff.data() + qFromLittleEndian<quint32>(e + 8);
    for (quint32 k = 0; k < count; ++k) qToLittleEndian<quint16>(value, values + 2 * k);
    return true;
  }
  return false;
}

// One entry of a little-endian TIFF's strip or tile offsets or byte counts
// (`tag`), counted from the end (`fromLast` 0 is the last), set to `value`.
bool pointStrileAt(QByteArray& tiff, quint16 tag, quint32 fromLast, quint32 value) {
  if (!tiff.startsWith("II*")) return false;
  const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
  const quint16 entries = qFromLittleEndian<quint16>(tiff.constData() + ifd);
  for (int i = 0; i < entries; ++i) {
    const char* e = tiff.constData() + ifd + 2 + i * 12;
    if (qFromLittleEndian<quint16>(e) != tag || qFromLittleEndian<quint16>(e + 2) != TIFF_LONG) continue;
    const quint32 count = qFromLittleEndian<quint32>(e + 4);
    if (count < 2 || fromLast >= count) return false;
    const quint32 array = qFromLittleEndian<quint32>(e + 8);
    qToLittleEndian<quint32>(value, tiff.data() + array + 4 * (count - 1 - fromLast));
    return true;
  }
  return false;
}

// The last entry of a little-endian TIFF's strip offsets, moved past the file's end.
bool pointLastStripPastTheEnd(QByteArray& tiff) {
  return pointStrileAt(tiff, TIFFTAG_STRIPOFFSETS, 0, quint32(tiff.size()) + 4096);
}

void patchTiffSize(QByteArray& tiff, quint32 w, quint32 h) {
  QVERIFY(patchTiffTag(tiff, TIFFTAG_IMAGEWIDTH, w));
  QVERIFY(patchTiffTag(tiff, TIFFTAG_IMAGELENGTH, h));
}

// The picture `file` is checked and read, in full and reduced, as its twin
// `like` (the same pixels stored another way) is, the check and the reduced
// read each reading the file's bytes about once. The full picture, null when
// a step failed; the reduced one's size in *reducedSize.
QImage readOnceAsItsTwin(const QString& file, const QString& like, const ReadOptions& reduced,
                         QSize* reducedSize = nullptr) {
  const HeaderResult likeChecked = checkWhole(like);
  const ReadResult likeFull = read(like), likeSmall = read(like, reduced);
  [&] {
    QVERIFY2(likeChecked.ok(), qPrintable(likeChecked.reason));
    QVERIFY2(likeFull.ok(), qPrintable(likeFull.reason));
    QVERIFY2(likeSmall.ok(), qPrintable(likeSmall.reason));
  }();
  if (QTest::currentTestFailed()) return {};
  const qint64 size = QFileInfo(file).size();
  qint64 before = bytesReadSoFar();
  const HeaderResult checked = checkWhole(file);
  const qint64 checkRead = bytesReadSoFar() - before;
  before = bytesReadSoFar();
  const ReadResult small = read(file, reduced);
  const qint64 smallRead = bytesReadSoFar() - before;
  const ReadResult full = read(file);
  [&] {
    QVERIFY2(checked.ok(), qPrintable(checked.reason));
    QCOMPARE(checked.size, likeChecked.size);
    QVERIFY2(small.ok(), qPrintable(small.reason));
    QCOMPARE(small.image, likeSmall.image);
    QVERIFY2(full.ok(), qPrintable(full.reason));
    QCOMPARE(full.image, likeFull.image);
    QVERIFY2(checkRead >= 0 && checkRead < 2 * size,
             qPrintable(QStringLiteral("the check read %1 bytes of a file of %2").arg(checkRead).arg(size)));
    QVERIFY2(smallRead >= 0 && smallRead < 2 * size,
             qPrintable(
                 QStringLiteral("the reduced read read %1 bytes of a file of %2").arg(smallRead).arg(size)));
  }();
  if (reducedSize) *reducedSize = small.image.size();
  return QTest::currentTestFailed() ? QImage() : full.image;
}

// A damaged picture is refused as such by the check and the readers.
void refusedAsDamaged(const QString& file, const ReadOptions& reduced) {
  const HeaderResult checked = checkWhole(file);
  const ReadResult full = read(file), small = read(file, reduced);
  QCOMPARE(failureName(checked.failure), failureName(Failure::Corrupt));
  QCOMPARE(failureName(full.failure), failureName(Failure::Corrupt));
  QCOMPARE(failureName(small.failure), failureName(Failure::Corrupt));
}

}  // namespace

class TestImageFiles : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString path(const QString& name) const { return m_dir.filePath(name); }

 private slots:
  void sniffing_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<Format>("format");
    QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0", 4) << Format::Jpeg;
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n", 8) << Format::Png;
    QTest::newRow("tiff little-endian") << QByteArray("II*\0", 4) << Format::Tiff;
    QTest::newRow("tiff big-endian") << QByteArray("MM\0*", 4) << Format::Tiff;
    QTest::newRow("bigtiff") << QByteArray("II+\0", 4) << Format::Tiff;
    QTest::newRow("png signature cut") << QByteArray("\x89PNG\r\n", 6) << Format::Unknown;
    QTest::newRow("gif") << QByteArray("GIF89a") << Format::Unknown;
    QTest::newRow("empty") << QByteArray() << Format::Unknown;
  }
  void sniffing() {
    QFETCH(QByteArray, head);
    QFETCH(Format, format);
    QCOMPARE(sniff(head), format);
  }

  // Each format through a file and back, with the generic reader and the
  // format's own.
  void roundTrip_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maxDifference");  // per channel; 0 = exact
    for (const QSize s : {QSize(1, 1), QSize(37, 23), QSize(320, 200)}) {
      const QByteArray dims = QByteArray::number(s.width()) + 'x' + QByteArray::number(s.height());
      QTest::newRow("jpeg " + dims) << Format::Jpeg << s << 8;
      QTest::newRow("png " + dims) << Format::Png << s << 0;
      QTest::newRow("tiff " + dims) << Format::Tiff << s << 0;
    }
  }
  void roundTrip() {
    QFETCH(Format, format);
    QFETCH(QSize, size);
    QFETCH(int, maxDifference);
    const QImage original = testPicture(size.width(), size.height(), false);
    const QString file = path(QStringLiteral("round.%1").arg(formatName(format)));
    WriteResult w;
    switch (format) {
      case Format::Jpeg:
        w = writeJpeg(original, file, 100);
        break;
      case Format::Png:
        w = writePng(original, file);
        break;
      default:
        w = writeTiff(original, file);
        break;
    }
    QVERIFY2(w.ok(), qPrintable(w.reason));
    for (const ReadResult& r : {read(file), readAs(format, file)}) {
      QVERIFY2(r.ok(), qPrintable(r.reason));
      QCOMPARE(r.format, format);
      QCOMPARE(r.image.size(), size);
      QCOMPARE(r.image.format(), QImage::Format_RGB32);
      const Difference d = compareRgb(original, r.image);
      QVERIFY2(d.maxChannel <= maxDifference, qPrintable(QString::number(d.maxChannel)));
      if (maxDifference) QVERIFY2(d.mean < 1.5, qPrintable(QString::number(d.mean)));
    }
    const HeaderResult h = readHeader(file);
    QVERIFY2(h.ok(), qPrintable(h.reason));
    QCOMPARE(h.format, format);
    QCOMPARE(h.size, size);
  }

  void jpegQualityCounts() {
    const QImage original = testPicture(160, 120, false);
    const ReadResult best = decodeJpeg(encodeJpeg(original, 100));
    const ReadResult poor = decodeJpeg(encodeJpeg(original, 20));
    QVERIFY(best.ok() && poor.ok());
    QVERIFY(encodeJpeg(original, 100).size() > encodeJpeg(original, 20).size());
    QVERIFY(compareRgb(original, best.image).mean < compareRgb(original, poor.image).mean);
  }

  void pngKeepsAlphaExactly() {
    const QImage original = testPicture(61, 47, true);
    const QString file = path("alpha.png");
    const WriteResult w = writePng(original, file);
    QVERIFY2(w.ok(), qPrintable(w.reason));
    const ReadResult r = readPng(file);
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < original.height(); ++y)
      for (int x = 0; x < original.width(); ++x) QCOMPARE(r.image.pixel(x, y), original.pixel(x, y));
    QCOMPARE(r.image.pixel(0, 0), qRgba(10, 20, 30, 0));
  }

  void opaquePngHasNoAlpha() {
    const ReadResult r = decodePng(encodePng(testPicture(10, 10, false)));
    QVERIFY(r.ok());
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    QVERIFY(!r.image.hasAlphaChannel());
  }

  // The colour channels stay when a format without alpha gets a picture
  // with alpha.
  void alphaDroppedColourKept_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("jpeg") << Format::Jpeg;
    QTest::newRow("tiff") << Format::Tiff;
  }
  void alphaDroppedColourKept() {
    QFETCH(Format, format);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 0));
    const ReadResult r = decode(encode(format, image));
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    const QRgb p = r.image.pixel(8, 8);
    QVERIFY2(qAbs(qRed(p) - 200) <= 2 && qAbs(qGreen(p) - 100) <= 2 && qAbs(qBlue(p) - 50) <= 2,
             qPrintable(QColor(p).name()));
  }

  // Layouts of the three formats that other programs write.
  void foreignLayouts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRgb>("expected");  // every pixel, within 3 per channel
    QTest::addColumn<bool>("alpha");

    QTest::newRow("grey jpeg") << rawJpeg(QByteArray(8 * 8, char(120)), 8, 8, 1, JCS_GRAYSCALE)
                               << qRgb(120, 120, 120) << false;
    // Adobe CMYK is stored inverted: 255 means no ink. No cyan ink, no key.
    QByteArray cyan;
    for (int i = 0; i < 8 * 8; ++i) cyan.append("\x00\xff\xff\xff", 4);
    QTest::newRow("cmyk jpeg") << rawJpeg(cyan, 8, 8, 4, JCS_CMYK) << qRgb(0, 255, 255) << false;

    QByteArray grey16;
    for (int i = 0; i < 5 * 5; ++i) grey16.append("\x80\x00", 2);  // 0x8000
    QTest::newRow("16-bit grey png") << rawPng(grey16, 5, 5, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, 10)
                                     << qRgb(128, 128, 128) << false;
    QByteArray rgba;
    for (int i = 0; i < 9 * 9; ++i) rgba.append("\x11\x22\x33\x44", 4);
    QTest::newRow("interlaced png") << rawPng(rgba, 9, 9, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                                              36)
                                    << qRgba(0x11, 0x22, 0x33, 0x44) << true;
    QByteArray greyAlpha;
    for (int i = 0; i < 4 * 4; ++i) greyAlpha.append("\x40\xc0", 2);
    QTest::newRow("grey-alpha png") << rawPng(greyAlpha, 4, 4, 8, PNG_COLOR_TYPE_GRAY_ALPHA,
                                              PNG_INTERLACE_NONE, 8)
                                    << qRgba(0x40, 0x40, 0x40, 0xc0) << true;

    QTemporaryDir dir;
    const QString tiff = dir.filePath("rgba.tif");
    QByteArray tiffPixels;
    for (int i = 0; i < 6 * 4; ++i) tiffPixels.append("\xc8\x64\x32\x80", 4);  // 200,100,50 at half alpha
    QVERIFY(rawRgbaTiff(tiff, tiffPixels, 6, 4));
    QFile f(tiff);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTest::newRow("rgba tiff") << f.readAll() << qRgba(200, 100, 50, 128) << true;
  }
  void foreignLayouts() {
    QFETCH(QByteArray, bytes);
    QFETCH(QRgb, expected);
    QFETCH(bool, alpha);
    QVERIFY(!bytes.isEmpty());
    const ReadResult r = decode(bytes);
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.image.hasAlphaChannel(), alpha);
    const QImage plain = r.image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x) {
        const QRgb p = plain.pixel(x, y);
        QVERIFY2(qAbs(qRed(p) - qRed(expected)) <= 3 && qAbs(qGreen(p) - qGreen(expected)) <= 3 &&
                     qAbs(qBlue(p) - qBlue(expected)) <= 3 && qAbs(qAlpha(p) - qAlpha(expected)) <= 1,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(p, 8, 16, QLatin1Char('0')).arg(x).arg(y)));
      }
  }

  // Damaged files of each format fail with a reason and no crash.
  void damagedFilesFail_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Failure>("failure");
    const QImage picture = testPicture(48, 32, false);
    const struct {
      Format format;
      const char* name;
    } formats[] = {{Format::Jpeg, "jpeg"}, {Format::Png, "png"}, {Format::Tiff, "tiff"}};
    for (const auto& f : formats) {
      const QByteArray good = encode(f.format, picture);
      QVERIFY(good.size() > 200);
      const QByteArray n(f.name);
      QTest::newRow(n + " empty") << f.format << QByteArray() << Failure::NotRecognised;
      QTest::newRow(n + " signature only") << f.format << good.left(8) << Failure::Corrupt;
      QTest::newRow(n + " header cut") << f.format << good.left(40) << Failure::Corrupt;
      QTest::newRow(n + " cut in half") << f.format << good.left(good.size() / 2) << Failure::Corrupt;
      QTest::newRow(n + " last bytes missing") << f.format << good.left(good.size() - 6) << Failure::Corrupt;
      QByteArray garbage = good.left(8);
      for (int i = 0; i < 400; ++i) garbage.append(char((i * 37 + 11) & 0xff));
      QTest::newRow(n + " garbage after signature") << f.format << garbage << Failure::Corrupt;
    }
    QByteArray badCrc = encode(Format::Png, picture);
    badCrc[18] = char(badCrc[18] ^ 0x01);  // inside IHDR, CRC left as it was
    QTest::newRow("png header checksum") << Format::Png << badCrc << Failure::Corrupt;
    QByteArray stripAway = encode(Format::Tiff, picture);
    QVERIFY(patchTiffTag(stripAway, TIFFTAG_STRIPOFFSETS, 0x7fff0000u));  // one strip, far past the end
    QTest::newRow("tiff strip past the end") << Format::Tiff << stripAway << Failure::Corrupt;
    QTest::newRow("text as jpeg") << Format::Jpeg << QByteArray("hello, this is text")
                                  << Failure::NotRecognised;
    QTest::newRow("png as tiff") << Format::Tiff << encode(Format::Png, picture) << Failure::NotRecognised;
  }
  void damagedFilesFail() {
    QFETCH(Format, format);
    QFETCH(QByteArray, bytes);
    QFETCH(Failure, failure);
    const QString file = path("damaged.bin");
    QVERIFY(writeFile(file, bytes));
    const ReadResult r = readAs(format, file);
    QVERIFY(!r.ok());
    QCOMPARE(failureName(r.failure), failureName(failure));
    QVERIFY(r.image.isNull());
    QVERIFY(!r.reason.isEmpty());
    const ReadResult fromMemory = decodeAs(format, bytes);
    QCOMPARE(failureName(fromMemory.failure), failureName(failure));
    QVERIFY(!fromMemory.reason.isEmpty());
  }

  // Random damage anywhere: any outcome but a crash or a half-made result.
  void randomDamage_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("jpeg") << Format::Jpeg;
    QTest::newRow("png") << Format::Png;
    QTest::newRow("tiff") << Format::Tiff;
  }
  void randomDamage() {
    QFETCH(Format, format);
    const QByteArray good = encode(format, testPicture(40, 30, false));
    QRandomGenerator random(uint(format) * 977u + 5u);
    int failures = 0;
    for (int round = 0; round < 150; ++round) {
      QByteArray bad = good;
      const int flips = 1 + int(random.bounded(6));
      for (int i = 0; i < flips; ++i) bad[int(random.bounded(bad.size()))] = char(random.bounded(256));
      if (round % 3 == 0) bad.truncate(int(random.bounded(bad.size())));
      const ReadResult r = decode(bad);
      if (r.ok()) {
        QCOMPARE(r.image.isNull(), false);
      } else {
        ++failures;
        QVERIFY(r.image.isNull());
        QVERIFY(!r.reason.isEmpty());
      }
      (void)decodeHeader(bad);
    }
    QVERIFY(failures > 0);
  }

  void pixelCap_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("accepted");
    for (const auto& [f, n] :
         {std::pair{Format::Jpeg, "jpeg"}, {Format::Png, "png"}, {Format::Tiff, "tiff"}}) {
      QTest::newRow(QByteArray(n) + " at the cap") << f << qint64(40 * 30) << true;
      QTest::newRow(QByteArray(n) + " one over") << f << qint64(40 * 30 - 1) << false;
      QTest::newRow(QByteArray(n) + " no cap") << f << qint64(0) << true;
    }
  }
  void pixelCap() {
    QFETCH(Format, format);
    QFETCH(qint64, cap);
    QFETCH(bool, accepted);
    const QString file = path("cap.img");
    QVERIFY(writeFile(file, encode(format, testPicture(40, 30, false))));
    ReadOptions o;
    o.maxPixels = cap;
    const ReadResult r = readAs(format, file, o);
    QCOMPARE(r.ok(), accepted);
    if (!accepted) {
      QCOMPARE(failureName(r.failure), failureName(Failure::TooLarge));
      QVERIFY2(r.reason.contains("40 x 30"), qPrintable(r.reason));
    }
  }

  // A small file whose header claims 3.6 gigapixels is refused by the default
  // cap before anything of that size is allocated (ASan would abort on it).
  void hugeHeaderRefused_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("jpeg") << Format::Jpeg;
    QTest::newRow("png") << Format::Png;
    QTest::newRow("tiff") << Format::Tiff;
  }
  void hugeHeaderRefused() {
    QFETCH(Format, format);
    QByteArray bytes = encode(format, testPicture(32, 16, false));
    if (format == Format::Jpeg) patchJpegSize(bytes, 60000, 60000);
    if (format == Format::Png) patchPngSize(bytes, 60000, 60000);
    if (format == Format::Tiff) patchTiffSize(bytes, 60000, 60000);
    const HeaderResult h = decodeHeader(bytes);
    QVERIFY2(h.ok(), qPrintable(h.reason));
    QCOMPARE(h.size, QSize(60000, 60000));
    const ReadResult r = decode(bytes);
    QCOMPARE(failureName(r.failure), failureName(Failure::TooLarge));
    QVERIFY2(r.reason.contains("60000 x 60000"), qPrintable(r.reason));
    QCOMPARE(kDefaultMaxPixels, qint64(100'000'000));
  }

  // A file of a few hundred bytes whose directory claims rows of gigabytes
  // (a huge width, many samples a pixel, one ZIP strip of a few bytes) is
  // refused as damaged on every path, the check making no buffer of the claimed size.
  void hugeClaimTiffRefused_data() {
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("samples");
    QTest::addColumn<QString>("reason");
    QTest::newRow("4 GB rows: a million pixels of 4096 samples")
        << (quint32(1) << 20) << quint32(4096) << "TIFF: 4096 samples per pixel, more than a picture holds";
    QTest::newRow("a row of more pixels than the cap")
        << quint32(200'000'000) << quint32(1) << "TIFF: a row of 200000000 pixels, more than a picture holds";
    QTest::newRow("256 MB rows within the cap")
        << (quint32(1) << 24) << quint32(16) << "bytes of data for 268435456 bytes of pixels";
  }
  void hugeClaimTiffRefused() {
    QFETCH(quint32, width);
    QFETCH(quint32, samples);
    QFETCH(QString, reason);
    const QString file = path("huge-claim.tif");
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    QVERIFY(t);
    // Wider than a short, so that the width is stored as a long to patch.
    const uint32_t stored = 70000;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, stored);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(1));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    QByteArray row(stored, '\x40');
    const bool written = TIFFWriteScanline(t, row.data(), 0, 0) >= 0;
    TIFFClose(t);
    QVERIFY(written);
    QByteArray bytes = readBytes(file);
    QVERIFY2(bytes.size() < 400, qPrintable(QString::number(bytes.size())));
    QVERIFY(patchTiffTag(bytes, TIFFTAG_IMAGEWIDTH, width));
    QVERIFY(patchTiffTag(bytes, TIFFTAG_SAMPLESPERPIXEL, samples));
    QVERIFY(writeFile(file, bytes));
    ReadOptions reduced;
    reduced.reducedSize = QSize(100, 100);
    procmemory::PeakWatch peak;
    const HeaderResult whole = checkWhole(file);
    const ReadResult full = read(file), small = read(file, reduced);
    PROCMEMORY_VERIFY_GROWN_BELOW(peak, 40);
    for (const auto& [failure, why] :
         {std::pair(whole.failure, whole.reason), std::pair(full.failure, full.reason),
          std::pair(small.failure, small.reason)}) {
      QCOMPARE(failureName(failure), failureName(Failure::Corrupt));
      QVERIFY2(why.contains(reason), qPrintable(why));
    }
  }

  // A fax page of 190 megapixels codes in a few kilobytes: it is checked
  // whole and read reduced; only its full decode is past the cap.
  void faxPageRead() {
    const int w = 12000, h = 16000;
    const QString file = path("fax.tif");
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    QVERIFY(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    QByteArray white(w / 8, '\0'), lined(w / 8, '\0');
    for (int x = 0; x < w / 8; x += 2) lined[x] = char(0xff);
    bool written = true;
    for (int y = 0; written && y < h; ++y)
      written = TIFFWriteScanline(t, (y % 100 < 4 ? lined : white).data(), uint32_t(y), 0) >= 0;
    TIFFClose(t);
    QVERIFY(written);
    QVERIFY2(QFileInfo(file).size() < 2'000'000, qPrintable(QString::number(QFileInfo(file).size())));
    const HeaderResult whole = checkWhole(file);
    QVERIFY2(whole.ok(), qPrintable(whole.reason));
    QCOMPARE(whole.size, QSize(w, h));
    ReadOptions reduced;
    reduced.reducedSize = QSize(200, 200);
    const ReadResult small = read(file, reduced);
    QVERIFY2(small.ok(), qPrintable(small.reason));
    QCOMPARE(small.storedSize, QSize(w, h));
    QCOMPARE(failureName(read(file).failure), failureName(Failure::TooLarge));
  }

  // A picture stored as one LZW or deflate strip (what some programs write)
  // is checked and read, in full and reduced, as the same picture in many
  // strips is, its strip decoded once: the file is read about once, not
  // again for every band of rows. Cut short, it is refused on every path.
  void oneStripDecodedOnce_data() {
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("predictor");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("cmyk");
    QTest::newRow("LZW, horizontal predictor")
        << int(COMPRESSION_LZW) << int(PREDICTOR_HORIZONTAL) << 3 << false;
    QTest::newRow("deflate, RGB and alpha")
        << int(COMPRESSION_ADOBE_DEFLATE) << int(PREDICTOR_NONE) << 4 << false;
    QTest::newRow("LZW, CMYK") << int(COMPRESSION_LZW) << int(PREDICTOR_NONE) << 4 << true;
  }
  void oneStripDecodedOnce() {
    QFETCH(int, compression);
    QFETCH(int, predictor);
    QFETCH(int, samples);
    QFETCH(bool, cmyk);
    // Just over 16 MB of pixels in one strip: more than a band of rows.
    const int w = 2048, h = 2100;
    const QImage picture = testPicture(w, h, false);
    TiffLayout layout;
    layout.compression = compression;
    layout.predictor = predictor;
    layout.samples = samples;
    layout.cmyk = cmyk;
    const bool rgb = samples == 3;
    const QString many = path("many-strips.tif"), one = path("one-strip.tif");
    const auto colour = [&picture](int x, int y) {
      return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
    };
    QVERIFY(rawTiff(many, w, h, layout, colour));
    layout.rowsPerStrip = h;
    QVERIFY(rawTiff(one, w, h, layout, colour));
    ReadOptions reduced;
    reduced.reducedSize = QSize(100, 100);
    const QImage whole = readOnceAsItsTwin(one, many, reduced);
    if (QTest::currentTestFailed()) return;
    if (rgb) QCOMPARE(whole, picture);

    // The strip's last half missing: the decoder runs out of data on every path.
    QByteArray bytes = readBytes(one);
    QVERIFY(patchTiffTag(bytes, TIFFTAG_STRIPBYTECOUNTS, quint32(bytes.size() / 2)));
    QVERIFY(writeFile(one, bytes));
    refusedAsDamaged(one, reduced);
  }

  // A picture in tiles whose row holds more than a band of rows (as scanners
  // and large-format programs write it) is checked and read, in full and
  // reduced, as the same picture in strips is, each tile decoded once: the
  // file is read about once, not again for every few rows. A tile cut short
  // is refused on every path.
  void wideTilesDecodedOnce_data() {
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("cmyk");
    QTest::addColumn<bool>("planar");
    QTest::addColumn<int>("orientation");
    QTest::newRow("LZW, horizontal predictor")
        << int(COMPRESSION_LZW) << 3 << false << false << int(ORIENTATION_TOPLEFT);
    QTest::newRow("deflate, RGB and alpha in planes of their own")
        << int(COMPRESSION_ADOBE_DEFLATE) << 4 << false << true << int(ORIENTATION_TOPLEFT);
    QTest::newRow("LZW, CMYK, stored bottom-up")
        << int(COMPRESSION_LZW) << 4 << true << false << int(ORIENTATION_BOTLEFT);
  }
  void wideTilesDecodedOnce() {
    QFETCH(int, compression);
    QFETCH(int, samples);
    QFETCH(bool, cmyk);
    QFETCH(bool, planar);
    QFETCH(int, orientation);
    // Tiles of 528 x 528: a row of them is just over 16 MB of pixels, more
    // than a band; neither side a multiple of a block of the reduced read,
    // so that blocks straddle tiles and rows of tiles.
    const int w = 8000, h = 600, side = 528;
    const QImage picture = testPicture(w, h, false);
    TiffLayout layout;
    layout.compression = compression;
    layout.predictor = compression == COMPRESSION_LZW && !cmyk ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE;
    layout.samples = samples;
    layout.cmyk = cmyk;
    layout.planar = planar;
    layout.orientation = orientation;
    const QString striped = path("striped.tif"), tiled = path("tiled.tif");
    const auto colour = [&picture](int x, int y) {
      return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
    };
    QVERIFY(rawTiff(striped, w, h, layout, colour));
    layout.tileSide = side;
    QVERIFY(rawTiff(tiled, w, h, layout, colour));
    ReadOptions reduced;
    reduced.reducedSize = QSize(8, 8);
    QSize reducedSize;
    readOnceAsItsTwin(tiled, striped, reduced, &reducedSize);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(reducedSize, QSize(125, 10));  // blocks of 64 x 64

    // A tile of the last row with only a few of its bytes: its decoder runs
    // out of data on every path.
    QByteArray bytes = readBytes(tiled);
    QVERIFY(pointStrileAt(bytes, TIFFTAG_TILEBYTECOUNTS, 3, 40));
    QVERIFY(writeFile(tiled, bytes));
    refusedAsDamaged(tiled, reduced);
  }

  void missingAndUnreadable_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("any") << Format::Unknown;
    QTest::newRow("jpeg") << Format::Jpeg;
    QTest::newRow("png") << Format::Png;
    QTest::newRow("tiff") << Format::Tiff;
  }
  void missingAndUnreadable() {
    QFETCH(Format, format);
    const QString missing = path("no such picture.jpg");
    const ReadResult r = readAs(format, missing);
    QCOMPARE(failureName(r.failure), failureName(Failure::Missing));
    QVERIFY(r.reason.contains(missing));
    QCOMPARE(failureName(readHeader(missing).failure), failureName(Failure::Missing));
    const ReadResult folder = readAs(format, m_dir.path());
    QCOMPARE(failureName(folder.failure), failureName(Failure::CannotOpen));
  }

  void writeFailures() {
    const QImage picture = testPicture(8, 8, false);
    const QString nowhere = path("no/such/folder/out.jpg");
    for (const WriteResult& r :
         {writeJpeg(picture, nowhere), writePng(picture, nowhere), writeTiff(picture, nowhere)})
      QCOMPARE(failureName(r.failure), failureName(Failure::CannotCreate));

    // An older file stays as it was when the new picture can't be written.
    const QString existing = path("keep.jpg");
    QVERIFY(writeJpeg(picture, existing).ok());
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    const WriteResult empty = writeJpeg(QImage(), existing);
    QCOMPARE(failureName(empty.failure), failureName(Failure::EmptyImage));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();

    // A successful write replaces it.
    QVERIFY(writeJpeg(testPicture(20, 10, false), existing).ok());
    QCOMPARE(readJpeg(existing).image.size(), QSize(20, 10));
  }

  // A JPEG may be decoded at 1/2, 1/4 or 1/8, a TIFF at 1/2 to 1/64, while
  // both sides stay at least the size asked; PNG, and no size asked, decode in full.
  void reducedDecode_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("atLeast");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("quarter") << QSize(1600, 1200) << "jpg" << QSize(200, 200) << QSize(400, 300);
    QTest::newRow("odd sides round up") << QSize(1601, 1201) << "jpg" << QSize(200, 200) << QSize(401, 301);
    QTest::newRow("eighth at most") << QSize(4000, 4000) << "jpg" << QSize(100, 100) << QSize(500, 500);
    QTest::newRow("already small") << QSize(150, 120) << "jpg" << QSize(200, 200) << QSize(150, 120);
    QTest::newRow("none asked") << QSize(800, 600) << "jpg" << QSize() << QSize(800, 600);
    QTest::newRow("PNG in full") << QSize(800, 600) << "png" << QSize(100, 100) << QSize(800, 600);
    QTest::newRow("TIFF quarter") << QSize(1600, 1200) << "tif" << QSize(200, 200) << QSize(400, 300);
    QTest::newRow("TIFF odd sides round up")
        << QSize(1601, 1201) << "tif" << QSize(200, 200) << QSize(401, 301);
    QTest::newRow("TIFF by 64 at most") << QSize(3300, 3300) << "tif" << QSize(50, 50) << QSize(52, 52);
    QTest::newRow("TIFF already small") << QSize(150, 120) << "tif" << QSize(200, 200) << QSize(150, 120);
  }
  void reducedDecode() {
    QFETCH(QSize, size);
    QFETCH(QString, format);
    QFETCH(QSize, atLeast);
    QFETCH(QSize, decoded);
    QTemporaryDir dir;
    QImage img(size, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    const QString path = dir.filePath("p." + format);
    // A white band across the top shows the rows come out in their order.
    for (int y = 0; y < size.height() / 8; ++y)
      std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), size.width(), qRgb(255, 255, 255));
    QVERIFY(writeAs(format, img, path));
    ImageFiles::ReadOptions options;
    options.reducedSize = atLeast;
    const ImageFiles::ReadResult r = ImageFiles::read(path, options);
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.image.size(), decoded);
    QCOMPARE(r.storedSize, size);
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    const QRgb centre = r.image.pixel(decoded.width() / 2, decoded.height() / 2);
    QVERIFY(qGreen(centre) > 180 && qRed(centre) < 40);
    const QRgb top = r.image.pixel(decoded.width() / 2, 0);
    QVERIFY(qRed(top) > 220 && qBlue(top) > 220);
  }

  // The header reader and a reduced decode read what the picture needs, not
  // the whole file: a small picture with 200 MB after it (a sparse tail)
  // costs less than a megabyte of reading.
  void largeFilesReadInPart_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("JPEG") << "jpg";
    QTest::newRow("TIFF") << "tif";
    QTest::newRow("PNG") << "png";
  }
  void largeFilesReadInPart() {
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString path = dir.filePath("big." + format);
    const QImage img = testPicture(640, 480, false);
    QVERIFY(writeAs(format, img, path));
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.resize(qint64(200) << 20));
    }
    const qint64 before = bytesReadSoFar();
    QVERIFY(before >= 0);
    const HeaderResult h = readHeader(path);
    const qint64 afterHeader = bytesReadSoFar();
    QVERIFY2(h.ok(), qPrintable(h.reason));
    QCOMPARE(h.size, QSize(640, 480));
    QVERIFY2(afterHeader - before < (1 << 20), qPrintable(QString::number(afterHeader - before)));
    if (format == "png") return;  // PNG pictures are decoded from memory
    ReadOptions options;
    options.reducedSize = QSize(100, 100);
    const ReadResult r = read(path, options);
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.storedSize, QSize(640, 480));
    const qint64 afterRead = bytesReadSoFar();
    QVERIFY2(afterRead - afterHeader < (1 << 20), qPrintable(QString::number(afterRead - afterHeader)));
  }
  // A JPEG cut anywhere and closed with an end marker, or whose header
  // promises more than its data holds, is refused however it is read: libjpeg
  // only warns about it and fills the rest with grey.
  void damagedJpegRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray whole = encode(Format::Jpeg, testPicture(1200, 800, false));
    const QByteArray end("\xff\xd9", 2);
    QByteArray bigHeader = whole;
    patchJpegSize(bigHeader, 9000, 9000);
    QTest::newRow("whole") << whole << QString();
    QTest::newRow("cut at 50 %, closed with an end marker")
        << whole.left(whole.size() / 2) + end << "JPEG: Corrupt JPEG data: premature end of data segment";
    QTest::newRow("cut at 10 %, closed with an end marker")
        << whole.left(whole.size() / 10) + end << "JPEG: Corrupt JPEG data: premature end of data segment";
    QTest::newRow("9000 x 9000 header, 1200 x 800 data")
        << bigHeader << "JPEG: Corrupt JPEG data: premature end of data segment";
    QTest::newRow("cut at 50 %") << whole.left(whole.size() / 2) << "JPEG: Premature end of JPEG file";
  }
  void damagedJpegRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = path("damaged.jpg");
    QVERIFY(writeFile(file, bytes));
    ReadOptions reduced;
    reduced.reducedSize = QSize(100, 100);
    const Failure failure = reason.isEmpty() ? Failure::None : Failure::Corrupt;
    for (const ReadResult& r : {read(file), read(file, reduced), decode(bytes), decode(bytes, reduced)}) {
      QCOMPARE(failureName(r.failure), failureName(failure));
      QCOMPARE(r.reason, reason);
      QCOMPARE(r.image.isNull(), !reason.isEmpty());
    }
    const HeaderResult whole = checkWhole(file);
    QCOMPARE(failureName(whole.failure), failureName(failure));
    QCOMPARE(whole.reason, reason);
  }

  // Stray bytes between two segments before the scan (as some cameras,
  // scanners and "save for web" write them), and zero or fill bytes after the
  // whole scan before the end marker (as some cameras and phones pad their
  // files), leave the pixels whole: the file reads on every path. Inside the
  // coded data bytes shift every later block, and other bytes left after the
  // scan are coded data it did not take: refused.
  void jpegStrayBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QImage picture = testPicture(320, 240, false);
    const QByteArray plain = encode(Format::Jpeg, picture);
    // The EXIF segment after the JFIF one, as an editing program writes them.
    const QByteArray exifFirst = camerajpeg::withExifPreview(plain, camerajpeg::preview(picture));
    const int app1 = 4 + qFromBigEndian<quint16>(exifFirst.constData() + 4);
    const int app0 = 4 + qFromBigEndian<quint16>(plain.constData() + 4);
    const QByteArray withExif = plain.left(app0) + exifFirst.mid(2, app1 - 2) + plain.mid(app0);
    const QByteArray stray("\x00\x12\x34\x56\x00", 5);
    auto strayBefore = [&stray](QByteArray jpeg, char marker) {
      const int at = jpeg.indexOf(QByteArray("\xff", 1) + marker);
      return at < 0 ? QByteArray() : jpeg.insert(at, stray);
    };
    QByteArray inScan = plain;
    const int sos = plain.indexOf("\xff\xda");
    int mid = (sos + plain.size()) / 2;
    while (uchar(plain[mid - 1]) == 0xff) ++mid;
    inScan.insert(mid, stray);
    QTest::newRow("before the DQT") << strayBefore(plain, char(0xdb)) << QString();
    QTest::newRow("before the APP1") << strayBefore(withExif, char(0xe1)) << QString();
    QTest::newRow("before the SOS") << strayBefore(plain, char(0xda)) << QString();
    QTest::newRow("inside the coded data") << inScan << "JPEG: Corrupt JPEG data:";
    auto beforeTheEnd = [&plain](const QByteArray& bytes) {
      QByteArray jpeg = plain;
      return jpeg.insert(jpeg.size() - 2, bytes);
    };
    QTest::newRow("zeros before the end marker") << beforeTheEnd(QByteArray(4096, '\0')) << QString();
    // Longer than the reader's buffer, so that it reads them in two.
    QByteArray fill;
    for (int i = 0; i < 40'000; ++i) fill.append("\0\0\xff", 3);
    QTest::newRow("zeros and fill bytes before the end marker") << beforeTheEnd(fill) << QString();
    QTest::newRow("other bytes before the end marker")
        << beforeTheEnd(stray.repeated(20)) << "JPEG: Corrupt JPEG data: ";
    QByteArray zerosInScan = plain;
    zerosInScan.insert(mid, QByteArray(64, '\0'));
    QTest::newRow("zeros inside the coded data") << zerosInScan << "JPEG: Corrupt JPEG data:";
  }
  void jpegStrayBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QVERIFY(!bytes.isEmpty());
    const QString file = path("stray.jpg");
    QVERIFY(writeFile(file, bytes));
    ReadOptions reduced;
    reduced.reducedSize = QSize(40, 30);
    QFile opened(file);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    const Failure failure = reason.isEmpty() ? Failure::None : Failure::Corrupt;
    for (const ReadResult& r : {read(file), read(file, reduced), readOpened(opened.handle(), reduced),
                                decode(bytes), decode(bytes, reduced)}) {
      QCOMPARE(failureName(r.failure), failureName(failure));
      QVERIFY2(r.reason.startsWith(reason), qPrintable(r.reason));
      QCOMPARE(r.image.isNull(), !reason.isEmpty());
    }
    const HeaderResult whole = checkWhole(file);
    QCOMPARE(failureName(whole.failure), failureName(failure));
    QVERIFY2(whole.reason.startsWith(reason), qPrintable(whole.reason));
    if (reason.isEmpty()) QCOMPARE(whole.size, QSize(320, 240));
  }

  // A picture stored bottom-up comes out top-down, reduced or not, whatever
  // its strips: the white band is at the top and the red column at the left.
  void bottomUpTiff_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("rowsPerStrip");
    QTest::addColumn<QSize>("atLeast");  // invalid: decoded in full
    QTest::newRow("bottom-up, reduced, strips of one row")
        << int(ORIENTATION_BOTLEFT) << 1 << QSize(100, 100);
    QTest::newRow("bottom-up, reduced, strips of 64 rows")
        << int(ORIENTATION_BOTLEFT) << 64 << QSize(100, 100);
    QTest::newRow("bottom-up, reduced, one strip") << int(ORIENTATION_BOTLEFT) << 600 << QSize(50, 50);
    QTest::newRow("bottom-up, in full") << int(ORIENTATION_BOTLEFT) << 16 << QSize();
    QTest::newRow("top-down, reduced") << int(ORIENTATION_TOPLEFT) << 16 << QSize(100, 100);
  }
  void bottomUpTiff() {
    QFETCH(int, orientation);
    QFETCH(int, rowsPerStrip);
    QFETCH(QSize, atLeast);
    const int w = 800, h = 600;
    const QString file = path("bottom-up.tif");
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    QVERIFY(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(orientation));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    QByteArray row(w * 3, '\0');
    bool written = true;
    for (int stored = 0; stored < h; ++stored) {
      // The picture's row shown at y: a white band over the top eighth,
      // green below, a red column over the left tenth.
      const int y = orientation == ORIENTATION_BOTLEFT ? h - 1 - stored : stored;
      for (int x = 0; x < w; ++x) {
        const QRgb c = y < h / 8 ? qRgb(255, 255, 255) : x < w / 10 ? qRgb(230, 20, 20) : qRgb(10, 200, 30);
        row[3 * x] = char(qRed(c));
        row[3 * x + 1] = char(qGreen(c));
        row[3 * x + 2] = char(qBlue(c));
      }
      written = written && TIFFWriteScanline(t, row.data(), uint32_t(stored), 0) >= 0;
    }
    TIFFClose(t);
    QVERIFY(written);
    ReadOptions options;
    options.reducedSize = atLeast;
    const ReadResult r = read(file, options);
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.storedSize, QSize(w, h));
    const QImage& img = r.image;
    QVERIFY(atLeast.isValid() ? img.width() < w : img.width() == w);
    auto is = [&img](double fx, double fy, QRgb want) {
      const QRgb p = img.pixel(int(fx * img.width()), int(fy * img.height()));
      return qAbs(qRed(p) - qRed(want)) < 40 && qAbs(qGreen(p) - qGreen(want)) < 40 &&
             qAbs(qBlue(p) - qBlue(want)) < 40;
    };
    QVERIFY(is(0.5, 0.02, qRgb(255, 255, 255)));
    QVERIFY(is(0.5, 0.98, qRgb(10, 200, 30)));
    QVERIFY(is(0.02, 0.6, qRgb(230, 20, 20)));
    QVERIFY(is(0.98, 0.6, qRgb(10, 200, 30)));
  }

  // The upload's check and the readers judge a file alike: the check passes
  // exactly the files a reader makes a picture of, in full or reduced.
  void checkAndReadersAgree_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::newRow("RowsPerStrip past the rows its strips hold") << "rows-past-strips" << false;
    QTest::newRow("RowsPerStrip past the length, deflate strips") << "rows-past-length-zip" << false;
    QTest::newRow("RowsPerStrip past the length, one strip") << "one-strip-rows-past-length" << true;
    QTest::newRow("planar RGBA: an extra sample in a plane of its own") << "planar-alpha" << true;
    QTest::newRow("16-bit CMYK JPEG-in-TIFF") << "cmyk16-jpeg" << false;
    QTest::newRow("RGB, alpha and thirty spot channels") << "spot-channels" << true;
    // Uncompressed strips and tiles: what lies where, against the file's end.
    QTest::newRow("uncompressed strips") << "raw-strips" << true;
    QTest::newRow("uncompressed, a strip running past the end") << "raw-strip-runs-past-end" << false;
    QTest::newRow("uncompressed, a strip past the end") << "raw-strip-past-end" << false;
    QTest::newRow("uncompressed tiles") << "raw-tiles" << true;
    QTest::newRow("uncompressed, a tile running past the end") << "raw-tile-runs-past-end" << false;
    QTest::newRow("uncompressed planes, a strip of the last running past the end")
        << "raw-planar-strip-runs-past-end" << false;
  }
  void checkAndReadersAgree() {
    QFETCH(QString, name);
    QFETCH(bool, readable);
    const int w = 640, h = 480;
    const QString file = path(name + ".tif");
    TiffLayout layout;
    quint32 rowsPerStrip = 0, bitsPerSample = 0;
    if (name == "rows-past-strips") {
      rowsPerStrip = 400;
    } else if (name == "rows-past-length-zip") {
      layout.compression = COMPRESSION_ADOBE_DEFLATE;
      rowsPerStrip = 1000;
    } else if (name == "one-strip-rows-past-length") {
      layout.compression = COMPRESSION_ADOBE_DEFLATE;
      layout.rowsPerStrip = h;
      rowsPerStrip = 1000;
    } else if (name == "planar-alpha") {
      layout.samples = 4;
      layout.planar = true;
      layout.compression = COMPRESSION_ADOBE_DEFLATE;
      layout.rowsPerStrip = h;
    } else if (name == "spot-channels") {
      layout.samples = 34;
      layout.compression = COMPRESSION_ADOBE_DEFLATE;
    } else if (name == "cmyk16-jpeg") {
      layout.samples = 4;
      layout.cmyk = true;
      layout.compression = COMPRESSION_JPEG;
      bitsPerSample = 16;
    } else if (name.startsWith("raw-tile")) {
      layout.tileSide = 64;
    } else if (name.startsWith("raw-planar")) {
      layout.planar = true;
    }
    QVERIFY(rawTiff(file, w, h, layout));
    QByteArray bytes = readBytes(file);
    if (rowsPerStrip) QVERIFY(patchTiffTag(bytes, TIFFTAG_ROWSPERSTRIP, rowsPerStrip));
    if (bitsPerSample) QVERIFY(patchTiffShorts(bytes, TIFFTAG_BITSPERSAMPLE, quint16(bitsPerSample)));
    // A strip or tile in the middle that starts 100 bytes before the end, or
    // the last one a little past it: the bytes of all others are there.
    const quint32 nearEnd = quint32(bytes.size()) - 100, pastEnd = quint32(bytes.size()) + 8;
    if (name == "raw-strip-runs-past-end" || name == "raw-planar-strip-runs-past-end")
      QVERIFY(pointStrileAt(bytes, TIFFTAG_STRIPOFFSETS, 5, nearEnd));
    else if (name == "raw-strip-past-end")
      QVERIFY(pointStrileAt(bytes, TIFFTAG_STRIPOFFSETS, 0, pastEnd));
    else if (name == "raw-tile-runs-past-end")
      QVERIFY(pointStrileAt(bytes, TIFFTAG_TILEOFFSETS, 7, nearEnd));
    QVERIFY(writeFile(file, bytes));
    ReadOptions reduced;
    reduced.reducedSize = QSize(100, 100);
    const HeaderResult check = checkWhole(file);
    const ReadResult full = read(file), small = read(file, reduced);
    QVERIFY2(check.ok() == readable, qPrintable(check.reason));
    QVERIFY2(full.ok() == readable, qPrintable(full.reason));
    QVERIFY2(small.ok() == readable, qPrintable(small.reason));
    if (!readable) {
      // A directory claiming 16-bit CMYK names a kind the readers do not take, whatever its data.
      const Failure failure = name == "cmyk16-jpeg" ? Failure::Unsupported : Failure::Corrupt;
      QCOMPARE(failureName(check.failure), failureName(failure));
      QCOMPARE(failureName(full.failure), failureName(failure));
      QCOMPARE(failureName(small.failure), failureName(failure));
    }
  }

  // A picture stored turned or mirrored and tagged so (TIFF's orientation,
  // EXIF's in a JPEG) comes out upright, in full and reduced: each corner
  // shows its own colour, and the sizes are the upright picture's.
  void orientations_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<int>("exifType");  // how EXIF stores the orientation: 3 a SHORT, 4 a LONG
    QTest::addColumn<bool>("bigEndian");
    for (const char* f : {"tif", "jpg"})
      for (int o = 1; o <= 8; ++o)
        for (bool reduced : {false, true})
          QTest::addRow("%s, orientation %d%s", f, o, reduced ? ", reduced" : "")
              << f << o << reduced << 3 << false;
    // As some writers store it: a LONG, read as the SHORT it should be.
    QTest::newRow("jpg, orientation 6 as a LONG") << "jpg" << 6 << false << 4 << false;
    QTest::newRow("jpg, orientation 8 as a LONG, big-endian") << "jpg" << 8 << true << 4 << true;
    QTest::newRow("jpg, orientation 3 as a LONG, big-endian") << "jpg" << 3 << false << 4 << true;
    QTest::newRow("jpg, orientation 6, big-endian") << "jpg" << 6 << false << 3 << true;
  }
  void orientations() {
    QFETCH(QString, format);
    QFETCH(int, orientation);
    QFETCH(bool, reduced);
    QFETCH(int, exifType);
    QFETCH(bool, bigEndian);
    const int w = 240, h = 160;
    const QRgb topLeft = qRgb(220, 30, 30), topRight = qRgb(30, 200, 40), bottomLeft = qRgb(30, 40, 220),
               bottomRight = qRgb(230, 220, 30);
    auto shown = [&](int x, int y) {
      return y < h / 2 ? (x < w / 2 ? topLeft : topRight) : (x < w / 2 ? bottomLeft : bottomRight);
    };
    // Where the stored pixel (sx, sy) is seen, as TIFF and EXIF define the eight.
    const bool sideways = orientation >= 5;
    const int sw = sideways ? h : w, sh = sideways ? w : h;
    auto seenAt = [&](int sx, int sy) {
      switch (orientation) {
        case 2:
          return QPoint(w - 1 - sx, sy);
        case 3:
          return QPoint(w - 1 - sx, h - 1 - sy);
        case 4:
          return QPoint(sx, h - 1 - sy);
        case 5:
          return QPoint(sy, sx);
        case 6:
          return QPoint(w - 1 - sy, sx);
        case 7:
          return QPoint(w - 1 - sy, h - 1 - sx);
        case 8:
          return QPoint(sy, h - 1 - sx);
        default:
          return QPoint(sx, sy);
      }
    };
    QImage stored(sw, sh, QImage::Format_RGB32);
    for (int sy = 0; sy < sh; ++sy)
      for (int sx = 0; sx < sw; ++sx) {
        const QPoint at = seenAt(sx, sy);
        stored.setPixel(sx, sy, shown(at.x(), at.y()));
      }
    const QString file = path("turned." + format);
    if (format == "tif") {
      TiffLayout layout;
      layout.orientation = orientation;
      QVERIFY(rawTiff(file, sw, sh, layout, [&stored](int x, int y) { return stored.pixel(x, y); }));
    } else {
      camerajpeg::Exif exif;
      exif.orientation = orientation;
      exif.orientationType = exifType;
      exif.bigEndian = bigEndian;
      QVERIFY(writeFile(
          file, camerajpeg::withExifPreview(encodeJpeg(stored, 95), camerajpeg::preview(stored), exif)));
    }
    ReadOptions options;
    if (reduced) options.reducedSize = QSize(40, 40);
    const ReadResult r = read(file, options);
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.storedSize, QSize(w, h));
    const QImage& img = r.image;
    QCOMPARE(img.width() * h, img.height() * w);
    QVERIFY(reduced ? img.width() < w : img.width() == w);
    auto near = [](QRgb a, QRgb b) {
      return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 &&
             qAbs(qBlue(a) - qBlue(b)) < 40;
    };
    const int x0 = img.width() / 10, x1 = img.width() - 1 - x0, y0 = img.height() / 10,
              y1 = img.height() - 1 - y0;
    QVERIFY2(near(img.pixel(x0, y0), topLeft), "top left");
    QVERIFY2(near(img.pixel(x1, y0), topRight), "top right");
    QVERIFY2(near(img.pixel(x0, y1), bottomLeft), "bottom left");
    QVERIFY2(near(img.pixel(x1, y1), bottomRight), "bottom right");
    // The upload's facts stay as the file stores them.
    QCOMPARE(readHeader(file).size, QSize(sw, sh));
  }

  // Whole TIFFs of samples, colours or compression the readers do not take
  // are refused on every path as not supported, naming what, not as damaged.
  void unsupportedTiffSamples_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("sampleFormat");
    QTest::addColumn<int>("photometric");
    QTest::addColumn<int>("inkSet");
    QTest::addColumn<int>("compression");  // set in the directory after writing
    QTest::addColumn<QString>("reason");
    const int rgb = PHOTOMETRIC_RGB, cmyk = PHOTOMETRIC_SEPARATED, uint = SAMPLEFORMAT_UINT;
    const int none = COMPRESSION_NONE;
    QTest::newRow("12-bit") << 12 << uint << rgb << 0 << none
                            << "TIFF: pictures of 12-bit integer samples are not supported";
    QTest::newRow("32-bit integer") << 32 << uint << rgb << 0 << none
                                    << "TIFF: pictures of 32-bit integer samples are not supported";
    QTest::newRow("32-bit float") << 32 << int(SAMPLEFORMAT_IEEEFP) << rgb << 0 << none
                                  << "TIFF: pictures of 32-bit floating-point samples are not supported";
    QTest::newRow("16-bit float") << 16 << int(SAMPLEFORMAT_IEEEFP) << rgb << 0 << none
                                  << "TIFF: pictures of 16-bit floating-point samples are not supported";
    QTest::newRow("16-bit CMYK") << 16 << uint << cmyk << 0 << none
                                 << "TIFF: pictures of 16-bit CMYK samples are not supported";
    QTest::newRow("4-bit CMYK") << 4 << uint << cmyk << 0 << none
                                << "TIFF: pictures of 4-bit CMYK samples are not supported";
    QTest::newRow("2-bit RGB") << 2 << uint << rgb << 0 << none
                               << "TIFF: pictures of 2-bit RGB samples are not supported";
    QTest::newRow("inks other than CMYK") << 8 << uint << cmyk << int(INKSET_MULTIINK) << none
                                          << "TIFF: pictures of 8-bit multi-ink samples are not supported";
    QTest::newRow("JPEG 2000 compression")
        << 8 << uint << rgb << 0 << 34712 << "TIFF: pictures compressed with method 34712 are not supported";
  }
  void unsupportedTiffSamples() {
    QFETCH(int, bits);
    QFETCH(int, sampleFormat);
    QFETCH(int, photometric);
    QFETCH(int, inkSet);
    QFETCH(int, compression);
    QFETCH(QString, reason);
    const int w = 64, h = 48, samples = photometric == PHOTOMETRIC_SEPARATED ? 4 : 3;
    const QString file = path("samples.tif");
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    QVERIFY(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, sampleFormat);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    if (inkSet) TIFFSetField(t, TIFFTAG_INKSET, inkSet);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    QByteArray row(int(TIFFScanlineSize(t)), '\x11');
    bool written = true;
    for (int y = 0; y < h; ++y) written = written && TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
    TIFFClose(t);
    QVERIFY(written);
    if (compression != COMPRESSION_NONE) {
      QByteArray bytes = readBytes(file);
      QVERIFY(patchTiffTag(bytes, TIFFTAG_COMPRESSION, quint32(compression)));
      QVERIFY(writeFile(file, bytes));
    }
    ReadOptions reduced;
    reduced.reducedSize = QSize(10, 10);
    const HeaderResult check = checkWhole(file);
    const ReadResult full = read(file), small = read(file, reduced);
    for (const auto& [failure, why] :
         {std::pair(check.failure, check.reason), std::pair(full.failure, full.reason),
          std::pair(small.failure, small.reason)}) {
      QCOMPARE(failureName(failure), failureName(Failure::Unsupported));
      QCOMPARE(why, reason);
    }
    QCOMPARE(readHeader(file).size, QSize(w, h));
  }

  // JPEGs of a kind libjpeg does not decode (12-bit samples, the lossless
  // process) are refused on every path as not supported, not as damaged.
  void unsupportedJpegKinds_data() {
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("reason");
    QTest::newRow("12-bit samples") << 12 << 0xc0 << "JPEG: Unsupported JPEG data precision 12";
    QTest::newRow("lossless") << 8 << 0xc3 << "JPEG: Unsupported JPEG process: SOF type 0xc3";
    QTest::newRow("baseline") << 8 << 0xc0 << "";
  }
  void unsupportedJpegKinds() {
    QFETCH(int, precision);
    QFETCH(int, frame);
    QFETCH(QString, reason);
    QByteArray bytes = encode(Format::Jpeg, testPicture(64, 48, false));
    const int sof = int(bytes.indexOf("\xff\xc0"));
    QVERIFY(sof > 0);
    bytes[sof + 1] = char(frame);
    bytes[sof + 4] = char(precision);
    const QString file = path("kind.jpg");
    QVERIFY(writeFile(file, bytes));
    ReadOptions reduced;
    reduced.reducedSize = QSize(10, 10);
    const Failure failure = reason.isEmpty() ? Failure::None : Failure::Unsupported;
    const HeaderResult check = checkWhole(file), header = readHeader(file);
    const ReadResult full = read(file), small = read(file, reduced), inMemory = decode(bytes);
    for (const auto& [got, why] :
         {std::pair(check.failure, check.reason), std::pair(header.failure, header.reason),
          std::pair(full.failure, full.reason), std::pair(small.failure, small.reason),
          std::pair(inMemory.failure, inMemory.reason)}) {
      QCOMPARE(failureName(got), failureName(failure));
      QCOMPARE(why, reason);
    }
  }

  // Every row of a file is decoded to tell whether it is whole; none is kept.
  void checkWholeReadsEveryRow_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("cut");  // bytes cut from the end
    QTest::addColumn<bool>("whole");
    for (const char* f : {"jpg", "tif", "png"}) {
      QTest::newRow(QByteArray(f) + " whole") << f << 0 << true;
      QTest::newRow(QByteArray(f) + " last bytes missing") << f << 20 << false;
    }
  }
  void checkWholeReadsEveryRow() {
    QFETCH(QString, format);
    QFETCH(int, cut);
    QFETCH(bool, whole);
    const QString file = path("whole." + format);
    QVERIFY(writeAs(format, testPicture(640, 480, false), file));
    QByteArray bytes = readBytes(file);
    // TIFF's directory follows the strips: its last strip is sent past the end instead.
    if (format == "tif" && cut)
      QVERIFY(pointLastStripPastTheEnd(bytes));
    else
      bytes.chop(cut);
    QVERIFY(writeFile(file, bytes));
    const HeaderResult r = checkWhole(file);
    QCOMPARE(r.ok(), whole);
    if (whole) {
      QCOMPARE(r.size, QSize(640, 480));
    } else {
      QCOMPARE(failureName(r.failure), failureName(Failure::Corrupt));
      QVERIFY(!r.reason.isEmpty());
    }
  }

  // A camera-sized picture's JPEG is written as it is encoded: neither the
  // library's coefficients of the whole picture (72 MB here) nor the whole
  // file is held on the way, only a few rows and a buffer.
  void largeJpegWrittenInFewRows() {
    QImage picture(4000, 3000, QImage::Format_RGBA8888);
    quint32 seed = 7;
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        line[x] = (seed = seed * 1664525u + 1013904223u) | 0xff000000u;
    }
    const QString file = path("large-written.jpg");
    procmemory::PeakWatch peak;
    const WriteResult written = writeJpeg(picture, file, 100);
    PROCMEMORY_VERIFY_GROWN_BELOW(peak, 40);
    QVERIFY2(written.ok(), qPrintable(written.reason));
    QVERIFY2(QFileInfo(file).size() > 20'000'000, qPrintable(QString::number(QFileInfo(file).size())));
    const HeaderResult back = checkWhole(file);
    QVERIFY2(back.ok(), qPrintable(back.reason));
    QCOMPARE(back.size, QSize(4000, 3000));
  }

  // A picture far over the cap (108 megapixels) is checked whole and read
  // reduced in the memory of a few rows; decoded in full it stays refused.
  void largePictureCheckedInFewRows() {
    const QString file = path("large.jpg");
    QVERIFY(camerajpeg::writeLarge(file, 12000, 9000));
    {
      procmemory::PeakWatch peak;
      const HeaderResult r = checkWhole(file);
      QVERIFY2(r.ok(), qPrintable(r.reason));
      QCOMPARE(r.size, QSize(12000, 9000));
      PROCMEMORY_VERIFY_GROWN_BELOW(peak, 40);
    }
    ReadOptions reduced;
    reduced.reducedSize = QSize(100, 100);
    const ReadResult thumbnail = read(file, reduced);
    QVERIFY2(thumbnail.ok(), qPrintable(thumbnail.reason));
    QCOMPARE(thumbnail.image.size(), QSize(1500, 1125));
    QCOMPARE(failureName(read(file).failure), failureName(Failure::TooLarge));
  }

  // Only the formats asked for are read; another is refused before decoding.
  void formatsAskedFor_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("JPEG") << "jpg" << true;
    QTest::newRow("TIFF") << "tif" << true;
    QTest::newRow("PNG") << "png" << false;
  }
  void formatsAskedFor() {
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString path = dir.filePath("p." + format);
    const QImage img = testPicture(64, 48, false);
    QVERIFY(writeAs(format, img, path));
    ReadOptions options;
    options.formats = {Format::Jpeg, Format::Tiff};
    for (const ReadResult& r : {read(path, options), decode(readBytes(path), options)}) {
      QCOMPARE(r.ok(), accepted);
      QCOMPARE(r.failure, accepted ? Failure::None : Failure::NotRecognised);
      QCOMPARE(r.image.isNull(), !accepted);
    }
  }
};

TESSIVO_TEST_MAIN(TestImageFiles, QApplication)
#include "tst_imagefiles.moc"
