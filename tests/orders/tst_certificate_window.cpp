/*
 * Drives the main window through making a certificate, choosing a customer logo and saving a Wall
 * Art picture, with a fake service behind it and scripted dialogs in front. The tests set fields
 * of the one W_Main instance, call its action and then look at the certificates folder, the
 * recorded dialogs and the log. The window lives on from test to test, so init() resets many
 * shared fields and empties the folder and the log. What init() leaves alone, such as the
 * backdrop, the logo and RemainderY, a test must set or restore itself.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "platform/ImageFiles.h"
#include "rooms/RecordingPainter.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using servicewindow::logTexts;

// The certificate as the window makes it, the customer logo chooser and the
// Wall Art snapshot.
namespace {
// A folder that does not exist gives an empty list, so callers need not check for it.
QStringList jpegs() {
  return QDir(Folders::certificates()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
}

// Scripted dialogs whose desktop has no viewer for the certificate.
class NoViewer : public testenv::ScriptedDialogs {
 public:
  // Records the path before reporting failure, so a test can compare it with the message shown to
  // the user.
  bool openFileWithDesktop(const QString& path) override {
    opened << path;
    return false;
  }
};

// Returns the path, or an empty string when writing failed. The name need not match the format:
// png = false with a .png name makes a JPEG in disguise.
QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, bool png) {
  QImage i(size, QImage::Format_ARGB32);
  // Alpha 180 makes the picture translucent, so the PNG has an alpha channel for logoChooser to
  // find.
  i.fill(QColor(40, 90, 200, 180));
  const QString path = dir.filePath(name);
  const bool ok = png ? ImageFiles::writePng(i, path).ok() : ImageFiles::writeJpeg(i, path).ok();
  return ok ? path : QString();
}
}  // namespace

class TestCertificateWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void certificateOfProof();
  void longTitleCertificateIsSaved();
  void canvasCertificateKeepsRoomState();
  void missingBackdrop();
  void viewerMissing();
  void missingPreview();
  void logoChooser();
  void logoPreview_data();
  void logoPreview();
  void snapshot();
  void snapshotWithoutPicture();

 private:
  fakeservice::FakeService m_fake;
};

void TestCertificateWindow::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::window();
}

void TestCertificateWindow::init() {
  W_Main& w = W_Main::instance();
  w.Label_SelectedPVX->setText(QStringLiteral("1_1003  (Quiet Geometry)"));
  w.pvx_Title = QStringLiteral("Quiet Geometry");
  w.pvx_Artist = QStringLiteral("Élodie Martin");
  w.latestJob = QStringLiteral("J77");
  w.pvx_LimitedEdition = 50;
  w.pvx_PrintLimit = 12;
  w.Metric = true;
  w.isCanvas = false;
  w.TextField_RLwidth->setText(QStringLiteral("60"));
  w.TextField_RLheight->setText(QStringLiteral("45"));
  w.CheckBox_Proof->setChecked(false);
  QImage preview(800, 600, QImage::Format_RGB32);
  preview.fill(QColor(0x22, 0x66, 0x99));
  w.PreviewImage = preview;
  Folders::setResourcesOverride(QString());
  // Without the folder each test counts only its own files and can see PVXcertificate create it.
  QDir(Folders::certificates()).removeRecursively();
  testenv::clearLog();
}

void TestCertificateWindow::cleanupTestCase() {
  m_fake.stop();
}

void TestCertificateWindow::certificateOfProof() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  // A loaded backdrop stays in the window; emptying it forces the first certificate to load it
  // again.
  w.BackDropImage = QImage();
  w.CheckBox_Proof->setChecked(true);
  w.CheckBox_PrintDate->setChecked(true);
  w.TextField_PVXprintedBy->setText(QStringLiteral("Shop"));
  w.PVXcertificate();
  QCOMPARE(jpegs().size(), 1);
  QCOMPARE(dialogs->opened.size(), 1);
  QVERIFY(dialogs->messages.isEmpty());
  QCOMPARE(w.pvx_PrintedBy, QStringLiteral("Shop"));
  QVERIFY(!w.BackDropImage.isNull());
  const QStringList log = logTexts();
  QCOMPARE(log.mid(0, 3),
           (QStringList{"PVX Certificate creation starts...", "Creating folder...", "...created"}));
  QVERIFY(log.contains("Backdropimage is nill"));
  QVERIFY(log.indexOf("Launch certificate") > log.indexOf("Show payoff"));

  // The second one reuses the backdrop and replaces a file of the same name.
  testenv::clearLog();
  w.PVXcertificate();
  QVERIFY(logTexts().contains("Backdrop image is not nill"));
  QVERIFY(!logTexts().contains("Backdropimage is nill"));
  // The name holds the time: two certificates with the same time share one file, and if the clock
  // moved on in between there are two.
  QVERIFY(jpegs().size() >= 1 && jpegs().size() <= 2);
  QCOMPARE(ImageFiles::read(dialogs->opened.last()).image.size(), QSize(3508, 2480));
}

// 70 three-byte characters made a name past 255 bytes: the save failed.
void TestCertificateWindow::longTitleCertificateIsSaved() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  const QString before = w.Label_SelectedPVX->text();
  // 80 letters of three bytes and ten other characters make 250 bytes, too many once prefix, date
  // and time are added.
  w.Label_SelectedPVX->setText("1_1003  (" + QString(80, QChar(0x591C)) + ")");
  w.PVXcertificate();
  // Put back ahead of the checks, because a failing one leaves the method at once.
  w.Label_SelectedPVX->setText(before);
  QVERIFY2(!logTexts().contains("Certification error: contact Supplier"), qPrintable(logTexts().join('\n')));
  QCOMPARE(jpegs().size(), 1);
  QVERIFY(jpegs().first().toUtf8().size() <= 255);
  QVERIFY(jpegs().first().contains(QString(20, QChar(0x591C))));
  QCOMPARE(dialogs->opened.size(), 1);
}

void TestCertificateWindow::canvasCertificateKeepsRoomState() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  w.isCanvas = true;
  w.ArtPixelWidth = 600;
  w.ArtPixelHeight = 450;
  w.RemainderY = 2;
  w.PVXcertificate();
  QCOMPARE(jpegs().size(), 1);
  // The room view's own numbers stay as the room left them.
  QCOMPARE(w.ArtPixelWidth, qint64(600));
  QCOMPARE(w.ArtPixelHeight, qint64(450));
  const QStringList log = logTexts();
  // 60 x 45 and the 800 x 600 preview are both 4:3, and equal ratios count as Lower. The logged
  // width is 750 * 45 / 60 = 562.
  QVERIFY(log.contains("Lower"));
  QVERIFY(log.contains("xs,ys,w,h=500,725   562,750"));
  // init() does not reset this, and a band left here would reach the certificates of later tests.
  w.RemainderY = 0;
}

void TestCertificateWindow::missingBackdrop() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  QTemporaryDir empty;
  // An empty folder has no backdrop to load, and with the kept one cleared below the page has
  // nothing to start from.
  Folders::setResourcesOverride(empty.path());
  w.BackDropImage = QImage();
  w.PVXcertificate();
  Folders::setResourcesOverride(QString());
  QCOMPARE(dialogs->messages, QStringList{"There was a problem creating the certificate"});
  QVERIFY(jpegs().isEmpty());
  QVERIFY(dialogs->opened.isEmpty());
  const QStringList log = logTexts();
  const int nill = log.indexOf("Backdropimage is nill");
  QVERIFY(nill >= 0);
  QCOMPARE(log.mid(nill + 1, 2),
           (QStringList{"New picture created", "Certification error: contact Supplier"}));
}

void TestCertificateWindow::viewerMissing() {
  // install() hands back the dialogs it replaces, and they are put back below.
  auto previous = Dialogs::install(std::make_unique<NoViewer>());
  W_Main& w = W_Main::instance();
  w.PVXcertificate();
  auto* dialogs = static_cast<NoViewer*>(&Dialogs::current());
  // Copied out first, since the NoViewer may be gone once the previous dialogs are installed
  // again.
  const QStringList messages = dialogs->messages;
  const QStringList opened = dialogs->opened;
  Dialogs::install(std::move(previous));
  // The certificate stays on disk although nothing could show it; the message and the log both
  // name its path.
  QCOMPARE(jpegs().size(), 1);
  QCOMPARE(opened.size(), 1);
  QCOMPARE(messages.size(), 1);
  QVERIFY(messages[0].contains(QDir::toNativeSeparators(opened[0])));
  QVERIFY(logTexts().contains("PVXError: no viewer opened the certificate " +
                              QDir::toNativeSeparators(opened[0])));
}

void TestCertificateWindow::missingPreview() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  w.PreviewImage = QImage();
  w.PVXcertificate();
  QCOMPARE(dialogs->messages, QStringList{"There was a problem creating the certificate"});
  QVERIFY(jpegs().isEmpty());
  const QStringList log = logTexts();
  // The thumbnail is the step that needs the preview, so its line is the last one before the
  // error.
  QCOMPARE(log.mid(log.size() - 2),
           (QStringList{"Creating thumbnail...", "Certification error: contact Supplier"}));
}

void TestCertificateWindow::logoChooser() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  QTemporaryDir dir;
  const QString png = writePicture(dir, "logo.png", QSize(300, 100), true);
  const QString fakePng = writePicture(dir, "photo.png", QSize(30, 10), false);
  QVERIFY(!png.isEmpty() && !fakePng.isEmpty());

  const QString before = w.CertLogoPath;
  // An empty answer is a cancelled dialog: the path stays and nothing is logged.
  dialogs->fileAnswers = {QString()};
  w.PushButton_CertLogo_Action();
  QCOMPARE(w.CertLogoPath, before);
  QVERIFY(logTexts().isEmpty());

  dialogs->fileAnswers = {png};
  w.PushButton_CertLogo_Action();
  QCOMPARE(w.CertLogoPath, QDir::toNativeSeparators(png));
  QCOMPARE(w.CertLogoImage.size(), QSize(300, 100));
  QVERIFY(w.CertLogoImage.hasAlphaChannel());

  dialogs->fileAnswers = {fakePng};
  w.PushButton_CertLogo_Action();
  // A refused file leaves the path and the picture of the last good logo as they were, so the two
  // still belong together.
  QCOMPARE(w.CertLogoPath, QDir::toNativeSeparators(png));
  QCOMPARE(w.CertLogoImage.size(), QSize(300, 100));
  // One line in all, so choosing the good PNG logged nothing.
  QCOMPARE(logTexts(), QStringList{"Could not open PNG"});

  // The chosen logo goes on the next certificate.
  w.PVXcertificate();
  // This line appears when there is a customer logo to draw; without one the page goes straight on
  // to the pay-off.
  QVERIFY(logTexts().contains("begin..."));
}

// The box is 150 x 50, and the side that meets it first decides: 100 x 40 is scaled by 50 / 40 to
// 125 x 50.
void TestCertificateWindow::logoPreview_data() {
  QTest::addColumn<QSize>("logo");
  QTest::addColumn<QRectF>("drawn");
  QTest::newRow("300x100") << QSize(300, 100) << QRectF(0, 0, 150, 50);
  QTest::newRow("600x100") << QSize(600, 100) << QRectF(0, 0, 150, 25);
  QTest::newRow("200x200") << QSize(200, 200) << QRectF(0, 0, 50, 50);
  QTest::newRow("100x40") << QSize(100, 40) << QRectF(0, 0, 125, 50);
  QTest::newRow("30x10") << QSize(30, 10) << QRectF(0, 0, 150, 50);
  QTest::newRow("none") << QSize() << QRectF();
}

void TestCertificateWindow::logoPreview() {
  QFETCH(QSize, logo);
  QFETCH(QRectF, drawn);
  W_Main& w = W_Main::instance();
  const QImage kept = w.CertLogoImage;
  // The pixels of such an image are not initialised; only its size matters here.
  w.CertLogoImage = logo.isEmpty() ? QImage() : QImage(logo, QImage::Format_ARGB32);
  // The device is 100 wide, yet some rows expect 150: the drawn size follows from the logo, not
  // from the canvas.
  RecordingDevice device(QSize(100, 50));
  {
    // The painter ends with this block, so drawing is finished before the recorded images are
    // read.
    QPainter g(&device);
    w.Canvas_CertLogo_Paint(g);
  }
  w.CertLogoImage = kept;
  QCOMPARE(device.engine.images.size(), drawn.isNull() ? 0 : 1);
  if (!drawn.isNull()) {
    QCOMPARE(device.engine.images[0].target, drawn);
    QCOMPARE(device.engine.images[0].source, QRectF(QPointF(0, 0), QSizeF(logo)));
  }
}

void TestCertificateWindow::snapshot() {
  W_Main& w = W_Main::instance();
  // Differs from the 60 that init() typed, so the text field shows below whether the width was
  // copied into it.
  w.WallArtWidth = 60.96;
  w.WallArtPic = w.PreviewImage;
  w.PVXstartSubmit();
  // Two blanks in the label give two underscores; runs are not merged.
  const QString path = QDir(Folders::certificates()).filePath("1_1003__(Quiet_Geometry).jpg");
  QCOMPARE(w.PVXfilepath, path);
  QVERIFY(QFile::exists(path));
  QCOMPARE(ImageFiles::read(path).image.size(), w.PreviewImage.size());
  QCOMPARE(w.TextField_RLwidth->text(), QStringLiteral("60.96"));
  const QStringList log = logTexts();
  QCOMPARE(log.value(0), QStringLiteral("PVXstartSubmit..."));
  QCOMPARE(log.last(), QStringLiteral("PVXstartSubmit done"));
}

void TestCertificateWindow::snapshotWithoutPicture() {
  W_Main& w = W_Main::instance();
  w.WallArtPic = QImage();
  w.PVXstartSubmit();
  QCOMPARE(logTexts(), (QStringList{"PVXstartSubmit...", "No Picture yet"}));
  // init() removed the folder, so its absence shows that the method stopped before creating it.
  QVERIFY(!QDir(Folders::certificates()).exists());
}

TESSIVO_TEST_MAIN(TestCertificateWindow, App)
#include "tst_certificate_window.moc"
