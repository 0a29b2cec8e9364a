#pragma once
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// The interface pictures shipped in the resources folder. Each is read on
// its first use and kept for the run; every caller gets the same object.
// While reading fails, the accessor hands out a null picture (with the
// reason) and every later use tries again.
namespace Pictures {

// One picture with a representation per pixel density. As a QImage it is
// the normal-density representation, which also gives its width and height.
class Picture : public QImage {
 public:
  // The representations in density order (1x, 2x, 3x, as far as present),
  // each with its devicePixelRatio set.
  const QList<QImage>& representations() const { return m_representations; }
  // The representation that best fills `devicePixels` pixels across: the
  // smallest at least that wide, else the largest.
  const QImage& forWidth(qreal devicePixels) const;
  // Draws the whole picture stretched into `target`, choosing the
  // representation for the painter's pixel density.
  void draw(QPainter& painter, const QRectF& target) const;
  // Why the last read failed; empty once read.
  const QString& error() const { return m_error; }

 private:
  friend struct Slot;
  QList<QImage> m_representations;
  QString m_error;
};

// "VevUroze.png" (+@2x): the service logo on certificates.
const Picture& VevUroze();
// "shadow.png": the shadow under an artwork in the room picture.
const Picture& shadow();
// "Popup_image.png" (+@2x): the start-up splash, also the built-in customer logo.
const Picture& Popup_image();
// "Popup_mask.png" (+@2x): the splash's mask, white where the splash shows.
const Picture& Popup_mask();
// "Star.png" (+@2x): one star of the print-quality indicator.
const Picture& Star();
// "Trashcan.png" (+@2x, @3x): the favourites' trash button.
const Picture& Trashcan();

// Reads Popup_image and Popup_mask together, where not read yet, and hands
// out their normal-density representations (null where a file cannot be
// read): the splash needs both before it can show. The higher densities are
// read meanwhile; the accessors wait for them and give the whole pictures.
struct SplashPictures {
  QImage image;
  QImage mask;
};
SplashPictures readSplash();
// Starts reading them on worker threads, where not read or being read yet,
// for readSplash() to take: the program starts this before anything else.
void startReadingSplash();

// How many picture files have been read so far (tests).
int filesRead();
// Forgets every loaded picture (tests); references handed out stay valid.
void reset();

// The picture seen through a mask: the mask's brightness becomes the
// picture's opacity (black hides, white shows). A mask of another size is
// ignored.
QImage applyMask(const QImage& picture, const QImage& mask);

}  // namespace Pictures
