#pragma once
#include <QImage>
#include <QSize>
#include <QString>

#include "rooms/Composition.h"
#include "rooms/RoomView.h"

// What the room adapters keep between calls beside the window's own
// properties: the composer's scaled copies, the view size of the last
// composition, where the view draws, and the calibration under way.
struct RoomWindowState {
  roomcomposition::Composer composer;
  QSize composedFor;  // view size of the last composition attempt
  bool composePending = false;
  int viewLeft = 0;         // the drawn picture's left edge in the canvas
  QString loadedPath;       // the room whose photo is in RoomPic
  QString calibratingPath;  // Adjust pressed on this room: compose with the typed width
  QString measuredPath;     // an accepted second click was made on this room
  bool sizeTyped = false;   // a valid known size was typed after it
  // The move of the artwork under way: where it is measured from.
  roomview::DragAnchor drag;
  // The photo an import stored, as read back from its file, and its copy for
  // the view, both made aside: choosing the new room takes them.
  struct Imported {
    QString path;
    QImage photo;
    QImage view;
  } imported;

  void endCalibration() {
    calibratingPath.clear();
    measuredPath.clear();
    sizeTyped = false;
  }
};

RoomWindowState& roomState();

// The per-user Rooms folder.
QString roomsFolder();

class W_Main;
// The chosen room's photo path (its row tag); empty with no row chosen.
QString chosenRoomPath(const W_Main& w);

// The size the view draws a photo of this size at now; the design canvas
// before the view has a size of its own.
QSize roomViewSize(const W_Main& w, const QSize& photo);
