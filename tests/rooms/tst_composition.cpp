/*
 * Checks the arithmetic of placing an artwork on a room photo: its size and place, what is then
 * drawn, how the picture is fitted and dragged in the view, and how a measured distance gives the
 * room's width. Many cases start from loft(), change a few inputs and compare the layout's
 * numbers, the calls seen by a RecordingDevice or the pixels of a composed image. Places are the
 * artwork's centre in photo pixels, and an x of 0 means not placed yet, a rule shared by the
 * layout, room change and drag cases.
 */
#include <QPainter>
#include <QtTest>
#include <cmath>

#include "RecordingPainter.h"
#include "rooms/Calibration.h"
#include "rooms/Composition.h"
#include "rooms/RoomView.h"
#include "support/ProcMemory.h"
#include "support/TestEnv.h"

using namespace roomcomposition;

namespace {
// The room photo Loft*%400.jpg of 3000 x 2000 and an artwork of 1200 x 800.
Input loft() {
  // These inputs give 3000 / 400 = 7.5 photo pixels per centimetre. Times 60 and the scale 984 /
  // 865 this makes 511.9, so an artwork 511 pixels wide, the number that many cases below rest on.
  Input in;
  in.photo = QSize(3000, 2000);
  in.art = QSize(1200, 800);
  in.roomWidthCm = 400;
  in.printWidth = 60;
  in.printHeight = 40;
  return in;
}

// Paints the layout at full size onto the recording device.
QVector<DrawnImage> drawn(const Layout& l, const QSize& art) {
  // The engine notes rectangles and sizes and reads no pixels, so an 8 x 8 room will do for a 3000
  // x 2000 photo and the images need no filling. The artwork has its real size, because source
  // rectangles are counted in its pixels.
  RecordingDevice device(l.photo);
  {
    QPainter g(&device);
    QImage room(8, 8, QImage::Format_RGB32);
    QImage picture(art, QImage::Format_RGB32);
    QImage shadow(20, 20, QImage::Format_ARGB32_Premultiplied);
    paint(g, room, picture, l.artSource, shadow, l, 1.0);
  }
  return device.engine.images;
}

// The bound is absolute and strict. A NaN makes the comparison false, so an undefined result fails
// the check.
bool near(double a, double b, double eps = 0.001) {
  return std::abs(a - b) < eps;
}
}  // namespace

