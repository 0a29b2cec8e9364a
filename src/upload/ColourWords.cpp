/*
 * Turns a picture into a quoted, comma-separated list of colour words. The picture is shrunk to a
 * small square, its pixels are classed by hue, saturation and value, and a hue or black is named
 * once enough pixels fall in its class. The classing yields word positions only; the texts come
 * from the caller and must stand in the order of the key table. Reading the file is a separate
 * first step that gives a null image on failure, so test for that before detecting colours, which
 * throws on a null picture.
 */
#include "upload/ColourWords.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "platform/Exceptions.h"
#include "platform/ImageFiles.h"
#include "platform/SafeOpen.h"

namespace uploadform {

namespace {
// The keys of the words by position: black and white, twelve hues, black.
const char* const kWordKeys[kColourWordCount] = {
    "Strings.BlackAndWhite_", "Strings.Red_",   "Strings.Orange_",      "Strings.Yellow_",
    "Strings.Chartreuse_",    "Strings.Green_", "Strings.SpringGreen_", "Strings.Cyan_",
    "Strings.Azure_",         "Strings.Blue_",  "Strings.Violet_",      "Strings.Magenta_",
    "Strings.Rose_",          "Strings.Black_",
};
constexpr int kBlackAndWhiteWord = 0;
constexpr int kBlackWord = 13;
// Upper whole degree of each bucket but Red, which also takes 346 and up.
const int kHueUpper[12] = {15, 45, 70, 105, 135, 165, 195, 225, 255, 285, 315, 345};

constexpr double kGreySaturation = 0.1;
constexpr double kHueSaturation = 0.3;
constexpr double kHueValue = 0.25;
constexpr double kBlackValue = 0.1;
// Fewer than three sample pixels of a hue or of black are ignored, so a stray speck adds no word.
constexpr int kLeastCount = 3;
// A large JPEG is decoded at 1/2, 1/4 or 1/8 so long as both sides keep this
// many pixels: each sample pixel still averages thousands of them.
constexpr int kColourDecodeSide = 200;
}  // namespace

int hueBucket(double degrees) {
  const int whole = int(std::floor(degrees));
  if (whole >= 346) return 0;
  for (int b = 0; b < 12; ++b)
    if (whole <= kHueUpper[b]) return b;
  return 0;
}

Hsv hsvOf(QRgb rgb) {
  const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  const double delta = max - min;
  // Starts out as a grey, with hue -1. Pure black gets saturation 0 here because dividing by its
  // zero maximum is not possible.
  Hsv hsv{-1.0, max == 0 ? 0.0 : delta / max, max / 255.0};
  if (delta == 0) return hsv;
  double h;
  if (max == r)
    h = 60.0 * (g - b) / delta;
  else if (max == g)
    h = 120.0 + 60.0 * (b - r) / delta;
  else
    h = 240.0 + 60.0 * (r - g) / delta;
  // With red the largest channel and blue above green the angle comes out negative: 255, 0, 128
  // gives about -30.1, which becomes 329.9 and so Rose.
  if (h < 0) h += 360.0;
  hsv.hueDegrees = h;
  return hsv;
}

const char* colourWordKey(int word) {
  return word >= 0 && word < kColourWordCount ? kWordKeys[word] : "";
}

QVector<int> colourWords(const QImage& sample) {
  int counts[12] = {};
  int black = 0;
  // Cleared by the first pixel with saturation above 0.1. A sample without pixels leaves it true,
  // so its only word is black and white.
  bool greyOnly = true;
  for (int x = 0; x < sample.width(); ++x) {
    for (int y = 0; y < sample.height(); ++y) {
      const Hsv c = hsvOf(sample.pixel(x, y));
      if (greyOnly && c.saturation > kGreySaturation) greyOnly = false;
      if (c.saturation > kHueSaturation && c.value > kHueValue) ++counts[hueBucket(c.hueDegrees)];
      // Black means a largest channel of 25 or less (25/255 is 0.098, 26/255 is 0.102). Such a
      // pixel is too dark to count for a hue as well.
      if (c.value < kBlackValue) ++black;
    }
  }
  QVector<int> words;
  if (greyOnly) words << kBlackAndWhiteWord;
  for (int b = 0; b < 12; ++b)
    if (counts[b] >= kLeastCount) words << 1 + b;
  if (black >= kLeastCount) words << kBlackWord;
  return words;
}

QString joinColourWords(const QStringList& words) {
  QStringList quoted;
  for (const QString& w : words) quoted << QLatin1Char('"') + w + QLatin1Char('"');
  return quoted.join(QLatin1Char(','));
}

QImage colourSample(const QImage& picture) {
  if (picture.isNull()) throw NilObjectException("No picture to detect colours in");
  return picture.convertToFormat(QImage::Format_RGB32)
      .scaled(kColourSampleSide, kColourSampleSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString colourKeywords(const QImage& picture, const QStringList& wordTexts) {
  QStringList words;
  // value() gives an empty text for a position the list lacks, so a short list yields "" entries
  // instead of an access out of range.
  for (int w : colourWords(colourSample(picture))) words << wordTexts.value(w);
  return joinColourWords(words);
}

QImage readPictureForColours(const QString& path, QString* error) {
  // A pipe chosen for a manual upload would hold the reading until someone writes.
  const QString problem = safeopen::regularFileProblem(path);
  if (!problem.isEmpty()) {
    if (error)
      *error = QStringLiteral("The picture %1 cannot be read: %2").arg(QFileInfo(path).fileName(), problem);
    return {};
  }
  ImageFiles::ReadOptions options;
  options.reducedSize = QSize(kColourDecodeSide, kColourDecodeSide);
  const ImageFiles::ReadResult r = ImageFiles::read(path, options);
  if (!r.ok()) {
    if (error)
      *error = QStringLiteral("The picture %1 cannot be read: %2").arg(QFileInfo(path).fileName(), r.reason);
    return {};
  }
  return r.image;
}

}  // namespace uploadform
