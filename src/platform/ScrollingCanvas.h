#pragma once
#include "platform/Controls.h"

class QScrollBar;

// A canvas with a scrolling layer: the layer is taller than the view and is
// painted through PaintScrollingLayer with the painter already offset by the
// scroll position. A vertical scroll bar on the right moves it, unless the
// built-in scrollers are off; the wheel and code scroll it either way.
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

  // Fills the view behind the layer; an invalid colour fills nothing.
  QColor BackgroundColor{Qt::black};
  // Smooth scaling of pictures drawn on the layer.
  bool Interpolation = false;
  bool BuiltInScrollers() const { return m_builtInScrollers; }
  void SetBuiltInScrollers(bool on);
  // Reserves room at the right edge for the scroll bar while it shows.
  bool UseNativeScrollers() const { return m_nativeScrollers; }
  void SetUseNativeScrollers(bool on);
  // Width of the view left for the layer.
  int ViewWidth() const;

  // Kept with the design's values; this kit has no sideways scrolling,
  // gliding or zoom for them to steer yet.
  bool DisableHorizontalBounce = false;
  double ScrollToDuration = 0.5;
  double MaxZoom = -1;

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
  bool m_builtInScrollers = true;
  bool m_nativeScrollers = false;
};
