/*
 * Lets a test draw with an ordinary QPainter and read back numbers where another device would give
 * pixels. QPainter asks RecordingDevice for its engine and size, and RecordingEngine appends
 * pictures to a list and counts ellipses and lines. The records add up over the life of the
 * device, so a test takes a new one for each measurement.
 */
#pragma once
// A paint device whose engine records the pictures drawn on it: target
// rectangle, source rectangle and the picture's size, in call order. Tests
// read the composition's numbers from it.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QSize>
#include <QVector>

struct DrawnImage {
  QRectF target;
  QRectF source;
  QSize imageSize;
};

class RecordingEngine : public QPaintEngine {
 public:
  // Claiming all features keeps QPainter from emulating a call by others before the engine sees
  // it.
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  QVector<DrawnImage> images;
  int ellipses = 0;
  int lines = 0;
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  // Transforms, clips and opacity are ignored, so the recorded rectangles are the ones the drawing
  // code passed.
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    images.push_back({r, sr, pm.size()});
  }
  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
    images.push_back({r, sr, image.size()});
  }
  void drawEllipse(const QRectF&) override { ++ellipses; }
  void drawLines(const QLineF*, int count) override { lines += count; }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice {
 public:
  explicit RecordingDevice(QSize size) : m_size(size) {}
  RecordingEngine engine;
  QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return m_size.width();
      case PdmHeight:
        return m_size.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return 0;
      default:
        return 0;
    }
  }

 private:
  QSize m_size;
};
