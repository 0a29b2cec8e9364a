// A click on a card: the chosen artwork's fields, the large preview and the
// buttons that act on the selection.
#include <QCoreApplication>
#include <QPainter>

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/CardGeometry.h"
#include "catalogue/SelectedArtwork.h"
#include "catalogue/window/SelectedFields.h"
#include "mainwindow/W_Main.h"
#include "platform/PendingEvents.h"

namespace {

void clearSelectedFields(W_Main& w) {
  w.Legend.clear();
  w.pvx_ID.clear();
  w.pvx_Title.clear();
  w.pvx_Reference.clear();
  w.pvx_Artist.clear();
  w.pvx_Category.clear();
  w.pvx_PrintLimit = 0;
  w.pvx_LimitedEdition = 0;
  w.pvx_tags.clear();
  for (QString* t :
       {&w.pvx_Tags_DE, &w.pvx_Tags_NL, &w.pvx_Tags_FR, &w.pvx_Tags_EN, &w.pvx_Tags_IT, &w.pvx_Tags_ES})
    t->clear();
  w.pvx_CostUnit = 5;
  w.pvx_CostValue = 0.0;
  w.pvxpixW = 0;
  w.pvxpixH = 0;
  w.WallArtWidth = 0.0;
  w.WallArtHeight = 0.0;
}

// The last entry of Results whose "#ID:" line names the caption's whole key:
// only for a card that came without its own record. A key that is the start
// of a longer one ("12_3", "12_34") must not find the longer one's record.
int lookUpRecord(const QStringList& results, const QString& caption) {
  const QString marker = QStringLiteral("\n#ID:") + selection::keyOfCaption(caption) + QStringLiteral("  (");
  for (int i = int(results.size()) - 1; i >= 0; --i)
    if (results.at(i).contains(marker, Qt::CaseInsensitive)) return i;
  return -1;
}

}  // namespace

void W_Main::piDogSimpleList_SelectionChanged(piDogSimpleListView::ListItem* item) {
  if (!item) return;
  ++selectionRun;
  const LogFn log = logFn();
  // Copied first: events run below, and a search started there empties the list.
  const QString label = item->Label();
  const QImage picture = item->Image();
  QString record = item->Record;
  const int position = piDogSimpleList->IndexOf(item);

  const QString caption = selection::captionOfLabel(label);
  Label_SelectedPVX->setText(caption);
  App::debuglog(QStringLiteral("Label set to :::") + caption);
  bool found = !record.isEmpty();
  if (found) {
    pvx_index = qMax(0, position);
  } else {
    const int index = lookUpRecord(Results, caption);
    found = index >= 0;
    if (found) {
      pvx_index = index;
      record = Results.at(index);
    }
  }
  App::debuglog(QStringLiteral("Selected Index=") + QString::number(pvx_index));
  if (FavMode) {
    PushButton_confirmPVXselection->setEnabled(found);
    pendingevents::runExceptInput();
    App::debuglog(QString());
  }
  skip = true;
  TextField_RLwidth->setText(QStringLiteral("0"));
  TextField_RLheight->setText(QStringLiteral("0"));
  skip = false;
  // The new artwork has no print size yet: no order until the checks pass one
  // (an order under way takes this as the checks' word for after it).
  setOrderButtonEnabled(false);
  App::debuglog(FavMode ? QStringLiteral("In FavMode") : QStringLiteral("Not in FavMode"));
  PushButton_AddFav->setEnabled(!FavMode);
  PushButton_DelFav->setEnabled(FavMode);
  if (WallArtPic.isNull()) WallArtPic = picture;
  PreviewImage = picture;
  App::debuglog(QStringLiteral("Forcing Canvas refresh"));
  Canvas_LargePreview->repaint();
  pendingevents::runExceptInput();

  if (!found) {
    // Nothing known about this card: nothing may be confirmed or edited.
    App::debuglog(QStringLiteral("No record for the chosen card"));
    clearSelectedFields(*this);
    PushButton_confirmPVXselection->setEnabled(false);
    PushButton_Edit->setEnabled(false);
    return;
  }
  Legend = record;
  App::debuglog(QStringLiteral("Cell Value= ") + Legend);
  App::debuglog(QStringLiteral("Lingo"));
  const SelectedArtwork s =
      selection::readRecord(record, caption, Strings::text(QStringLiteral("Strings.Lingo")), Metric, log);
  writeSelectedArtwork(*this, s);
  if (!FavMode) {
    pvx_ImageAvailable = s.imageAvailable;
    PushButton_confirmPVXselection->setEnabled(pvx_ImageAvailable);
  }
  PushButton_Edit->setVisible((isPublisher && isCS) || isArt || isPub);
  PushButton_Edit->setEnabled(true);
  PushButton_confirmPVXselection->setVisible(true);
  if (PopupMenu_PVXmedia->RowCount() == 0) PVXmediaInit();
}

void W_Main::Canvas_LargePreview_Paint(QPainter& g) {
  const double gW = g.device()->width(), gH = g.device()->height();
  if (PreviewImage.isNull()) {
    if (CertLogoImage.isNull()) return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(cardgeometry::logoPlacement(CertLogoImage.width(), CertLogoImage.height(), gW, gH),
                CertLogoImage);
    return;
  }
  App::debuglog(QStringLiteral("Canvas paint starts"));
  const auto p =
      cardgeometry::previewPlacement(PreviewImage.width(), PreviewImage.height(),
                                     Canvas_LargePreview->width(), Canvas_LargePreview->height(), gW, gH);
  if (p.fit == cardgeometry::Preview::Fit::TooTall) App::debuglog(QStringLiteral("TOO TALL"));
  if (p.fit == cardgeometry::Preview::Fit::Fits) App::debuglog(QStringLiteral("Fits"));
  g.fillRect(QRectF(0, 0, gW, gH), QColor(0x29, 0x29, 0x29));
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  g.drawImage(p.target, PreviewImage);
  // The confirm button keeps to the preview's right edge, the caption up to it.
  const QRect canvas = Canvas_LargePreview->geometry();
  QPushButton* confirm = PushButton_confirmPVXselection;
  const int buttonLeft = canvas.left() + canvas.width() - confirm->width();
  if (confirm->x() != buttonLeft) confirm->move(buttonLeft, confirm->y());
  const int captionWidth = buttonLeft - Label_SelectedPVX->x();
  if (Label_SelectedPVX->width() != captionWidth)
    Label_SelectedPVX->resize(captionWidth, Label_SelectedPVX->height());
}
