#pragma once
#include <QRect>
#include <QRectF>
#include <QSize>

// The numbers behind a result card and the large preview.
namespace cardgeometry {

// A card's thumbnail: the picture scaled to fit 200 x 200 with its
// proportions (longer side 200, or 199 where the scaled side comes out just
// below 200); an empty size for a picture without pixels.
QSize thumbnailSize(int pictureWidth, int pictureHeight);

// Height of a card's own content: 20, plus the thumbnail's height, plus the
// record text's measured height, without the fraction.
int contentHeight(int thumbnailHeight, double recordTextHeight);

// Whether a card spanning [top, top + height] meets the repainted rows
// [areaTop, areaBottom]; touching counts.
bool meetsArea(double top, double height, double areaTop, double areaBottom);

// The large preview of a picture pw x ph on a canvas W x H (drawing surface
// gW x gH): landscape pictures fill the width unless too tall, portrait and
// square ones fill the height; centred, positions without fraction.
struct Preview {
  enum class Fit { Portrait, Fits, TooTall };
  Fit fit = Fit::Portrait;
  QRect target;
};
Preview previewPlacement(int pw, int ph, int W, int H, double gW, double gH);

// The certificate logo while no artwork is chosen: its own size, or 30 % of
// the canvas width when wider; centred.
QRectF logoPlacement(int lw, int lh, double gW, double gH);

}  // namespace cardgeometry
