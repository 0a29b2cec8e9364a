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

int piDogScrollingCanvas::ScrollPositionY() const { return m_bar->value(); }

void piDogScrollingCanvas::SetScrollPositionY(int y) { m_bar->setValue(y); }

int piDogScrollingCanvas::MaxScrollPositionY() const { return m_bar->maximum(); }

void piDogScrollingCanvas::updateScrollBar() {
  const int extent = qMax(0, m_layerSize.height() - height());
  m_bar->setRange(0, extent);
  m_bar->setPageStep(qMax(1, height()));
  m_bar->setSingleStep(20);
  m_bar->setVisible(extent > 0);
  const int w = m_bar->sizeHint().width();
  m_bar->setGeometry(width() - w, 0, w, height());
}

void piDogScrollingCanvas::paintEvent(QPaintEvent* e) {
  Canvas::paintEvent(e);
  QPainter p(this);
  p.translate(0, -ScrollPositionY());
  emit PaintScrollingLayer(p, QRect(0, ScrollPositionY(), width(), height()));
}

void piDogScrollingCanvas::resizeEvent(QResizeEvent*) {
  updateScrollBar();
  emit Resized();
}

void piDogScrollingCanvas::wheelEvent(QWheelEvent* e) {
  m_bar->setValue(m_bar->value() - e->angleDelta().y() / 2);
  e->accept();
}

void piDogScrollingCanvas::mousePressEvent(QMouseEvent* e) {
  Canvas::mousePressEvent(e);
  const QPoint pt = e->position().toPoint();
  emit MouseDownScrollingLayer(pt.x(), pt.y() + ScrollPositionY());
}

void piDogScrollingCanvas::closeEvent(QCloseEvent* e) {
  emit Close();
  Canvas::closeEvent(e);
}