class CompositionTest : public QObject {
  Q_OBJECT
 private slots:
  // The artwork's drawn size and its shadow, as a recording painter sees them.
  void drawnSizes_data() {
    QTest::addColumn<bool>("metric");
    QTest::addColumn<double>("printWidth");
    QTest::addColumn<double>("printHeight");
    QTest::addColumn<bool>("canvas");
    QTest::addColumn<double>("remX");
    QTest::addColumn<double>("remY");
    QTest::addColumn<QRectF>("art");  // size only; x, y checked apart
    QTest::addColumn<QRectF>("source");
    QTest::addColumn<QSizeF>("shadow");
    QTest::addColumn<int>("artPixelWidth");
    QTest::addColumn<int>("artPixelHeight");
    // The shadow is expected 5 percent wider and 10 percent higher than the drawn artwork: 511 *
    // 1.05 = 536.55 and 341 * 1.1 = 375.1.
    QTest::newRow("metric 60 x 40") << true << 60.0 << 40.0 << false << 0.0 << 0.0 << QRectF(0, 0, 511, 341)
                                    << QRectF(0, 0, 1200, 800) << QSizeF(536.55, 375.1) << 511 << 341;
    // Only the whole part of the print width counts. With 60.9 taken as it stands the artwork
    // would be 519 pixels wide, not 511.
    QTest::newRow("fraction of print width ignored")
        << true << 60.9 << 40.0 << false << 0.0 << 0.0 << QRectF(0, 0, 511, 341) << QRectF(0, 0, 1200, 800)
        << QSizeF(536.55, 375.1) << 511 << 341;
    // In inches the scale carries a further factor of 2.54: 7.5 * 24 * 984 / 865 * 2.54 = 520.1,
    // cut to 520.
    QTest::newRow("inch 24") << false << 24.0 << 16.0 << false << 0.0 << 0.0 << QRectF(0, 0, 520, 346)
                             << QRectF(0, 0, 1200, 800) << QSizeF(546, 380.6) << 520 << 346;
    // Half of the remainder comes off the drawn face: 349 * 40.5 / 41 = 344.744. The source is
    // cropped evenly on both sides, to 800 * 40 / 40.5 = 790.123, so it begins at (800 - 790.123)
    // / 2 = 4.938.
    QTest::newRow("canvas higher 62 x 41")
        << true << 62.0 << 41.0 << true << 2.0 << 1.0 << QRectF(0, 0, 528, 344.744)
        << QRectF(0, 4.9383, 1200, 790.123) << QSizeF(554.4, 379.218) << 528 << 349;
    // The same on the other axis: 366 * 41.5 / 43 = 353.233 wide, taken from 1200 * 40 / 41.5 =
    // 1156.627 source pixels.
    QTest::newRow("canvas lower 43 x 40")
        << true << 43.0 << 40.0 << true << 3.0 << 0.0 << QRectF(0, 0, 353.233, 238)
        << QRectF(21.6867, 0, 1156.627, 800) << QSizeF(370.894, 261.8) << 366 << 238;
    QTest::newRow("canvas without remainders")
        << true << 60.0 << 40.0 << true << 0.0 << 0.0 << QRectF(0, 0, 511, 341) << QRectF(0, 0, 1200, 800)
        << QSizeF(536.55, 375.1) << 511 << 341;
  }
  void drawnSizes() {
    QFETCH(bool, metric);
    QFETCH(double, printWidth);
    QFETCH(double, printHeight);
    QFETCH(bool, canvas);
    QFETCH(double, remX);
    QFETCH(double, remY);
    QFETCH(QRectF, art);
    QFETCH(QRectF, source);
    QFETCH(QSizeF, shadow);
    QFETCH(int, artPixelWidth);
    QFETCH(int, artPixelHeight);
    Input in = loft();
    in.metric = metric;
    in.printWidth = printWidth;
    in.printHeight = printHeight;
    in.canvas = canvas;
    in.remainderX = remX;
    in.remainderY = remY;
    // The second argument receives the log lines. With {} the layout is worked out just the same.
    const Layout l = layout(in, {});
    QVERIFY(l.ok);
    QCOMPARE(l.artPixelWidth, qint64(artPixelWidth));
    QCOMPARE(l.artPixelHeight, qint64(artPixelHeight));
    const QVector<DrawnImage> calls = drawn(l, in.art);
    // The order matters as much as the number: a shadow drawn after the artwork would lie on top
    // of it.
    QCOMPARE(calls.size(), 3);  // room, shadow, artwork
    QCOMPARE(calls[0].target, QRectF(0, 0, 3000, 2000));
    QVERIFY2(
        near(calls[1].target.width(), shadow.width()) && near(calls[1].target.height(), shadow.height()),
        qPrintable(QString("shadow %1 x %2").arg(calls[1].target.width()).arg(calls[1].target.height())));
    const DrawnImage& a = calls[2];
    QVERIFY2(near(a.target.width(), art.width()) && near(a.target.height(), art.height()),
             qPrintable(QString("art %1 x %2").arg(a.target.width()).arg(a.target.height())));
    QVERIFY2(near(a.source.x(), source.x()) && near(a.source.y(), source.y()) &&
                 near(a.source.width(), source.width()) && near(a.source.height(), source.height()),
             qPrintable(QString("source %1,%2 %3 x %4")
                            .arg(a.source.x())
                            .arg(a.source.y())
                            .arg(a.source.width())
                            .arg(a.source.height())));
    // Shadow and artwork share the top-left corner, centred on the artwork's place.
    QCOMPARE(calls[1].target.topLeft(), a.target.topLeft());
    QCOMPARE(a.target.topLeft(), QPointF(double(l.x0), double(l.y0)));
    // The corner is the centre less half the pixel width, cut to a whole number: 1500 - 255.5 =
    // 1244.5 gives 1244. On a canvas the full pixel width is used here, 366 in the row for 43 x
    // 40, and not the drawn 353.233.
    QCOMPARE(l.x0, qint64(std::trunc(l.xoff - l.artPixelWidth * 0.5)));
  }

  void firstPlacement() {
    Input in = loft();
    const Layout l = layout(in, {});
    QCOMPARE(l.xoff, qint64(1500));  // middle of the photo
    QCOMPARE(l.yoff, qint64(666));   // a third from the top
    QCOMPARE(l.x0, qint64(1244));
    QCOMPARE(l.y0, qint64(495));
    // An x other than 0 marks a place already chosen, and then even a y of 0 is kept. With x at 0
    // the whole place counts as unset, so the 100 in y gives way to 666.
    in.xoff = 250;
    in.yoff = 0;
    const Layout kept = layout(in, {});
    QCOMPARE(kept.xoff, qint64(250));
    QCOMPARE(kept.yoff, qint64(0));
    in.xoff = 0;
    in.yoff = 100;
    QCOMPARE(layout(in, {}).yoff, qint64(666));
  }

  void scales_data() {
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<double>("scf");
    // The scale is 984 over the width at which the photo fits 984 x 577. For this landscape photo
    // that width is cut to whole pixels, from 577 * 1.5 = 865.5 to 865. The portrait row's 2.55806
    // is 984 / 384.667, with no cut.
    QTest::newRow("landscape") << QSize(3000, 2000) << true << 984.0 / 865;
    QTest::newRow("landscape, inch") << QSize(3000, 2000) << false << 984 * 2.54 / 865;
    QTest::newRow("portrait") << QSize(2000, 3000) << true << 2.55806;
    QTest::newRow("portrait, inch") << QSize(2000, 3000) << false << 2.55806 * 2.54;
    QTest::newRow("square is portrait") << QSize(1000, 1000) << true << 984.0 / 577;
    QTest::newRow("design proportions") << QSize(984, 577) << true << 1.0;
    // Wider in proportion than 984 x 577, so the photo takes the full width of 984 and the scale
    // is 1.
    QTest::newRow("wide panorama") << QSize(4000, 1000) << true << 1.0;
  }
  void scales() {
    QFETCH(QSize, photo);
    QFETCH(bool, metric);
    QFETCH(double, scf);
    // The tolerance is narrow enough to tell 984 / 865 = 1.13757 from 984 / 865.5 = 1.13692.
    QVERIFY2(near(roomcomposition::scf(photo, metric), scf, 0.0001),
             qPrintable(QString::number(roomcomposition::scf(photo, metric), 'g', 8)));
  }

