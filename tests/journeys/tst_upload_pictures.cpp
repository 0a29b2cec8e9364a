#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "support/CameraJpeg.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"
#include "upload/ColourWords.h"

using fakeservice::FakeService;

// Pictures as publishers bring them, uploaded on the Preferences page as a
// person does: a print-size picture over a hundred megapixels through the
// Upload button, damaged JPEGs in a batch list, and camera files edited
// after shooting, whose embedded preview still shows the picture as shot.
class TestUploadPicturesJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase() { m_fake.stop(); }
  void pictureOverAHundredMegapixelsIsSent();
  void damagedJpegRefusedAtImport_data();
  void damagedJpegRefusedAtImport();
  void editedCameraFilesShowThePictureItself();

 private:
  W_Main& w() { return journey::window(); }
  QString writeFile(const QString& name, const QByteArray& bytes);
  QStringList storagePaths() const;
  // The colour of the thumbnail shown in column 0 of a row, near its top or bottom.
  QRgb shownThumbnail(int row, bool top);

  FakeService m_fake;
  QTemporaryDir m_dir;
};

namespace {
const QByteArray kHeader = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";

QImage filled(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

QByteArray cameraFile(const QImage& now, const QImage& shot) {
  return camerajpeg::withExifPreview(camerajpeg::encode(now, 90), camerajpeg::preview(shot));
}

bool near(QRgb a, QRgb b) {
  return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}
}  // namespace

void TestUploadPicturesJourney::initTestCase() {
  QVERIFY(m_dir.isValid());
  QVERIFY(journey::start(m_fake));
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([] { return journey::shown("PopupMenu_Upload"); }));
}

void TestUploadPicturesJourney::init() {
  m_fake.clearRequests();
}

QString TestUploadPicturesJourney::writeFile(const QString& name, const QByteArray& bytes) {
  const QString path = m_dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return path;
}

QStringList TestUploadPicturesJourney::storagePaths() const {
  QStringList paths;
  for (const auto& r : m_fake.allRequests())
    if (r.path.startsWith(QStringLiteral("/storage/"))) paths << r.path;
  return paths;
}

QRgb TestUploadPicturesJourney::shownThumbnail(int row, bool top) {
  QTreeWidget* list = w().Listbox_tags;
  const QRect cell = list->visualItemRect(list->topLevelItem(row));
  const int right = list->header()->sectionViewportPosition(0) + list->header()->sectionSize(0);
  const QImage shown = list->viewport()->grab().toImage();
  // The thumbnail sits at the cell's right end, 50 wide and 33 high.
  return shown.pixel(right - 10, cell.top() + (top ? 4 : 28));
}

// 12,000 x 9,000 pixels, a 1 m print at 300 dpi: registered, checked whole
// and sent, where the check refused it for its size after registering it.
void TestUploadPicturesJourney::pictureOverAHundredMegapixelsIsSent() {
  const QString file = m_dir.filePath(QStringLiteral("panorama.jpg"));
  QVERIFY(camerajpeg::writeLarge(file, 12000, 9000));
  const qint64 size = QFileInfo(file).size();

  QVERIFY(journey::fillManualUpload(QStringLiteral("Panorama"), QString()));
  QVERIFY(journey::retypeDirectly("TextField_CostValueArtist", QStringLiteral("12.5")));
  QVERIFY(journey::enabled("PushButton_upload"));

  journey::ModalAnswers boxes;
  boxes.enter();
  journey::desktop().fileAnswers.push_back({file});
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 120000));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("1 of 1 files were uploaded.")});
  QCOMPARE(m_fake.requests(QStringLiteral("/core/vault/upload")).size(), 1);
  const QStringList puts = storagePaths();
  QCOMPARE(puts.size(), 1);
  QCOMPARE(m_fake.storedObjectSize(puts.first().mid(int(qstrlen("/storage/")))), std::optional<qint64>(size));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

// Damaged JPEGs that libjpeg reads with warnings, and a camera's file whose
// preview is whole while its picture is cut: the list is refused at import,
// naming the row, and nothing is registered.
void TestUploadPicturesJourney::damagedJpegRefusedAtImport_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("damage");
  QImage picture(1200, 800, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
  const QByteArray whole = ImageFiles::encodeJpeg(picture, 90);
  const QByteArray end("\xff\xd9", 2);
  QByteArray bigHeader = whole;
  const int sof = bigHeader.indexOf(QByteArray("\xff\xc0", 2));
  QVERIFY(sof > 0);
  for (int at : {sof + 5, sof + 7}) {
    bigHeader[at] = char(9000 >> 8);
    bigHeader[at + 1] = char(9000 & 0xff);
  }
  const QString segment = QStringLiteral("Corrupt JPEG data: premature end of data segment");
  const QByteArray camera = cameraFile(picture, picture);
  QTest::newRow("cut at 50 %, closed with an end marker") << whole.left(whole.size() / 2) + end << segment;
  QTest::newRow("cut at 10 %, closed with an end marker") << whole.left(whole.size() / 10) + end << segment;
  QTest::newRow("9000 x 9000 header, 1200 x 800 data") << bigHeader << segment;
  QTest::newRow("camera file cut at 50 %, its preview whole")
      << camera.left(camera.size() / 2) << QStringLiteral("Premature end of JPEG file");
}

