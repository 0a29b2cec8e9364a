// The hidden resolution calculator: resolution and print size of an image
// of HRpixelWidth x HRpixelHeight pixels, each from the other.
#include "mainwindow/W_Main.h"
#include "platform/ScopeExit.h"
#include "printing/Calculator.h"

namespace {
bool isReturnKey(const QString& key) {
  return key == QString(QChar(13));
}

// Colour and weight of the dpi text are set both ways, but the indicator is only filled for a low
// resolution; otherwise its fill is left as it is.
void markResolution(W_Main& w, bool low) {
  if (!w.Text_dpi) return;
  if (low && w.Indicator) w.Indicator->setFill(QColor(QRgb(calculator::kIndicatorLow)));
  QPalette pal = w.Text_dpi->palette();
  pal.setColor(QPalette::Text, low ? QColor(0xFF, 0, 0) : QColor(0, 0, 0));
  w.Text_dpi->setPalette(pal);
  QFont f = w.Text_dpi->font();
  f.setBold(low);
  w.Text_dpi->setFont(f);
  w.Text_dpi->update();
}
}  // namespace

void W_Main::Text_dpi_TextChange() {
  if (skip || !Text_dpi) return;
  const calculator::FromDpi f = calculator::fromDpi(Text_dpi->text(), HRpixelWidth, HRpixelHeight, Metric);
  HRpixelRes = f.dpi;
  {
    // The inner block ends the guard's scope, so skip is false again before markResolution runs.
    const auto restore = onScopeExit([this] { skip = false; });
    skip = true;
    if (Text_Width) Text_Width->setText(f.widthText);
    if (Text_Height) Text_Height->setText(f.heightText);
  }
  markResolution(*this, f.low);
}

void W_Main::Text_dpi_LostFocus() {
  // Clears skip whoever set it, so leaving the field lets the calculator work again.
  skip = false;
}

bool W_Main::Text_dpi_KeyDown(const QString& key) {
  // Return clears skip just as leaving the field does; the result is false for every key.
  if (isReturnKey(key)) skip = false;
  return false;
}

void W_Main::Text_Height_LostFocus() {
  if (skip || !Text_Height) return;
  const auto restore = onScopeExit([this] { skip = false; });
  // Raised before Text_dpi is written: a change event from that write then returns at once in
  // Text_dpi_TextChange instead of recomputing both sides from the new dpi text.
  skip = true;
  const calculator::FromSide f = calculator::fromHeight(Text_Height->text(), HRpixelWidth, HRpixelHeight);
  if (Text_dpi) Text_dpi->setText(f.dpiText);
  HRpixelRes = f.dpi;
  if (Text_Width) Text_Width->setText(f.otherText);
}

void W_Main::Text_Width_LostFocus() {
  if (skip || !Text_Width) return;
  const auto restore = onScopeExit([this] { skip = false; });
  skip = true;
  const calculator::FromSide f = calculator::fromWidth(Text_Width->text(), HRpixelWidth, HRpixelHeight);
  if (Text_dpi) Text_dpi->setText(f.dpiText);
  // Takes the calculated number, not the text just written to the field. The width the user typed
  // is left as it stands.
  HRpixelRes = f.dpi;
  if (Text_Height) Text_Height->setText(f.otherText);
}
