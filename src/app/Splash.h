#pragma once
#include <QImage>
#include <QWidget>

// The start-up splash: a borderless, top-most window showing a picture
// through a mask at an overall opacity. Update and UpdateShow draw at once,
// without waiting for the event loop, since the start-up doesn't return to it.
class OverlayMBS : public QWidget {
  Q_OBJECT
public:
  OverlayMBS(int left, int top, int width, int height, bool windowsNoActivate, bool windowsTopMost);

  QImage& Pict() { return m_pict; }
  void SetPict(const QImage& p) { m_pict = p; }
  QImage& Mask() { return m_mask; }
  void SetMask(const QImage& m) { m_mask = m; }
  double Alpha() const { return m_alpha; }
  void SetAlpha(double a) { m_alpha = a; }

  void UpdateShow();
  void Update();
  void Close() { close(); }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QImage m_pict;
  QImage m_mask;
  double m_alpha = 1.0;
};
