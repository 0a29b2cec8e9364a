/*
 * Checks the built-in file types, the filter strings made from them and the decision whether a
 * file is offered under a filter. A filter is a list of type names joined by semicolons; the names
 * are looked up in a register shared by the whole process to find their extensions. Asking a type
 * for its text() is what enters it there, so a filter naming a type has an effect only after that
 * call.
 */
#include <QApplication>
#include <QtTest>

#include "app/FileTypes.h"
#include "support/TestEnv.h"

using Member = const FileType& (*)();
// Lets a pointer to an accessor function travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(Member)

class TestFileTypes : public QObject {
  Q_OBJECT

 private slots:
  // The rows hold the accessors rather than the records, so that the test can call one twice and
  // compare addresses.
  void members_data() {
    QTest::addColumn<Member>("member");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("macType");
    QTest::addColumn<QString>("macCreator");
    QTest::addColumn<QString>("uti");
    QTest::newRow("Jpeg") << Member(&FileTypes1::Jpeg) << "image/jpeg"
                          << ".jfif;.jpe;.jpeg;.jpg"
                          << "JPEG"
                          << "prvw"
                          << "public.jpeg";
    QTest::newRow("ImageXTiff") << Member(&FileTypes1::ImageXTiff) << "image/x-tiff"
                                << ".tif;.tiff"
                                << "TIFF"
                                << "ogle"
                                << "";
    QTest::newRow("Png") << Member(&FileTypes1::Png) << "image/png"
                         << ".png"
                         << "PNGf"
                         << "ogle"
                         << "public.png";
  }
  void members() {
    QFETCH(Member, member);
    QFETCH(QString, name);
    QFETCH(QString, extensions);
    QFETCH(QString, macType);
    QFETCH(QString, macCreator);
    QFETCH(QString, uti);
    const FileType& t = member();
    QCOMPARE(t.Name, name);
    QCOMPARE(t.Extensions, extensions);
    QCOMPARE(t.MacType, macType);
    QCOMPARE(t.MacCreator, macCreator);
    QCOMPARE(t.UTI, uti);
    QCOMPARE(t.text(), name);
    QCOMPARE(&member(), &t);  // one shared record
    // text() has been called by now, so the name must be found in the register.
    QVERIFY(FileTypes::registered(name).has_value());
  }

  void filterTexts() {
    FileTypes1::_Initialize();
    const QString all = QStringLiteral("image/jpeg;image/x-tiff;image/png");
    QCOMPARE(FileTypes1::All(), all);
    // The room import joins the three members; the same text as All.
    const QString joined =
        FileTypes::join(FileTypes::join(FileTypes1::Jpeg(), FileTypes1::ImageXTiff()), FileTypes1::Png());
    QCOMPARE(joined, all);
    QCOMPARE(FileTypes1::Png().text(), QStringLiteral("image/png"));
    // A semicolon at the end of the first part does not lead to a doubled one.
    QCOMPARE(FileTypes::join(QStringLiteral("image/jpeg;"), FileTypes1::Png()),
             QStringLiteral("image/jpeg;image/png"));
    // Empty parts are dropped: a;;;b joined with image/png gives a;b;image/png.
    QCOMPARE(FileTypes::join(QStringLiteral("a;;;b"), FileTypes1::Png()), QStringLiteral("a;b;image/png"));
  }

  void offered_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("offered");
    const QString all = FileTypes1::All();
    const QString logo = FileTypes1::Png().text();
    QTest::newRow("jfif") << all << "/photos/room.jfif" << true;
    QTest::newRow("jpe") << all << "room.jpe" << true;
    // Extensions match whatever their case.
    QTest::newRow("JPG capitals") << all << "IMG_0001.JPG" << true;
    QTest::newRow("tiff") << all << "scan.tiff" << true;
    QTest::newRow("tif") << all << "scan.tif" << true;
    QTest::newRow("png") << all << "logo.png" << true;
    QTest::newRow("gif") << all << "anim.gif" << false;
    // A name that merely equals an extension has none itself, since there is no dot.
    QTest::newRow("no extension") << all << "jpg" << false;
    // Only the last part of the path counts; the .jpg here belongs to the folder.
    QTest::newRow("extension in folder") << all << "/x.jpg/readme" << false;
    QTest::newRow("logo png") << logo << "logo.png" << true;
    QTest::newRow("logo jpg") << logo << "logo.jpg" << false;
    QTest::newRow("logo tif") << logo << "logo.tif" << false;
    // A name that is not registered brings no extensions, so nothing is offered for it.
    QTest::newRow("unknown name") << "image/gif"
                                  << "anim.gif" << false;
  }
  void offered() {
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(bool, offered);
    QCOMPARE(FileTypes::offers(filter, file), offered);
  }

  // A type the program builds itself, here the room export's.
  void ownType() {
    // These extensions are written without dots, unlike those of the built-in types; both forms
    // have to work.
    const FileType tif{QStringLiteral("image/tif"), QStringLiteral("tif;tiff"), QStringLiteral("TIF"),
                       QString(), QString()};
    // Must come before tif.text(): building the record alone does not register it. This also needs
    // image/tif to be unregistered by the earlier slots.
    QVERIFY(!FileTypes::offers(QStringLiteral("image/tif"), QStringLiteral("a.tif")));
    // This call registers the type, which turns the same question from false to true below.
    QCOMPARE(tif.text(), QStringLiteral("image/tif"));
    QVERIFY(FileTypes::offers(QStringLiteral("image/tif"), QStringLiteral("a.tif")));
    QVERIFY(!FileTypes::offers(QStringLiteral("image/tif"), QStringLiteral("a.jpg")));
    QCOMPARE(tif.extensionList(), QStringList({"tif", "tiff"}));
  }

  // A dialog filter lists the type names, then each extension as a pattern in lower and in upper
  // case: .png gives *.png *.PNG. An unknown type gives an empty string rather than a filter
  // without patterns.
  void dialogFilters() {
    QCOMPARE(FileTypes::dialogFilter(FileTypes1::All()),
             QStringLiteral(
                 "image/jpeg, image/x-tiff, image/png (*.jfif *.JFIF *.jpe *.JPE *.jpeg *.JPEG *.jpg *.JPG "
                 "*.tif *.TIF *.tiff *.TIFF *.png *.PNG)"));
    QCOMPARE(FileTypes::dialogFilter(QStringLiteral("image/png")), QStringLiteral("image/png (*.png *.PNG)"));
    QCOMPARE(FileTypes::dialogFilter(QStringLiteral("image/gif")), QString());
  }
};

TESSIVO_TEST_MAIN(TestFileTypes, QApplication)
#include "tst_filetypes.moc"
