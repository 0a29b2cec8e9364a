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
  if (m_masked.isNull()) {
    m_masked = Pictures::applyMask(m_pict, m_mask);
  } else if (const QRect area = m_changed & m_pict.rect(); !area.isEmpty()) {
    // The mask works pixel by pixel: the part masked alone is the same.
    const QImage part = Pictures::applyMask(m_pict.copy(area), m_mask.copy(area));
    if (m_masked.size() == m_pict.size() && m_mask.size() == m_pict.size() &&
        part.format() == m_masked.format()) {
      // Byte for byte: the part must be exactly what masking it all gives.
      const qsizetype bytes = qsizetype(area.width()) * 4;
      for (int y = 0; y < area.height(); ++y)
        std::memcpy(m_masked.scanLine(area.y() + y) + qsizetype(area.x()) * 4, part.constScanLine(y),
                    size_t(bytes));
    } else {
      m_masked = Pictures::applyMask(m_pict, m_mask);
    }
  }
  m_changed = QRect();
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
  if (!m_masked.isNull() && !m_changed.isEmpty() && m_pict.size() == size())
    repaint(m_changed);
  else
    repaint();
}