  // Nothing undefined reaches a size: each refusal leaves the picture as it was.
  void refusals_data() {
    // The number picks the input that refusals() changes in its switch. For 4, 5 and 6 the value
    // column is not used.
    QTest::addColumn<int>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("room width 0") << 0 << 0.0;
    QTest::newRow("room width negative") << 0 << -5.0;
    QTest::newRow("print width 0") << 1 << 0.0;
    // The whole part of 0.6 is 0, and the layout works with the whole part.
    QTest::newRow("print width below 1") << 1 << 0.6;
    QTest::newRow("print width negative") << 1 << -60.0;
    QTest::newRow("print width NaN") << 1 << std::nan("");
    QTest::newRow("print width infinite") << 1 << HUGE_VAL;
    QTest::newRow("print width 1e21") << 1 << 1e21;
    QTest::newRow("print width 123456789012") << 1 << 123456789012.0;
    QTest::newRow("canvas, height 0") << 2 << 0.0;
    QTest::newRow("canvas, height negative") << 2 << -1.0;
    // Half of 120 is more than the print's width of 43, so the drawn face would have a negative
    // width.
    QTest::newRow("canvas, remainder eats the face") << 3 << 120.0;
    QTest::newRow("no photo") << 4 << 0.0;
    QTest::newRow("no artwork") << 5 << 0.0;
    QTest::newRow("artwork below a pixel") << 6 << 0.0;
  }
  void refusals() {
    QFETCH(int, field);
    QFETCH(double, value);
    Input in = loft();
    switch (field) {
      case 0:
        in.roomWidthCm = qint64(value);
        break;
      case 1:
        in.printWidth = value;
        break;
      case 2:
        in.canvas = true;
        in.printHeight = value;
        break;
      case 3:
        in.canvas = true;
        in.printWidth = 43;
        in.remainderX = value;
        break;
      case 4:
        in.photo = QSize();
        break;
      case 5:
        in.art = QSize();
        break;
      case 6:
        // 3000 / 900000 * 1 * 984 / 865 is about 0.004 pixel, so inputs that are positive by
        // themselves still leave no artwork to draw.
        in.roomWidthCm = 900000;
        in.printWidth = 1;
        break;
    }
    QStringList log;
    const Layout l = layout(in, [&](const QString& s) { log << s; });
    QVERIFY(!l.ok);
    QVERIFY(!l.problem.isEmpty());
    QVERIFY(log.last().startsWith("CreateRoom kept the picture: "));
    // A refused layout has to give a null picture even when room and artwork are proper images,
    // which tells the caller that there is nothing new to show.
    Composer c;
    QVERIFY(c.compose(QImage(3000, 2000, QImage::Format_RGB32), QImage(1200, 800, QImage::Format_RGB32),
                      QImage(), l, QSize(865, 577))
                .isNull());
  }

  // The same room at two view sizes: the artwork covers the same part of the photo.
  void sameRatioAtAnyViewSize() {
    const Layout l = layout(loft(), {});
    QImage room(3000, 2000, QImage::Format_RGB32);
    room.fill(Qt::white);
    QImage art(1200, 800, QImage::Format_RGB32);
    art.fill(Qt::black);
    // One Composer serves the three sizes in turn, so whatever it may keep from one size must not
    // show in the next. The shadow is passed as an empty image, so that the dark pixels are the
    // artwork's.
    Composer c;
    for (const QSize& out : {QSize(865, 577), QSize(1730, 1153), QSize(432, 288)}) {
      const QImage picture = c.compose(room, art, QImage(), l, out);
      QCOMPARE(picture.size(), out);
      int dark = 0;
      // Counts the dark pixels along the row through the artwork's centre. At 865 x 577 this is
      // row 666 * 577 / 2000 = 192, where about 865 * 511 / 3000 = 147 are expected. A difference
      // of less than three view pixels passes.
      for (int x = 0; x < out.width(); ++x)
        dark += qGray(picture.pixel(x, int(l.yoff * out.height() / 2000.0))) < 128;
      QVERIFY2(std::abs(dark / double(out.width()) - 511.0 / 3000) < 3.0 / out.width(),
               qPrintable(QString("%1 of %2").arg(dark).arg(out.width())));
    }
  }

