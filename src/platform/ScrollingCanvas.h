#pragma once
#include "platform/Controls.h"

class QScrollBar;

// A canvas with a scrolling layer: the layer is taller than the view and is
// painted through PaintScrollingLayer with the painter already offset by the
// scroll position. A vertical scroll bar on the right moves it.
class piDogScrollingCanvas : public Canvas {
  Q_OBJECT
public:
  explicit piDogScrollingCanvas(QWidget* parent = nullptr);

  QSize ScrollingLayerSize() const { return m_layerSize; }
  void SetScrollingLayerSize(const QSize& size);
  int ScrollPositionY() const;
  void SetScrollPositionY(int y);
  int MaxScrollPositionY() const;
  void Invalidate() { update(); }

signals:
  void PaintScrollingLayer(QPainter& g, const QRect& visibleArea);
  void MouseDownScrollingLayer(int x, int y);
  void Resized();
  void Close();

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void updateScrollBar();
  QScrollBar* m_bar;
  QSize m_layerSize;
};
