#include "mainwindow/WindowFit.h"

namespace windowfit {

QSize fitted(const QSize& design, const QSize& available, const QSize& frame) {
  if (available.isEmpty()) return design;
  const QSize room = available - frame.expandedTo(QSize(0, 0));
  // A frame as large as the screen is no frame to fit.
  if (room.isEmpty()) return design.boundedTo(available);
  return design.boundedTo(room);
}

}  // namespace windowfit
