#include "platform/ImageFiles.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "platform/ScopeExit.h"

// How the C libraries are kept from ending the process or unwinding C++:
// libjpeg and libpng report errors through callbacks that longjmp back to a
// setjmp in a small function of plain C data (no C++ object with a
// destructor lives in those frames, so nothing is skipped by the jump);
// libtiff reports through a per-handle handler and return codes. Decoding is
// split in two steps (header, then pixels) so the QImage is allocated in an
// ordinary C++ frame between them.

namespace ImageFiles {

namespace {

constexpr int kMessageSize = 512;
// A progressive JPEG can hold any number of scans; a damaged one can make
// decoding crawl. Real files stay far below this.
constexpr int kMaxJpegScans = 500;

ReadResult failed(Failure f, const QString& reason, Format format = Format::Unknown) {
  ReadResult r;
  r.failure = f;
  r.reason = reason;
  r.format = format;
  return r;
}

HeaderResult headerFailed(Failure f, const QString& reason, Format format = Format::Unknown) {
  HeaderResult r;
  r.failure = f;
  r.reason = reason;
  r.format = format;
  return r;
}

WriteResult writeFailed(Failure f, const QString& reason) {
  WriteResult r;
  r.failure = f;
  r.reason = reason;
  return r;
}

void report(WriteResult* out, const WriteResult& r) {
  if (out) *out = r;
}

QString tooLargeReason(qint64 w, qint64 h, qint64 cap) {
  return QStringLiteral("The picture has %1 x %2 pixels, more than the limit of %3 pixels")
      .arg(w)
      .arg(h)
      .arg(cap);
}

bool exceedsCap(qint64 w, qint64 h, const ReadOptions& o) {
  return o.maxPixels > 0 && w * h > o.maxPixels;
}

QString outOfMemoryReason(qint64 w, qint64 h) {
  return QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(w).arg(h);
}

// ---------------------------------------------------------------- files

// The bytes of a file. Read rather than memory-mapped: a mapped file that
// shrinks under us (a share, another program) would end the process.
class FileBytes {
 public:
  bool open(const QString& path, Failure* failure, QString* reason) {
    QFile file(path);
    if (!QFileInfo::exists(path)) {
      *failure = Failure::Missing;
      *reason = QStringLiteral("The file does not exist: ") + path;
      return false;
    }
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
      *failure = Failure::CannotOpen;
      *reason = QStringLiteral("The file cannot be read: ") + path +
                (file.errorString().isEmpty() ? QString() : QStringLiteral(" (") + file.errorString() + ')');
      return false;
    }
    try {
      m_bytes = file.readAll();
    } catch (const std::bad_alloc&) {
      *failure = Failure::OutOfMemory;
      *reason = QStringLiteral("Not enough memory to read ") + path;
      return false;
    }
    if (file.error() != QFileDevice::NoError) {
      *failure = Failure::CannotOpen;
      *reason = QStringLiteral("The file cannot be read: ") + path + QStringLiteral(" (") +
                file.errorString() + ')';
      return false;
    }
    return true;
  }
  const uchar* data() const { return reinterpret_cast<const uchar*>(m_bytes.constData()); }
  size_t size() const { return size_t(m_bytes.size()); }

 private:
  QByteArray m_bytes;
};

WriteResult saveBytes(const QByteArray& bytes, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return writeFailed(Failure::CannotCreate, QStringLiteral("The file cannot be created: ") + path +
                                                  QStringLiteral(" (") + file.errorString() + ')');
  if (file.write(bytes) != bytes.size() || !file.commit())
    return writeFailed(Failure::WriteFailed, QStringLiteral("The file cannot be written: ") + path +
                                                 QStringLiteral(" (") + file.errorString() + ')');
  return {};
}

// The picture's colour channels, unpremultiplied, four bytes per pixel in the
// order R, G, B, A; encoders that keep no alpha skip the fourth byte.
QImage rgbaPixels(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGBA8888);
}

bool hasTransparency(const QImage& rgba) {
  if (!rgba.hasAlphaChannel()) return false;
  for (int y = 0; y < rgba.height(); ++y) {
    const uchar* p = rgba.constScanLine(y);
    for (int x = 0; x < rgba.width(); ++x)
      if (p[x * 4 + 3] != 0xff) return true;
  }
  return false;
}

// ---------------------------------------------------------------- JPEG

struct JpegErrorManager {
  jpeg_error_mgr pub;  // first, so the library's pointer is ours
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // The first warning that the data is damaged (cut short, corrupt entropy
  // data): the library goes on with grey blocks, we refuse the picture.
  bool damaged;
  char damage[JMSG_LENGTH_MAX];
};

extern "C" {
static void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

static void jpegEmitMessage(j_common_ptr cinfo, int level) {
  // Nothing goes to stderr. Warnings about the data itself mark the picture
  // damaged; those about its metadata (JFIF revision, Adobe transform, ICC
  // profile) leave the pixels whole and only count.
  if (level >= 0) return;
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  cinfo->err->num_warnings++;
  switch (cinfo->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
    case JWRN_JFIF_MAJOR:
    case JWRN_TOO_MUCH_DATA:
      break;
    default:  // corrupt or missing data: bad codes, markers too early, the end of the file
      if (!err->damaged) (*cinfo->err->format_message)(cinfo, err->damage);
      err->damaged = true;
      break;
  }
}

static void jpegOutputMessage(j_common_ptr) {}

static void jpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxJpegScans) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "More than %d scans in a progressive JPEG",
                  kMaxJpegScans);
    std::longjmp(err->jump, 1);
  }
}
}

