/*
 * Keeps the scroll position in one place, the value of m_bar, which the wheel, code and the bar
 * itself change. A change of that value asks for a repaint, and paintEvent shifts the painter by
 * it before emitting PaintScrollingLayer. updateScrollBar has to run after the layer's size, the
 * view's size or the built-in setting changes, as the bar's range, place and visibility follow
 * from them.
 */
#include "platform/ScrollingCanvas.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

piDogScrollingCanvas::piDogScrollingCanvas(QWidget* parent)
    : Canvas(parent), m_bar(new QScrollBar(Qt::Vertical, this)) {
  m_bar->hide();
  connect(m_bar, &QScrollBar::valueChanged, this, [this](int) { update(); });
}

void piDogScrollingCanvas::SetScrollingLayerSize(const QSize& size) {
  m_layerSize = size;
  updateScrollBar();
  update();
}

int piDogScrollingCanvas::ScrollPositionY() const {
  return m_bar->value();
}

void piDogScrollingCanvas::SetScrollPositionY(int y) {
  m_bar->setValue(y);
}

int piDogScrollingCanvas::MaxScrollPositionY() const {
  return m_bar->maximum();
}

void piDogScrollingCanvas::SetBuiltInScrollers(bool on) {
  m_builtInScrollers = on;
  updateScrollBar();
  update();
}

void piDogScrollingCanvas::SetUseNativeScrollers(bool on) {
  m_nativeScrollers = on;
  update();
}

int piDogScrollingCanvas::ViewWidth() const {
  const bool reserve = m_nativeScrollers && m_bar->isVisibleTo(this);
  return qMax(0, width() - (reserve ? m_bar->width() : 0));
}

void piDogScrollingCanvas::updateScrollBar() {
  // The range lives in the bar even while it is hidden: the wheel and code
  // still scroll.
  const int extent = qMax(0, m_layerSize.height() - height());
  // A layer 1000 high in a view of 300 gives 0..700; setRange pulls a value beyond the new end
  // back into it.
  m_bar->setRange(0, extent);
  m_bar->setPageStep(qMax(1, height()));
  m_bar->setSingleStep(20);
  m_bar->setVisible(m_builtInScrollers && extent > 0);
  const int w = m_bar->sizeHint().width();
  m_bar->setGeometry(width() - w, 0, w, height());
}

void piDogScrollingCanvas::paintEvent(QPaintEvent* e) {
  if (BackgroundColor.isValid()) {
    // The block ends this painter before another starts, as a widget takes one active painter at a
    // time.
    QPainter bg(this);
    bg.fillRect(rect(), BackgroundColor);
  }
  Canvas::paintEvent(e);
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform, Interpolation);
  p.setClipRect(QRect(0, 0, ViewWidth(), height()));
  p.translate(0, -ScrollPositionY());
  emit PaintScrollingLayer(p, QRect(0, ScrollPositionY(), ViewWidth(), height()));
}

void piDogScrollingCanvas::resizeEvent(QResizeEvent*) {
  updateScrollBar();
  emit Resized();
}

void piDogScrollingCanvas::wheelEvent(QWheelEvent* e) {
  // A usual wheel notch is 120, so it moves 60 pixels; the bar stops at its ends.
  m_bar->setValue(m_bar->value() - e->angleDelta().y() / 2);
  e->accept();
}

void piDogScrollingCanvas::mousePressEvent(QMouseEvent* e) {
  Canvas::mousePressEvent(e);
  const QPoint pt = e->position().toPoint();
  // With the layer scrolled by 200, a press at y 40 is reported as 240.
  emit MouseDownScrollingLayer(pt.x(), pt.y() + ScrollPositionY());
}

void piDogScrollingCanvas::closeEvent(QCloseEvent* e) {
  emit Close();
  Canvas::closeEvent(e);
}
