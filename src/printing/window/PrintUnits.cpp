// The units pop-up of the Preferences page: centimetres or inches on the
// Wall Art page.
#include <QSignalBlocker>

#include "mainwindow/W_Main.h"
#include "printing/Units.h"

void W_Main::PopupMenu_Units_Change() {
  if (!PopupMenu_Units) return;
  const int before = Slider_FrameSize ? Slider_FrameSize->value() : 0;
  const std::optional<units::Change> c = units::change(PopupMenu_Units->SelectedRowIndex(), before);
  if (!c) return;
  Metric = c->metric;
  for (Label* label : {Label_CMwa, Label_CM, Label_edgeUnit})
    if (label) label->setText(c->unitLabel);
  // The calibration distance stays as measured: a known size typed later
  // still scales by the two points the user set.
  if (!Slider_FrameSize) return;
  {
    // A lowered maximum would clamp the old value and run the slider's
    // handler with it; only the new value may run it.
    const QSignalBlocker quiet(Slider_FrameSize);
    Slider_FrameSize->setMaximum(c->sliderMaximum);
    Slider_FrameSize->setMinimum(units::kSliderMinimum);
  }
  if (Slider_FrameSize->value() == c->sliderValue && before != c->sliderValue) {
    // The blocked clamp already landed on the new value: run the handler once.
    Slider_FrameSize_ValueChanged();
  } else {
    Slider_FrameSize->setValue(c->sliderValue);
  }
}
