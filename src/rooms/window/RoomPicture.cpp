// Composing the room picture, painting the room view and the pointer on it.
#include <QCursor>
#include <QPainter>
#include <QTimer>

#include "app/Pictures.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "printing/PrintFields.h"
#include "rooms/Calibration.h"
#include "rooms/Composition.h"
#include "rooms/RoomFiles.h"
#include "rooms/RoomView.h"
#include "rooms/window/RoomState.h"

// Painting and composing must both take the view size from here: CanvasRoom_Paint compares it with
// the size recorded by the last composition and composes again when they differ.
QSize roomViewSize(const W_Main& w, const QSize& photo) {
  QSize canvas = w.CanvasRoom ? w.CanvasRoom->size() : QSize();
  if (canvas.isEmpty())
    canvas = QSize(roomcomposition::kDesignCanvasWidth, roomcomposition::kDesignCanvasHeight);
  const roomview::Fit fit = roomview::fitInto(canvas, photo);
  return QSize(fit.width, fit.height);
}

namespace {

// Fills empty print fields from the artwork's size at the chosen resolution,
// else from its natural size (centimetres).
void fillPrintFields(W_Main& w) {
  if (!w.TextField_RLwidth || !w.TextField_RLheight || !w.Text_Width || !w.Text_Height) return;
  if (printfields::number(w.TextField_RLwidth->text()) != 0) return;
  double mmWide = printfields::number(w.Text_Width->text());
  double mmHigh = printfields::number(w.Text_Height->text());
  // WallArtWidth is in centimetres, so 60 becomes 600 mm. Width and height are replaced together,
  // so they come from one source.
  if (mmWide <= 0 && w.WallArtWidth > 0) {
    mmWide = w.WallArtWidth * 10;
    mmHigh = w.WallArtHeight * 10;
  }
  if (mmWide <= 0) return;
  w.TextField_RLwidth->setText(printfields::fromMillimetres(mmWide, w.Metric));
  if (mmHigh > 0) w.TextField_RLheight->setText(printfields::fromMillimetres(mmHigh, w.Metric));
}

// Settles the room, print fields, photo and wall width first, then lays out, stores the resulting
// offsets and composes. Without artwork the result is a null image; when the room cannot be
// composed it is the present WallArtPic, so the picture shown survives.
QImage composeRoom(W_Main& w, bool fullSize) {
  const LogFn log = W_Main::logFn();
  log(QStringLiteral("VVVVVVVVVVVVV"));
  log(QStringLiteral("CreateRoom Starts"));
  if (w.PreviewImage.isNull()) return {};
  RoomWindowState& st = roomState();

  // A room must be chosen; choosing one loads it (and never composes).
  if (w.Popup_Rooms) {
    // Either branch may run Popup_Rooms_Change, which sets the photo, offsets and wall width, so
    // the path is read only afterwards.
    if (w.Popup_Rooms->RowCount() == 0) {
      w.scanRooms();
    } else if (w.Popup_Rooms->SelectedRowIndex() < 0) {
      w.Popup_Rooms->SetSelectedRowIndex(
          roomfiles::restoredRow(w.RoomIndex, w.RoomIndex, w.Popup_Rooms->RowCount()));
    }
  }
  fillPrintFields(w);

  const QString path = chosenRoomPath(w);
  // Popup_Rooms_Change returns early while the program starts, so a row can be chosen with no
  // photo loaded. Recording the path here keeps that handler from treating the same photo as new
  // later.
  if (w.RoomPic.isNull() && !path.isEmpty()) {
    const ImageFiles::ReadResult photo = ImageFiles::read(path);
    if (photo.ok()) {
      w.RoomPic = photo.image;
      st.loadedPath = path;
    }
  }
  if (w.PushButton_SaveRoom) w.PushButton_SaveRoom->setEnabled(true);
  if (w.RoomPic.isNull()) {
    log(QStringLiteral("CreateRoom kept the picture: no room photo"));
    return w.WallArtPic;
  }
  const QSize photo = w.RoomPic.size();
  const QSize out = fullSize ? photo : roomViewSize(w, photo);
  log(QStringLiteral("WallArtPic=%1 x %2").arg(out.width()).arg(out.height()));
  log(QStringLiteral("   Roompic=%1 x %2").arg(photo.width()).arg(photo.height()));

  const QString fileName = roomfiles::fileNameOf(path);
  log(QStringLiteral("Filtered path=") + fileName);
  // During calibration the file name must not overrule the width in force. Otherwise the name's
  // width applies, and a name giving 0 keeps the previous width.
  if (!path.isEmpty() && path == st.calibratingPath) {
    log(QStringLiteral("Calibrating: width in force"));
  } else if (!path.isEmpty()) {
    const qint64 width = roomfiles::widthFromName(fileName);
    if (roomfiles::hasCalibratedWidth(fileName))
      log(QStringLiteral("RoomActualWidth is: ") + roomfiles::widthTagText(fileName));
    else
      log(QStringLiteral("No ActualWidth preset"));
    if (width > 0) w.RoomActualWidth = width;
  }

  roomcomposition::Input in;
  in.photo = photo;
  in.art = w.PreviewImage.size();
  in.roomWidthCm = w.RoomActualWidth;
  const printfields::PrintSize print =
      printfields::read(textOf(w.TextField_RLwidth), textOf(w.TextField_RLheight));
  in.printWidth = print.width;
  in.printHeight = print.height;
  in.metric = w.Metric;
  in.canvas = w.isCanvas;
  in.remainderX = w.RemainderX;
  in.remainderY = w.RemainderY;
  in.xoff = w.RoomXoff;
  in.yoff = w.RoomYoff;
  in.previewWidth = w.actualPreviewWidth;
  in.canvasWidth = w.CanvasRoom ? w.CanvasRoom->width() : 0;
  // Recorded before the layout can fail, so a failed attempt also counts for this size and the
  // next paint does not ask again because of it.
  if (!fullSize) st.composedFor = out;
  const roomcomposition::Layout l = roomcomposition::layout(in, log);
  if (!l.ok) return w.WallArtPic;
  w.ArtPixelWidth = l.artPixelWidth;
  w.ArtPixelHeight = l.artPixelHeight;
  // Dragging starts from these stored offsets and reads a zero RoomXoff as artwork not yet placed.
  w.RoomXoff = l.xoff;
  w.RoomYoff = l.yoff;

  QImage picture;
  if (fullSize) {
    // A composer of its own leaves the scaled copies kept for the view undisturbed by a full-size
    // picture.
    roomcomposition::Composer once;
    picture = once.compose(w.RoomPic, w.PreviewImage, Pictures::shadow(), l, out);
  } else {
    picture = st.composer.compose(w.RoomPic, w.PreviewImage, Pictures::shadow(), l, out);
  }
  log(QStringLiteral("CreateRoom Ends"));
  log(QStringLiteral("^^^^^^^^^^^^^^^^^^"));
  return picture.isNull() ? w.WallArtPic : picture;
}

// Composing waits until painting is over; the view then paints again.
void scheduleComposition(W_Main& w) {
  RoomWindowState& st = roomState();
  if (st.composePending) return;
  st.composePending = true;
  // With w as context object, Qt drops the call if the window is destroyed first. The flag is
  // cleared before composing so that later paints can queue another round.
  QTimer::singleShot(0, &w, [&w] {
    roomState().composePending = false;
    // Copies of a QImage share the cache key until one is modified, so equal keys mean CreateRoom
    // handed back the old picture.
    const qint64 before = w.WallArtPic.cacheKey();
    w.WallArtPic = w.CreateRoom();
    // An unchanged picture asks for no paint, so a room that cannot be
    // composed does not loop through paint and composition.
    if (w.CanvasRoom && w.WallArtPic.cacheKey() != before) w.CanvasRoom->update();
  });
}
}  // namespace