void jpegInitErrors(JpegErrorManager* err) {
  std::memset(err, 0, sizeof *err);
  jpeg_std_error(&err->pub);
  err->pub.error_exit = jpegErrorExit;
  err->pub.emit_message = jpegEmitMessage;
  err->pub.output_message = jpegOutputMessage;
}

// Our own file source: the library's stdio source reads 4 KB at a time and
// its fast Huffman path stops short of each buffer's end, so a larger buffer
// decodes a big picture faster. Still a stream: a few buffers at most.
constexpr size_t kJpegReadBuffer = 64 * 1024;

struct JpegFileSource {
  jpeg_source_mgr pub;  // first, so the library's pointer is ours
  FILE* file;
  bool started;
  JOCTET buffer[kJpegReadBuffer];
};

extern "C" {
static void jpegSourceInit(j_decompress_ptr cinfo) {
  reinterpret_cast<JpegFileSource*>(cinfo->src)->started = false;
}

static boolean jpegSourceFill(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<JpegFileSource*>(cinfo->src);
  size_t n = std::fread(s->buffer, 1, kJpegReadBuffer, s->file);
  if (n == 0) {
    if (!s->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // As the library's own source does: a warning, then an end marker.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s->buffer[0] = 0xFF;
    s->buffer[1] = JPEG_EOI;
    n = 2;
  }
  s->pub.next_input_byte = s->buffer;
  s->pub.bytes_in_buffer = n;
  s->started = true;
  return TRUE;
}

static void jpegSourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (count > long(src->bytes_in_buffer)) {
    count -= long(src->bytes_in_buffer);
    (void)(*src->fill_input_buffer)(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

static void jpegSourceTerm(j_decompress_ptr) {}
}

struct JpegDecoder {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  jpeg_progress_mgr progress;
  JpegFileSource source;
  bool created;
  bool cmyk;
  bool adobeInverted;
};

// True, with the warning as the failure's message, once the data showed damage.
bool jpegDamaged(JpegDecoder* d) {
  if (!d->err.damaged) return false;
  std::memcpy(d->err.message, d->err.damage, sizeof d->err.message);
  return true;
}

// Creates the decompressor and reads the header; plain C data only. With a
// file the library pulls the bytes it needs a buffer at a time, so a large
// file is never held in memory.
bool jpegReadHeader(JpegDecoder* d, const uchar* data, size_t size, FILE* file) {
  jpegInitErrors(&d->err);
  d->cinfo.err = &d->err.pub;
  if (setjmp(d->err.jump)) return false;
  jpeg_create_decompress(&d->cinfo);
  d->created = true;
  d->progress.progress_monitor = jpegProgress;
  d->cinfo.progress = &d->progress;
  if (file) {
    JpegFileSource& s = d->source;
    s.file = file;
    s.pub.init_source = jpegSourceInit;
    s.pub.fill_input_buffer = jpegSourceFill;
    s.pub.skip_input_data = jpegSourceSkip;
    s.pub.resync_to_restart = jpeg_resync_to_restart;
    s.pub.term_source = jpegSourceTerm;
    s.pub.bytes_in_buffer = 0;
    s.pub.next_input_byte = nullptr;
    d->cinfo.src = &s.pub;
  } else {
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
  }
  jpeg_read_header(&d->cinfo, TRUE);
  return !jpegDamaged(d);
}

// Decodes into rows of four bytes per pixel: R, G, B, X (or C, M, Y, K).
bool jpegReadPixels(JpegDecoder* d, uchar* bits, qsizetype bytesPerLine, unsigned denom, JDIMENSION width,
                    JDIMENSION height) {
  if (setjmp(d->err.jump)) return false;
  const J_COLOR_SPACE in = d->cinfo.jpeg_color_space;
  d->cmyk = (in == JCS_CMYK || in == JCS_YCCK);
  d->adobeInverted = d->cmyk && d->cinfo.saw_Adobe_marker;
  d->cinfo.out_color_space = d->cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  d->cinfo.scale_num = 1;
  d->cinfo.scale_denom = denom;
  jpeg_start_decompress(&d->cinfo);
  if (d->cinfo.output_components != 4 || d->cinfo.output_width != width || d->cinfo.output_height != height) {
    std::snprintf(d->err.message, sizeof d->err.message, "Unexpected JPEG output layout");
    return false;
  }
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    JSAMPROW row = bits + qsizetype(d->cinfo.output_scanline) * bytesPerLine;
    if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1) break;
    if (d->err.damaged) break;
  }
  if (jpegDamaged(d)) return false;
  jpeg_finish_decompress(&d->cinfo);
  return !jpegDamaged(d);
}

// Every row at an eighth of the size, in grey where the colours allow, into
// one row of the library's own: the data is checked, the pixels are not kept.
bool jpegScanRows(JpegDecoder* d) {
  if (setjmp(d->err.jump)) return false;
  const J_COLOR_SPACE in = d->cinfo.jpeg_color_space;
  if (in == JCS_YCbCr || in == JCS_GRAYSCALE) d->cinfo.out_color_space = JCS_GRAYSCALE;
  d->cinfo.scale_num = 1;
  d->cinfo.scale_denom = 8;
  jpeg_start_decompress(&d->cinfo);
  JSAMPARRAY row =
      (*d->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d->cinfo), JPOOL_IMAGE,
                                    d->cinfo.output_width * JDIMENSION(d->cinfo.output_components), 1);
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    if (jpeg_read_scanlines(&d->cinfo, row, 1) != 1) break;
    if (d->err.damaged) break;
  }
  if (jpegDamaged(d)) return false;
  jpeg_finish_decompress(&d->cinfo);
  return !jpegDamaged(d);
}

