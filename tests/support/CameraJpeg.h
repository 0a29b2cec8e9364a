#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG files as cameras write them, for tests and benchmarks: chroma
// subsampled at any quality, and an EXIF segment carrying a preview.
namespace camerajpeg {

// Baseline JPEG with luma sampled `hSamp` x `vSamp` against chroma
// (2 x 1 is a camera's 4:2:2); empty on failure.
QByteArray encode(const QImage& image, int quality, int hSamp = 2, int vSamp = 1);

// Baseline JPEG of rows of `components` bytes per pixel in libjpeg's colour
// space `colourSpace` (a J_COLOR_SPACE: grey, CMYK, ...), sampled as the
// library chooses; empty on failure.
QByteArray encodeRows(const QByteArray& pixels, int w, int h, int components, int colourSpace, int quality);

// A baseline JPEG of w x h written to `path` a row at a time, so that a
// picture of a hundred megapixels and more costs a row of memory: smooth
// gradients with a little grain, 4:2:0 at `quality`. False on failure.
bool writeLarge(const QString& path, int w, int h, int quality = 85);

// How the EXIF segment is laid out, and what is wrong with it on purpose.
struct Exif {
  bool bigEndian = false;
  bool secondDirectory = true;  // IFD1, where the preview is described
  int compression = 6;          // 6: the preview is a JPEG
  int offsetShift = 0;          // added to the preview's recorded offset
  int lengthShift = 0;          // added to the preview's recorded length
  int orientation = 1;          // how the camera was held: 1 upright, 6 turned a quarter right
  int orientationType = 3;      // 3: a SHORT, as EXIF has it; 4: a LONG, as some writers store it
};

// `jpeg` with an APP1 EXIF segment after its start marker holding `preview`.
QByteArray withExifPreview(const QByteArray& jpeg, const QByteArray& preview, const Exif& exif = {});

// A camera's preview of `picture`: fitted into `box` and padded with black
// bars to the box's proportions, as cameras do; JPEG bytes.
QByteArray preview(const QImage& picture, QSize box = QSize(160, 120));

}  // namespace camerajpeg
