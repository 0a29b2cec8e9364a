#include "app/Splash.h"

#include <QPainter>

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

void OverlayMBS::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(m_alpha);
  if (m_masked.isNull()) m_masked = Pictures::applyMask(m_pict, m_mask);
  p.drawImage(rect(), m_masked);
}

void OverlayMBS::UpdateShow() {
  show();
  raise();
  repaint();
}

void OverlayMBS::Update() {
  repaint();
}
