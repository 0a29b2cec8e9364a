/*
 * Works out sizes and positions as plain numbers, without drawing; whole pixels are cut towards
 * zero, so a very thin picture can end up with a side of 0.
 */
#include "catalogue/CardGeometry.h"

#include <algorithm>
#include <cmath>

namespace cardgeometry {

namespace {
int trunc(double v) {
  return int(std::trunc(v));
}
}  // namespace

QSize thumbnailSize(int w, int h) {
  if (w <= 0 || h <= 0) return {};
  const double ratio = std::min(100.0 / w, 100.0 / h);
  return QSize(trunc((w * ratio) * 2), trunc((h * ratio) * 2));
}

int contentHeight(int thumbnailHeight, double recordTextHeight) {
  return trunc(20.0 + thumbnailHeight + recordTextHeight);
}

bool meetsArea(double top, double height, double areaTop, double areaBottom) {
  return !(top > areaBottom || areaTop > top + height);
}

Preview previewPlacement(int pw, int ph, int W, int H, double gW, double gH) {
  Preview p;
  int width = 0, height = 0;
  if (pw <= 0 || ph <= 0) return p;
  if (ph < pw) {
    const int h0 = trunc((double(ph) / pw) * W);
    // For a picture 400 x 300 with W 200 and H 75, h0 is 150, r is 0.5 and the target becomes 100
    // x 75. Testing h0 first keeps zero out of the division below.
    if (h0 > 0 && H < h0) {
      p.fit = Preview::Fit::TooTall;
      const double r = double(H) / h0;
      width = trunc(W * r);
      height = trunc(h0 * r);
    } else {
      p.fit = Preview::Fit::Fits;
      width = W;
      height = h0;
    }
  } else {
    height = H;
    width = trunc(H * (double(pw) / ph));
  }
  p.target = QRect(trunc((gW - width) * 0.5), trunc((gH - height) * 0.5), width, height);
  return p;
}

QRectF logoPlacement(int lw, int lh, double gW, double gH) {
  // A logo 600 wide on a width of 1000 gets s 0.5 and ends 300 wide.
  const double s = lw > 0.3 * gW ? (0.3 * gW) / lw : 1.0;
  const double w = lw * s, h = lh * s;
  return QRectF(trunc(gW / 2 - w / 2), trunc(gH / 2 - h / 2), w, h);
}

}  // namespace cardgeometry