void jpegDestroy(JpegDecoder* d) {
  if (d->created) jpeg_destroy_decompress(&d->cinfo);
  d->created = false;
}

void cmykToRgb(QImage& image, bool inverted) {
  for (int y = 0; y < image.height(); ++y) {
    uchar* p = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, p += 4) {
      int c = p[0], m = p[1], yy = p[2], k = p[3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        yy = 255 - yy;
        k = 255 - k;
      }
      p[0] = uchar(c * k / 255);
      p[1] = uchar(m * k / 255);
      p[2] = uchar(yy * k / 255);
      p[3] = 0xff;
    }
  }
}

HeaderResult jpegHeader(const uchar* data, size_t size, FILE* file = nullptr) {
  auto* d = static_cast<JpegDecoder*>(std::calloc(1, sizeof(JpegDecoder)));
  if (!d) return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Jpeg);
  HeaderResult r;
  r.format = Format::Jpeg;
  if (jpegReadHeader(d, data, size, file)) {
    r.size = QSize(int(d->cinfo.image_width), int(d->cinfo.image_height));
  } else {
    r.failure = Failure::Corrupt;
    r.reason = QStringLiteral("JPEG: ") + QString::fromLocal8Bit(d->err.message);
  }
  jpegDestroy(d);
  std::free(d);
  return r;
}

// Whether a JPEG's decode fits the cap: the picture made, and for a file whose
// scans must be held whole (progressive, or one scan per component) the
// library's coefficients, two bytes for each of the picture's samples. Such a
// file codes every block of every component in at least one bit, so one
// whose coefficients need more than 1,024 times its size is no whole picture
// whatever the cap; with arithmetic coding that floor does not hold and the
// cap counts the stored size.
bool jpegFitsCap(j_decompress_ptr cinfo, qint64 outPixels, qint64 fileBytes, const ReadOptions& o) {
  if (!jpeg_has_multiple_scans(cinfo)) return o.maxPixels <= 0 || outPixels <= o.maxPixels;
  qint64 coefficientBytes = 0;
  for (int c = 0; c < cinfo->num_components; ++c)
    coefficientBytes += qint64(cinfo->comp_info[c].width_in_blocks) * cinfo->comp_info[c].height_in_blocks *
                        qint64(DCTSIZE2 * sizeof(JCOEF));
  if (!cinfo->arith_code && fileBytes > 0 && coefficientBytes <= fileBytes * 1024)
    return o.maxPixels <= 0 || outPixels <= o.maxPixels;
  return o.maxPixels <= 0 || qint64(cinfo->image_width) * cinfo->image_height <= o.maxPixels;
}

qint64 jpegSourceBytes(size_t size, FILE* file) {
  if (!file) return qint64(size);
  struct stat st {};
  return ::fstat(fileno(file), &st) == 0 ? qint64(st.st_size) : -1;
}

// The scale denominator (1, 2, 4 or 8) that keeps both sides at least `atLeast`.
unsigned jpegDenominator(qint64 w, qint64 h, const QSize& atLeast) {
  unsigned denom = 1;
  if (atLeast.isValid()) {
    // The library's scaled size is the full size divided and rounded up.
    while (denom < 8 && (w + 2 * denom - 1) / (2 * denom) >= atLeast.width() &&
           (h + 2 * denom - 1) / (2 * denom) >= atLeast.height())
      denom *= 2;
  }
  return denom;
}

ReadResult jpegDecode(const uchar* data, size_t size, const ReadOptions& options, FILE* file = nullptr) {
  // The decoder's C state lives on the heap, away from any C++ frame.
  auto* d = static_cast<JpegDecoder*>(std::calloc(1, sizeof(JpegDecoder)));
  if (!d) return failed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Jpeg);
  auto cleanup = onScopeExit([d] {
    jpegDestroy(d);
    std::free(d);
  });

  if (!jpegReadHeader(d, data, size, file))
    return failed(Failure::Corrupt, QStringLiteral("JPEG: ") + QString::fromLocal8Bit(d->err.message),
                  Format::Jpeg);
  const qint64 w = d->cinfo.image_width, h = d->cinfo.image_height;
  if (w <= 0 || h <= 0)
    return failed(Failure::Corrupt, QStringLiteral("JPEG: the picture has no pixels"), Format::Jpeg);
  const unsigned denom = jpegDenominator(w, h, options.reducedSize);
  const qint64 ow = (w + denom - 1) / denom, oh = (h + denom - 1) / denom;
  if (!jpegFitsCap(&d->cinfo, ow * oh, jpegSourceBytes(size, file), options))
    return failed(Failure::TooLarge, tooLargeReason(w, h, options.maxPixels), Format::Jpeg);
  QImage image(int(ow), int(oh), QImage::Format_RGBX8888);
  if (image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(ow, oh), Format::Jpeg);
  if (!jpegReadPixels(d, image.bits(), image.bytesPerLine(), denom, JDIMENSION(ow), JDIMENSION(oh)))
    return failed(Failure::Corrupt, QStringLiteral("JPEG: ") + QString::fromLocal8Bit(d->err.message),
                  Format::Jpeg);
  if (d->cmyk) cmykToRgb(image, d->adobeInverted);
  image.convertTo(QImage::Format_RGB32);
  ReadResult r;
  r.image = image;
  r.format = Format::Jpeg;
  r.storedSize = QSize(int(w), int(h));
  return r;
}