void TestUploadPicturesJourney::damagedJpegRefusedAtImport() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, damage);
  QVERIFY(journey::openBatchUpload());
  QVERIFY(!writeFile(QStringLiteral("damaged.jpg"), bytes).isEmpty());
  const QString list =
      writeFile(QStringLiteral("damaged.csv"), kHeader + "damaged.jpg;Dunes;Landscape;Ann;sand;10;5;\n");
  QVERIFY(!list.isEmpty());
  journey::ModalAnswers boxes;
  boxes.enter();
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }));
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(
      boxes.texts.first().contains(QStringLiteral("damaged.jpg")) && boxes.texts.first().contains(damage),
      qPrintable(boxes.texts.first()));
  QCOMPARE(w().Listbox_tags->RowCount(), 0);
  QVERIFY(!journey::enabled("PushButton_processTags"));
  QVERIFY(m_fake.requests(QStringLiteral("/core/vault/upload")).isEmpty());
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

// A picture turned grey after shooting, and one turned half a turn, both
// with the camera's red-over-blue preview: each row shows its own picture,
// and Process List with Detect Colors sends the grey one's own words.
void TestUploadPicturesJourney::editedCameraFilesShowThePictureItself() {
  const QRgb red = qRgb(220, 30, 30), blue = qRgb(30, 30, 220);
  QImage shot = filled(1800, 1200, red);
  for (int y = 600; y < 1200; ++y) std::fill_n(reinterpret_cast<QRgb*>(shot.scanLine(y)), 1800, blue);
  // Grey: black on the left, mid grey on the right.
  QImage grey = filled(1800, 1200, qRgb(128, 128, 128));
  for (int y = 0; y < 1200; ++y) std::fill_n(reinterpret_cast<QRgb*>(grey.scanLine(y)), 900, qRgb(8, 8, 8));
  QVERIFY(!writeFile(QStringLiteral("grey.jpg"), cameraFile(grey, shot)).isEmpty());
  QVERIFY(
      !writeFile(QStringLiteral("turned.jpg"), cameraFile(shot.transformed(QTransform().rotate(180)), shot))
           .isEmpty());
  const QString list =
      writeFile(QStringLiteral("edited.csv"), kHeader +
                                                  "grey.jpg;Grey;Landscape;Ann;sky;10;5;\n"
                                                  "turned.jpg;Turned;Landscape;Ann;sky;10;5;\n");
  QVERIFY(journey::openBatchUpload());
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w().Listbox_tags->RowCount() == 2; }));

  // What the rows show: the grey picture, and blue over red.
  const QRgb greyTop = shownThumbnail(0, true);
  QVERIFY2(qAbs(qRed(greyTop) - qBlue(greyTop)) < 12 && qAbs(qRed(greyTop) - qGreen(greyTop)) < 12,
           qPrintable(QString::number(greyTop, 16)));
  QVERIFY2(near(shownThumbnail(1, true), blue), qPrintable(QString::number(shownThumbnail(1, true), 16)));
  QVERIFY2(near(shownThumbnail(1, false), red), qPrintable(QString::number(shownThumbnail(1, false), 16)));

  if (!w().CheckBox_AutoColor->Value()) QVERIFY(journey::clickDirectly("CheckBox_AutoColor"));
  QVERIFY(w().CheckBox_AutoColor->Value());
  journey::ModalAnswers boxes;
  boxes.enter();
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 30000));
  QCOMPARE(m_fake.requests(QStringLiteral("/core/vault/upload")).size(), 1);
  const auto body = m_fake.requests(QStringLiteral("/core/vault/upload")).first().json();
  QStringList greyTags;
  for (const auto& entry : body["ImageKeys"])
    if (entry["ImageKey"].get<std::string>() == "Ann/grey.jpg")
      for (const auto& tag : entry["Tags_en"]) greyTags << QString::fromStdString(tag.get<std::string>());
  QStringList colourWords;
  for (int word = 0; word < uploadform::kColourWordCount; ++word) {
    const QString text = Strings::text(QString::fromLatin1(uploadform::colourWordKey(word)));
    if (greyTags.contains(text)) colourWords << text;
  }
  colourWords.sort();
  QCOMPARE(colourWords, (QStringList{QStringLiteral("Black"), QStringLiteral("Black and White")}));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

TESSIVO_TEST_MAIN(TestUploadPicturesJourney, App)
#include "tst_upload_pictures.moc"
