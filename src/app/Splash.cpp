#include "app/Splash.h"

#include <QPainter>
#include <cstring>

#include "app/Pictures.h"

OverlayMBS::OverlayMBS(int left, int top, int width, int height, bool windowsNoActivate, bool windowsTopMost)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Shown once per run: closed, it goes with its pictures.
  setAttribute(Qt::WA_DeleteOnClose);
  if (windowsTopMost) setWindowFlag(Qt::WindowStaysOnTopHint);
  if (windowsNoActivate) setAttribute(Qt::WA_ShowWithoutActivating);
  setGeometry(left, top, width, height);
}

void OverlayMBS::refreshMasked() {
  const QRect area = m_changed & m_pict.rect();
  m_changed = QRect();
  if (!m_masked.isNull() && area.isEmpty()) return;
  // The mask works pixel by pixel, so a part masked alone comes out the
  // same; a mask of another size is not applied at all, and a picture
  // swapped for one of another size through PictIn is masked whole.
  if (m_masked.isNull() || m_mask.size() != m_pict.size() || m_masked.size() != m_pict.size()) {
    m_masked = Pictures::applyMask(m_pict, m_mask);
    return;
  }
  // Byte for byte: the part must be exactly what masking it all gives.
  const QImage part = Pictures::applyMask(m_pict.copy(area), m_mask.copy(area));
  const int pixelBytes = part.depth() / 8;
  for (int y = 0; y < area.height(); ++y)
    std::memcpy(m_masked.scanLine(area.y() + y) + qsizetype(area.x()) * pixelBytes, part.constScanLine(y),
                size_t(area.width()) * size_t(pixelBytes));
}

void OverlayMBS::paintEvent(QPaintEvent*) {
  refreshMasked();
  QPainter p(this);
  p.setOpacity(m_alpha);
  p.drawImage(rect(), m_masked);
}

void OverlayMBS::UpdateShow() {
  show();
  raise();
  repaint();
}

void OverlayMBS::Update() {
  // Only what changed, when the picture covers the window one to one.
  if (!m_changed.isEmpty() && m_pict.size() == size())
    repaint(m_changed);
  else
    repaint();
}
