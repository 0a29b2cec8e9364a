#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "service/ServiceCall.h"
#include "support/Journey.h"
#include "support/PipeReleaser.h"
#include "support/ProcMemory.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// Batch uploads and the picture check as a publisher does them on the
// Preferences page: a pipe among a list's files, every keyword kept in six
// languages, a thousand failed files summed up in a box that fits the
// screen, a list's folder swapped for a link after the import, the
// metadata check of a picture of a gigabyte, and a folder of hard-linked
// backups.
class TestBatchUploadsJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void pipeAmongTheFilesIsRefusedAtImport();
  void everyKeywordGoesInEveryLanguage();
  void thousandFailedFilesFitTheScreen();
  void swappedFolderSendsNothingFromOutside();
  void metadataCheckOfAGigabytePicture();
  void hardLinkedPictureImportsAndUploads();

 private:
  QString writeList(const QString& folder, const QString& name, const QByteArray& rows);
  QList<fakeservice::RecordedRequest> storagePuts() const;

  FakeService m_fake;
  QTemporaryDir m_dir;
};

namespace {
const QByteArray kHeader = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
const QString kUpload = QStringLiteral("/core/vault/upload");

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

void TestBatchUploadsJourney::initTestCase() {
  QVERIFY(m_dir.isValid());
  QVERIFY(QDir(m_dir.path()).mkpath("lists"));
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  for (const char* name : {"dunes.jpg", "harbour.jpg"})
    QVERIFY(ImageFiles::writeJpeg(picture, m_dir.filePath(QStringLiteral("lists/") + name)).ok());
  QVERIFY(journey::start(m_fake));
  QVERIFY(journey::openBatchUpload());
}

void TestBatchUploadsJourney::init() {
  m_fake.clearFaults();
  m_fake.clearAnswers();
  m_fake.clearRequests();
}

void TestBatchUploadsJourney::cleanupTestCase() {
  m_fake.stop();
}

QString TestBatchUploadsJourney::writeList(const QString& folder, const QString& name,
                                           const QByteArray& rows) {
  const QString path = QDir(folder).filePath(name);
  QFile f(path);
  const QByteArray text = kHeader + rows;
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
  return path;
}

QList<fakeservice::RecordedRequest> TestBatchUploadsJourney::storagePuts() const {
  QList<fakeservice::RecordedRequest> puts;
  for (const auto& r : m_fake.allRequests())
    if (r.path.startsWith(QStringLiteral("/storage/"))) puts << r;
  return puts;
}

// A named pipe among the list's files held the import for good: the window
// ignored everything until something was written into it. It is refused at
// once, naming its row, and nothing of the list is kept.
void TestBatchUploadsJourney::pipeAmongTheFilesIsRefusedAtImport() {
  W_Main& w = journey::window();
  const QString folder = m_dir.filePath("lists");
  const QString pipe = QDir(folder).filePath("pipe.jpg");
  QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const PipeReleaser releaser(pipe);
  const QString list = writeList(folder, "pipe.csv",
                                 "dunes.jpg;Dunes;Landscape;Ann;sand;10;5;\n"
                                 "pipe.jpg;Pipe;Landscape;Ann;sand;10;5;\n");
  journey::ModalAnswers boxes;
  boxes.enter();
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }, 20000));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Row 2 (\"pipe.jpg\"): not a file")});
  QCOMPARE(releaser.released(), 0);
  QCOMPARE(w.Listbox_tags->RowCount(), 0);
  QVERIFY(!journey::enabled("PushButton_processTags"));
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(QFile::remove(pipe));
}