  // Only what falls within the bounds is drawn, from the matching source.
  void visibleParts_data() {
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<QRectF>("source");
    QTest::addColumn<QRectF>("shownTarget");
    QTest::addColumn<QRectF>("shownSource");
    const QRectF art(0, 0, 1200, 800);
    QTest::newRow("inside") << QRectF(100, 50, 600, 400) << art << QRectF(100, 50, 600, 400) << art;
    // On both axes half of the 600 x 400 target lies outside, so the source also begins at half of
    // its 1200 x 800.
    QTest::newRow("over the left and top")
        << QRectF(-300, -200, 600, 400) << art << QRectF(0, 0, 300, 200) << QRectF(600, 400, 600, 400);
    // 300 of 600 columns and 300 of 400 rows remain, which is 600 x 600 of the source.
    QTest::newRow("over the right and bottom")
        << QRectF(700, 300, 600, 400) << art << QRectF(700, 300, 300, 300) << QRectF(0, 0, 600, 600);
    // The crop's own origin has to be added: 20 + 100 / 200 * 400 = 220.
    QTest::newRow("a crop source") << QRectF(-100, 0, 200, 100) << QRectF(20, 10, 400, 200)
                                   << QRectF(0, 0, 100, 100) << QRectF(220, 10, 200, 200);
    // A room 1 cm wide: the print covers the bounds a thousand times over.
    QTest::newRow("far larger than the bounds") << QRectF(-299500, -210000, 600000, 420000) << art
                                                << QRectF(0, 0, 1000, 600) << QRectF(599, 400, 2, 1.142857);
    // Begins exactly where the bounds of 1000 end, so touching counts as outside.
    QTest::newRow("outside") << QRectF(1000, 0, 50, 50) << art << QRectF() << QRectF();
  }
  void visibleParts() {
    QFETCH(QRectF, target);
    QFETCH(QRectF, source);
    QFETCH(QRectF, shownTarget);
    QFETCH(QRectF, shownSource);
    const Visible v = visiblePart(target, source, QRectF(0, 0, 1000, 600));
    QCOMPARE(v.target.isEmpty(), shownTarget.isEmpty());
    // With nothing to draw the source has no meaning and is not compared.
    if (shownTarget.isEmpty()) return;
    QCOMPARE(v.target, shownTarget);
    // Sizes are held to 1e-5 because the visible part of the source can be tiny: 1000 of 600000
    // target pixels are 2 of the 1200 in the source.
    QVERIFY2(near(v.source.x(), shownSource.x()) && near(v.source.y(), shownSource.y()) &&
                 near(v.source.width(), shownSource.width(), 1e-5) &&
                 near(v.source.height(), shownSource.height(), 1e-5),
             qPrintable(QString("%1,%2 %3 x %4")
                            .arg(v.source.x())
                            .arg(v.source.y())
                            .arg(v.source.width())
                            .arg(v.source.height())));
  }