struct JpegEncoder {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  bool created;
  unsigned char* out;  // malloc'ed by the library's memory destination
  unsigned long outSize;
};

bool jpegEncodeRows(JpegEncoder* e, const uchar* bits, qsizetype bytesPerLine, int w, int h, int quality) {
  jpegInitErrors(&e->err);
  e->cinfo.err = &e->err.pub;
  if (setjmp(e->err.jump)) return false;
  jpeg_create_compress(&e->cinfo);
  e->created = true;
  jpeg_mem_dest(&e->cinfo, &e->out, &e->outSize);
  e->cinfo.image_width = JDIMENSION(w);
  e->cinfo.image_height = JDIMENSION(h);
  e->cinfo.input_components = 4;
  e->cinfo.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&e->cinfo);
  jpeg_set_quality(&e->cinfo, quality, TRUE);
  e->cinfo.optimize_coding = TRUE;
  if (quality >= 90) {
    // Full colour resolution: no chroma subsampling at high quality.
    for (int c = 0; c < e->cinfo.num_components; ++c) {
      e->cinfo.comp_info[c].h_samp_factor = 1;
      e->cinfo.comp_info[c].v_samp_factor = 1;
    }
  }
  jpeg_start_compress(&e->cinfo, TRUE);
  while (e->cinfo.next_scanline < e->cinfo.image_height) {
    JSAMPROW row = const_cast<uchar*>(bits + qsizetype(e->cinfo.next_scanline) * bytesPerLine);
    jpeg_write_scanlines(&e->cinfo, &row, 1);
  }
  jpeg_finish_compress(&e->cinfo);
  return true;
}

// ---------------------------------------------------------------- PNG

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
static void pngError(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

static void pngWarning(png_structp, png_const_charp) {}

static void pngRead(png_structp png, png_bytep out, size_t length) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  if (s->source.file) {
    if (std::fread(out, 1, length, s->source.file) != length) png_error(png, "Premature end of PNG file");
    return;
  }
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
  if (s->sink.outOfMemory) png_error(png, "Out of memory");
}

static void pngFlush(png_structp) {}
}

bool pngReadHeader(PngState* s) {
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
  if (!s->hasAlpha) png_set_filler(s->png, 0xff, PNG_FILLER_AFTER);
  s->passes = png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  if (png_get_rowbytes(s->png, s->info) != size_t(s->width) * 4)
    png_error(s->png, "Unexpected PNG row layout");
  return true;
}

bool pngReadPixels(PngState* s, uchar* bits, qsizetype bytesPerLine) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  for (int pass = 0; pass < s->passes; ++pass)
    for (png_uint_32 y = 0; y < s->height; ++y)
      png_read_row(s->png, bits + qsizetype(y) * bytesPerLine, nullptr);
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

