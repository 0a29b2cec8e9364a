/*
 * Reads PNG data from memory or a file into QImages, checks a file row by row without keeping its
 * pixels, and encodes QImages to PNG bytes. Both directions hold their libpng handles, source or
 * sink and error text in one zeroed C struct, which the callbacks get back through libpng's error
 * and I/O pointers. Reading must go header first, then pixels: the header step sets the
 * conversions that make each row four bytes per pixel, and the caller allocates in between. The
 * functions that arm setjmp hold only plain data, while images, vectors and byte arrays live in
 * their callers, where a jump cannot skip a destructor.
 */
#include <png.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/images/Codec.h"

// PNG through libpng: header, decoding, the check of every row, and the
// encoder.

namespace ImageFiles::codec {

namespace {

// Looks at the pixels, not just the format: a picture whose alpha is 0xff throughout is then
// stored as plain RGB. The scan ends at the first pixel that is not opaque.
bool hasTransparency(const QImage& rgba) {
  if (!rgba.hasAlphaChannel()) return false;
  for (int y = 0; y < rgba.height(); ++y) {
    const uchar* p = rgba.constScanLine(y);
    for (int x = 0; x < rgba.width(); ++x)
      if (p[x * 4 + 3] != 0xff) return true;
  }
  return false;
}

// In memory, pos stays at or below size, since pngRead moves it only after checking the length.
struct PngSource {
  const uchar* data;
  size_t size;
  size_t pos;
  FILE* file;  // when set, read from here instead
};

struct PngSink {
  QByteArray* out;
  bool outOfMemory;
};

// Must come zeroed from calloc, so that the cleanup can tell which handles were created.
struct PngState {
  png_structp png;
  png_infop info;
  char message[kMessageSize];
  PngSource source;
  PngSink sink;
  png_uint_32 width, height;
  bool hasAlpha;
  int passes;
};

extern "C" {
// libpng does not allow its error handler to return. The text is copied first, then the jump lands
// in the setjmp of whichever function is running.
static void pngError(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// Replaces libpng's own handler, which would print to stderr; a warning does not fail the picture.
static void pngWarning(png_structp, png_const_charp) {}

static void pngRead(png_structp png, png_bytep out, size_t length) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  if (s->source.file) {
    if (std::fread(out, 1, length, s->source.file) != length) png_error(png, "Premature end of PNG file");
    return;
  }
  // Compared with what is left rather than as pos + length, which could wrap round.
  if (length > s->source.size - s->source.pos) png_error(png, "Premature end of PNG file");
  std::memcpy(out, s->source.data + s->source.pos, length);
  s->source.pos += length;
}

static void pngWrite(png_structp png, png_bytep data, size_t length) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  try {
    s->sink.out->append(reinterpret_cast<const char*>(data), qsizetype(length));
  } catch (...) {  // libpng callback: nothing may unwind through C
    s->sink.outOfMemory = true;
  }
  // Raised after the catch block has ended, so the jump does not leave a live exception handler.
  if (s->sink.outOfMemory) png_error(png, "Out of memory");
}

// The byte array needs no flushing, but with a null here libpng could fall back to its own flush,
// which takes the I/O pointer for a FILE.
static void pngFlush(png_structp) {}
}

// Reads up to the image data and asks for the conversions that turn palette, grey, 16-bit and tRNS
// pictures alike into 8-bit R, G, B, A.
bool pngReadHeader(PngState* s) {
  // Armed anew in each function, because a jump into a frame that has already returned is
  // undefined.
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_set_read_fn(s->png, s, pngRead);
  png_read_info(s->png, s->info);
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(s->png, s->info, &s->width, &s->height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  s->hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s->png);
  if (png_get_valid(s->png, s->info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(s->png);
    s->hasAlpha = true;
  }
  if (bitDepth == 16) png_set_scale_16(s->png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(s->png);
  // Pictures without alpha get an opaque fourth byte, so the row size is the same for both.
  if (!s->hasAlpha) png_set_filler(s->png, 0xff, PNG_FILLER_AFTER);
  // 1 pass for a plain picture, 7 for an interlaced one; it must be asked before the update below
  // fixes the row layout.
  s->passes = png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  // The callers size their buffers by this rule: a picture 100 pixels wide must give rows of 400
  // bytes, or libpng would write past them.
  if (png_get_rowbytes(s->png, s->info) != size_t(s->width) * 4)
    png_error(s->png, "Unexpected PNG row layout");
  return true;
}

bool pngReadPixels(PngState* s, uchar* bits, qsizetype bytesPerLine) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  // Each pass goes over the same rows and fills in only its own pixels, so the buffer must keep
  // its content between passes.
  for (int pass = 0; pass < s->passes; ++pass)
    for (png_uint_32 y = 0; y < s->height; ++y)
      png_read_row(s->png, bits + qsizetype(y) * bytesPerLine, nullptr);
  // Reads on to the end chunk, so a file cut short after its last row still fails.
  png_read_end(s->png, nullptr);
  return true;
}

// Every row of every pass into the one row `row`: the data is checked, the
// pixels are not kept.
bool pngScanRows(PngState* s, uchar* row) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  for (int pass = 0; pass < s->passes; ++pass)
    for (png_uint_32 y = 0; y < s->height; ++y) png_read_row(s->png, row, nullptr);
  png_read_end(s->png, nullptr);
  return true;
}

// The rows hold four bytes per pixel either way; alpha only chooses whether the fourth is stored.
bool pngWriteRows(PngState* s, const uchar* bits, qsizetype bytesPerLine, int w, int h, bool alpha) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_set_write_fn(s->png, s, pngWrite, pngFlush);
  png_set_IHDR(s->png, s->info, png_uint_32(w), png_uint_32(h), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s->png, s->info);
  if (!alpha) png_set_filler(s->png, 0, PNG_FILLER_AFTER);  // drops the fourth byte
  for (int y = 0; y < h; ++y) png_write_row(s->png, bits + qsizetype(y) * bytesPerLine);
  png_write_end(s->png, s->info);
  return true;
}

