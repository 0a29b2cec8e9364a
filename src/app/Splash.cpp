#include "app/Splash.h"

#include <QPainter>

OverlayMBS::OverlayMBS(int left, int top, int width, int height, bool windowsNoActivate,
                       bool windowsTopMost)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
  setAttribute(Qt::WA_TranslucentBackground);
  if (windowsTopMost) setWindowFlag(Qt::WindowStaysOnTopHint);
  if (windowsNoActivate) setAttribute(Qt::WA_ShowWithoutActivating);
  setGeometry(left, top, width, height);
}

QImage OverlayMBS::composed() const {
  // The mask's brightness is the picture's alpha: black hides, white shows.
  QImage out = m_pict.convertToFormat(QImage::Format_ARGB32);
  if (!m_mask.isNull() && m_mask.size() == out.size()) {
    const QImage mask = m_mask.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
      auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
      const auto* mk = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      for (int x = 0; x < out.width(); ++x)
        px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), qAlpha(px[x]) * qGray(mk[x]) / 255);
    }
  }
  return out;
}

void OverlayMBS::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(m_alpha);
  p.drawImage(rect(), composed());
}

void OverlayMBS::UpdateShow() {
  show();
  raise();
  repaint();
}

void OverlayMBS::Update() { repaint(); }
