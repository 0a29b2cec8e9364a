/*
 * Saves through several writers of the program while storage is full and checks that the earlier
 * file survives byte for byte. Each row of the data table wraps one writer in the same signature,
 * a path and a version number, so a single test body drives them all. The body saves version 1
 * with room, saves version 2 without, compares the bytes, then saves version 2 again with room.
 * The version number changes the contents, which is what lets the last step tell a replaced file
 * from an untouched one.
 */
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QtTest>
#include <functional>

#include "mainwindow/PrefsFile.h"
#include "orders/OrderNotes.h"
#include "platform/FileReplace.h"
#include "platform/ImageFiles.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"

using Save = std::function<bool(const QString& path, int version)>;
// addColumn and QFETCH carry values as metatypes, so the function type has to be declared as one
// before the table can hold it.
Q_DECLARE_METATYPE(Save)

// A save on a full disk: the write fails, the save says so, and the file it
// would have replaced keeps every byte it had. A writer that only learns of
// the full disk when the file is closed puts an empty or cut file in the
// old one's place.
class TestFullDisk : public QObject {
  Q_OBJECT

  static PrefsFile::Record prefs(int version) {
    PrefsFile::Record r;
    // The version goes into the user name and the list names, so versions 1 and 2 of the record
    // differ when written out.
    r.userName = QStringLiteral("ann%1").arg(version);
    r.roomRow = QStringLiteral("3");
    r.printDate = QStringLiteral("True");
    for (int i = 0; i < PrefsFile::FavouriteLists; ++i)
      r.favourites[size_t(i)] = {QStringLiteral("List %1.%2").arg(i).arg(version),
                                 QStringLiteral("1001,1002,%1").arg(i)};
    r.units = QStringLiteral("Metric");
    return r;
  }
  static ordernotes::Shipping address(int version) {
    return {QStringLiteral("Ann Example %1").arg(version),
            QStringLiteral("1 Harbour Road"),
            QString(),
            QStringLiteral("Dover"),
            QStringLiteral("Kent"),
            QStringLiteral("CT16"),
            QStringLiteral("+44 1304 000000")};
  }
  static QImage picture(int version) {
    QImage image(64, 48, QImage::Format_RGB32);
    // The factors keep each channel within 0 to 255: red reaches 63 * 4 = 252, green 47 * 5 = 235,
    // and blue is 40 for version 1 and 80 for version 2.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, version * 40));
    return image;
  }

 private slots:
  void oldFileStaysWhole_data() {
    QTest::addColumn<Save>("save");
    QTest::newRow("preferences") << Save(
        [](const QString& path, int version) { return PrefsFile::write(path, prefs(version)); });
    QTest::newRow("default address") << Save(
        [](const QString& path, int version) { return ordernotes::saveAddressFile(path, address(version)); });
    QTest::newRow("thumbnail (streamed JPEG)") << Save([](const QString& path, int version) {
      return ImageFiles::writeJpeg(picture(version), path, 85).ok();
    });
    QTest::newRow("room export (TIFF)") << Save(
        [](const QString& path, int version) { return ImageFiles::writeTiff(picture(version), path).ok(); });
    QTest::newRow("bytes") << Save([](const QString& path, int version) {
      return filereplace::replaceWith(path, QByteArray(300, char('a' + version)));
    });
  }
  void oldFileStaysWhole() {
    QFETCH(Save, save);
    FullDisk disk;
    QVERIFY(disk.isValid());
    // A static initialiser runs once per process, so the kind of full disk is logged by the first
    // row and not again by the others.
    static const bool told = [&] {
      qInfo(disk.mounted() ? "a full tmpfs" : "no mount here: a file-size limit");
      return true;
    }();
    Q_UNUSED(told);
    const QString path = disk.filePath(QStringLiteral("saved"));
    QVERIFY(save(path, 1));
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    // An empty or tiny first file would let the comparison below pass without showing that
    // anything was kept.
    QVERIFY(old.size() > 16);

    const bool saved = disk.whileFull([&] { return save(path, 2); });
    QVERIFY2(!saved, disk.mounted() ? "saved on a full tmpfs" : "saved past the file-size limit");
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);
    // Nothing of the failed save is left beside it.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("saved")});

    // With room again the same save replaces the file.
    QVERIFY(save(path, 2));
    // A save that returned true but left version 1 in place would pass the line above; reading the
    // bytes back catches it.
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(again.readAll() != old);
  }
};

TESSIVO_TEST_MAIN(TestFullDisk, QApplication)
#include "tst_full_disk.moc"
