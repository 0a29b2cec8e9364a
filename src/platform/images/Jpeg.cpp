#include <sys/stat.h>

#include <QIODevice>
#include <QString>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/ScopeExit.h"
#include "platform/images/Codec.h"

// JPEG through libjpeg(-turbo): header, whole and reduced decoding, the
// check of every row, and the encoder.

namespace ImageFiles::codec {

namespace {

// A progressive JPEG can hold any number of scans; a damaged one can make
// decoding crawl. Real files stay far below this.
constexpr int kMaxJpegScans = 500;

struct JpegErrorManager {
  jpeg_error_mgr pub;  // first, so the library's pointer is ours
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // The first warning that the data is damaged (cut short, corrupt entropy
  // data): the library goes on with grey blocks, we refuse the picture.
  bool damaged;
  char damage[JMSG_LENGTH_MAX];
  // While the markers before the first scan are read: stray bytes there sit
  // between two segments, outside the coded data.
  bool inHeader;
  // The input the library reads from (the whole file in memory, or the file
  // source's buffer) and how many zero or fill bytes ended what it read
  // before that buffer: to tell padding before the end marker from coded
  // data the decoder did not take.
  const JOCTET* input;
  size_t inputSize;
  size_t paddingBefore;
  // The error was about a kind of JPEG the library does not decode, not damage.
  bool unsupported;
};

// Lossless and hierarchical processes, 12- and 16-bit samples, features left
// out of the library's build: whole files of a kind it does not decode.
bool jpegKindUnsupported(const jpeg_error_mgr* e) {
  switch (e->msg_code) {
    case JERR_SOF_UNSUPPORTED:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
      return true;
    case JERR_BAD_PRECISION:
      return e->msg_parm.i[0] == 12 || e->msg_parm.i[0] == 16;
    default:
      return false;
  }
}

bool isPaddingByte(JOCTET b) {
  return b == 0x00 || b == 0xFF;
}

// Whether the `count` bytes the library passed over before a marker are
// zeros or fill bytes. When it warns it stands at the marker, right after them.
bool jpegSkippedPadding(j_common_ptr cinfo, const JpegErrorManager* err, long count) {
  if (!cinfo->is_decompressor || count <= 0 || !err->input) return false;
  const JOCTET* at = reinterpret_cast<j_decompress_ptr>(cinfo)->src->next_input_byte;
  const JOCTET* end = err->input + err->inputSize;
  if (at < err->input || at > end) return false;
  // Counted as the library counts them: a fill byte only where a zero follows.
  long counted = 0;
  for (const JOCTET* p = at; p > err->input && counted < count;) {
    --p;
    if (!isPaddingByte(*p)) return false;
    if (*p != 0xFF || (p + 1 < end && p[1] == 0x00)) ++counted;
  }
  return counted >= count || err->paddingBefore >= size_t(count - counted);
}

extern "C" {
static void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  err->unsupported = jpegKindUnsupported(cinfo->err);
  std::longjmp(err->jump, 1);
}

static void jpegEmitMessage(j_common_ptr cinfo, int level) {
  // Nothing goes to stderr. Warnings about the data itself mark the picture
  // damaged; those about its metadata (JFIF revision, Adobe transform, ICC
  // profile, stray bytes between the segments before the first scan, zero
  // or fill bytes a camera pads the file with after its last scan) leave
  // the pixels whole and only count. Other stray bytes after a scan are
  // coded data the decoder did not take: damage.
  if (level >= 0) return;
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  cinfo->err->num_warnings++;
  switch (cinfo->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
      if (err->inHeader) break;
      if (cinfo->err->msg_parm.i[1] == JPEG_EOI && jpegSkippedPadding(cinfo, err, cinfo->err->msg_parm.i[0]))
        break;
      [[fallthrough]];
    default:  // corrupt or missing data: bad codes, markers too early, the end of the file
      if (!err->damaged) (*cinfo->err->format_message)(cinfo, err->damage);
      err->damaged = true;
      break;
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
    case JWRN_JFIF_MAJOR:
    case JWRN_TOO_MUCH_DATA:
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
  size_t filled;
  JOCTET buffer[kJpegReadBuffer];
};

extern "C" {
static void jpegSourceInit(j_decompress_ptr cinfo) {
  reinterpret_cast<JpegFileSource*>(cinfo->src)->started = false;
}

static boolean jpegSourceFill(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<JpegFileSource*>(cinfo->src);
  // The padding this buffer ended with, for a warning read in the next one.
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  size_t run = 0;
  while (run < s->filled && isPaddingByte(s->buffer[s->filled - 1 - run])) ++run;
  err->paddingBefore = run == s->filled ? err->paddingBefore + run : run;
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
  s->filled = n;
  err->input = s->buffer;
  err->inputSize = n;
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

// How a failed read is told: a kind the library does not decode, or damage.
Failure jpegFailure(const JpegDecoder* d) {
  return d->err.unsupported ? Failure::Unsupported : Failure::Corrupt;
}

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
    d->err.input = data;
    d->err.inputSize = size;
  }
  // The EXIF segment, for the orientation the camera was held in.
  jpeg_save_markers(&d->cinfo, JPEG_APP0 + 1, 0xffff);
  d->err.inHeader = true;
  jpeg_read_header(&d->cinfo, TRUE);
  d->err.inHeader = false;
  return !jpegDamaged(d);
}

// The orientation of EXIF's first directory (1 to 8), 1 without one.
int jpegExifOrientation(j_decompress_ptr cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    const JOCTET* p = m->data;
    const size_t n = m->data_length;
    if (m->marker != JPEG_APP0 + 1 || n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) continue;
    const JOCTET* tiff = p + 6;
    const size_t size = n - 6;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
    auto u16 = [&](size_t at) {
      return big ? (tiff[at] << 8) | tiff[at + 1] : tiff[at] | (tiff[at + 1] << 8);
    };
    auto u32 = [&](size_t at) {
      return (quint32(u16(big ? at : at + 2)) << 16) | quint32(u16(big ? at + 2 : at));
    };
    const quint32 ifd = u32(4);
    if (ifd > size || size - ifd < 2) return 1;
    const size_t entries = size_t(u16(ifd));
    for (size_t i = 0; i < entries; ++i) {
      const size_t e = ifd + 2 + i * 12;
      if (e + 12 > size) return 1;
      // Orientation, a SHORT; some writers store it as a LONG.
      const int type = u16(e + 2);
      if (u16(e) == 0x0112 && (type == 3 || type == 4)) {
        const quint32 o = type == 3 ? quint32(u16(e + 8)) : u32(e + 8);
        return o >= 1 && o <= 8 ? int(o) : 1;
      }
    }
    return 1;
  }
  return 1;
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

// Huffman tables fitted to the picture make the library hold all of its
// coefficients (two bytes a sample: 144 MB for a 24-MP photo in full colour)
// before the first byte goes out. Above this the standard tables serve: the
// file a few percent larger, the pixels the same.
constexpr qint64 kFittedTablesBytes = 64 << 20;

// A destination that hands the library's output to a device a buffer at a time.
struct JpegSink {
  jpeg_destination_mgr pub;  // first, so the library's pointer is ours
  QIODevice* device;
  JOCTET buffer[64 * 1024];
};

extern "C" {
static void jpegSinkInit(j_compress_ptr cinfo) {
  auto* s = reinterpret_cast<JpegSink*>(cinfo->dest);
  s->pub.next_output_byte = s->buffer;
  s->pub.free_in_buffer = sizeof s->buffer;
}

// False when the device took less than all of it; nothing may leave a callback.
static bool jpegSinkWrite(JpegSink* s, size_t n) {
  qint64 written = -1;
  try {
    written = s->device->write(reinterpret_cast<const char*>(s->buffer), qint64(n));
  } catch (...) {
  }
  return written == qint64(n);
}

static boolean jpegSinkEmpty(j_compress_ptr cinfo) {
  auto* s = reinterpret_cast<JpegSink*>(cinfo->dest);
  if (!jpegSinkWrite(s, sizeof s->buffer)) ERREXIT(cinfo, JERR_FILE_WRITE);
  jpegSinkInit(cinfo);
  return TRUE;
}

static void jpegSinkTerm(j_compress_ptr cinfo) {
  auto* s = reinterpret_cast<JpegSink*>(cinfo->dest);
  const size_t n = sizeof s->buffer - s->pub.free_in_buffer;
  if (n > 0 && !jpegSinkWrite(s, n)) ERREXIT(cinfo, JERR_FILE_WRITE);
}
}

struct JpegEncoder {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  bool created;
  unsigned char* out;  // malloc'ed by the library's memory destination
  unsigned long outSize;
  JpegSink sink;  // used instead when its device is set
};

bool jpegEncodeRows(JpegEncoder* e, const uchar* bits, qsizetype bytesPerLine, int w, int h, int quality) {
  jpegInitErrors(&e->err);
  e->cinfo.err = &e->err.pub;
  if (setjmp(e->err.jump)) return false;
  jpeg_create_compress(&e->cinfo);
  e->created = true;
  if (e->sink.device) {
    e->sink.pub.init_destination = jpegSinkInit;
    e->sink.pub.empty_output_buffer = jpegSinkEmpty;
    e->sink.pub.term_destination = jpegSinkTerm;
    e->cinfo.dest = &e->sink.pub;
  } else {
    jpeg_mem_dest(&e->cinfo, &e->out, &e->outSize);
  }
  e->cinfo.image_width = JDIMENSION(w);
  e->cinfo.image_height = JDIMENSION(h);
  e->cinfo.input_components = 4;
  e->cinfo.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&e->cinfo);
  jpeg_set_quality(&e->cinfo, quality, TRUE);
  e->cinfo.optimize_coding = qint64(w) * h * 3 * 2 <= kFittedTablesBytes;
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

}  // namespace

HeaderResult jpegHeader(const uchar* data, size_t size, FILE* file) {
  auto* d = static_cast<JpegDecoder*>(std::calloc(1, sizeof(JpegDecoder)));
  if (!d) return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Jpeg);
  HeaderResult r;
  r.format = Format::Jpeg;
  if (jpegReadHeader(d, data, size, file)) {
    r.size = QSize(int(d->cinfo.image_width), int(d->cinfo.image_height));
  } else {
    r.failure = jpegFailure(d);
    r.reason = QStringLiteral("JPEG: ") + QString::fromLocal8Bit(d->err.message);
  }
  jpegDestroy(d);
  std::free(d);
  return r;
}

ReadResult jpegDecode(const uchar* data, size_t size, const ReadOptions& options, FILE* file) {
  // The decoder's C state lives on the heap, away from any C++ frame.
  auto* d = static_cast<JpegDecoder*>(std::calloc(1, sizeof(JpegDecoder)));
  if (!d) return failed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Jpeg);
  auto cleanup = onScopeExit([d] {
    jpegDestroy(d);
    std::free(d);
  });

