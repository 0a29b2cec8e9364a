/*
 * Makes JPEG data through libjpeg, in memory or straight to a file, and splices a preview into
 * finished JPEG bytes as an EXIF segment. The in-memory encoders go through encodeBits, which owns
 * the compressor and the output buffer while encodeInto makes the library calls; writeLarge and
 * writeRowsInto split the work the same way. A library error jumps back into the inner function,
 * which returns false, and the outer one then cleans up.
 */
#include "support/CameraJpeg.h"

#include <jpeglib.h>

#include <QFile>
#include <QPainter>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ImageFiles.h"

namespace camerajpeg {

namespace {
// libjpeg hands back only a pointer to pub, so pub must stay the first member for the cast in
// cameraJpegExit to reach jump.
struct EncodeError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

extern "C" void cameraJpegExit(j_common_ptr c) {
  std::longjmp(reinterpret_cast<EncodeError*>(c->err)->jump, 1);
}

// Plain C data only between setjmp and longjmp. A sampling of 0 keeps the library's.
bool encodeInto(jpeg_compress_struct* c, EncodeError* err, unsigned char** out, unsigned long* size,
                const unsigned char* bits, int bytesPerLine, int w, int h, int components,
                J_COLOR_SPACE space, int quality, int hs, int vs) {
  c->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = cameraJpegExit;
  if (setjmp(err->jump)) return false;
  jpeg_create_compress(c);
  jpeg_mem_dest(c, out, size);
  c->image_width = JDIMENSION(w);
  c->image_height = JDIMENSION(h);
  c->input_components = components;
  c->in_color_space = space;
  // Picks its defaults from in_color_space, so that must be set before; it also resets quality and
  // sampling, so the overrides must come after.
  jpeg_set_defaults(c);
  jpeg_set_quality(c, quality, TRUE);
  if (hs > 0) c->comp_info[0].h_samp_factor = hs;
  if (vs > 0) c->comp_info[0].v_samp_factor = vs;
  jpeg_start_compress(c, TRUE);
  while (c->next_scanline < c->image_height) {
    JSAMPROW row = const_cast<unsigned char*>(bits + qsizetype(c->next_scanline) * bytesPerLine);
    jpeg_write_scanlines(c, &row, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

void put16(QByteArray& b, int at, quint32 v, bool be) {
  b[at] = char(be ? v >> 8 : v);
  b[at + 1] = char(be ? v : v >> 8);
}

// The value 8 becomes 00 00 00 08 big-endian and 08 00 00 00 little-endian.
void put32(QByteArray& b, int at, quint32 v, bool be) {
  put16(b, at, be ? v >> 16 : v & 0xffff, be);
  put16(b, at + 2, be ? v & 0xffff : v >> 16, be);
}

void entry(QByteArray& b, int at, quint16 tag, quint16 type, quint32 value, bool be) {
  put16(b, at, tag, be);
  put16(b, at + 2, type, be);
  put32(b, at + 4, 1, be);
  // Big-endian, a 6 is stored as 00 06 00 00 here but as 00 00 00 06 in the other branch.
  if (type == 3) {
    put16(b, at + 8, value, be);  // a SHORT sits in the first two bytes
    put16(b, at + 10, 0, be);
  } else {
    put32(b, at + 8, value, be);
  }
}

// Rows made as they are written: a gradient with grain from a running seed.
bool writeRowsInto(jpeg_compress_struct* c, EncodeError* err, FILE* out, unsigned char* row, int w, int h,
                   int quality) {
  c->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = cameraJpegExit;
  if (setjmp(err->jump)) return false;
  jpeg_create_compress(c);
  jpeg_stdio_dest(c, out);
  c->image_width = JDIMENSION(w);
  c->image_height = JDIMENSION(h);
  c->input_components = 3;
  c->in_color_space = JCS_RGB;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, quality, TRUE);
  jpeg_start_compress(c, TRUE);
  unsigned int seed = 7;
  while (c->next_scanline < c->image_height) {
    const int y = int(c->next_scanline);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The top three bits give 0 to 7, so grain runs from -4 to 3; the fixed starting seed makes
      // each run draw the same picture.
      const int grain = int(seed >> 29) - 4;
      unsigned char* p = row + 3 * x;
      p[0] = static_cast<unsigned char>(qBound(0, int(qint64(x) * 255 / w) + grain, 255));
      p[1] = static_cast<unsigned char>(qBound(0, int(qint64(y) * 255 / h) - grain, 255));
      p[2] = static_cast<unsigned char>(qBound(0, 128 + grain, 255));
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(c, rows, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

QByteArray encodeBits(const unsigned char* bits, int bytesPerLine, int w, int h, int components,
                      J_COLOR_SPACE space, int quality, int hs, int vs) {
  jpeg_compress_struct c;
  EncodeError err;
  // jpeg_create_compress can fail before it fills the struct; the zeroed memory pointer then lets
  // jpeg_destroy_compress do nothing.
  std::memset(&c, 0, sizeof c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok =
      encodeInto(&c, &err, &out, &size, bits, bytesPerLine, w, h, components, space, quality, hs, vs);
  jpeg_destroy_compress(&c);
  QByteArray bytes = ok ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size)) : QByteArray();
  // jpeg_mem_dest allocated this with malloc because out started null; bytes already holds its own
  // copy.
  std::free(out);
  return bytes;
}
}  // namespace

QByteArray encode(const QImage& image, int quality, int hSamp, int vSamp) {
  // RGB32 pixels lie in memory as B, G, R and a filler byte on little-endian machines, which is
  // what JCS_EXT_BGRX with 4 components reads.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  return encodeBits(rgb.constBits(), int(rgb.bytesPerLine()), rgb.width(), rgb.height(), 4, JCS_EXT_BGRX,
                    quality, hSamp, vSamp);
}

QByteArray encodeRows(const QByteArray& pixels, int w, int h, int components, int colourSpace, int quality) {
  return encodeBits(reinterpret_cast<const unsigned char*>(pixels.constData()), w * components, w, h,
                    components, J_COLOR_SPACE(colourSpace), quality, 0, 0);
}

bool writeLarge(const QString& path, int w, int h, int quality) {
  FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!out) return false;
  jpeg_compress_struct c;
  EncodeError err;
  std::memset(&c, 0, sizeof c);
  // Held here and not beside the setjmp, so a jump skips no destructor.
  std::vector<unsigned char> row(size_t(w) * 3);
  const bool ok = writeRowsInto(&c, &err, out, row.data(), w, h, quality);
  jpeg_destroy_compress(&c);
  // fclose comes first so the file is closed after a failed encode too, and a failed last flush
  // also gives false.
  return std::fclose(out) == 0 && ok;
}

QByteArray withExifPreview(const QByteArray& jpeg, const QByteArray& preview, const Exif& exif) {
  const bool be = exif.bigEndian;
  // TIFF header, IFD0 with one entry, IFD1 with three, then the preview.
  const int ifd0 = 8, ifd1 = ifd0 + 2 + 12 + 4, data = ifd1 + 2 + 3 * 12 + 4;
  // With ifd1 at 26, data comes to 68; the recorded offsets count from the start of this array,
  // not of the JPEG.
  QByteArray tiff(data, '\0');
  tiff[0] = tiff[1] = be ? 'M' : 'I';
  put16(tiff, 2, 42, be);
  put32(tiff, 4, ifd0, be);
  put16(tiff, ifd0, 1, be);
  entry(tiff, ifd0 + 2, 0x0112, quint16(exif.orientationType), quint32(exif.orientation), be);
  // A zero link ends the chain at IFD0, though IFD1 and the preview are still written.
  put32(tiff, ifd0 + 14, exif.secondDirectory ? ifd1 : 0, be);
  put16(tiff, ifd1, 3, be);
  entry(tiff, ifd1 + 2, 0x0103, 3, quint32(exif.compression), be);
  entry(tiff, ifd1 + 14, 0x0201, 4, quint32(data + exif.offsetShift), be);
  entry(tiff, ifd1 + 26, 0x0202, 4, quint32(preview.size() + exif.lengthShift), be);
  put32(tiff, ifd1 + 38, 0, be);
  tiff += preview;
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xff\xe1", 2);
  // The length counts its own two bytes but not the marker: a 1000-byte preview gives a payload of
  // 1074 and a length of 1076, stored as 04 34. It must fit 16 bits, so the preview may have at
  // most 65459 bytes.
  segment += char((payload.size() + 2) >> 8);
  segment += char((payload.size() + 2) & 0xff);
  segment += payload;
  return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray preview(const QImage& picture, QSize box) {
  QImage canvas(box, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  // A 400 x 200 picture in the default box becomes 160 x 80, leaving bars of 20 above and below.
  const QImage fitted = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter p(&canvas);
  p.drawImage((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2, fitted);
  p.end();
  return ImageFiles::encodeJpeg(canvas, 85);
}

}  // namespace camerajpeg
