#pragma once
#include <QString>

namespace PageChanges {
// The print width text made from the size slider when the width field reads
// as 0: centimetres with one decimal ("50.0"), or the slider's hundredths of
// an inch with three ("16.000"); no leading zero, always a decimal point.
QString widthFromSlider(int sliderValue, bool metric);
}  // namespace PageChanges
