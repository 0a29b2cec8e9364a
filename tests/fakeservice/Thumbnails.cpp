/*
 * Paints a picture into an RGB buffer and compresses it to a JPEG in memory with libjpeg. Each
 * pixel's colour is worked out as hue, saturation and value and converted by hsvToRgb. There is no
 * random part, so the same arguments paint the same pixels.
 */
#include "fakeservice/Thumbnails.h"

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace fakeservice {

namespace {

// Expects h in degrees and s and v from 0 to 1. For h = 0, s = 1, v = 1: c is 1, x and m are 0,
// and the pixel is 255, 0, 0.
void hsvToRgb(double h, double s, double v, unsigned char* rgb) {
  const double c = v * s;
  const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1));
  const double m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60)
    r = c, g = x;
  else if (h < 120)
    r = x, g = c;
  else if (h < 180)
    g = c, b = x;
  else if (h < 240)
    g = x, b = c;
  else if (h < 300)
    r = x, b = c;
  else
    r = c, b = x;
  rgb[0] = static_cast<unsigned char>((r + m) * 255);
  rgb[1] = static_cast<unsigned char>((g + m) * 255);
  rgb[2] = static_cast<unsigned char>((b + m) * 255);
}

}  // namespace

std::string makeThumbnailJpeg(int width, int height, int hue, int motif) {
  std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
  const double cx = width * 0.5, cy = height * 0.45, radius = std::min(width, height) * 0.28;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The brightness falls from 0.90 in the top row towards 0.35 at the bottom.
      double h = hue, s = 0.55, v = 0.35 + 0.55 * (1.0 - double(y) / height);
      switch (motif % 4) {
        case 0:  // a sun over a horizon
          if (std::hypot(x - cx, y - cy) < radius)
            h = std::fmod(hue + 40, 360), s = 0.8, v = 0.95;
          else if (y > height * 0.7)
            v *= 0.55;
          break;
        case 1:  // stripes
          // The lower bound of 1 avoids a division by zero for pictures under 8 pixels wide.
          if ((x / std::max(1, width / 8)) % 2) h = std::fmod(hue + 180, 360), s = 0.35;
          break;
        case 2:  // blocks
          if (((x * 3 / width) + (y * 3 / height)) % 2) h = std::fmod(hue + 120, 360), v *= 0.8;
          break;
        default:  // rings
          if (int(std::hypot(x - cx, y - cy) / (radius * 0.35)) % 2) s = 0.25, v = 0.9;
          break;
      }
      hsvToRgb(h, s, std::min(1.0, v), &pixels[(size_t(y) * width + x) * 3]);
    }
  }

  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &pixels[size_t(cinfo.next_scanline) * width * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string jpeg(reinterpret_cast<char*>(out), outSize);
  // jpeg_mem_dest allocated this buffer with malloc, so it is released with free, after the copy.
  free(out);
  return jpeg;
}

}  // namespace fakeservice