  // A room width down to 1 cm, or a print 15,240 cm wide (a 1-dpi answer):
  // the composition draws only what is on the photo, in the picture's own
  // time and memory, and the artwork covers what it should.
  void boundedWhateverTheWidth_data() {
    QTest::addColumn<qint64>("roomWidth");
    QTest::addColumn<double>("printWidth");
    QTest::addColumn<QSize>("art");
    QTest::addColumn<bool>("covers");  // the artwork covers the whole photo
    // 3000 / 250 * 100 * 984 / 865 = 1365 pixels on a photo of 3000, so the corner stays free.
    // With a room of 5 cm the artwork is 68254 pixels wide and covers everything.
    QTest::newRow("room 250, print 100") << qint64(250) << 100.0 << QSize(1000, 700) << false;
    QTest::newRow("room 5, print 100") << qint64(5) << 100.0 << QSize(1000, 700) << true;
    QTest::newRow("room 1, print 100") << qint64(1) << 100.0 << QSize(1000, 700) << true;
    QTest::newRow("room 250, print 15240") << qint64(250) << 15240.0 << QSize(600, 400) << true;
  }
  void boundedWhateverTheWidth() {
    QFETCH(qint64, roomWidth);
    QFETCH(double, printWidth);
    QFETCH(QSize, art);
    QFETCH(bool, covers);
    Input in = loft();
    in.art = art;
    in.roomWidthCm = roomWidth;
    in.printWidth = printWidth;
    // Keeps the print in the artwork's proportions, so that the width is the one thing a row
    // varies.
    in.printHeight = printWidth * art.height() / art.width();
    const Layout l = layout(in, {});
    QVERIFY(l.ok);
    // What the full-size paint asks of the painter stays on the photo.
    const QRectF photo(QPointF(0, 0), QSizeF(l.photo));
    // Room, shadow and artwork go through the same checks. The source limit bears on the artwork,
    // since the 8 x 8 room and the 20 x 20 shadow are smaller anyway.
    for (const DrawnImage& d : drawn(l, art)) {
      QVERIFY2(photo.contains(d.target),
               qPrintable(QString("%1 x %2").arg(d.target.width()).arg(d.target.height())));
      QVERIFY(d.source.width() <= art.width() && d.source.height() <= art.height());
    }
    QImage room(l.photo, QImage::Format_RGB32);
    room.fill(Qt::white);
    QImage picture(art, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // Started after the test's own images exist, so that these do not count as growth caused by
    // the composition.
    const procmemory::PeakWatch peak;
    QElapsedTimer clock;
    clock.start();
    Composer c;
    const QImage view = c.compose(room, picture, QImage(), l, QSize(865, 577));
    // A second Composer, so that the full-size picture owes nothing to the first. The limits on
    // time and memory cover both compositions together.
    const QImage full = Composer().compose(room, picture, QImage(), l, l.photo);
    const qint64 ms = clock.elapsed();
    PROCMEMORY_VERIFY_GROWN_BELOW(peak, 120);
    QVERIFY2(ms < 5000, qPrintable(QString("%1 ms").arg(ms)));
    QCOMPARE(view.size(), QSize(865, 577));
    QCOMPARE(full.size(), l.photo);
    for (const QImage& out : {view, full}) {
      const QPoint corner(0, 0), middle(out.width() / 2, out.height() / 2);
      // The middle is covered in every row of the table, so it is the corner that tells a covering
      // artwork from a smaller one.
      QCOMPARE(qGray(out.pixel(middle)) < 128, true);
      QCOMPARE(qGray(out.pixel(corner)) < 128, covers);
    }
  }

  // The log lines support reads, in their order.
  void logLines() {
    Input in = loft();
    in.previewWidth = 865;
    in.canvasWidth = 984;
    QStringList log;
    QVERIFY(layout(in, [&](const QString& s) { log << s; }).ok);
    const QStringList expected{
        "actualPreviewWidth=865", "scaleFactor=3.46821  (WallArtPic.Width/actualPreviewWidth)",
        "picFrameWidth=60",       "CanvasRoom.width=984",
        "RoomActualWidth=400",    "W=(Roompic.Width/RoomActualWidth)*picFrameWidth*scf"};
    // Other lines may stand between the expected ones: each has to be found further down than the
    // one before. Starting at -1 makes a missing line, which also gives -1, fail the same
    // comparison.
    int at = -1;
    for (const QString& line : expected) {
      const int next = log.indexOf(line);
      QVERIFY2(next > at, qPrintable(line + " in " + log.join(" | ")));
      at = next;
    }
    QVERIFY(log.indexOf(QRegularExpression("^scf=")) < log.indexOf("CanvasRoom.width=984"));
    QVERIFY(log.contains("ArtPixel Dimensions: 511 x 341"));
    // Before the view's first paint there is no scale to tell.
    in.previewWidth = 0;
    log.clear();
    QVERIFY(layout(in, [&](const QString& s) { log << s; }).ok);
    QVERIFY(log.contains("scaleFactor=0  (WallArtPic.Width/actualPreviewWidth)"));
  }

  // The artwork keeps its place in the view when another room is chosen,
  // unless that place is off the new photo.
  void roomChangeKeepsThePlace_data() {
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("after");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::addColumn<qint64>("keptX");
    QTest::addColumn<qint64>("keptY");
    const QSize loft(3000, 2000);
    QTest::newRow("same size") << loft << loft << qint64(1200) << qint64(500) << qint64(1200) << qint64(500);
    QTest::newRow("smaller, same shape")
        << loft << QSize(1500, 1000) << qint64(1200) << qint64(500) << qint64(600) << qint64(250);
    QTest::newRow("larger, same shape")
        << loft << QSize(6000, 4000) << qint64(1200) << qint64(500) << qint64(2400) << qint64(1000);
    // The place is kept as seen in the view, so the factor comes from the two fits: 2000 / 577
    // photo pixels per view pixel before and 1500 / 577 after. That is 0.75, and 500 becomes 375.
    QTest::newRow("smaller portrait, still on it")
        << loft << QSize(1000, 1500) << qint64(500) << qint64(500) << qint64(375) << qint64(375);
    // 2500 * 0.75 = 1875 lies beyond the new width of 1000, so both axes return to 0, the mark for
    // not placed.
    QTest::newRow("smaller portrait, off it: placed anew")
        << loft << QSize(1000, 1500) << qint64(2500) << qint64(500) << qint64(0) << qint64(0);
    // A y without an x is no place, so the 300 is dropped and not scaled.
    QTest::newRow("not placed stays so")
        << loft << QSize(1500, 1000) << qint64(0) << qint64(300) << qint64(0) << qint64(0);
  }
  void roomChangeKeepsThePlace() {
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    const roomview::Offset kept = roomview::onNewPhoto({x, y}, before, after, QSize(984, 577));
    QTEST(kept.x, "keptX");
    QTEST(kept.y, "keptY");
  }

  void fit_data() {
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("byHeight");
    QTest::addColumn<int>("left");
    QTest::newRow("equal proportions fit by width")
        << QSize(984, 577) << QSize(984, 577) << 984 << 577 << false << 0;
    // Widths are cut, not rounded: 577 * 800 / 600 = 769.3 gives 769, and (984 - 769) / 2 = 107.5
    // gives a left edge of 107.
    QTest::newRow("800 x 600 by height") << QSize(984, 577) << QSize(800, 600) << 769 << 577 << true << 107;
    QTest::newRow("640 x 360 by width") << QSize(984, 577) << QSize(640, 360) << 984 << 553 << false << 0;
    QTest::newRow("3000 x 2000") << QSize(984, 577) << QSize(3000, 2000) << 865 << 577 << true << 59;
    QTest::newRow("larger window") << QSize(1800, 900) << QSize(3000, 2000) << 1350 << 900 << true << 225;
    QTest::newRow("empty canvas") << QSize(0, 0) << QSize(3000, 2000) << 0 << 0 << false << 0;
    // An empty picture gives a fit of 0 x 0 instead of a division by zero, and its left edge then
    // falls on the middle of the canvas, 984 / 2 = 492.
    QTest::newRow("empty picture") << QSize(984, 577) << QSize() << 0 << 0 << false << 492;
  }
  void fit() {
    QFETCH(QSize, canvas);
    QFETCH(QSize, picture);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, byHeight);
    QFETCH(int, left);
    const roomview::Fit f = roomview::fitInto(canvas, picture);
    QCOMPARE(f.width, w);
    QCOMPARE(f.height, h);
    QCOMPARE(f.byHeight, byHeight);
    QCOMPARE(roomview::centredLeft(canvas.width(), f.width), left);
  }

