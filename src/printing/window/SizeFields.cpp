// The print width and height fields and the frame-size slider: one side
// typed or slid, the other by the artwork's aspect, then the checks and a
// new price a second later.
#include <QCoreApplication>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"
#include "printing/PrintFields.h"
#include "printing/SizeLimits.h"
#include "printing/Units.h"
#include "printing/window/PrintStateReader.h"

namespace {
double fieldNumber(const TextField* field) {
  return field ? printfields::number(field->text()) : 0.0;
}

// A typed size beyond the limit is cut before the room, the checks or the
// price take it, whatever the slider could do with it: a width of 1e21
// would otherwise reach them whole.
void cutTypedSize(W_Main& w) {
  PrintState s = printStateOf(w);
  if (s.MaxPrintSize.isEmpty()) s.MaxPrintSize = QStringLiteral("400");
  const sizelimits::SizeCut cut = sizelimits::cutSize(s, sizelimits::limit(s));
  if (!cut.cut) return;
  App::debuglog(QStringLiteral("Typed size cut to ") + cut.widthText + QStringLiteral(" x ") +
                cut.heightText);
  w.TextField_RLwidth->setText(cut.widthText);
  w.TextField_RLheight->setText(cut.heightText);
}
}  // namespace

void W_Main::Slider_FrameSize_ValueChanged() {
  if (!Slider_FrameSize || !TextField_RLwidth || !TextField_RLheight) return;
  if (fieldNumber(TextField_RLwidth) < 1) {
    App::debuglog(QStringLiteral("RL width zero: return"));
    return;
  }
  TextField_RLwidth->setText(units::widthTextForSlider(Slider_FrameSize->value(), Metric));
  pendingevents::runExceptInput();
  if (Label_calculatedPrice) Label_calculatedPrice->setText(QString());
  App::debuglog(QStringLiteral("CR fired by Slider_FrameSize Change"));
  WallArtPic = CreateRoom();
  if (CanvasRoom) CanvasRoom->update();
  // Without an artwork there is no aspect to derive the height from.
  if (PreviewImage.isNull()) return;

  {
    const auto restore = onScopeExit([this] { skip = false; });
    skip = true;
    const double height = fieldNumber(TextField_RLwidth) * PreviewImage.height() / PreviewImage.width();
    TextField_RLheight->setText(units::sizeText(height, Metric));
    if (Metric)
      App::debuglog(QStringLiteral("Height set to ") + TextField_RLheight->text() +
                    QStringLiteral(" on Slider_FrameSize.ValueChanged line 24 "));
  }
  PVXcheckWidth();
  PVXcheckHeight();
  {
    const auto restore = onScopeExit([this] { skip = false; });
    skip = true;
    if (Text_dpi) Text_dpi->setText(QStringLiteral("150"));
  }
  if (Canvas_Q) Canvas_Q->update();
  PVXcheckSize();
  if (CanvasRoom) CanvasRoom->repaint();
  if (Timer_Pricing) Timer_Pricing->Reset();
}

void W_Main::TextField_RLwidth_LostFocus() {
  if (!TextField_RLwidth || !TextField_RLheight) return;
  if (Slider_FrameSize)
    Slider_FrameSize->setValue(units::sliderValueForWidth(fieldNumber(TextField_RLwidth), Metric));
  if (PreviewImage.isNull()) return;
  const double height = fieldNumber(TextField_RLwidth) * PreviewImage.height() / PreviewImage.width();
  TextField_RLheight->setText(units::sizeText(height, Metric));
  if (Metric)
    App::debuglog(QStringLiteral("Height set to ") + TextField_RLheight->text() +
                  QStringLiteral(" on TextField_RLwidth.LostFocus line 7 "));
  cutTypedSize(*this);
  pendingevents::runExceptInput();
  PVXcheckWidth();
  PVXcheckSize();
  if (Timer_Pricing) Timer_Pricing->Reset();
}

void W_Main::TextField_RLheight_LostFocus() {
  if (!TextField_RLwidth || !TextField_RLheight || PreviewImage.isNull()) return;
  const double width = fieldNumber(TextField_RLheight) * PreviewImage.width() / PreviewImage.height();
  TextField_RLwidth->setText(units::sizeText(width, Metric));
  cutTypedSize(*this);
  pendingevents::runExceptInput();
  PVXcheckHeight();
  PVXcheckSize();
  if (Timer_Pricing) Timer_Pricing->Reset();
}
