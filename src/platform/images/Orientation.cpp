#include <QTransform>

#include "platform/images/Codec.h"

// Pictures turned upright as their orientation tag (TIFF's, or EXIF's in a
// JPEG) says the camera or scanner held them.

namespace ImageFiles::codec {

QImage upright(QImage image, int orientation) {
  // Clockwise on the screen, as Qt turns with y pointing down.
  const QTransform quarter = QTransform().rotate(90);
  switch (orientation) {
    case 2:  // row 0 at the top, column 0 at the right
      return std::move(image).mirrored(true, false);
    case 3:  // bottom, right
      return std::move(image).mirrored(true, true);
    case 4:  // bottom, left
      return std::move(image).mirrored(false, true);
    case 5:  // left, top
      return image.transformed(quarter).mirrored(true, false);
    case 6:  // right, top
      return image.transformed(quarter);
    case 7:  // right, bottom
      return image.transformed(quarter).mirrored(false, true);
    case 8:  // left, bottom
      return image.transformed(QTransform().rotate(270));
    default:  // 1, or no orientation the formats define: as stored
      return image;
  }
}

bool turnsSideways(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

}  // namespace ImageFiles::codec