bool isPng(const uchar* data, size_t size) {
  return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

HeaderResult pngHeader(const uchar* data, size_t size) {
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
  if (exceedsCap(w, h, options))
    return failed(Failure::TooLarge, tooLargeReason(w, h, options.maxPixels), Format::Png);
  QImage image(int(w), int(h), QImage::Format_RGBA8888);
  if (image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(w, h), Format::Png);
  if (!pngReadPixels(reader.s, image.bits(), image.bytesPerLine()))
    return failed(Failure::Corrupt, reader.message(), Format::Png);
  image.convertTo(reader.s->hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  ReadResult r;
  r.image = image;
  r.format = Format::Png;
  r.storedSize = QSize(int(w), int(h));
  return r;
}

// ---------------------------------------------------------------- TIFF

// One in-memory TIFF stream for reading (data) or writing (out).
struct TiffStream {
  const uchar* data = nullptr;
  QFile* file = nullptr;  // read in place: only the parts libtiff asks for
  QByteArray* out = nullptr;
  qint64 size = 0;
  qint64 pos = 0;
};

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
  if (s->file) {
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

bool isTiff(const uchar* data, size_t size) {
  if (size < 4) return false;
  return (data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43));
}

// Single allocations libtiff may make while reading: room for a strip of a
// picture at the cap, at most 16-bit RGBA.
qint64 tiffAllocLimit(const ReadOptions& o) {
  const qint64 floor = qint64(256) << 20;
  return o.maxPixels > 0 ? qMax(floor, o.maxPixels * 8) : 0;
}

TiffStream memoryStream(const uchar* data, size_t size) {
  TiffStream stream;
  stream.data = data;
  stream.size = qint64(size);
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

// A picture k times smaller on each side, every pixel the mean of its k x k
// block, read a band of rows at a time so the full picture is never held.
ReadResult tiffDecodeReduced(TiffHandle& tif, uint32_t w, uint32_t h, uint32_t k, bool alpha) {
  char why[1024] = {0};
  TIFFRGBAImage img;
  if (!TIFFRGBAImageBegin(&img, tif.get(), 0, why))
    return failed(Failure::Corrupt, QStringLiteral("TIFF: ") + QString::fromLocal8Bit(why), Format::Tiff);
  auto end = onScopeExit([&img] { TIFFRGBAImageEnd(&img); });
  img.req_orientation = ORIENTATION_TOPLEFT;
  const int ow = int((w + k - 1) / k), oh = int((h + k - 1) / k);
  QImage image(ow, oh, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(ow, oh), Format::Tiff);
  std::vector<uint32_t> band;
  std::vector<quint64> sums;
  try {
    band.resize(size_t(w) * k);
    sums.resize(size_t(ow) * 4);
  } catch (const std::bad_alloc&) {
    return failed(Failure::OutOfMemory, outOfMemoryReason(w, k), Format::Tiff);
  }
  // Turned to the top-left, a band of a picture stored bottom-up is read
  // from the rows stored last: the library flips within the band it is asked for.
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
  const bool bottomUp = orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_BOTRIGHT ||
                        orientation == ORIENTATION_LEFTBOT || orientation == ORIENTATION_RIGHTBOT;
  for (int oy = 0; oy < oh; ++oy) {
    const uint32_t y0 = uint32_t(oy) * k, rows = qMin(k, h - y0);
    img.row_offset = int(bottomUp ? h - y0 - rows : y0);
    img.col_offset = 0;
    if (!TIFFRGBAImageGet(&img, band.data(), w, rows) || tif.failed())
      return failed(Failure::Corrupt,
                    tif.failed() ? tif.message() : QStringLiteral("TIFF: cannot read the picture"),
                    Format::Tiff);
    std::fill(sums.begin(), sums.end(), 0);
    for (uint32_t r = 0; r < rows; ++r) {
      const uint32_t* line = band.data() + size_t(r) * w;
      for (uint32_t x = 0; x < w; ++x) {
        quint64* sum = &sums[size_t(x / k) * 4];
        const uint32_t p = line[x];
        sum[0] += TIFFGetR(p);
        sum[1] += TIFFGetG(p);
        sum[2] += TIFFGetB(p);
        sum[3] += TIFFGetA(p);
      }
    }
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(oy));
    for (int ox = 0; ox < ow; ++ox) {
      const quint64 n = quint64(rows) * qMin<uint32_t>(k, w - uint32_t(ox) * k);
      const quint64* sum = &sums[size_t(ox) * 4];
      out[ox] = qRgba(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
    }
  }
  if (!alpha) image.convertTo(QImage::Format_RGB32);
  ReadResult r;
  r.image = image;
  r.format = Format::Tiff;
  r.storedSize = QSize(int(w), int(h));
  return r;
}

ReadResult tiffDecode(TiffStream stream, const ReadOptions& options) {
  TiffHandle tif(&stream, "rm", tiffAllocLimit(options));
  if (!tif.get()) return failed(Failure::Corrupt, tif.message(), Format::Tiff);
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) ||
      !w || !h)
    return failed(Failure::Corrupt, QStringLiteral("TIFF: the picture has no size"), Format::Tiff);
  if (w > uint32_t(INT_MAX) || h > uint32_t(INT_MAX))
    return failed(Failure::TooLarge, tooLargeReason(w, h, options.maxPixels), Format::Tiff);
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
  char why[1024] = {0};
  if (!TIFFRGBAImageOK(tif.get(), why))
    return failed(Failure::Corrupt, QStringLiteral("TIFF: ") + QString::fromLocal8Bit(why), Format::Tiff);
  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  if (k > 1) return tiffDecodeReduced(tif, w, h, k, extraCount != 0);

  QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(w, h), Format::Tiff);
  // libtiff fills 32-bit words of A, B, G, R from the top bits down, with
  // the alpha already multiplied in.
  auto* raster = reinterpret_cast<uint32_t*>(image.bits());
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster, ORIENTATION_TOPLEFT, 1) || tif.failed())
    return failed(Failure::Corrupt,
                  tif.failed() ? tif.message() : QStringLiteral("TIFF: cannot read the picture"),
                  Format::Tiff);
  const qsizetype count = qsizetype(w) * h;
  for (qsizetype i = 0; i < count; ++i) {
    const uint32_t p = raster[i];
    raster[i] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
  }
  if (extraCount == 0) image.convertTo(QImage::Format_RGB32);
  ReadResult r;
  r.image = image;
  r.format = Format::Tiff;
  r.storedSize = QSize(int(w), int(h));
  return r;
}

ReadResult decodeAs(Format wanted, const uchar* data, size_t size, const ReadOptions& options) {
  if (size == 0) return failed(Failure::NotRecognised, QStringLiteral("The file is empty"));
  const Format found =
      sniff(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(qMin<size_t>(size, 16))));
  if (wanted != Format::Unknown && found != wanted)
    return failed(Failure::NotRecognised, QStringLiteral("Not a %1 file").arg(formatName(wanted)));
  if (!options.formats.isEmpty() && !options.formats.contains(found))
    return failed(Failure::NotRecognised, QStringLiteral("Not a file of the formats asked for"), found);
  switch (found) {
    case Format::Jpeg:
      return jpegDecode(data, size, options);
    case Format::Png:
      return pngDecode(data, size, options);
    case Format::Tiff:
      if (!isTiff(data, size)) return failed(Failure::NotRecognised, QStringLiteral("Not a TIFF file"));
      return tiffDecode(memoryStream(data, size), options);
    case Format::Unknown:
      break;
  }
  return failed(Failure::NotRecognised, QStringLiteral("Not a JPEG, PNG or TIFF file"));
}

