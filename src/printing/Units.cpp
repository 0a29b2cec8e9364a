/*
 * Relates the two units to size texts, slider positions and millimetres. The functions keep no
 * state, so the caller has to pass the unit that belongs to the value.
 */
#include "printing/Units.h"

#include <QtGlobal>
#include <cmath>

#include "platform/NumberText.h"

namespace units {

std::optional<Change> change(int row, int sliderValue) {
  if (row != 0 && row != 1) return std::nullopt;
  Change c;
  c.metric = row == 0;
  c.unitLabel = unitLabel(c.metric);
  if (c.metric) {
    c.sliderMaximum = kSliderMaximumMetric;
    // Only the number's size tells hundredths from centimetres: 400 stays 400, while 401 becomes 4
    // and is lifted to 5 by the clamp below.
    c.sliderValue = sliderValue > kSliderMaximumMetric ? sliderValue / 100 : sliderValue;
  } else {
    c.sliderMaximum = kSliderMaximumImperial;
    // A value already in hundredths is not scaled twice.
    c.sliderValue = sliderValue > kSliderMaximumMetric ? sliderValue : sliderValue * 100;
  }
  // 300 cm would become 30000 hundredths and is held at 16000.
  c.sliderValue = qBound(kSliderMinimum, c.sliderValue, c.sliderMaximum);
  return c;
}

QString unitLabel(bool metric) {
  return metric ? QStringLiteral("cm") : QStringLiteral("inch");
}

QString sizeText(double value, bool metric) {
  if (!std::isfinite(value)) value = 0;
  return NumberText::Format(value, metric ? QStringLiteral("####.0") : QStringLiteral("###.000"));
}

QString widthTextForSlider(int sliderValue, bool metric) {
  return metric ? sizeText(sliderValue, true) : sizeText(sliderValue / 100.0, false);
}

int sliderValueForWidth(double width, bool metric) {
  if (!std::isfinite(width)) return 0;
  // A width typed with two decimals gives exactly its hundredths: round away
  // the binary error before cutting.
  const double v = metric ? width : std::round(width * 100.0 * 1e6) / 1e6;
  // Without the rounding above, 16.4 * 100 falls just short of 1640 and would be cut to 1639.
  const double cut = std::trunc(v);
  // Bounded before the cast, since converting a double outside the range of int is undefined. The
  // slider's own range is not applied here.
  return int(qBound(-2.0e9, cut, 2.0e9));
}

double toMillimetres(double value, bool metric) {
  return value * (metric ? 10.0 : 25.4);
}

}  // namespace units
