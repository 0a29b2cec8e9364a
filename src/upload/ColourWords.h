#pragma once
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

// The colour words of a picture, for an artwork's keywords. The picture is
// looked at as a 25 x 25 sample of the whole of it.
namespace uploadform {

constexpr int kColourSampleSide = 25;

// The hue bucket of a hue in degrees (0 <= degrees <= 360) by its whole
// degrees: 0 Red, 1 Orange, ... 11 Rose (the order of the words).
int hueBucket(double degrees);

// Hue in degrees (0 to below 360, -1 for a grey), saturation and value
// (0 to 1) of an 8-bit colour, computed exactly from its channels.
struct Hsv {
  double hueDegrees;
  double saturation;
  double value;
};
Hsv hsvOf(QRgb rgb);

// The fourteen colour words by position: 0 black and white, 1 to 12 the hue
// buckets (Red first, Rose last), 13 black.
constexpr int kColourWordCount = 14;
// Their keys in the texts table, in that order.
const char* colourWordKey(int word);

// The positions of the words that apply to the sample, in their fixed order.
QVector<int> colourWords(const QImage& sample);

// Each word between double quotes, joined by commas: "Red","Black".
QString joinColourWords(const QStringList& words);

// The whole picture stretched to the 25 x 25 sample.
QImage colourSample(const QImage& picture);

// colourSample, colourWords and joinColourWords in one, with wordTexts the
// fourteen words' texts. A null picture throws NilObjectException.
QString colourKeywords(const QImage& picture, const QStringList& wordTexts);

// A picture file read for colour detection: by its content (JPEG, TIFF or
// PNG), a large JPEG decoded at a reduced size that still holds far more
// pixels than the sample. Null with *error set when it does not decode.
QImage readPictureForColours(const QString& path, QString* error);

}  // namespace uploadform