HeaderResult headerOf(const uchar* data, size_t size) {
  if (size == 0) return headerFailed(Failure::NotRecognised, QStringLiteral("The file is empty"));
  switch (sniff(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(qMin<size_t>(size, 16))))) {
    case Format::Jpeg:
      return jpegHeader(data, size);
    case Format::Png:
      return pngHeader(data, size);
    case Format::Tiff:
      return tiffHeader(memoryStream(data, size));
    case Format::Unknown:
      break;
  }
  return headerFailed(Failure::NotRecognised, QStringLiteral("Not a JPEG, PNG or TIFF file"));
}

// An open file and the format its first bytes name.
struct OpenedFile {
  QFile file;
  Format format = Format::Unknown;
  Failure failure = Failure::None;
  QString reason;
};

void openFile(OpenedFile& o, const QString& path) {
  if (!QFileInfo::exists(path)) {
    o.failure = Failure::Missing;
    o.reason = QStringLiteral("The file does not exist: ") + path;
    return;
  }
  o.file.setFileName(path);
  if (QFileInfo(path).isDir() || !o.file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    o.failure = Failure::CannotOpen;
    o.reason =
        QStringLiteral("The file cannot be read: ") + path +
        (o.file.errorString().isEmpty() ? QString() : QStringLiteral(" (") + o.file.errorString() + ')');
    return;
  }
  const QByteArray head = o.file.read(16);
  if (head.isEmpty()) {
    o.failure = Failure::NotRecognised;
    o.reason = QStringLiteral("The file is empty");
    return;
  }
  o.format = sniff(head);
  if (o.format == Format::Unknown) {
    o.failure = Failure::NotRecognised;
    o.reason = QStringLiteral("Not a JPEG, PNG or TIFF file");
  }
}

// A C stream of the file for libjpeg, which reads it in small buffers.
FILE* openStdio(const QString& path) {
  return std::fopen(QFile::encodeName(path).constData(), "rbe");
}

TiffStream fileStream(QFile& file) {
  TiffStream stream;
  stream.file = &file;
  stream.size = file.size();
  return stream;
}

ReadResult readAs(Format wanted, const QString& path, const ReadOptions& options) {
  OpenedFile o;
  openFile(o, path);
  if (o.failure != Failure::None) return failed(o.failure, o.reason);
  if (wanted != Format::Unknown && o.format != wanted)
    return failed(Failure::NotRecognised, QStringLiteral("Not a %1 file").arg(formatName(wanted)));
  if (!options.formats.isEmpty() && !options.formats.contains(o.format))
    return failed(Failure::NotRecognised, QStringLiteral("Not a file of the formats asked for"), o.format);
  if (o.format == Format::Jpeg) {
    FILE* fp = openStdio(path);
    if (!fp) return failed(Failure::CannotOpen, QStringLiteral("The file cannot be read: ") + path);
    auto close = onScopeExit([fp] { std::fclose(fp); });
    return jpegDecode(nullptr, 0, options, fp);
  }
  if (o.format == Format::Tiff) return tiffDecode(fileStream(o.file), options);
  o.file.close();
  FileBytes file;
  Failure f = Failure::None;
  QString reason;
  if (!file.open(path, &f, &reason)) return failed(f, reason);
  return decodeAs(wanted, file.data(), file.size(), options);
}

ReadResult decodeBytesAs(Format wanted, const QByteArray& data, const ReadOptions& options) {
  return decodeAs(wanted, reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()), options);
}

HeaderResult jpegCheckWhole(FILE* file) {
  auto* d = static_cast<JpegDecoder*>(std::calloc(1, sizeof(JpegDecoder)));
  if (!d) return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Jpeg);
  auto cleanup = onScopeExit([d] {
    jpegDestroy(d);
    std::free(d);
  });
  auto corrupt = [d] {
    return headerFailed(Failure::Corrupt, QStringLiteral("JPEG: ") + QString::fromLocal8Bit(d->err.message),
                        Format::Jpeg);
  };
  if (!jpegReadHeader(d, nullptr, 0, file)) return corrupt();
  const qint64 w = d->cinfo.image_width, h = d->cinfo.image_height;
  if (w <= 0 || h <= 0)
    return headerFailed(Failure::Corrupt, QStringLiteral("JPEG: the picture has no pixels"), Format::Jpeg);
  // The rows are an eighth of the picture's width; only a file whose scans
  // the library must hold whole costs more, and the cap's rule says how much.
  if (!jpegFitsCap(&d->cinfo, 1, jpegSourceBytes(0, file), ReadOptions{}))
    return headerFailed(Failure::TooLarge, tooLargeReason(w, h, kDefaultMaxPixels), Format::Jpeg);
  if (!jpegScanRows(d)) return corrupt();
  HeaderResult r;
  r.format = Format::Jpeg;
  r.size = QSize(int(w), int(h));
  return r;
}

// Strips and tiles are decoded one at a time into one buffer; a strip larger
// than this is read a row at a time, which libtiff streams from the file.
constexpr tmsize_t kTiffWholeStrip = 16 << 20;