// 120 keywords: English kept them all, the five translations were cut to
// 100 each with no word to the person. Every language gets all 120.
void TestBatchUploadsJourney::everyKeywordGoesInEveryLanguage() {
  W_Main& w = journey::window();
  QStringList words;
  for (int i = 1; i <= 120; ++i) words << QStringLiteral("word%1").arg(i);
  const QString list = writeList(m_dir.filePath("lists"), "words.csv",
                                 "dunes.jpg;Dunes;Landscape;Ann;" + words.join(',').toUtf8() + ";10;5;\n");
  journey::ModalAnswers boxes;
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 1; }));
  boxes.enter();  // the summary
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }, 30000));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("1 of 1 files were uploaded.")});
  const auto sent = m_fake.requests(kUpload);
  QCOMPARE(sent.size(), 1);
  const auto entry = sent[0].json()["ImageKeys"][0];
  for (const char* key : {"Tags_de", "Tags_nl", "Tags_fr", "Tags_es", "Tags_it", "Tags_en"}) {
    QVERIFY2(entry[key].size() == 120, key);
    QCOMPARE(QString::fromStdString(entry[key][119].get<std::string>()), QStringLiteral("word120"));
  }
  QVERIFY(boxes.unexpected.isEmpty());
}

// A batch of 1,000 files that all failed made a box 14,086 pixels tall, its
// OK button off the screen. The box says how many went; the files are
// lines of its details, shown in a scrolling area on demand.
void TestBatchUploadsJourney::thousandFailedFilesFitTheScreen() {
  W_Main& w = journey::window();
  QByteArray rows;
  for (int i = 0; i < 1000; ++i) rows += "gone" + QByteArray::number(i) + ".jpg;Gone;Landscape;Ann;;10;5;\n";
  const QString list = writeList(m_dir.filePath("lists"), "gone.csv", rows);
  journey::ModalAnswers boxes;
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 1000; }, 20000));

  QString details;
  QRect box;
  boxes.act([&](QWidget* dialog) {
    if (auto* m = qobject_cast<QMessageBox*>(dialog)) {
      details = m->detailedText();
      box = m->frameGeometry();
    }
  });
  boxes.enter();
  // A thousand entries take the fake longer than the shortened time-outs.
  setServiceTimeScale(1.0);
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  const bool done = journey::waitFor([&] { return boxes.allUsed(); }, 60000);
  setServiceTimeScale(servicewindow::kTimeScale);
  QVERIFY(done);
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("0 of 1000 files were uploaded.")});
  const QStringList lines = details.split('\n');
  QCOMPARE(lines.size(), 1001);
  QCOMPARE(lines.first(), QStringLiteral("Not uploaded:"));
  QCOMPARE(lines.at(1000), QStringLiteral("gone999.jpg: the file was not found"));
  // The whole box, OK button included, on the window's screen.
  const QRect screen = w.screen()->availableGeometry();
  QVERIFY2(box.height() > 0 && box.height() <= screen.height(), qPrintable(QString::number(box.height())));
  QVERIFY(boxes.unexpected.isEmpty());
}

// Swapping the list's folder for a link to another folder after the import
// sent the other folder's file. The folder is held from the import on: the
// file sent is the imported folder's own, and no byte from outside reaches
// the storage.
void TestBatchUploadsJourney::swappedFolderSendsNothingFromOutside() {
  W_Main& w = journey::window();
  const QString folder = m_dir.filePath("swap");
  const QString outside = m_dir.filePath("elsewhere");
  QVERIFY(QDir().mkpath(folder) && QDir().mkpath(outside));
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QVERIFY(ImageFiles::writeJpeg(picture, QDir(folder).filePath("view.jpg")).ok());
  picture.fill(Qt::red);
  QVERIFY(ImageFiles::writeJpeg(picture, QDir(outside).filePath("view.jpg")).ok());
  const QByteArray own = readAll(QDir(folder).filePath("view.jpg"));
  const QByteArray foreign = readAll(QDir(outside).filePath("view.jpg"));
  QVERIFY(!own.isEmpty() && own != foreign);
  const QString list = writeList(folder, "swap.csv", "view.jpg;View;Landscape;Ann;;10;5;\n");
  journey::ModalAnswers boxes;
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 1; }));

  // mv swap swap.orig; ln -s elsewhere swap
  QVERIFY(QDir().rename(folder, folder + ".orig"));
  QVERIFY(QFile::link(outside, folder));
  boxes.enter();  // the summary
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }, 30000));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("1 of 1 files were uploaded.")});
  const auto puts = storagePuts();
  QCOMPARE(puts.size(), 1);
  const QString key = puts[0].path.mid(9);
  QCOMPARE(m_fake.storedObject(key), std::optional<QByteArray>(own));
  QVERIFY(boxes.unexpected.isEmpty());
}