  void viewPaint_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("ellipses");
    QTest::addColumn<int>("lines");
    // The first point brings two ellipses, the second two more and a line. A mode without a
    // meaning here, such as 7, draws the picture alone.
    QTest::newRow("normal") << 0 << 0 << 0;
    QTest::newRow("first point") << 1 << 2 << 0;
    QTest::newRow("second point") << 2 << 4 << 1;
    QTest::newRow("other") << 7 << 0 << 0;
  }
  void viewPaint() {
    QFETCH(int, mode);
    QFETCH(int, ellipses);
    QFETCH(int, lines);
    RecordingDevice device(QSize(984, 577));
    QImage picture(800, 600, QImage::Format_RGB32);
    const roomview::Fit f = roomview::fitInto(QSize(984, 577), picture.size());
    {
      QPainter g(&device);
      // 107 is the left edge that fit_data expects for an 800 x 600 picture, and the recorded
      // target has to begin there.
      roomview::paint(g, picture, f, 107, mode, QPoint(30, 40), 90);
    }
    QCOMPARE(device.engine.images.size(), 1);
    QCOMPARE(device.engine.images[0].target, QRectF(107, 0, 769, 577));
    QCOMPARE(device.engine.ellipses, ellipses);
    QCOMPARE(device.engine.lines, lines);
  }

  void drag_data() {
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<qint64>("nx");
    QTest::addColumn<qint64>("ny");
    QTest::addColumn<QString>("held");  // the axes an edge held: the next step is measured from there
    // 3000 x 2000 photo drawn 1000 wide: 3 photo pixels per view pixel; art 600 x 400.
    QTest::newRow("10 right") << qint64(1500) << qint64(600) << 10 << 0 << qint64(1530) << qint64(600)
                              << QStringLiteral("");
    QTest::newRow("up and left") << qint64(1500) << qint64(600) << -5 << -7 << qint64(1485) << qint64(579)
                                 << QStringLiteral("");
    // Half the artwork's width is 300, so its centre may go as far as 3000 - 300 = 2700. The step
    // asks for 2650 + 100 * 3 = 2950 and is held there.
    QTest::newRow("stops at the right edge")
        << qint64(2650) << qint64(600) << 100 << 0 << qint64(2700) << qint64(600) << QStringLiteral("x");
    // A place already past the limit is neither pushed further out nor pulled back to 2700.
    QTest::newRow("beyond right stays")
        << qint64(2800) << qint64(600) << 10 << 0 << qint64(2800) << qint64(600) << QStringLiteral("x");
    QTest::newRow("back from the right")
        << qint64(2700) << qint64(600) << -10 << 0 << qint64(2670) << qint64(600) << QStringLiteral("");
    QTest::newRow("stops at the bottom")
        << qint64(1500) << qint64(1700) << 0 << 50 << qint64(1500) << qint64(1800) << QStringLiteral("y");
    // 20 - 50 * 3 = -130 is held at 1 and not at 0, because an x of 0 means not placed and the
    // next layout would move the artwork to the middle.
    QTest::newRow("left edge keeps 1")
        << qint64(20) << qint64(600) << -50 << 0 << qint64(1) << qint64(600) << QStringLiteral("x");
    QTest::newRow("top edge keeps 1")
        << qint64(1500) << qint64(5) << 0 << -50 << qint64(1500) << qint64(1) << QStringLiteral("y");
    // 30 - 10 * 3 is exactly 0, so reaching 0 has to be held just like passing it.
    QTest::newRow("exactly to 0 keeps 1")
        << qint64(30) << qint64(30) << -10 << -10 << qint64(1) << qint64(1) << QStringLiteral("xy");
  }
  void drag() {
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(qint64, nx);
    QFETCH(qint64, ny);
    QFETCH(QString, held);
    // One step from a press at (100, 100) with the artwork at (x, y).
    const roomview::DragAnchor press{QPoint(100, 100), {x, y}};
    const roomview::DragStep step =
        roomview::dragTo(press, {x, y}, QPoint(100 + dx, 100 + dy), 3.0, QSize(3000, 2000), 600, 400);
    QCOMPARE(step.offset.x, nx);
    QCOMPARE(step.offset.y, ny);
    const bool heldX = held.contains('x'), heldY = held.contains('y');
    // A held axis gets a new anchor made of the present pointer and the held place, while a free
    // axis keeps the one from the press. The two axes are independent of each other.
    QCOMPARE(step.anchor.pointer, QPoint(heldX ? 100 + dx : 100, heldY ? 100 + dy : 100));
    QCOMPARE(step.anchor.offset.x, heldX ? nx : x);
    QCOMPARE(step.anchor.offset.y, heldY ? ny : y);
  }

  // The artwork stays under the pointer, to within one photo pixel, at every
  // step of a drag, whatever the photo's size, the view's size and the
  // length of the steps.
  void dragFollowsThePointer_data() {
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("stepLength");
    const QSize photos[] = {{300, 200}, {1200, 800}, {1600, 1067}, {6000, 4000}};
    const QSize canvases[] = {{984, 577}, {1391, 803}};
    for (const QSize& photo : photos)
      for (const QSize& canvas : canvases)
        for (const int step : {1, 3, 37}) {
          const QByteArray name =
              QByteArray::number(photo.width()) + "x" + QByteArray::number(photo.height()) + " in " +
              QByteArray::number(canvas.width()) + "x" + QByteArray::number(canvas.height()) +
              (step == 1 ? " slow" : " steps of ") + (step == 1 ? QByteArray() : QByteArray::number(step));
          QTest::newRow(name.constData()) << photo << canvas << step;
        }
  }
  void dragFollowsThePointer() {
    QFETCH(QSize, photo);
    QFETCH(QSize, canvas);
    QFETCH(int, stepLength);
    const roomview::Fit fit = roomview::fitInto(canvas, photo);
    // Photo pixels per view pixel: for a 300 x 200 photo in the smaller canvas 300 / 865 = 0.35. A
    // pointer step of 1 is then less than one photo pixel, so adding up whole pixels step by step
    // would lose the pointer, which measuring from the anchor avoids.
    const double k = double(photo.width()) / fit.width;
    // An artwork a fifth of the photo wide, placed as the first composition places it.
    const qint64 artW = photo.width() / 5, artH = photo.height() / 5;
    const roomview::Offset start{photo.width() / 2, photo.height() / 3};
    // Pressed a little off the artwork's centre, so that only the pointer's movement, and not its
    // position, may set the place.
    const QPoint pressAt(fit.width / 2 + 3, fit.height / 3 - 2);
    // Right and down, then back left and up, then diagonally; never to an edge.
    const QPoint path[] = {pressAt + QPoint(fit.width / 5, fit.height / 7),
                           pressAt + QPoint(-fit.width / 6, -fit.height / 9),
                           pressAt + QPoint(fit.width / 8 + 1, -fit.height / 10)};
    roomview::DragAnchor anchor{pressAt, start};
    roomview::Offset now = start;
    QPoint pointer = pressAt;
    int steps = 0;
    for (const QPoint& to : path) {
      while (pointer != to) {
        const QPoint d = to - pointer;
        // Each axis moves by at most stepLength and gets 0 once it has arrived, so the pointer
        // lands exactly on the goal and the loop ends.
        pointer += QPoint(qBound(-stepLength, d.x(), stepLength), qBound(-stepLength, d.y(), stepLength));
        const roomview::DragStep step = roomview::dragTo(anchor, now, pointer, k, photo, artW, artH);
        anchor = step.anchor;
        now = step.offset;
        ++steps;
        // The wanted place is worked out from the press alone and not from the step before, so an
        // error that grows along the way would soon pass the one pixel allowed.
        const double wantX = start.x + (pointer.x() - pressAt.x()) * k;
        const double wantY = start.y + (pointer.y() - pressAt.y()) * k;
        QVERIFY2(std::abs(now.x - wantX) <= 1 && std::abs(now.y - wantY) <= 1,
                 qPrintable(QStringLiteral("step %1: pointer (%2, %3) artwork (%4, %5) wanted (%6, %7)")
                                .arg(steps)
                                .arg(pointer.x())
                                .arg(pointer.y())
                                .arg(now.x)
                                .arg(now.y)
                                .arg(wantX)
                                .arg(wantY)));
      }
    }
    // Makes sure that the loop above really ran and that its checks were made.
    QVERIFY(steps >= 3);
  }

  // Held at an edge, the artwork follows the pointer back at once, and from
  // then on stays at the same distance from it.
  void dragAfterAnEdge() {
    const QSize photo(1600, 1067);
    // A 1600 x 1067 photo is drawn 865 wide in a 984 x 577 canvas, so a view pixel is 1.85 photo
    // pixels. The 640 pixels to the edge are used up after about 346 of the 500 steps, and the
    // others push against it.
    const double k = 1600.0 / 865;
    const roomview::Offset start{800, 355};
    roomview::DragAnchor anchor{QPoint(400, 200), start};
    roomview::Offset now = start;
    // Far right in slow steps: held where the right edges meet (1600 - 160).
    for (int x = 401; x <= 900; ++x) {
      const roomview::DragStep step = roomview::dragTo(anchor, now, QPoint(x, 200), k, photo, 320, 213);
      anchor = step.anchor;
      now = step.offset;
    }
    QCOMPARE(now.x, qint64(1440));
    QCOMPARE(now.y, qint64(355));
    // Back 100 view pixels: 185 photo pixels at once.
    for (int x = 899; x >= 800; --x) {
      const roomview::DragStep step = roomview::dragTo(anchor, now, QPoint(x, 200), k, photo, 320, 213);
      anchor = step.anchor;
      now = step.offset;
    }
    // 1440 - 185 = 1255. Measured from the first press, the pointer at 800 would still ask for 800
    // + 400 * 1.85 = 1540, and the artwork would not have left the edge.
    QVERIFY2(std::abs(now.x - (1440 - 100 * k)) <= 1, qPrintable(QString::number(now.x)));
  }

  void calibrate_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<double>("distance");
    QTest::addColumn<qint64>("preview");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<qint64>("width");  // -1: none
    // The preview's width over the measured distance, times the real size: 984 / 123 * 50 = 400.
    QTest::newRow("984 / 123 x 50") << 50.0 << true << 123.0 << qint64(984) << QSize(984, 577) << qint64(400);
    // 865 / 123 * 50 is only 351.6. The scale 984 / 865, the same as in the layout, brings it back
    // to 400, so the result does not depend on the photo's size.
    QTest::newRow("same on a 3000 x 2000 photo")
        << 50.0 << true << 123.0 << qint64(865) << QSize(3000, 2000) << qint64(400);
    QTest::newRow("twice the window")
        << 50.0 << true << 246.0 << qint64(1731) << QSize(3000, 2000) << qint64(400);
    // 984 / 100 * 33.3 = 327.67 is cut to 327, not rounded.
    QTest::newRow("33.3 over 100") << 33.3 << true << 100.0 << qint64(984) << QSize(984, 577) << qint64(327);
    // 19.685 inches are 49.9999 cm, so the result stays just below 400 and is cut to 399.
    QTest::newRow("inches") << 19.685 << false << 123.0 << qint64(984) << QSize(984, 577) << qint64(399);
    QTest::newRow("size 0") << 0.0 << true << 123.0 << qint64(984) << QSize(984, 577) << qint64(-1);
    QTest::newRow("size negative") << -3.0 << true << 123.0 << qint64(984) << QSize(984, 577) << qint64(-1);
    QTest::newRow("distance 0") << 50.0 << true << 0.0 << qint64(984) << QSize(984, 577) << qint64(-1);
    QTest::newRow("preview 0") << 50.0 << true << 123.0 << qint64(0) << QSize(984, 577) << qint64(-1);
    QTest::newRow("no photo") << 50.0 << true << 123.0 << qint64(984) << QSize() << qint64(-1);
    QTest::newRow("below 1 cm") << 0.01 << true << 123.0 << qint64(984) << QSize(984, 577) << qint64(-1);
    QTest::newRow("infinite") << HUGE_VAL << true << 123.0 << qint64(984) << QSize(984, 577) << qint64(-1);
  }
  void calibrate() {
    QFETCH(double, size);
    QFETCH(bool, metric);
    QFETCH(double, distance);
    QFETCH(qint64, preview);
    QFETCH(QSize, photo);
    QFETCH(qint64, width);
    const std::optional<qint64> got = calibration::roomWidthCm(size, metric, distance, preview, photo);
    // A result below 1 cm is refused, so -1 cannot be mistaken for a width.
    QCOMPARE(got.value_or(-1), width);
  }

  void clicks_data() {
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("accepted");
    // The distance has to be more than 5 pixels: 3 and 4 give exactly 5 and are refused, while 5
    // and 1 give 5.099 and pass.
    QTest::newRow("3, 4: exactly 5, refused") << 3 << 4 << 5.0 << false;
    QTest::newRow("5, 1: root 26") << 5 << 1 << std::sqrt(26.0) << true;
    QTest::newRow("30, 40") << 30 << 40 << 50.0 << true;
    QTest::newRow("same point") << 0 << 0 << 0.0 << false;
  }
  void clicks() {
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(double, distance);
    QFETCH(bool, accepted);
    const double d = calibration::distance(100, 100, 100 + dx, 100 + dy);
    QVERIFY(near(d, distance, 1e-9));
    QCOMPARE(calibration::accepted(d), accepted);
  }
};

TESSIVO_TEST_MAIN(CompositionTest, QGuiApplication)
#include "tst_composition.moc"