HeaderResult tiffCheckWhole(TiffStream stream) {
  TiffHandle tif(&stream, "rm", tiffAllocLimit({}));
  if (!tif.get()) return headerFailed(Failure::Corrupt, tif.message(), Format::Tiff);
  TIFF* t = tif.get();
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) || !w || !h)
    return headerFailed(Failure::Corrupt, QStringLiteral("TIFF: the picture has no size"), Format::Tiff);
  if (w > uint32_t(INT_MAX) || h > uint32_t(INT_MAX))
    return headerFailed(Failure::TooLarge, QStringLiteral("TIFF: the picture is too large"), Format::Tiff);
  char why[1024] = {0};
  if (!TIFFRGBAImageOK(t, why))
    return headerFailed(Failure::Corrupt, QStringLiteral("TIFF: ") + QString::fromLocal8Bit(why),
                        Format::Tiff);
  auto corrupt = [&tif] {
    return headerFailed(Failure::Corrupt,
                        tif.failed() ? tif.message() : QStringLiteral("TIFF: cannot read the picture"),
                        Format::Tiff);
  };
  std::vector<uchar> buffer;
  auto sized = [&buffer](tmsize_t n) {
    try {
      buffer.resize(size_t(n));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  };
  if (TIFFIsTiled(t)) {
    const tmsize_t size = TIFFTileSize(t);
    if (size <= 0) return corrupt();
    if (!sized(size))
      return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Tiff);
    for (uint32_t i = 0, n = TIFFNumberOfTiles(t); i < n; ++i)
      if (TIFFReadEncodedTile(t, i, buffer.data(), size) < 0 || tif.failed()) return corrupt();
  } else if (const tmsize_t size = TIFFStripSize(t); size > 0 && size <= kTiffWholeStrip) {
    if (!sized(size))
      return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Tiff);
    for (uint32_t i = 0, n = TIFFNumberOfStrips(t); i < n; ++i)
      if (TIFFReadEncodedStrip(t, i, buffer.data(), size) < 0 || tif.failed()) return corrupt();
  } else {
    uint16_t compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_RGB, planar = PLANARCONFIG_CONTIG,
             samples = 1;
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Subsampled JPEG data is read by rows only once libtiff converts it, as its RGBA reader does.
    if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR)
      TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const tmsize_t line = TIFFScanlineSize(t);
    if (line <= 0) return corrupt();
    if (!sized(line))
      return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Tiff);
    const uint16_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    for (uint16_t p = 0; p < planes; ++p)
      for (uint32_t y = 0; y < h; ++y)
        if (TIFFReadScanline(t, buffer.data(), y, p) < 0 || tif.failed()) return corrupt();
  }
  HeaderResult r;
  r.format = Format::Tiff;
  r.size = QSize(int(w), int(h));
  return r;
}

HeaderResult pngCheckWhole(FILE* file) {
  uchar signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || !isPng(signature, 8))
    return headerFailed(Failure::NotRecognised, QStringLiteral("Not a PNG file"));
  std::rewind(file);
  PngReader reader(nullptr, 0, file);
  if (!reader.ready())
    return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Png);
  if (!pngReadHeader(reader.s)) return headerFailed(Failure::Corrupt, reader.message(), Format::Png);
  std::vector<uchar> row;
  try {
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

bool checkWritable(const QImage& image, WriteResult* result) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    report(result, writeFailed(Failure::EmptyImage, QStringLiteral("There is no picture to write")));
    return false;
  }
  return true;
}

}  // namespace

QString formatName(Format f) {
  switch (f) {
    case Format::Jpeg:
      return QStringLiteral("JPEG");
    case Format::Png:
      return QStringLiteral("PNG");
    case Format::Tiff:
      return QStringLiteral("TIFF");
    case Format::Unknown:
      break;
  }
  return QStringLiteral("unknown");
}

QString failureName(Failure f) {
  switch (f) {
    case Failure::None:
      return QStringLiteral("none");
    case Failure::Missing:
      return QStringLiteral("missing");
    case Failure::CannotOpen:
      return QStringLiteral("cannot open");
    case Failure::NotRecognised:
      return QStringLiteral("not recognised");
    case Failure::Corrupt:
      return QStringLiteral("corrupt");
    case Failure::TooLarge:
      return QStringLiteral("too large");
    case Failure::OutOfMemory:
      return QStringLiteral("out of memory");
    case Failure::EmptyImage:
      return QStringLiteral("empty picture");
    case Failure::CannotCreate:
      return QStringLiteral("cannot create");
    case Failure::WriteFailed:
      return QStringLiteral("write failed");
  }
  return QString();
}

Format sniff(const QByteArray& head) {
  const auto* d = reinterpret_cast<const uchar*>(head.constData());
  const size_t n = size_t(head.size());
  if (n >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff) return Format::Jpeg;
  if (isPng(d, n)) return Format::Png;
  if (isTiff(d, n)) return Format::Tiff;
  return Format::Unknown;
}

ReadResult readJpeg(const QString& path, const ReadOptions& o) {
  return readAs(Format::Jpeg, path, o);
}
ReadResult readPng(const QString& path, const ReadOptions& o) {
  return readAs(Format::Png, path, o);
}
ReadResult readTiff(const QString& path, const ReadOptions& o) {
  return readAs(Format::Tiff, path, o);
}
ReadResult read(const QString& path, const ReadOptions& o) {
  return readAs(Format::Unknown, path, o);
}

HeaderResult readHeader(const QString& path) {
  // Only the bytes the header needs are read: a picture of gigabytes costs
  // no more than a small one.
  OpenedFile o;
  openFile(o, path);
  if (o.failure != Failure::None) return headerFailed(o.failure, o.reason);
  switch (o.format) {
    case Format::Jpeg: {
      FILE* fp = openStdio(path);
      if (!fp) return headerFailed(Failure::CannotOpen, QStringLiteral("The file cannot be read: ") + path);
      auto close = onScopeExit([fp] { std::fclose(fp); });
      return jpegHeader(nullptr, 0, fp);
    }
    case Format::Tiff:
      return tiffHeader(fileStream(o.file));
    case Format::Png: {
      // The size is in the first chunk, right after the signature.
      o.file.seek(0);
      const QByteArray head = o.file.read(4096);
      return pngHeader(reinterpret_cast<const uchar*>(head.constData()), size_t(head.size()));
    }
    case Format::Unknown:
      break;
  }
  return headerFailed(Failure::NotRecognised, QStringLiteral("Not a JPEG, PNG or TIFF file"));
}

