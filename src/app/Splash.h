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

  // Pict() and Mask() hand out the picture or the mask for changing: the
  // masked picture is made again at the next paint.
  QImage& Pict() { return changing(m_pict); }
  // The picture, for a change the caller keeps inside `area` (a painter
  // clipped to it): only that part is masked again and redrawn at the next
  // Update.
  QImage& PictIn(const QRect& area) {
    if (!m_masked.isNull()) m_changed |= area;
    return m_pict;
  }
  const QImage& CurrentPict() const { return m_pict; }
  void SetPict(const QImage& p) { changing(m_pict) = p; }
  QImage& Mask() { return changing(m_mask); }
  void SetMask(const QImage& m) { changing(m_mask) = m; }
  double Alpha() const { return m_alpha; }
  // A new opacity redraws the whole window.
  void SetAlpha(double a) {
    m_alpha = a;
    m_changed = QRect();
    m_masked = QImage();
  }

  void UpdateShow();
  void Update();
  void Close() { close(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage& changing(QImage& part) {
    m_masked = QImage();
    m_changed = QRect();
    return part;
  }
  void refreshMasked();

  QImage m_pict;
  QImage m_mask;
  QImage m_masked;  // m_pict through m_mask, made at the first paint after a change
  QRect m_changed;  // where m_masked is behind m_pict
  double m_alpha = 1.0;
};
