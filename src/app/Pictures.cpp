#include "app/Pictures.h"

#include <QFileInfo>
#include <QPaintDevice>
#include <QPainter>

#include "platform/Folders.h"
#include "platform/ImageFiles.h"

namespace Pictures {

namespace {
int g_filesRead = 0;
}

// One accessor's state: whether it has been called, and the cached picture.
struct Slot {
  Slot(const char* n, int d) : name(n), densities(d) {}
  const char* name;
  int densities;  // 1: name.png; 2: also @2x; 3: also @3x
  bool called = false;
  Picture picture;

  const Picture& get() {
    if (!called) {
      called = true;
      picture = Picture();
    }
    if (!picture.isNull()) return picture;
    load();
    return picture;
  }

  void load() {
    const QString base = Folders::resources() + QLatin1Char('/') + QString::fromLatin1(name);
    QList<QImage> representations;
    for (int density = 1; density <= densities; ++density) {
      const QString file = density == 1 ? base + QStringLiteral(".png")
                                        : base + QStringLiteral("@%1x.png").arg(density);
      // The higher densities are optional: a picture is made from its
      // normal-density file alone.
      if (density > 1 && !QFileInfo::exists(file)) continue;
      ++g_filesRead;
      const ImageFiles::ReadResult r = ImageFiles::readPng(file);
      if (!r.ok()) {
        if (density == 1) {
          picture.m_error = r.reason;
          return;
        }
        continue;
      }
      QImage image = r.image;
      image.setDevicePixelRatio(density);
      representations << image;
    }
    QImage normal = representations.first();
    normal.setDevicePixelRatio(1);
    static_cast<QImage&>(picture) = normal;
    picture.m_representations = representations;
    picture.m_error.clear();
  }

  void forget() {
    called = false;
    picture = Picture();
  }
};

namespace {
Slot g_slots[] = {
    {"VevUroze", 2}, {"shadow", 1}, {"Popup_image", 2}, {"Popup_mask", 2}, {"Star", 2}, {"Trashcan", 3},
};
}  // namespace

const QImage& Picture::forWidth(qreal devicePixels) const {
  if (m_representations.isEmpty()) return *this;
  for (const QImage& r : m_representations)
    if (r.width() + 0.5 >= devicePixels) return r;
  return m_representations.last();
}

void Picture::draw(QPainter& painter, const QRectF& target) const {
  if (isNull()) return;
  const QPaintDevice* device = painter.device();
  const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
  const qreal scale = painter.worldTransform().m11();
  const QImage& r = forWidth(qAbs(target.width() * ratio * (scale == 0 ? 1.0 : scale)));
  painter.drawImage(target, r, QRectF(0, 0, r.width(), r.height()));
}

const Picture& VevUroze() { return g_slots[0].get(); }
const Picture& shadow() { return g_slots[1].get(); }
const Picture& Popup_image() { return g_slots[2].get(); }
const Picture& Popup_mask() { return g_slots[3].get(); }
const Picture& Star() { return g_slots[4].get(); }
const Picture& Trashcan() { return g_slots[5].get(); }

int filesRead() { return g_filesRead; }

void reset() {
  for (Slot& s : g_slots) s.forget();
}

QImage applyMask(const QImage& picture, const QImage& mask) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  if (mask.isNull() || mask.size() != out.size()) return out;
  const QImage m = mask.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* mk = reinterpret_cast<const QRgb*>(m.constScanLine(y));
    for (int x = 0; x < out.width(); ++x)
      px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), qAlpha(px[x]) * qGray(mk[x]) / 255);
  }
  return out;
}

}  // namespace Pictures