QImage W_Main::CreateRoom() {
  return composeRoom(*this, false);
}

// Leaves composedFor and the view's composer alone, but still writes the offsets and artwork pixel
// size back to the window.
QImage W_Main::CreateRoomFullSize() {
  return composeRoom(*this, true);
}

void W_Main::CanvasRoom_Paint(QPainter& g) {
  if (!CanvasRoom) return;
  RoomWindowState& st = roomState();
  // No picture yet, or one made for another view size: compose after this paint.
  if (!PreviewImage.isNull() &&
      (WallArtPic.isNull() || (!RoomPic.isNull() && roomViewSize(*this, RoomPic.size()) != st.composedFor)))
    scheduleComposition(*this);
  if (WallArtPic.isNull()) return;
  const roomview::Fit fit = roomview::fitInto(CanvasRoom->size(), WallArtPic.size());
  if (fit.width <= 0) return;
  logFn()(fit.byHeight ? QStringLiteral("fitting height") : QStringLiteral("fitting width"));
  logFn()(QStringLiteral("w,h=%1,%2").arg(fit.width).arg(fit.height));
  // The drawn width feeds back: the next composition passes it to the layout, and dragging uses it
  // to relate view pixels to photo pixels.
  actualPreviewWidth = fit.width;
  actualpreviewHeight = fit.height;
  // The pointer handlers subtract this edge, so it must match the last paint. With an edge of 100,
  // a press at canvas x 250 becomes picture x 150; y is used unshifted.
  st.viewLeft = roomview::centredLeft(CanvasRoom->width(), fit.width);
  roomview::paint(g, WallArtPic, fit, st.viewLeft, RoomMode, QPoint(int(Scale1X), int(Scale1Y)), Scale2X);
}

