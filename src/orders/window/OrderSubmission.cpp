// Confirming a selection, the order button and the print job it sends.
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <cmath>

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/window/ItemDetailsFetch.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "orders/CertificateLayout.h"
#include "orders/PlacedOrder.h"
#include "orders/PrintJob.h"
#include "orders/window/NotesDialog.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/Guarded.h"
#include "platform/ImageFiles.h"
#include "platform/NumberText.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"
#include "printing/MediaList.h"
#include "printing/PrintFields.h"
#include "printing/SizeLimits.h"
#include "printing/window/PrintStateReader.h"
#include "service/Requests.h"

namespace {
// A size as confirming writes it into a size field: the number's default
// text form in the current unit (centimetres, or inches in inch mode).
QString sizeFieldText(double centimetres, bool metric) {
  return NumberText::Str(metric ? centimetres : centimetres / 2.54);
}

// The medium's row of the media table behind the chosen pop-up row.
int chosenMediumRow(const W_Main& w) {
  if (!w.PopupMenu_PVXmedia || w.PopupMenu_PVXmedia->SelectedRowIndex() < 0)
    throw OutOfBoundsException("no print medium chosen");
  const QVariant tag = w.PopupMenu_PVXmedia->SelectedRowTag();
  bool isRow = false;
  const int tagged = tag.toInt(&isRow);
  const int row = isRow ? tagged : w.PopupMenu_PVXmedia->SelectedRowIndex();
  if (!w.PVXmedias.contains(row, medialist::Server)) throw OutOfBoundsException("no print medium chosen");
  return row;
}

}  // namespace

// What the order button keeps between its own steps: how the last order
// ended (whether one is under way is the table's).
namespace orderstate {
struct State {
  // What the print checks want of the order button while an order holds it off.
  bool buttonWanted = false;
  bool sent = false;  // the job went out (its outcome may be unknown)
  printjob::Outcome outcome = printjob::Outcome::NotPlaced;
};

State& state() {
  static State s;
  return s;
}

// Told when the job may have been placed but the answer can't say so.
QString outcomeUnknownText() {
  return QStringLiteral(
      "The service's answer could not be read, so the order may have been placed. "
      "Please check with the print service before you order again.");
}
}  // namespace orderstate

bool W_Main::PVXsubmit(placedorder::Taken& taken) {
  orderstate::State& st = orderstate::state();
  st.outcome = printjob::Outcome::NotPlaced;
  st.sent = false;
  const LogFn log = logFn();

  printjob::Input in;
  // What the job sends of the size is what the window shows now.
  in.naturalWidthCm = WallArtWidth;
  in.widthText = textOf(TextField_RLwidth);
  in.heightText = textOf(TextField_RLheight);
  in.metric = Metric;
  log(QStringLiteral("WallArt  Place Order pressed"));

  const QString caption = captionOf(Label_SelectedPVX);
  const qsizetype cut = caption.indexOf(QStringLiteral("  ("));
  QString captionKey = cut >= 0 ? caption.left(cut) : QString();
  if (captionKey.isEmpty()) {
    captionKey = caption;
    pvx_ID = caption;
  }
  log(QStringLiteral("captionKey=") + captionKey);

  in.apiKey = APIkey;
  log(QStringLiteral("Setting Publisher and ImageID"));
  in.artworkKey = pvx_ID;
  const int medium = chosenMediumRow(*this);
  in.serverId = PVXmedias(medium, medialist::Server);
  in.queueName = captionOf(Label_PVXqueue);
  in.profileName = captionOf(LabelPVXprofile);
  in.canvas = isCanvas;
  log(QStringLiteral("Calculating scale"));
  if (!printjob::canBuild(in)) {
    log(QStringLiteral("PVXError: the artwork's natural size is not known, no order sent"));
    return false;
  }
  const int edgeRow = PopupMenu_PVXedge ? PopupMenu_PVXedge->SelectedRowIndex() : 0;
  in.edge = printjob::Edge(qBound(0, edgeRow, 3));
  in.edgeText = textOf(TextField_PVXedge);
  in.edgeRed = EdgeColorValue.red();
  in.edgeGreen = EdgeColorValue.green();
  in.edgeBlue = EdgeColorValue.blue();

  noteMode = true;
  Window_Notes::instance().ShowModal();
  if (noteMode) {
    // The dialog went away without its buttons: that is no order.
    noteMode = false;
    InputReturned = QStringLiteral("cancel");
  }
  if (InputReturned.compare(QStringLiteral("cancel"), Qt::CaseInsensitive) == 0) {
    st.outcome = printjob::Outcome::Cancelled;
    return false;
  }
  in.notes = InputReturned;
  in.orderRef = orderReftext;
  // Every job waits at the print service until it is released there.
  in.jobHold = true;
  in.proof = CheckBox_Proof && CheckBox_Proof->isChecked();
  // The window answers during the wait: the certificate and the closing box
  // are made of what the job was made of, taken now.
  taken.job = in;
  taken.certificate = certificateTaken(in.proof);
  taken.certificate.widthText = in.widthText;
  taken.certificate.heightText = in.heightText;
  taken.caption = caption;
  taken.printDate = CheckBox_PrintDate && CheckBox_PrintDate->isChecked();

  log(QStringLiteral("Placing request"));
  CallOptions options;
  options.keepResponsive = true;
  st.sent = true;
  const ServiceAnswer answer = callService(Request::PrintJob, printjob::body(in), log, options);
  const printjob::Answer read =
      printjob::readAnswer(answer.transportCode, answer.httpStatus, answer.text.toUtf8());
  st.outcome = read.outcome;
  if (!answer.accepted()) return false;
  if (read.refused) {
    log(QStringLiteral("Error:") + answer.text);
    return false;
  }
  log(QStringLiteral("OK:") + answer.text);
  if (read.jobText) {
    for (int i = 1; i <= read.count; ++i) {
      log(QStringLiteral("Found ") + *read.jobText);
      latestJob = *read.jobText;
    }
  }
  if (read.outcome != printjob::Outcome::Placed)
    log(QStringLiteral("PVXError: the service's answer names no job"));
  return read.outcome == printjob::Outcome::Placed;
}

