#pragma once
#include <QString>
#include <optional>

// Centimetres or inches: what a change of unit does, and the size texts and
// slider values of each unit.
namespace units {

constexpr int kSliderMinimum = 5;
constexpr int kSliderMaximumMetric = 400;      // whole centimetres
constexpr int kSliderMaximumImperial = 16000;  // hundredths of an inch

// What choosing a row of the units pop-up does: 0 metric, 1 imperial.
struct Change {
  bool metric = true;
  QString unitLabel;  // "cm" or "inch", for the three unit labels
  int sliderMaximum = kSliderMaximumMetric;
  int sliderValue = 50;  // the slider's new value, inside its new range
};
// No change for -1 (no row). The number stays, the unit changes: 50 cm
// becomes 5000 hundredths of an inch; back in centimetres a value above 400
// is read as hundredths (5000 gives 50). The result is clamped to the range.
std::optional<Change> change(int row, int sliderValue);

QString unitLabel(bool metric);

// A size text: "####.0" in centimetres, "###.000" in inches; a point always.
QString sizeText(double value, bool metric);
// The width text the slider stands for (value in cm, or value / 100 inches).
QString widthTextForSlider(int sliderValue, bool metric);
// The slider value for a typed width: whole centimetres, or whole hundredths
// of an inch (16.4 gives 1640).
int sliderValueForWidth(double width, bool metric);
// A length of the current unit in millimetres.
double toMillimetres(double value, bool metric);

}  // namespace units
