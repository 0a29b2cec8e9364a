/*
 * Checks how a room photo's file name carries its display name and width, and how rooms are
 * listed, imported, restored and exported. A name is written with a "*%" tag for a calibrated
 * width or a "%%" tag for an imported one, then read back by separate functions that must agree on
 * it. Most tests are pairs: the slot ending in _data fills a table, and Qt Test runs the slot of
 * the same name once per row. Tests that touch the disk build their own temporary folder, so no
 * slot depends on another having run.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/ImageFiles.h"
#include "rooms/RoomExport.h"
#include "rooms/RoomFiles.h"
#include "support/TestEnv.h"

using namespace roomfiles;

// Qt Test finds the tests through the meta-object and calls the private slots by name, so a
// renamed slot needs its _data partner renamed with it.
class RoomFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void names_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<bool>("calibrated");
    const QString long120 = QString(120, QLatin1Char('a'));
    QTest::newRow("calibrated") << "Loft*%420.jpg"
                                << "Loft" << qint64(420) << true;
    QTest::newRow("imported") << "kitchen%%250.jpg"
                              << "kitchen" << qint64(250) << false;
    QTest::newRow("untagged, capitals") << "Attic.JPG"
                                        << "Attic" << qint64(250) << false;
    // With both tags present the calibrated one gives the width, and only that one is cut from the
    // display name: "%%250" stays visible as text.
    QTest::newRow("both tags") << "Kitchen%%250*%300.jpg"
                               << "Kitchen%%250" << qint64(300) << true;
    QTest::newRow("tag only") << "*%300.jpg"
                              << "" << qint64(300) << true;
    // The display name is cut to 99 characters, so 120 letters come back as 99. The missing tag
    // still gives the default width of 250.
    QTest::newRow("long name") << long120 + ".jpg" << QString(99, QLatin1Char('a')) << qint64(250) << false;
    QTest::newRow("two digits") << "Den*%95.jpg"
                                << "Den" << qint64(95) << true;
    // The digits are read as decimal despite the leading zero, which matters because widths below
    // 100 are written padded, such as 085.
    QTest::newRow("leading zero") << "Den*%095.jpg"
                                  << "Den" << qint64(95) << true;
    QTest::newRow("1200 cm") << "Hall*%1200.jpg"
                             << "Hall" << qint64(1200) << true;
    QTest::newRow("12000 cm") << "Barn*%12000.jpg"
                              << "Barn" << qint64(12000) << true;
    // A width of 0 still counts as calibrated, so a caller cannot tell calibrated names by testing
    // for a width above zero.
    QTest::newRow("zero") << "Void*%000.jpg"
                          << "Void" << qint64(0) << true;
    // A marker without digits reads as 0, not as the 250 an untagged name gets: the marker alone
    // decides that the default does not apply.
    QTest::newRow("marker, no digits") << "Void*%.jpg"
                                       << "Void" << qint64(0) << true;
    // The number after "%%" is really read, here 180, and not assumed to be 250; the name still
    // counts as uncalibrated.
    QTest::newRow("import marker digits") << "Shed%%180.jpg"
                                          << "Shed" << qint64(180) << false;
    // Only the last point starts the extension, so earlier points stay in the room's name.
    QTest::newRow("point in name") << "My.room*%310.jpg"
                                   << "My.room" << qint64(310) << true;
  }
  void names() {
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(qint64, width);
    QFETCH(bool, calibrated);
    QCOMPARE(displayName(file), text);
    QCOMPARE(widthFromName(file), width);
    QCOMPARE(hasCalibratedWidth(file), calibrated);
  }

  // Only the file name counts: a marker in a folder name is not read.
  void markerInFolderName() {
    const QString path = QStringLiteral("/home/u/Old*%999/Rooms/Attic.jpg");
    QCOMPARE(fileNameOf(path), QStringLiteral("Attic.jpg"));
    QCOMPARE(widthFromName(fileNameOf(path)), qint64(kImportWidth));
    // Backslashes separate folders on every platform, so a Windows path is cut correctly even
    // where "/" is the native separator.
    QCOMPARE(fileNameOf(QStringLiteral("C:\\x*%5\\Loft*%420.jpg")), QStringLiteral("Loft*%420.jpg"));
    // Rows are built from the path text alone; no such file is created here.
    const QVector<RoomRow> rows = rowsFor({QStringLiteral("/a/Old*%999/Attic.jpg")});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].text, QStringLiteral("Attic"));
  }

  void calibratedNames_data() {
    QTest::addColumn<QString>("nameWithoutExt");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<QString>("result");
    // Widths below 100 are padded to three digits, so 85 is written as 085. Longer numbers are
    // written in full, as the 1234 row shows.
    QTest::newRow("untagged") << "Attic" << qint64(85) << "Attic*%085.jpg";
    QTest::newRow("recalibrated") << "Loft*%320" << qint64(400) << "Loft*%400.jpg";
    // Calibrating adds the new tag after the import tag, which is why names with both tags occur
    // and must be readable.
    QTest::newRow("imported keeps its tag") << "Kitchen%%250" << qint64(300) << "Kitchen%%250*%300.jpg";
    QTest::newRow("1000 cm and more") << "Hall*%999" << qint64(1234) << "Hall*%1234.jpg";
    QTest::newRow("four digits back to three") << "Hall*%1234" << qint64(420) << "Hall*%420.jpg";
    // Here "*%" is followed by a letter, so it is part of the name and not a tag. It stays, and
    // the new tag goes at the end.
    QTest::newRow("marker inside stays") << "a*%b" << qint64(300) << "a*%b*%300.jpg";
    // Only the tag at the very end is replaced. Cutting at the first marker would turn "a*%12b"
    // into "a" and rename the room.
    QTest::newRow("marker inside, tag after") << "a*%12b*%300" << qint64(301) << "a*%12b*%301.jpg";
  }
  void calibratedNames() {
    QFETCH(QString, nameWithoutExt);
    QFETCH(qint64, width);
    QFETCH(QString, result);
    // The old tag must be stripped before the new one is added, otherwise each recalibration would
    // leave another tag in the name.
    const QString name = calibratedFileName(baseWithoutCalibration(nameWithoutExt), width);
    QCOMPARE(name, result);
    // What is written reads back as written.
    QCOMPARE(widthFromName(name), width);
  }

  void roundTripWideRooms_data() {
    QTest::addColumn<qint64>("width");
    // The widths lie on both sides of the padding limit: 1 becomes 001, 999 fills three digits
    // exactly, and 1000 needs a fourth. The text from qPrintable lives only until the end of the
    // statement, which is enough because newRow copies it.
    for (qint64 w : {1, 85, 999, 1000, 1500, 25000}) QTest::newRow(qPrintable(QString::number(w))) << w;
  }
  void roundTripWideRooms() {
    QFETCH(qint64, width);
    const QString name = calibratedFileName(QStringLiteral("Room"), width);
    QCOMPARE(widthFromName(name), width);
    QCOMPARE(displayName(name), QStringLiteral("Room"));
    // The extension is taken off first because baseWithoutCalibration looks for a tag at the end
    // of the name it is given.
    QCOMPARE(baseWithoutCalibration(nameWithoutExtension(name)), QStringLiteral("Room"));
  }

  void importNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("room");
    QTest::newRow("plain") << "/pics/Kitchen.JPG"
                           << "Kitchen";
    QTest::newRow("import marker") << "/pics/a%%b.jpg"
                                   << "ab";
    // Only the marker's two characters are removed. The digits stay as plain text, so 400 becomes
    // part of the name and not a width.
    QTest::newRow("calibration marker") << "/pics/x*%400.png"
                                        << "x400";
    // Removing one marker can form another: taking "%%" out of "q*%%%r" leaves "q*%r", which holds
    // a new "*%". The result must contain neither, whatever the order of removal.
    QTest::newRow("nested markers") << "/pics/q*%%%r.tif"
                                    << "qr";
    QTest::newRow("backslash is a separator") << "/pics/a\\..\\b.png"
                                              << "b";
    // Nothing is left once the markers are gone, so the fallback name "Room" is used instead of an
    // empty one.
    QTest::newRow("only markers") << "/pics/%%.png"
                                  << "Room";
    // The last point starts the extension, which leaves ".." as the name. That would mean the
    // parent folder, so the fallback applies here too.
    QTest::newRow("dots") << "/pics/...png"
                          << "Room";
  }
  void importNames() {
    QFETCH(QString, chosen);
    QFETCH(QString, room);
    QCOMPARE(importRoomName(chosen), room);
    // The cleaned name must survive being written and read again; a marker left in it could be
    // taken for a tag.
    const QString file = importFileName(room);
    QCOMPARE(displayName(file), room);
    QVERIFY(!file.contains('/') && !file.contains('\\'));
  }

  void importCounter() {
    QCOMPARE(importFileName("Kitchen"), QStringLiteral("Kitchen%%250.jpg"));
    // The counter goes before the tag, so it becomes part of the displayed name and leaves the
    // width readable. Without a counter no number is added.
    QCOMPARE(importFileName("Kitchen", 2), QStringLiteral("Kitchen 2%%250.jpg"));
    QCOMPARE(displayName(importFileName("Kitchen", 3)), QStringLiteral("Kitchen 3"));
  }

  // The remembered row is used only in range, else row 0; -1 only without rows.
  void restore_data() {
    QTest::addColumn<qint64>("lastRoom");
    QTest::addColumn<qint64>("roomIndex");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::newRow("same index") << qint64(2) << qint64(2) << 5 << 2;
    QTest::newRow("both 0") << qint64(0) << qint64(0) << 3 << 0;
    QTest::newRow("line 215 empty") << qint64(2) << qint64(24) << 5 << 2;
    // With 30 rows both 2 and 24 are in range, so this row proves that lastRoom is preferred. With
    // 5 rows, 24 would have been ruled out anyway.
    QTest::newRow("line 215 empty, many rooms") << qint64(2) << qint64(24) << 30 << 2;
    QTest::newRow("0 and 24") << qint64(0) << qint64(24) << 4 << 0;
    QTest::newRow("-1 and -1") << qint64(-1) << qint64(-1) << 4 << 0;
    // roomIndex is the second choice: it is used when lastRoom is out of range and it is not.
    QTest::newRow("-1, index in range") << qint64(-1) << qint64(3) << 4 << 3;
    QTest::newRow("past the end") << qint64(7) << qint64(7) << 5 << 0;
    QTest::newRow("far negative") << qint64(-50) << qint64(-50) << 1 << 0;
    // Row 0 does not exist in an empty list, so even a remembered 0 must give -1.
    QTest::newRow("no rows") << qint64(0) << qint64(0) << 0 << -1;
    QTest::newRow("no rows, -1") << qint64(-1) << qint64(-1) << 0 << -1;
  }
  void restore() {
    QFETCH(qint64, lastRoom);
    QFETCH(qint64, roomIndex);
    QFETCH(int, rows);
    QFETCH(int, row);
    QCOMPARE(restoredRow(lastRoom, roomIndex, rows), row);
  }

  // None of the files named here exist: the answer depends on where the path leads, not on whether
  // something is there.
  void insideFolder() {
    QTemporaryDir dir;
    const QString rooms = dir.path() + "/Rooms";
    QVERIFY(QDir().mkpath(rooms + "/sub"));
    QVERIFY(isInsideFolder(rooms + "/Loft*%420.jpg", rooms));
    QVERIFY(isInsideFolder(QDir::toNativeSeparators(rooms + "/x.jpg"), rooms));
    // The text begins with the folder's path, but ".." leads out again, so comparing prefixes
    // without resolving the path would give the wrong answer.
    QVERIFY(!isInsideFolder(rooms + "/../x.jpg", rooms));
    // Only direct children count; a file in a sub-folder is not inside.
    QVERIFY(!isInsideFolder(rooms + "/sub/x.jpg", rooms));
    QVERIFY(!isInsideFolder(dir.path() + "/x.jpg", rooms));
    QVERIFY(!isInsideFolder("/etc/passwd", rooms));
    QVERIFY(!isInsideFolder(QString(), rooms));
    QVERIFY(!isInsideFolder(rooms + "/..", rooms));
  }

  // Layout: <tmp>/home (a link to <tmp>/real-home) holding PVXapp/Rooms, and
  // <tmp>/elsewhere; each row first changes what Rooms is.
  void realFolder_data() {
    QTest::addColumn<QString>("rooms");  // "folder", "link", "dangling link", "missing"
    QTest::addColumn<QString>("entry");  // relative to Rooms as named
    QTest::addColumn<bool>("inside");
    // clang-format off
    QTest::newRow("file in the folder")            << "folder"        << "Loft*%420.jpg" << true;
    // The check concerns the Rooms folder, not the target of an entry, so a link lying directly in
    // it is accepted although it points to elsewhere.
    QTest::newRow("link in the folder")            << "folder"        << "linked.jpg"    << true;
    QTest::newRow("file of a sub-folder")          << "folder"        << "sub/x.jpg"     << false;
    QTest::newRow("up and out")                    << "folder"        << "../x.jpg"      << false;
    QTest::newRow("folder replaced by a link")     << "link"          << "Loft*%420.jpg" << false;
    // QFileInfo::exists() is false for a dangling link just as for a missing folder, yet this row
    // expects false and the next one true. An existence test alone cannot tell them apart.
    QTest::newRow("folder a dangling link")        << "dangling link" << "Loft*%420.jpg" << false;
    QTest::newRow("no folder: nothing to reach")   << "missing"       << "Loft*%420.jpg" << true;
    // clang-format on
  }
  void realFolder() {
    QFETCH(QString, rooms);
    QFETCH(QString, entry);
    QFETCH(bool, inside);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + "/real-home/PVXapp"));
    // QFile::link is called on the target and takes the link's name second. The home folder is
    // itself a link in every row, so links above Rooms must not make the check fail; only Rooms
    // being one does.
    QVERIFY(QFile::link(dir.path() + "/real-home", dir.path() + "/home"));
    QVERIFY(QDir().mkpath(dir.path() + "/elsewhere/sub"));
    // The files exist at the link's target, so in the "link" row the path does lead to a real file
    // and must still be refused.
    for (const QString& name : {QString("elsewhere/Loft*%420.jpg"), QString("elsewhere/sub/x.jpg")}) {
      QFile f(dir.path() + "/" + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString folder = dir.path() + "/home/PVXapp/Rooms";
    // "missing" has no branch on purpose of the table: Rooms is then simply never created.
    if (rooms == "folder") {
      QVERIFY(QDir().mkpath(folder + "/sub"));
      QVERIFY(QFile::copy(dir.path() + "/elsewhere/Loft*%420.jpg", folder + "/Loft*%420.jpg"));
      QVERIFY(QFile::link(dir.path() + "/elsewhere/Loft*%420.jpg", folder + "/linked.jpg"));
    } else if (rooms == "link") {
      QVERIFY(QFile::link(dir.path() + "/elsewhere", folder));
    } else if (rooms == "dangling link") {
      QVERIFY(QFile::link(dir.path() + "/nowhere", folder));
    }
    QCOMPARE(isInRealFolder(folder + "/" + entry, folder), inside);
    QCOMPARE(isInRealFolder(QDir::toNativeSeparators(folder + "/" + entry), folder), inside);
  }

  void listing() {
    QTemporaryDir dir;
    const QString rooms = dir.path() + "/Rooms";
    QStringList log;
    // The sink keeps a reference to log, so both listFolder calls append to the same list, and the
    // comparison further down sees the lines of both.
    const LogFn sink = [&](const QString& l) { log << l; };
    QVERIFY(listFolder(rooms, sink).isEmpty());
    QVERIFY(log.isEmpty());  // a missing folder logs nothing here
    QVERIFY(QDir().mkpath(rooms));
    // Only .jpg names become rooms, in either case of letters: Attic.JPG is listed, while y.jpeg,
    // x.png and notes.txt are not.
    for (const char* n : {"Loft*%420.jpg", "kitchen%%250.jpg", "Attic.JPG", "notes.txt", "x.png", "y.jpeg"}) {
      QFile f(rooms + "/" + n);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkpath(rooms + "/Archive.jpg"));
    const QVector<RoomRow> rows = listFolder(rooms, sink);
    // The logged number counts the folder's entries, not the rows returned: six files and the
    // folder Archive.jpg make 7, while three become rows.
    QCOMPARE(log, QStringList(
                      {"Rooms found", QString("Found 7 rooms in %1").arg(QDir::toNativeSeparators(rooms))}));
    QStringList texts;
    // The order ignores case; sorted by character code, "kitchen" would come after "Loft". The
    // index used for the path check below relies on this order.
    for (const RoomRow& r : rows) texts << r.text;
    // A folder named like a photo is no room: files only.
    QCOMPARE(texts, QStringList({"Attic", "kitchen", "Loft"}));
    QCOMPARE(rows[2].path, QDir::toNativeSeparators(rooms + "/Loft*%420.jpg"));
  }

  void exportName_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("name");
    QTest::newRow("christmas") << QDateTime(QDate(2019, 12, 25), QTime(14, 30)) << "2019_12_25__14_30.tif";
    // Numbers are not padded, and a double underscore parts date from time. With minutes as the
    // smallest unit, two exports within one minute get the same proposed name.
    QTest::newRow("no zeros") << QDateTime(QDate(2019, 4, 3), QTime(9, 5)) << "2019_4_3__9_5.tif";
    QTest::newRow("midnight") << QDateTime(QDate(2021, 1, 1), QTime(0, 0)) << "2021_1_1__0_0.tif";
  }
  void exportName() {
    QFETCH(QDateTime, at);
    QFETCH(QString, name);
    QCOMPARE(roomexport::proposedName(at), name);
  }

  // The width tag as the log shows it: the three characters after "*%".
  void widthTagTexts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tag");
    QTest::newRow("three digits") << "Loft*%400.jpg"
                                  << "400";
    // The tag is a plain slice of text, so 1200 shows as "120" although widthFromName reads the
    // full number. Do not use it as a width.
    QTest::newRow("four digits: the first three") << "Hall*%1200.jpg"
                                                  << "120";
    QTest::newRow("two digits and the point") << "Den*%95.jpg"
                                              << "95.";
    QTest::newRow("name ends sooner") << "Den*%9"
                                      << "9";
    // The first marker is used here, unlike in widthFromName, which reads 301 from
    // "a*%12b*%301.jpg".
    QTest::newRow("first marker") << "A*%310B*%200.jpg"
                                  << "310";
    QTest::newRow("import marker only") << "kitchen%%250.jpg"
                                        << "";
  }
  void widthTagTexts() {
    QFETCH(QString, file);
    // QTEST compares with the named column of the current row, so the expected value needs no
    // QFETCH.
    QTEST(widthTagText(file), "tag");
  }

  // Whatever name is typed, the TIFF the export writes ends in .tif or .tiff.
  void exportExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "/tmp/room"
                                  << "/tmp/room.tif";
    QTest::newRow(".tif") << "/tmp/room.tif"
                          << "/tmp/room.tif";
    // The extension is recognised in any case and kept as typed.
    QTest::newRow(".TIFF") << "/tmp/room.TIFF"
                           << "/tmp/room.TIFF";
    // A foreign extension is kept and .tif added after it, so the typed name stays recognisable.
    QTest::newRow(".png") << "/tmp/room.png"
                          << "/tmp/room.png.tif";
    QTest::newRow("point in a folder") << "/tmp/my.rooms/room"
                                       << "/tmp/my.rooms/room.tif";
    // An empty path stays empty; adding the extension would turn a cancelled choice into a file
    // named ".tif".
    QTest::newRow("cancelled") << ""
                               << "";
  }
  void exportExtension() {
    QFETCH(QString, typed);
    QTEST(roomexport::withTiffExtension(typed), "written");
  }

  void exportWrite() {
    QTemporaryDir dir;
    // Unequal sides let the size check after reading back notice swapped width and height.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = dir.path() + "/room.tif";
    QVERIFY(roomexport::writeTiff(picture, path).ok);
    QCOMPARE(ImageFiles::readTiff(path).image.size(), QSize(30, 20));
    // A failed write leaves nothing behind.
    const QString bad = dir.path() + "/missing/room.tif";
    // The parent folder does not exist and is not created by the export, so the write has to fail
    // and report it through ok.
    const roomexport::Outcome failed = roomexport::writeTiff(picture, bad);
    QVERIFY(!failed.ok);
    QVERIFY(!QFile::exists(bad));
    // A null image is refused as well, and no empty file may remain under the chosen name.
    QVERIFY(!roomexport::writeTiff(QImage(), dir.path() + "/none.tif").ok);
    QVERIFY(!QFile::exists(dir.path() + "/none.tif"));
  }
};

// QCoreApplication is enough because QImage works without a window system. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
TESSIVO_TEST_MAIN(RoomFilesTest, QCoreApplication)
#include "tst_roomfiles.moc"