  if (!jpegReadHeader(d, data, size, file))
    return failed(jpegFailure(d), QStringLiteral("JPEG: ") + QString::fromLocal8Bit(d->err.message),
                  Format::Jpeg);
  const qint64 w = d->cinfo.image_width, h = d->cinfo.image_height;
  if (w <= 0 || h <= 0)
    return failed(Failure::Corrupt, QStringLiteral("JPEG: the picture has no pixels"), Format::Jpeg);
  const unsigned denom = jpegDenominator(w, h, options.reducedSize);
  const qint64 ow = (w + denom - 1) / denom, oh = (h + denom - 1) / denom;
  if (!jpegFitsCap(&d->cinfo, ow * oh, jpegSourceBytes(size, file), options))
    return failed(Failure::TooLarge, tooLargeReason(w, h, options.maxPixels), Format::Jpeg);
  // Shown as the camera was held, sizes too; read while the header's
  // segments are still kept.
  const int orientation = jpegExifOrientation(&d->cinfo);
  QImage image(int(ow), int(oh), QImage::Format_RGBX8888);
  if (image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(ow, oh), Format::Jpeg);
  if (!jpegReadPixels(d, image.bits(), image.bytesPerLine(), denom, JDIMENSION(ow), JDIMENSION(oh)))
    return failed(jpegFailure(d), QStringLiteral("JPEG: ") + QString::fromLocal8Bit(d->err.message),
                  Format::Jpeg);
  if (d->cmyk) cmykToRgb(image, d->adobeInverted);
  image.convertTo(QImage::Format_RGB32);
  ReadResult r;
  r.image = upright(std::move(image), orientation);
  if (r.image.isNull()) return failed(Failure::OutOfMemory, outOfMemoryReason(ow, oh), Format::Jpeg);
  r.format = Format::Jpeg;
  r.storedSize = turnsSideways(orientation) ? QSize(int(h), int(w)) : QSize(int(w), int(h));
  return r;
}

