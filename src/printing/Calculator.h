#pragma once
#include <QString>

// The hidden resolution calculator: a resolution and a print size of an
// image of a given pixel size, each worked out from the other. A quotient
// without a divisor is shown as "-", never as an infinity.
namespace calculator {

constexpr double kLowDpi = 100;  // below it the resolution is marked
constexpr unsigned kIndicatorLow = 0xFFC700;

// A resolution typed into Text_dpi: the first comma is a point.
struct FromDpi {
  double dpi = 0;
  QString widthText, heightText;  // mm "######" in metric, inches "###.000" otherwise
  bool low = false;               // below 100
};
FromDpi fromDpi(const QString& dpiText, qint64 pixelWidth, qint64 pixelHeight, bool metric);

// A side typed into Text_Height or Text_Width, in whole millimetres 1..10000.
struct FromSide {
  double millimetres = 1;
  double dpi = 0;
  QString dpiText;    // "#######.0000"
  QString otherText;  // the other side in mm: "######" from a height, "#######" from a width
};
FromSide fromHeight(const QString& heightText, qint64 pixelWidth, qint64 pixelHeight);
FromSide fromWidth(const QString& widthText, qint64 pixelWidth, qint64 pixelHeight);

}  // namespace calculator