HeaderResult checkWhole(const QString& path, const QVector<Format>& formats) {
  OpenedFile o;
  openFile(o, path);
  if (o.failure != Failure::None) return headerFailed(o.failure, o.reason);
  if (!formats.isEmpty() && !formats.contains(o.format))
    return headerFailed(Failure::NotRecognised, QStringLiteral("Not a file of the formats asked for"),
                        o.format);
  if (o.format == Format::Tiff) return tiffCheckWhole(fileStream(o.file));
  FILE* fp = openStdio(path);
  if (!fp) return headerFailed(Failure::CannotOpen, QStringLiteral("The file cannot be read: ") + path);
  auto close = onScopeExit([fp] { std::fclose(fp); });
  return o.format == Format::Jpeg ? jpegCheckWhole(fp) : pngCheckWhole(fp);
}

ReadResult decodeJpeg(const QByteArray& d, const ReadOptions& o) {
  return decodeBytesAs(Format::Jpeg, d, o);
}
ReadResult decodePng(const QByteArray& d, const ReadOptions& o) {
  return decodeBytesAs(Format::Png, d, o);
}
ReadResult decodeTiff(const QByteArray& d, const ReadOptions& o) {
  return decodeBytesAs(Format::Tiff, d, o);
}
ReadResult decode(const QByteArray& d, const ReadOptions& o) {
  return decodeBytesAs(Format::Unknown, d, o);
}

HeaderResult decodeHeader(const QByteArray& data) {
  return headerOf(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
}

QByteArray encodeJpeg(const QImage& image, int quality, WriteResult* result) {
  if (!checkWritable(image, result)) return {};
  const QImage pixels = rgbaPixels(image);
  if (pixels.isNull()) {
    report(result, writeFailed(Failure::OutOfMemory, outOfMemoryReason(image.width(), image.height())));
    return {};
  }
  auto* e = static_cast<JpegEncoder*>(std::calloc(1, sizeof(JpegEncoder)));
  if (!e) {
    report(result, writeFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory")));
    return {};
  }
  const bool ok = jpegEncodeRows(e, pixels.constBits(), pixels.bytesPerLine(), pixels.width(),
                                 pixels.height(), qBound(1, quality, 100));
  QByteArray bytes;
  WriteResult r;
  if (ok && e->out) {
    try {
      bytes = QByteArray(reinterpret_cast<const char*>(e->out), qsizetype(e->outSize));
    } catch (const std::bad_alloc&) {
      r = writeFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"));
    }
  } else {
    r = writeFailed(Failure::WriteFailed, QStringLiteral("JPEG: ") + QString::fromLocal8Bit(e->err.message));
  }
  if (e->created) jpeg_destroy_compress(&e->cinfo);
  std::free(e->out);
  std::free(e);
  report(result, r);
  return r.ok() ? bytes : QByteArray();
}

QByteArray encodePng(const QImage& image, WriteResult* result) {
  if (!checkWritable(image, result)) return {};
  const QImage pixels = rgbaPixels(image);
  if (pixels.isNull()) {
    report(result, writeFailed(Failure::OutOfMemory, outOfMemoryReason(image.width(), image.height())));
    return {};
  }
  QByteArray bytes;
  auto* s = static_cast<PngState*>(std::calloc(1, sizeof(PngState)));
  if (s) {
    s->sink.out = &bytes;
    s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, s, pngError, pngWarning);
    if (s->png) s->info = png_create_info_struct(s->png);
  }
  WriteResult r;
  if (!s || !s->png || !s->info) {
    r = writeFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"));
  } else if (!pngWriteRows(s, pixels.constBits(), pixels.bytesPerLine(), pixels.width(), pixels.height(),
                           hasTransparency(pixels))) {
    r = writeFailed(s->sink.outOfMemory ? Failure::OutOfMemory : Failure::WriteFailed,
                    QStringLiteral("PNG: ") + QString::fromLocal8Bit(s->message));
  }
  if (s && s->png) png_destroy_write_struct(&s->png, s->info ? &s->info : nullptr);
  std::free(s);
  report(result, r);
  return r.ok() ? bytes : QByteArray();
}

QByteArray encodeTiff(const QImage& image, WriteResult* result) {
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

namespace {
template <typename Encode>
WriteResult writeWith(const QImage& image, const QString& path, Encode encode) {
  WriteResult r;
  const QByteArray bytes = encode(image, &r);
  if (!r.ok()) return r;
  return saveBytes(bytes, path);
}
}  // namespace

WriteResult writeJpeg(const QImage& image, const QString& path, int quality) {
  return writeWith(image, path,
                   [quality](const QImage& i, WriteResult* r) { return encodeJpeg(i, quality, r); });
}

WriteResult writePng(const QImage& image, const QString& path) {
  return writeWith(image, path, encodePng);
}

WriteResult writeTiff(const QImage& image, const QString& path) {
  return writeWith(image, path, encodeTiff);
}

}  // namespace ImageFiles