void W_Main::setOrderButtonEnabled(bool enabled) {
  orderstate::State& st = orderstate::state();
  if (waitactions::running(waitactions::Work::Order)) {
    st.buttonWanted = enabled;
    return;
  }
  if (PushButton_PVXorder) PushButton_PVXorder->setEnabled(enabled);
}

void W_Main::PushButton_PVXorder_Action() {
  orderstate::State& st = orderstate::state();
  // One order per press: a second press, or one from a nested event, finds it busy.
  if (waitactions::refused(waitactions::Work::Order)) return;
  // A size entered just now is priced first: the notes dialog never waits on
  // that price, and the order goes out with the price of the size shown,
  // unless the checks after it hold the order back.
  if (runArmedPricing() && PushButton_PVXorder && !PushButton_PVXorder->isEnabled()) return;
  // The button comes back as the checks run meanwhile left it, once the
  // order no longer runs (the one below ends first).
  auto restore = onScopeExit([this, &st] { setOrderButtonEnabled(st.buttonWanted); });
  const waitactions::Running ordering(waitactions::Work::Order);
  st.buttonWanted = true;
  if (PushButton_PVXorder) PushButton_PVXorder->setEnabled(false);

  bool placed = false;
  placedorder::Taken taken;
  const bool ran = guardedOr([&] { placed = PVXsubmit(taken); },
                             [&](const QString& message) {
                               logFn()(QStringLiteral("Unhandled exception caught:") + message);
                               st.outcome =
                                   st.sent ? printjob::Outcome::Unknown : printjob::Outcome::NotPlaced;
                             });
  if (!ran || !placed) {
    Dialogs::current().message(st.outcome == printjob::Outcome::Unknown
                                   ? orderstate::outcomeUnknownText()
                                   : Strings::text(QStringLiteral("Strings.ErrorOrder")));
    return;
  }
  makeCertificate(taken);
  pendingevents::runExceptInput();
  Dialogs::current().message(Strings::text(placedorder::placedTextKey(taken.job.proof)));
}

void W_Main::PushButton_confirmPVXselection_Action() {
  const LogFn log = logFn();
  log(QStringLiteral("Confirm"));
  if (TextField_RLwidth) TextField_RLwidth->setText(sizeFieldText(WallArtWidth, Metric));
  pendingevents::runExceptInput();
  if (printfields::number(textOf(TextField_RLwidth)) == 0) {
    log(QStringLiteral("Coming from Favorites"));
    const std::function<bool()> stillWanted = whileSelectionStands(*this);
    getItemDetails(captionOf(Label_SelectedPVX));
    // Another card or a search replaced the one confirmed: no Wall Art for it.
    if (!stillWanted()) return;
  } else {
    log(QStringLiteral("Coming from Search"));
  }
  if (TabPanel1) TabPanel1->SetValue(1);
  pendingevents::runExceptInput();
  // The natural size is held in centimetres; the fields show the current unit.
  if (TextField_RLheight && WallArtHeight > 0)
    TextField_RLheight->setText(sizeFieldText(WallArtHeight, Metric));
  if (TextField_RLwidth) TextField_RLwidth->setText(sizeFieldText(WallArtWidth, Metric));
  pendingevents::runExceptInput();
  WallArtPic = CreateRoom();
  pendingevents::runExceptInput();
  if (Timer_FixPVX) Timer_FixPVX->Reset();
  // Pricing follows a tenth of a second after the size check.
  QTimer::singleShot(100, this, [this] {
    if (Timer_Pricing) Timer_Pricing->Reset();
  });
}

void W_Main::PVXstartSubmit() {
  const LogFn log = logFn();
  guarded(log, {QStringLiteral("PVXError: PVX  Start submit error")}, [&] {
    log(QStringLiteral("PVXstartSubmit..."));
    const QString fileName = certificate::snapshotFileName(captionOf(Label_SelectedPVX));
    // The snapshot keeps the room at the photo's own size, not the view's.
    const QImage picture = WallArtPic.isNull() ? QImage() : CreateRoomFullSize();
    if (picture.isNull()) {
      log(QStringLiteral("No Picture yet"));
      return;
    }
    const QString folder = Folders::certificates();
    if (!QDir().mkpath(folder)) throw IOException("no certificates folder");
    PVXfilepath = QDir(folder).filePath(fileName);
    const ImageFiles::WriteResult written =
        ImageFiles::writeJpeg(picture, PVXfilepath, certificate::kJpegQuality);
    if (!written.ok()) throw IOException(written.reason.toStdString());
    PreviewImage = picture;
    if (TextField_RLwidth) TextField_RLwidth->setText(sizeFieldText(WallArtWidth, Metric));
    pendingevents::runExceptInput();
    if (Popup_Rooms && Popup_Rooms->SelectedRowIndex() < 0 && RoomIndex >= 0 &&
        RoomIndex < Popup_Rooms->RowCount())
      Popup_Rooms->SetSelectedRowIndex(int(RoomIndex));
    log(QStringLiteral("PVXstartSubmit done"));
  });
}
