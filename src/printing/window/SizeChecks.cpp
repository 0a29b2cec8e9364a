// The checks of the configured print: the size verdict, the cuts of the
// height and width to the limits, and the canvas edge rule.
#include <QCoreApplication>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/NumberText.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"
#include "printing/CanvasEdge.h"
#include "printing/Quality.h"
#include "printing/SizeCheck.h"
#include "printing/SizeLimits.h"
#include "printing/window/PrintStateReader.h"

namespace {
// The hidden calculator gets the size in millimetres; skip keeps it quiet.
void fillCalculator(W_Main& w, const PrintState& s, bool withDpi) {
  const auto restore = onScopeExit([&w] { w.skip = false; });
  w.skip = true;
  const sizelimits::Millimetres mm = sizelimits::calculatorMillimetres(s);
  if (w.Text_Width) w.Text_Width->setText(mm.width);
  if (w.Text_Height) w.Text_Height->setText(mm.height);
  if (withDpi && w.Text_dpi) w.Text_dpi->setText(QStringLiteral("300"));
}
}  // namespace

void W_Main::PVXcheckSize() {
  const PrintState s = printStateOf(*this);
  const sizecheck::Verdict v = sizecheck::check(s, logFn());
  if (!v.ran) {
    if (v.button == sizecheck::Button::Disable) setOrderButtonEnabled(false);
    showResolution(*this, quality::Resolution{});
    return;
  }
  MaxPrintSize = v.maxPrintSize;
  isCanvas = v.isCanvas;
  if (v.rounded) {
    const auto restore = onScopeExit([this] { skip = false; });
    skip = true;
    RemainderX = v.remainderX;
    RemainderY = v.remainderY;
    if (TextField_RLwidth) TextField_RLwidth->setText(v.widthText);
    if (TextField_RLheight) TextField_RLheight->setText(v.heightText);
  }
  setFieldTextColour(TextField_RLheight, v.heightInRange ? sizecheck::kInRange : sizecheck::kOutOfRange);
  setFieldTextColour(TextField_RLwidth, v.widthInRange ? sizecheck::kInRange : sizecheck::kOutOfRange);
  // The label shows the very resolution the verdict was made on; the stars
  // follow at the indicator's next paint.
  showResolution(*this, v.resolution);
  if (Canvas_Q) Canvas_Q->update();
  if (v.button != sizecheck::Button::Keep) setOrderButtonEnabled(v.button == sizecheck::Button::Enable);
  const QString key = sizecheck::reasonKey(v.reason);
  whyNot = key.isEmpty() ? QString() : Strings::text(key);
  if (Label_WhyNot) Label_WhyNot->setText(whyNot);
}

void W_Main::PVXcheckHeight() {
  if (PreviewImage.isNull()) return;
  // The calculator is never left deaf: its guard is down on every way out.
  const auto restore = onScopeExit([this] { skip = false; });
  const PrintState s = printStateOf(*this);
  const sizelimits::Limit limit = sizelimits::limit(s);
  const sizelimits::Cut cut = sizelimits::cutHeight(s, limit);
  if (cut.cut) {
    App::debuglog(QStringLiteral("Print exceeds maximum height of ") + MaxPrintSize);
    skip = false;
    if (TextField_RLheight) TextField_RLheight->setText(cut.sideText);
    App::debuglog(QStringLiteral("Height set to ") + cut.sideText +
                  QStringLiteral(" on PVXcheckHeight line 42 "));
    skip = true;
    if (TextField_RLwidth) TextField_RLwidth->setText(cut.otherText);
    pendingevents::runExceptInput();
    App::debuglog(QStringLiteral("CR fired by PVXcheckHeight"));
    WallArtPic = CreateRoom();
    return;
  }
  fillCalculator(*this, s, false);
  CheckCanvasEdge();
  WallArtPic = CreateRoom();
}

void W_Main::PVXcheckWidth() {
  if (PreviewImage.isNull()) return;
  const auto restore = onScopeExit([this] { skip = false; });
  App::debuglog(QStringLiteral("MaxPrintSize=") + MaxPrintSize);
  const PrintState s = printStateOf(*this);
  const sizelimits::Limit limit = sizelimits::limit(s);
  if (limit.mediaWins) App::debuglog(QStringLiteral("PVX new max =") + NumberText::Str(limit.media));
  const sizelimits::Cut cut = sizelimits::cutWidth(s, limit);
  if (!cut.cut) {
    fillCalculator(*this, s, true);
    return;
  }
  App::debuglog(QStringLiteral("Setting width to ") + MaxPrintSize);
  if (TextField_RLwidth) TextField_RLwidth->setText(cut.sideText);
  pendingevents::runExceptInput();
  // Events may have taken the artwork away meanwhile.
  if (PreviewImage.isNull()) return;
  skip = true;
  if (TextField_RLheight) TextField_RLheight->setText(cut.otherText);
  App::debuglog(QStringLiteral("Height set to ") + cut.otherText +
                QStringLiteral(" on PVXcheckWidth line 47 "));
  pendingevents::runExceptInput();
  skip = false;
  App::debuglog(QStringLiteral("CR fired by PVXcheckWidth"));
  WallArtPic = CreateRoom();
  if (CanvasRoom) CanvasRoom->update();
}

void W_Main::CheckCanvasEdge() {
  const canvasedge::Verdict v = canvasedge::check(printStateOf(*this));
  if (v == canvasedge::Verdict::Pass) return;
  setOrderButtonEnabled(false);
  // Whichever way the edge fails, the user is told why the button is off.
  whyNot = Strings::text(canvasedge::reasonKey(v));
  if (Label_WhyNot) Label_WhyNot->setText(whyNot);
}