// The metadata check read a 1 GB JPEG whole, twice, on the window's thread:
// memory went up by 2 GB and a key typed meanwhile waited 11.6 s. Only the
// head with the tags is read now.
void TestBatchUploadsJourney::metadataCheckOfAGigabytePicture() {
  W_Main& w = journey::window();
  // A picture with an EXIF artist, its file made a gigabyte long after the
  // end marker (sparse: the disk holds little of it).
  const QString big = m_dir.filePath("big.jpg");
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray jpeg = ImageFiles::encodeJpeg(picture, 90);
  QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x3b\x01\x02\0\x0c\0\0\0\x1a\0\0\0\0\0\0\0Ann Vermeer\0", 44);
  QByteArray app1("\xff\xe1", 2);
  app1 += char((exif.size() + 2) >> 8);
  app1 += char((exif.size() + 2) & 0xff);
  jpeg.insert(2, app1 + exif);
  QFile file(big);
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
  QVERIFY(file.resize(qint64(1) << 30));
  file.close();

  journey::desktop().fileAnswers.push_back({big});
  const procmemory::PeakWatch peak;
  QVERIFY(journey::clickDirectly("PushButton_IPTC"));
  QVERIFY(journey::waitFor([&] { return journey::shownText("LabelIPTC") == QStringLiteral("Ann Vermeer"); }));
  QCOMPARE(journey::shownText("LabelImageDescription"), QStringLiteral("undefined"));
  PROCMEMORY_VERIFY_GROWN_BELOW(peak, 100);
  QVERIFY(w.isVisible());
}

// A folder made with "cp -al" holds pictures with a second name: one such
// picture refused the whole list ("the file has more than one link"). It is
// a plain file of the folder: imported, uploaded, its bytes stored.
void TestBatchUploadsJourney::hardLinkedPictureImportsAndUploads() {
  W_Main& w = journey::window();
  const QString originals = m_dir.filePath("originals");
  const QString backup = m_dir.filePath("backup");
  QVERIFY(QDir().mkpath(originals) && QDir().mkpath(backup));
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkYellow);
  QVERIFY(ImageFiles::writeJpeg(picture, QDir(originals).filePath("linked.jpg")).ok());
  QCOMPARE(::link(QFile::encodeName(QDir(originals).filePath("linked.jpg")).constData(),
                  QFile::encodeName(QDir(backup).filePath("linked.jpg")).constData()),
           0);
  const QByteArray bytes = readAll(QDir(backup).filePath("linked.jpg"));
  QVERIFY(!bytes.isEmpty());
  const QString list = writeList(backup, "backup.csv", "linked.jpg;Linked;Landscape;Ann;;10;5;\n");
  journey::ModalAnswers boxes;
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 1 || !boxes.unexpected.isEmpty(); }));
  QCOMPARE(boxes.unexpected, QStringList());
  QCOMPARE(w.Listbox_tags->Cell(0, 1), QStringLiteral("Linked"));
  QVERIFY(journey::enabled("PushButton_processTags"));

  boxes.enter();  // the summary
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }, 30000));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("1 of 1 files were uploaded.")});
  const auto puts = storagePuts();
  QCOMPARE(puts.size(), 1);
  QCOMPARE(m_fake.storedObject(puts[0].path.mid(9)), std::optional<QByteArray>(bytes));
  QVERIFY(boxes.unexpected.isEmpty());
}

TESSIVO_TEST_MAIN(TestBatchUploadsJourney, App)
#include "tst_batch_uploads.moc"
