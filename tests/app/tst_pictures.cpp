/*
 * Runs the picture accessors and the splash reading against real PNG files, written into a
 * temporary folder that the resources override makes the program's resources folder. What has been
 * read lives in Pictures and outlasts a single test, so init() and cleanup() reset it around each
 * run. A running count of file reads shows whether a call went to disk or was served from memory.
 * The tests at the end drop the override before their first read and check the shipped resources
 * instead.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "app/Pictures.h"
#include "platform/Folders.h"
#include "platform/ImageFiles.h"
#include "support/TestEnv.h"

using Pictures::Picture;
using Accessor = const Picture& (*)();
// Qt Test carries row values in QVariant, which needs the function pointer type declared as a
// metatype.
Q_DECLARE_METATYPE(Accessor)

namespace {

// One flat colour per file lets a test tell from a single pixel which density was used. The result
// goes back to the caller because a QVERIFY in here would leave just this helper, not the test.
bool writePicture(const QString& path, QSize size, QColor colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  return ImageFiles::writePng(image, path).ok();
}

}  // namespace

class TestPictures : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString file(const QString& name) const { return m_dir.filePath(name); }

 private slots:
  // Qt Test calls this before each test function and before each data row, so rows that reuse a
  // file name do not see files from the row before.
  void init() {
    QDir dir(m_dir.path());
    // entryList() returns a finished list, so removing files while walking it is fine.
    for (const QString& f : dir.entryList(QDir::Files)) dir.remove(f);
    Folders::setResourcesOverride(m_dir.path());
    // Without this, a picture loaded by an earlier test would be returned and the files of the
    // next one would not be looked at.
    Pictures::reset();
  }
  void cleanup() {
    Folders::setResourcesOverride(QString());
    Pictures::reset();
  }

  // Missing files: no picture and another try on every call; once they are
  // there, one read and the same object from then on.
  void missingThenPresent() {
    // The count runs on across tests, so checks use the difference from this starting value.
    const int start = Pictures::filesRead();
    const Picture& first = Pictures::Star();
    QVERIFY(first.isNull());
    QVERIFY(first.error().contains("Star.png"));
    QVERIFY(Pictures::Star().isNull());
    // Two calls, two reads: a failed attempt counts as one, and the @2x file is not tried while
    // the normal one is missing.
    QCOMPARE(Pictures::filesRead() - start, 2);

    QVERIFY(writePicture(file("Star.png"), QSize(20, 20), Qt::red));
    QVERIFY(writePicture(file("Star@2x.png"), QSize(40, 40), Qt::blue));
    const Picture& loaded = Pictures::Star();
    QVERIFY(!loaded.isNull());
    QVERIFY(loaded.error().isEmpty());
    // The reference taken while the picture was missing now shows the loaded one: loading fills
    // the same object, so callers may keep references.
    QCOMPARE(&loaded, &first);
    const int afterLoad = Pictures::filesRead();
    QCOMPARE(afterLoad - start, 4);
    for (int i = 0; i < 6; ++i) QCOMPARE(&Pictures::Star(), &loaded);
    QCOMPARE(Pictures::filesRead(), afterLoad);

    // Still the same once the files are gone: nothing is read again.
    QFile::remove(file("Star.png"));
    QVERIFY(!Pictures::Star().isNull());
    QCOMPARE(Pictures::filesRead(), afterLoad);
  }

  void densitiesPerPicture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Accessor>("accessor");
    QTest::addColumn<int>("representations");
    // The cast gives the value exactly the column's type, which Qt Test checks for each value of a
    // row. The last number is how many densities that picture uses.
    QTest::newRow("VevUroze") << "VevUroze" << Accessor(&Pictures::VevUroze) << 2;
    QTest::newRow("shadow") << "shadow" << Accessor(&Pictures::shadow) << 1;
    QTest::newRow("Popup_image") << "Popup_image" << Accessor(&Pictures::Popup_image) << 2;
    QTest::newRow("Popup_mask") << "Popup_mask" << Accessor(&Pictures::Popup_mask) << 2;
    QTest::newRow("Star") << "Star" << Accessor(&Pictures::Star) << 2;
    QTest::newRow("Trashcan") << "Trashcan" << Accessor(&Pictures::Trashcan) << 3;
  }
  void densitiesPerPicture() {
    QFETCH(QString, name);
    QFETCH(Accessor, accessor);
    QFETCH(int, representations);
    // All three densities are on disk in each row. The count of 1 for shadow therefore shows that
    // its @2x and @3x files are ignored, not that they were missing.
    QVERIFY(writePicture(file(name + ".png"), QSize(10, 8), Qt::red));
    QVERIFY(writePicture(file(name + "@2x.png"), QSize(20, 16), Qt::green));
    QVERIFY(writePicture(file(name + "@3x.png"), QSize(30, 24), Qt::blue));
    const Picture& p = accessor();
    QVERIFY2(!p.isNull(), qPrintable(p.error()));
    QCOMPARE(p.size(), QSize(10, 8));
    QCOMPARE(p.devicePixelRatio(), 1.0);
    QCOMPARE(p.representations().size(), representations);
    for (int i = 0; i < representations; ++i) {
      // Representations are in rising order: index 0 has ratio 1 and width 10, index 1 ratio 2 and
      // width 20, index 2 ratio 3 and width 30.
      QCOMPARE(p.representations()[i].devicePixelRatio(), qreal(i + 1));
      QCOMPARE(p.representations()[i].width(), 10 * (i + 1));
    }
  }

  // The normal file gives the size; drawing picks the density of the target.
  void drawingPicksDensity() {
    QVERIFY(writePicture(file("Trashcan.png"), QSize(25, 20), Qt::red));
    QVERIFY(writePicture(file("Trashcan@2x.png"), QSize(50, 40), Qt::green));
    QVERIFY(writePicture(file("Trashcan@3x.png"), QSize(75, 60), Qt::blue));
    const Picture& p = Pictures::Trashcan();
    QCOMPARE(p.size(), QSize(25, 20));
    QCOMPARE(p.forWidth(25).width(), 25);
    // The smallest representation at least as wide as asked is taken: 26 is more than 25, so the
    // 50 wide one is given. Beyond the largest, as with 500 below, the largest has to do.
    QCOMPARE(p.forWidth(26).width(), 50);
    QCOMPARE(p.forWidth(50).width(), 50);
    QCOMPARE(p.forWidth(500).width(), 75);

    const struct {
      qreal ratio;
      QColor colour;
    } cases[] = {{1, Qt::red}, {2, Qt::green}, {3, Qt::blue}};
    for (const auto& c : cases) {
      QImage target(QSize(25, 20) * c.ratio, QImage::Format_ARGB32);
      // With the ratio set, the painter works in logical units, so the same 25x20 rectangle fills
      // the 75x60 target at ratio 3.
      target.setDevicePixelRatio(c.ratio);
      target.fill(Qt::black);
      QPainter painter(&target);
      p.draw(painter, QRectF(0, 0, 25, 20));
      // Painting must be finished before the pixels are read.
      painter.end();
      QCOMPARE(QColor(target.pixel(target.width() / 2, target.height() / 2)), c.colour);
    }
  }

  // A damaged normal file is a failure that is tried again; a damaged higher
  // density is left out.
  void damagedFiles() {
    QFile bad(file("shadow.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The file starts with the PNG signature and goes on with text, so it can be recognised as PNG
    // and still fail to decode.
    bad.write("\x89PNG\r\n\x1a\n this is no picture");
    bad.close();
    QVERIFY(Pictures::shadow().isNull());
    QVERIFY(!Pictures::shadow().error().isEmpty());
    QVERIFY(writePicture(file("shadow.png"), QSize(21, 22), Qt::black));
    QCOMPARE(Pictures::shadow().size(), QSize(21, 22));

    QVERIFY(writePicture(file("Popup_mask.png"), QSize(60, 40), Qt::white));
    QFile half(file("Popup_mask@2x.png"));
    QVERIFY(half.open(QIODevice::WriteOnly));
    // Here there is a signature and nothing after it. The picture still loads from its normal
    // file, with one representation in place of two.
    half.write("\x89PNG\r\n\x1a\n");
    half.close();
    QCOMPARE(Pictures::Popup_mask().representations().size(), 1);
    QCOMPARE(Pictures::Popup_mask().size(), QSize(60, 40));
  }

  // The splash gets the normal-density pictures; the accessors still give
  // the whole pictures, every file read once, and the same objects after.
  void splashThenAccessors() {
    QVERIFY(writePicture(file("Popup_image.png"), QSize(60, 40), Qt::red));
    QVERIFY(writePicture(file("Popup_image@2x.png"), QSize(120, 80), Qt::green));
    QVERIFY(writePicture(file("Popup_mask.png"), QSize(60, 40), Qt::white));
    QVERIFY(writePicture(file("Popup_mask@2x.png"), QSize(120, 80), Qt::white));
    const int start = Pictures::filesRead();
    // Started early, and again: each file is read once.
    Pictures::startReadingSplash();
    Pictures::startReadingSplash();
    const Pictures::SplashPictures splash = Pictures::readSplash();
    QCOMPARE(splash.image.size(), QSize(60, 40));
    // Red is the normal file and green the @2x one, so the colour confirms which was handed to the
    // splash.
    QCOMPARE(QColor(splash.image.pixel(30, 20)), QColor(Qt::red));
    QCOMPARE(splash.mask.size(), QSize(60, 40));
    QCOMPARE(qGray(splash.mask.pixel(30, 20)), 255);

    const Picture& image = Pictures::Popup_image();
    const Picture& mask = Pictures::Popup_mask();
    QCOMPARE(image.representations().size(), 2);
    QCOMPARE(image.representations()[1].size(), QSize(120, 80));
    QCOMPARE(QColor(image.representations()[1].pixel(60, 40)), QColor(Qt::green));
    QCOMPARE(mask.representations().size(), 2);
    // Two pictures with two files each: neither the second start nor the accessors after the
    // splash read a file again.
    QCOMPARE(Pictures::filesRead() - start, 4);
    QCOMPARE(&Pictures::Popup_image(), &image);
    QCOMPARE(Pictures::filesRead() - start, 4);

    // Read already: the splash takes the pictures as they are.
    const Pictures::SplashPictures again = Pictures::readSplash();
    QCOMPARE(again.image.size(), QSize(60, 40));
    QCOMPARE(Pictures::filesRead() - start, 4);
  }

  // A splash picture that cannot be read: the splash gets none, and the
  // accessor reports the failure and tries again.
  void splashWithoutPictures() {
    QVERIFY(writePicture(file("Popup_mask.png"), QSize(60, 40), Qt::white));
    const Pictures::SplashPictures splash = Pictures::readSplash();
    // One missing picture does not hold back the other: the mask still arrives.
    QVERIFY(splash.image.isNull());
    QCOMPARE(splash.mask.size(), QSize(60, 40));
    QVERIFY(Pictures::Popup_image().isNull());
    QVERIFY(Pictures::Popup_image().error().contains("Popup_image.png"));
    QVERIFY(writePicture(file("Popup_image.png"), QSize(60, 40), Qt::red));
    QCOMPARE(Pictures::Popup_image().size(), QSize(60, 40));
  }

  // Forgetting the pictures while the higher densities are still read.
  void resetWhileReading() {
    QVERIFY(writePicture(file("Popup_image.png"), QSize(60, 40), Qt::red));
    // A bigger file takes longer to read, which makes it likelier that reset() meets a read still
    // under way.
    QVERIFY(writePicture(file("Popup_image@2x.png"), QSize(1200, 800), Qt::green));
    QVERIFY(writePicture(file("Popup_mask.png"), QSize(60, 40), Qt::white));
    Pictures::readSplash();
    Pictures::reset();
    QFile::remove(file("Popup_image@2x.png"));
    // A count of 2 would mean that the result of the read begun before reset() had found its way
    // into the new picture.
    QCOMPARE(Pictures::Popup_image().representations().size(), 1);
  }

  // What ships in the resources folder beside the program.
  void shippedPictures_data() { densitiesPerPicture_data(); }
  void shippedPictures() {
    QFETCH(Accessor, accessor);
    QFETCH(int, representations);
    // This must come before the accessor. init() has already reset the pictures, so the first read
    // goes to the shipped folder.
    Folders::setResourcesOverride(QString());
    const Picture& p = accessor();
    QVERIFY2(!p.isNull(), qPrintable(p.error()));
    QCOMPARE(p.representations().size(), representations);
    // Index 0 is the normal picture itself; index 1 must be exactly twice its size and index 2
    // three times.
    for (int i = 1; i < representations; ++i) QCOMPARE(p.representations()[i].size(), p.size() * (i + 1));
  }

  void shippedSplash() {
    Folders::setResourcesOverride(QString());
    const Picture& image = Pictures::Popup_image();
    const Picture& mask = Pictures::Popup_mask();
    QCOMPARE(image.size(), QSize(600, 400));
    QCOMPARE(mask.size(), image.size());
    // White shows the splash, black hides it: the corners are hidden.
    QCOMPARE(qGray(mask.pixel(0, 0)), 0);
    QCOMPARE(qGray(mask.pixel(300, 200)), 255);
  }

  // Starter rooms: "<display name>*%<width in cm, 3 digits>.jpg".
  void shippedRooms() {
    Folders::setResourcesOverride(QString());
    const QDir rooms(Folders::resources() + "/Rooms");
    const QStringList names = rooms.entryList(QDir::Files, QDir::Name);
    // A missing folder gives an empty list, and the loop below would then pass without checking
    // anything.
    QVERIFY(names.size() >= 3);
    // The name part may hold neither * nor %, so the split is unambiguous: "Blue room*%300.jpg"
    // gives a width of 300.
    const QRegularExpression convention("^([^*%]+)\\*%(\\d{3})\\.jpg$");
    for (const QString& name : names) {
      const QRegularExpressionMatch m = convention.match(name);
      QVERIFY2(m.hasMatch(), qPrintable(name));
      const int width = m.captured(2).toInt();
      QVERIFY2(width >= 150 && width <= 600, qPrintable(name));
      const ImageFiles::ReadResult r = ImageFiles::readJpeg(rooms.filePath(name));
      QVERIFY2(r.ok(), qPrintable(r.reason));
      QCOMPARE(r.image.size(), QSize(1600, 1067));
    }
  }

  // The certificate backdrop is PNG data whatever its name says.
  void shippedCertificateBackdrop() {
    Folders::setResourcesOverride(QString());
    const QString path = Folders::resources() + "/resource.xct";
    const ImageFiles::ReadResult r = ImageFiles::readPng(path);
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.image.size(), QSize(3508, 2480));
  }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp file.
TESSIVO_TEST_MAIN(TestPictures, QApplication)
#include "tst_pictures.moc"
