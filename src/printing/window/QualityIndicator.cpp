// The quality indicator of the Wall Art page: the output resolution as a
// number and as one to six stars.
#include <QPainter>
#include <QPointer>

#include "app/App.h"
#include "app/Pictures.h"
#include "mainwindow/W_Main.h"
#include "platform/BlockingWait.h"
#include "platform/NumberText.h"
#include "printing/PrintFields.h"
#include "printing/Quality.h"
#include "printing/window/PrintStateReader.h"

namespace {
// The artwork's pixel width is fetched after the paint, once per selection;
// the indicator paints again when it comes.
void askForPixelWidth(W_Main& w) {
  PrintWindowState& st = printWindowState();
  const QString caption = captionOf(w.Label_SelectedPVX);
  if (!caption.contains(QLatin1Char('_')) || caption == st.detailsAskedFor || st.detailsPending) return;
  st.detailsAskedFor = caption;
  st.detailsPending = true;
  QPointer<W_Main> window(&w);
  // Not under a wait that blocks the window: its handler would go on only
  // once this request ended.
  BlockingWait::runWhenNoneOpen(&w, [window, caption] {
    if (!window) return;
    window->getItemDetails(caption);  // lets events run while it waits
    printWindowState().detailsPending = false;
    // A pixel width that came just now may make the print orderable.
    if (window->pvxpixW > 0) window->PVXcheckSize();
    if (window->Canvas_Q) window->Canvas_Q->update();
  });
}
}  // namespace

void W_Main::Canvas_Q_Paint(QPainter& g) {
  if (!Canvas_Q) return;
  g.fillRect(Canvas_Q->rect(), QColor(0x42, 0x42, 0x42));
  if (pvxpixW == 0) askForPixelWidth(*this);
  App::debuglog(QStringLiteral("ArtPixelWidth=") + QString::number(pvxpixW));
  const QString widthText = textOf(TextField_RLwidth);
  const double width = printfields::number(widthText);
  App::debuglog(QStringLiteral("Actual Width=") + NumberText::Str(Metric ? width / 2.54 : width) +
                QStringLiteral(" inch"));
  const quality::Resolution r = quality::outputResolution(pvxpixW, widthText, Metric);
  showResolution(*this, r);
  const int n = quality::stars(r.known ? r.dpi : 0);
  for (int i = 0; i < n; ++i) Pictures::Star().draw(g, QRectF(20 * i, 0, 20, 20));
}
