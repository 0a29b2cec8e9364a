#include "app/Pictures.h"

#include <QHash>

#include "platform/Folders.h"

namespace {
QHash<QString, QImage>& cache() {
  static QHash<QString, QImage> c;
  return c;
}

const QImage& picture(const QString& fileName) {
  QImage& slot = cache()[fileName];
  if (slot.isNull()) slot.load(Folders::resources() + QLatin1Char('/') + fileName);
  return slot;
}
}  // namespace

namespace Pictures {
const QImage& VevUroze() { return picture(QStringLiteral("VevUroze.png")); }
const QImage& shadow() { return picture(QStringLiteral("shadow.png")); }
const QImage& Popup_image() { return picture(QStringLiteral("Popup_image.png")); }
const QImage& Popup_mask() { return picture(QStringLiteral("Popup_mask.png")); }
const QImage& Star() { return picture(QStringLiteral("Star.png")); }
const QImage& Trashcan() { return picture(QStringLiteral("Trashcan.png")); }
void reset() { cache().clear(); }
}  // namespace Pictures