HeaderResult jpegCheckWhole(FILE* file) {
  auto* d = static_cast<JpegDecoder*>(std::calloc(1, sizeof(JpegDecoder)));
  if (!d) return headerFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"), Format::Jpeg);
  auto cleanup = onScopeExit([d] {
    jpegDestroy(d);
    std::free(d);
  });
  auto refused = [d] {
    return headerFailed(jpegFailure(d), QStringLiteral("JPEG: ") + QString::fromLocal8Bit(d->err.message),
                        Format::Jpeg);
  };
  if (!jpegReadHeader(d, nullptr, 0, file)) return refused();
  const qint64 w = d->cinfo.image_width, h = d->cinfo.image_height;
  if (w <= 0 || h <= 0)
    return headerFailed(Failure::Corrupt, QStringLiteral("JPEG: the picture has no pixels"), Format::Jpeg);
  // The rows are an eighth of the picture's width; only a file whose scans
  // the library must hold whole costs more, and the cap's rule says how much.
  if (!jpegFitsCap(&d->cinfo, 1, jpegSourceBytes(0, file), ReadOptions{}))
    return headerFailed(Failure::TooLarge, tooLargeReason(w, h, kDefaultMaxPixels), Format::Jpeg);
  if (!jpegScanRows(d)) return refused();
  HeaderResult r;
  r.format = Format::Jpeg;
  r.size = QSize(int(w), int(h));
  return r;
}

QByteArray jpegEncode(const QImage& image, int quality, WriteResult* result) {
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

WriteResult jpegWrite(const QImage& image, int quality, QIODevice* device) {
  WriteResult r;
  if (!checkWritable(image, &r)) return r;
  const QImage pixels = rgbaPixels(image);
  if (pixels.isNull())
    return writeFailed(Failure::OutOfMemory, outOfMemoryReason(image.width(), image.height()));
  auto* e = static_cast<JpegEncoder*>(std::calloc(1, sizeof(JpegEncoder)));
  if (!e) return writeFailed(Failure::OutOfMemory, QStringLiteral("Not enough memory"));
  e->sink.device = device;
  const bool ok = jpegEncodeRows(e, pixels.constBits(), pixels.bytesPerLine(), pixels.width(),
                                 pixels.height(), qBound(1, quality, 100));
  if (!ok)
    r = writeFailed(Failure::WriteFailed, QStringLiteral("JPEG: ") + QString::fromLocal8Bit(e->err.message));
  if (e->created) jpeg_destroy_compress(&e->cinfo);
  std::free(e);
  return r;
}

}  // namespace ImageFiles::codec
