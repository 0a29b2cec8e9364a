#pragma once
#include <QColor>
#include <QSize>
#include <QString>

// The configured print of the Wall Art page. It lives in the main window's
// properties and controls; this is who holds what, and in which unit.
//
// Properties of W_Main:
//   Metric           true: every length of the print (size fields, edge width,
//                    slider) is in centimetres; false: in inches. Written only
//                    by the units pop-up. A change of unit converts nothing.
//   isCanvas         the chosen medium's name holds "canvas" (any case)
//   MaxPrintSize     largest print side as number text, CENTIMETRES in both
//                    units; "400" once the first size check has run
//   RemainderX/Y     canvas rounding of width/height, current unit: the part
//                    above the lower grid value (5 cm or 1 inch)
//   EdgeColorValue   colour of a "Color" edge (black until a coloured edge
//                    is chosen, which starts it at white)
//   whyNot           the reason text of the last size check
//   skip             while set, the hidden resolution calculator computes nothing
//   HRpixelRes       dots per inch last taken by the calculator
//   pvxpixW/H        the artwork's pixel size (0: unknown)
//
// Controls:
//   TextField_RLwidth/RLheight  print width/height, CURRENT UNIT, written as
//                    "####.0" (cm) or "###.000" (inch), always a decimal point.
//                    Read with printfields::number: a typed comma is a decimal
//                    point everywhere ("29,7" is 29.7); printfields::millimetres
//                    gives what the service is sent.
//   Slider_FrameSize print width in whole centimetres (5..400) or hundredths of
//                    an inch (5..16000)
//   PopupMenu_PVXmedia  chosen medium, -1: none; row i is PVXmedias row i
//                    (column 2: the medium's maximum width in MILLIMETRES)
//   LabelPVXprofile, Label_PVXqueue  the chosen medium's profile and queue
//   PopupMenu_PVXedge   edge type: 0 None, 1 Mirror, 2 White, 3 Color
//   TextField_PVXedge   edge width, current unit
//   Label_outdpi     output resolution (dpi) the quality indicator shows; "-"
//                    when none can be worked out
//   PushButton_PVXorder enabled: the print can be ordered; Label_WhyNot: why not
//   Text_dpi, Text_Width, Text_Height  hidden calculator: dpi and MILLIMETRES
//
// printStateOf(W_Main) (printing/window/PrintStateReader.h) takes a snapshot.
struct PrintState {
  bool Metric = true;
  bool isCanvas = false;
  QString MaxPrintSize;
  double RemainderX = 0.0;
  double RemainderY = 0.0;
  QColor EdgeColorValue{Qt::black};

  QSize picture;  // PreviewImage's pixel size; empty: no artwork picture
  qint64 pvxpixW = 0, pvxpixH = 0;
  QString widthText, heightText;  // the size fields as they stand
  int edgeRow = 0;                // PopupMenu_PVXedge
  QString edgeText;               // TextField_PVXedge
  int mediaIndex = -1;            // PopupMenu_PVXmedia
  QString mediaName;              // its web name
  QString mediaMaxWidthMm;        // PVXmedias column 2 of the chosen row
  QString profile, queue;         // LabelPVXprofile, Label_PVXqueue
  bool panelVisible = false;      // RoundRectanglePVXMedia shown

  bool hasPicture() const { return !picture.isEmpty(); }
  bool mediaChosen() const { return mediaIndex >= 0; }
};

// Edge types, the rows of the edge pop-up.
namespace edgetype {
constexpr int None = 0, Mirror = 1, White = 2, Color = 3;
}