// Owns the state and frees it on each return path of its user; ready() must be true before s is
// used.
struct PngReader {
  PngState* s;
  PngReader(const uchar* data, size_t size, FILE* file = nullptr) {
    s = static_cast<PngState*>(std::calloc(1, sizeof(PngState)));
    if (!s) return;
    s->source = {data, size, 0, file};
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, pngError, pngWarning);
    if (s->png) s->info = png_create_info_struct(s->png);
  }
  ~PngReader() {
    if (s && s->png) png_destroy_read_struct(&s->png, s->info ? &s->info : nullptr, nullptr);
    std::free(s);
  }
  bool ready() const { return s && s->png && s->info; }
  QString message() const { return QStringLiteral("PNG: ") + QString::fromLocal8Bit(s->message); }
};

}  // namespace

HeaderResult pngHeader(const uchar* data, size_t size) {
  // Tested first, so that other data is told as not recognised rather than as a corrupt PNG.
  if (!isPng(data, size)) return headerFailed(Failure::NotRecognised, QStringLiteral("Not a PNG file"));
  PngReader reader(data, size);
  if (!reader.ready())
    return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Png);
  if (!pngReadHeader(reader.s)) return headerFailed(Failure::Corrupt, reader.message(), Format::Png);
  HeaderResult r;
  r.format = Format::Png;
  r.size = QSize(int(reader.s->width), int(reader.s->height));
  return r;
}

ReadResult pngDecode(const uchar* data, size_t size, const ReadOptions& options) {
  if (!isPng(data, size)) return failed(Failure::NotRecognised, QStringLiteral("Not a PNG file"));
  PngReader reader(data, size);
  if (!reader.ready()) return failed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Png);
  if (!pngReadHeader(reader.s)) return failed(Failure::Corrupt, reader.message(), Format::Png);
  const qint64 w = reader.s->width, h = reader.s->height;
  // Checked before the pixels are allocated. PNG sides stay below 2^31, so the product fits in 64
  // bits.
  if (exceedsCap(w, h, options))
    return failed(Failure::TooLarge, tooLargeReason(w, h, options.maxPixels), Format::Png);
  QImage image(int(w), int(h), QImage::Format_RGBA8888);
  if (image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(w, h), Format::Png);
  if (!pngReadPixels(reader.s, image.bits(), image.bytesPerLine()))
    return failed(Failure::Corrupt, reader.message(), Format::Png);
  // Goes by what the file declares: an alpha channel that is opaque throughout still gives ARGB32.
  image.convertTo(reader.s->hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  ReadResult r;
  r.image = image;
  r.format = Format::Png;
  r.storedSize = QSize(int(w), int(h));
  return r;
}

// Needs memory for one row only, so no pixel cap is applied. The file must stand at its start.
HeaderResult pngCheckWhole(FILE* file) {
  uchar signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || !isPng(signature, 8))
    return headerFailed(Failure::NotRecognised, QStringLiteral("Not a PNG file"));
  // libpng reads the signature itself, so the eight bytes are given back.
  std::rewind(file);
  PngReader reader(nullptr, 0, file);
  if (!reader.ready())
    return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Png);
  if (!pngReadHeader(reader.s)) return headerFailed(Failure::Corrupt, reader.message(), Format::Png);
  std::vector<uchar> row;
  try {
    // One row serves for all: 6,000 pixels across take 24,000 bytes.
    row.resize(size_t(reader.s->width) * 4);
  } catch (const std::bad_alloc&) {
    return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Png);
  }
  if (!pngScanRows(reader.s, row.data()))
    return headerFailed(Failure::Corrupt, reader.message(), Format::Png);
  HeaderResult r;
  r.format = Format::Png;
  r.size = QSize(int(reader.s->width), int(reader.s->height));
  return r;
}

QByteArray pngEncode(const QImage& image, WriteResult* result) {
  if (!checkWritable(image, result)) return {};
  const QImage pixels = rgbaPixels(image);
  if (pixels.isNull()) {
    report(result, writeFailed(Failure::OutOfMemory, outOfMemoryReason(image.width(), image.height())));
    return {};
  }
  QByteArray bytes;
  auto* s = static_cast<PngState*>(std::calloc(1, sizeof(PngState)));
  if (s) {
    // The callback appends here while the rows are written, so bytes must outlive the write.
    s->sink.out = &bytes;
    s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, s, pngError, pngWarning);
    if (s->png) s->info = png_create_info_struct(s->png);
  }
  WriteResult r;
  if (!s || !s->png || !s->info) {
    r = writeFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"));
  } else if (!pngWriteRows(s, pixels.constBits(), pixels.bytesPerLine(), pixels.width(), pixels.height(),
                           hasTransparency(pixels))) {
    // The jump only says that writing failed; the flag set by pngWrite tells lack of memory from
    // other errors.
    r = writeFailed(s->sink.outOfMemory ? Failure::OutOfMemory : Failure::WriteFailed,
                    QStringLiteral("PNG: ") + QString::fromLocal8Bit(s->message));
  }
  if (s && s->png) png_destroy_write_struct(&s->png, s->info ? &s->info : nullptr);
  std::free(s);
  report(result, r);
  // After a failure, the part already written is dropped.
  return r.ok() ? bytes : QByteArray();
}

}  // namespace ImageFiles::codec