// RoomMode steers the pointer: 1 waits for the first calibration point, 2 for the second, and 0
// moves the artwork.
bool W_Main::CanvasRoom_MouseDown(int x, int y) {
  x -= roomState().viewLeft;
  switch (RoomMode) {
    case 1:
      Scale1X = Scale2X = x;
      Scale1Y = Scale2Y = y;
      RoomMode = 2;
      if (Label_ScaleHelp) {
        Label_ScaleHelp->setText(Strings::text(QStringLiteral("Strings.ChooseSecond")));
        Label_ScaleHelp->repaint();
      }
      return true;
    case 2: {
      Scale2X = x;
      Scale2Y = y;
      pixelDistance = calibration::distance(Scale1X, Scale1Y, x, y);
      // A rejected distance leaves mode 2 in force, so the next click is tried as the second point
      // again.
      if (calibration::accepted(pixelDistance)) {
        RoomMode = 0;
        RoomWindowState& st = roomState();
        // Tying the measurement to the room's path makes composeRoom keep the width in force for
        // this room only. A size typed for an earlier distance no longer counts.
        st.measuredPath = chosenRoomPath(*this);
        st.calibratingPath = st.measuredPath;
        st.sizeTyped = false;
        if (Label_ScaleHelp) {
          Label_ScaleHelp->setText(Strings::text(QStringLiteral("Strings.ChooseSize")));
          Label_ScaleHelp->repaint();
        }
        if (TextField_SizeRef) TextField_SizeRef->setFocus();
        if (Timer_Pricing) Timer_Pricing->Reset();
      }
      return false;
    }
    case 0:
      CanvasRoom->setCursor(Qt::ClosedHandCursor);
      roomState().drag = {QPoint(x, y), {RoomXoff, RoomYoff}};
      return true;
    default:
      return false;
  }
}

void W_Main::CanvasRoom_MouseDrag(int x, int y) {
  x -= roomState().viewLeft;
  if (RoomMode != 0) return;
  // Nothing placed, nothing to move.
  if (WallArtPic.isNull() || RoomPic.isNull() || actualPreviewWidth <= 0 || RoomXoff == 0) return;
  RoomWindowState& st = roomState();
  // Placed after the press (its first composition): the move starts here.
  if (st.drag.offset.x == 0) st.drag = {QPoint(x, y), {RoomXoff, RoomYoff}};
  // A photo 4000 pixels wide drawn 800 wide gives 5, so 10 view pixels cover 50 photo pixels.
  const double photoPerView = double(RoomPic.width()) / double(actualPreviewWidth);
  const roomview::DragStep next = roomview::dragTo(st.drag, {RoomXoff, RoomYoff}, QPoint(x, y), photoPerView,
                                                   RoomPic.size(), ArtPixelWidth, ArtPixelHeight);
  st.drag = next.anchor;
  // The offsets must be set before CreateRoom, which reads them and may replace them with the
  // layout's. Using repaint rather than update shows the step at once instead of waiting for the
  // event loop.
  RoomXoff = next.offset.x;
  RoomYoff = next.offset.y;
  CanvasRoom->setCursor(Qt::OpenHandCursor);
  logFn()(QStringLiteral("CR fired by CanvasRoom MouseDown"));
  WallArtPic = CreateRoom();
  CanvasRoom->repaint();
}

void W_Main::CanvasRoom_MouseMove(int x, int y) {
  x -= roomState().viewLeft;
  switch (RoomMode) {
    // The second point needs a paint as it moves; the first is just remembered until the click.
    case 2:
      Scale2X = x;
      Scale2Y = y;
      CanvasRoom->setCursor(Qt::SizeHorCursor);
      CanvasRoom->update();
      break;
    case 1:
      Scale1X = x;
      Scale1Y = y;
      CanvasRoom->setCursor(Qt::SizeAllCursor);
      break;
    case 0:
      CanvasRoom->setCursor(Qt::OpenHandCursor);
      break;
    default:
      break;
  }
}

void W_Main::CanvasRoom_MouseEnter() {
  if (RoomMode == 0)
    CanvasRoom->setCursor(Qt::OpenHandCursor);
  else if (RoomMode == 1 || RoomMode == 2)
    CanvasRoom->setCursor(Qt::SizeAllCursor);
}

void W_Main::CanvasRoom_Open() {
  // Drops are taken and ignored: nothing dropped changes a room.
  if (CanvasRoom) CanvasRoom->setAcceptDrops(true);
}

void W_Main::CanvasRoom_DropObject(const QMimeData*, Qt::DropAction) {}

// Puts the bare artwork in the room view. As the picture is then not null, a paint asks for
// composition only when a photo is loaded and the view size differs from the last composed one.
void W_Main::PrepWallArt() {
  WallArtPic = PreviewImage;
  if (Label_PVXtab) Label_PVXtab->setVisible(true);
  if (RoundRectanglePVXMedia) RoundRectanglePVXMedia->setVisible(true);
  if (PopupMenu_PVXmedia && PopupMenu_PVXmedia->RowCount() > 0) PopupMenu_PVXmedia->SetSelectedRowIndex(0);
}
