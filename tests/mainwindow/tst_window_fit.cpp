/*
 * Checks the arithmetic that sizes a window: each data row gives the screen's free area, the
 * window frame and the size that windowfit::fitted must return for a 1024 x 790 design.
 */
#include <QTest>

#include "mainwindow/WindowFit.h"
#include "support/TestEnv.h"

// The main window's size on screens of every size: the design where it
// fits, else the screen's available area less the window manager's frame.
class TestWindowFit : public QObject {
  Q_OBJECT
 private slots:
  void fitted_data();
  void fitted();
};

void TestWindowFit::fitted_data() {
  QTest::addColumn<QSize>("available");
  QTest::addColumn<QSize>("frame");
  QTest::addColumn<QSize>("size");
  const QSize design(1024, 790);
  QTest::newRow("large screen") << QSize(1920, 1050) << QSize(4, 30) << design;
  QTest::newRow("exactly the design with its frame") << QSize(1028, 820) << QSize(4, 30) << design;
  // The frame comes off first: 740 - 30 = 710 is below 790, while 1366 - 4 still holds the full
  // 1024.
  QTest::newRow("1366 x 768 with a panel and a title bar")
      << QSize(1366, 740) << QSize(4, 30) << QSize(1024, 710);
  QTest::newRow("1024 x 768: narrower by the borders")
      << QSize(1024, 740) << QSize(4, 30) << QSize(1020, 710);
  // An unset QSize is -1 x -1; it counts as no frame, or the height would come out as 769.
  QTest::newRow("frame not known yet") << QSize(1366, 768) << QSize() << QSize(1024, 768);
  QTest::newRow("no screen known") << QSize() << QSize(4, 30) << design;
  // 20 - 30 leaves no height, so the frame is ignored in both directions.
  QTest::newRow("a frame as large as the screen") << QSize(800, 20) << QSize(4, 30) << QSize(800, 20);
}

void TestWindowFit::fitted() {
  QFETCH(QSize, available);
  QFETCH(QSize, frame);
  QFETCH(QSize, size);
  QCOMPARE(windowfit::fitted(QSize(1024, 790), available, frame), size);
}

TESSIVO_TEST_MAIN(TestWindowFit, QCoreApplication)
#include "tst_window_fit.moc"
