#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "support/Journey.h"
#include "support/PipeReleaser.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// A publisher imports batch lists on the Preferences page as a person does:
// the Batch mode, "Import CSV", a list file chosen in the desktop's dialog.
// A list refused for its header leaves nothing that "Process List" could
// register, also after a good list.
class TestBatchImportJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void badListAfterAGoodOneLeavesNothingToProcess();
  void windowAnswersDuringALargeImport();
  void fileTurnedPipeDuringALargeImportIsRefused();

 private:
  QString writeList(const QString& name, const QByteArray& text);

  FakeService m_fake;
  QTemporaryDir m_dir;
};

void TestBatchImportJourney::initTestCase() {
  QVERIFY(m_dir.isValid());
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  for (const char* name : {"dunes.jpg", "harbour.jpg"})
    QVERIFY(ImageFiles::writeJpeg(picture, m_dir.filePath(QString::fromLatin1(name))).ok());
  QVERIFY(journey::start(m_fake));
}

void TestBatchImportJourney::cleanupTestCase() {
  m_fake.stop();
}

QString TestBatchImportJourney::writeList(const QString& name, const QByteArray& text) {
  const QString path = m_dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
  return path;
}

void TestBatchImportJourney::badListAfterAGoodOneLeavesNothingToProcess() {
  W_Main& w = journey::window();
  QVERIFY(journey::openBatchUpload());
  QVERIFY(!journey::enabled("PushButton_processTags"));

  const QString good = writeList(
      "good.csv",
      "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n"
      "dunes.jpg;Dunes;Landscape;Ann;sand,sea;12,5;5;\nharbour.jpg;Harbour;Seascape;Ann;boat;10;5;50\n");
  const QString bad = writeList("bad.csv", "Title;Category;Artist\ndunes.jpg;Dunes;Landscape\n");
  QVERIFY(!good.isEmpty() && !bad.isEmpty());

  journey::ModalAnswers boxes;
  QVERIFY(journey::importBatchList(good));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 2; }));
  QCOMPARE(w.Listbox_tags->Cell(0, 1), QStringLiteral("Dunes"));
  QVERIFY(journey::enabled("PushButton_processTags"));

  boxes.enter();  // "Invalid File Format: ..."
  QVERIFY(journey::importBatchList(bad));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Invalid File Format: make only CSV with ; separation and "
                                                   "header matching the table shown will work.")});
  // Nothing listed, the header no row of its own, and nothing to process.
  QCOMPARE(w.Listbox_tags->RowCount(), 0);
  QVERIFY(!journey::enabled("PushButton_processTags"));
  m_fake.clearRequests();
  // A click on it does nothing: input reaches the window at once.
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  QVERIFY(m_fake.requests(QStringLiteral("/core/vault/upload")).isEmpty());
  QVERIFY(boxes.unexpected.isEmpty());
}

// A list of 1,000 rows: the pictures are read while the window goes on
// painting and answering, and the form's bar counts them.
void TestBatchImportJourney::windowAnswersDuringALargeImport() {
  W_Main& w = journey::window();
  QVERIFY(journey::shown("PushButton_Import"));
  // Pictures large enough that reading a thousand takes a while.
  QImage picture(2400, 1600, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  for (int i = 0; i < 10; ++i)
    QVERIFY(ImageFiles::writeJpeg(picture, m_dir.filePath(QStringLiteral("large%1.jpg").arg(i)), 90).ok());
  for (int i = 0; i < 1000; ++i)
    list += "large" + QByteArray::number(i % 10) + ".jpg;Work " + QByteArray::number(i) +
            ";Abstract;Ann;red;10;5;\n";
  const QString path = writeList("large.csv", list);
  QVERIFY(!path.isEmpty());

  // A timer of the window's thread: the longest wait between its ticks is
  // the longest time the window could not answer.
  qint64 longestGap = 0;
  QList<int> barValues;
  QElapsedTimer sinceTick;
  QTimer tick;
  tick.setInterval(5);
  connect(&tick, &QTimer::timeout, this, [&] {
    longestGap = qMax(longestGap, sinceTick.restart());
    if (w.ProgressBar_Batch->isVisible() &&
        (barValues.isEmpty() || barValues.last() != w.ProgressBar_Batch->value()))
      barValues << w.ProgressBar_Batch->value();
  });
  QElapsedTimer importing;
  tick.start();
  sinceTick.start();
  importing.start();
  QVERIFY(journey::importBatchList(path));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 1000; }, 120000));
  const qint64 took = importing.elapsed();
  tick.stop();
  QCOMPARE(w.Listbox_tags->Cell(999, 1), QStringLiteral("Work 999"));
  QVERIFY(journey::enabled("PushButton_processTags"));
  QVERIFY(!w.ProgressBar_Batch->isVisible());
  // Several counts shown on the way; the window never waited long. Its
  // pauses are tens of milliseconds, the import seconds; a window that reads
  // the pictures itself stands still for about the whole import. The limit
  // is a share of the import, which a busy machine lengthens alike.
  QVERIFY2(barValues.size() >= 3, qPrintable(QString::number(barValues.size())));
  QCOMPARE(w.ProgressBar_Batch->maximum(), 1000);
  QVERIFY2(longestGap < std::max<qint64>(2000, took / 8),
           qPrintable(QStringLiteral("%1 ms without answer in %2 ms").arg(longestGap).arg(took)));
}

// The last row's file, checked with the others, became a named pipe while
// the pictures were read: its thumbnail was read again by name and the
// import waited on the pipe for good, the form held. The pictures are read
// through the folder held open, each opened without waiting: the pipe is
// refused, naming its row, and the form is given back.
void TestBatchImportJourney::fileTurnedPipeDuringALargeImportIsRefused() {
  W_Main& w = journey::window();
  QVERIFY(journey::shown("PushButton_Import"));
  const QString folder = m_dir.filePath("turning");
  QVERIFY(QDir().mkpath(folder));
  QImage picture(2400, 1600, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, (x ^ y) & 255, y & 255));
  for (int i = 0; i < 10; ++i)
    QVERIFY(
        ImageFiles::writeJpeg(picture, QDir(folder).filePath(QStringLiteral("work%1.jpg").arg(i)), 90).ok());
  const QString last = QDir(folder).filePath("last.jpg");
  QVERIFY(ImageFiles::writeJpeg(picture, last, 90).ok());
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  for (int i = 0; i < 999; ++i)
    list +=
        "work" + QByteArray::number(i % 10) + ".jpg;Work " + QByteArray::number(i) + ";Abstract;Ann;;10;5;\n";
  list += "last.jpg;Last;Abstract;Ann;;10;5;\n";
  QFile listFile(QDir(folder).filePath("turning.csv"));
  QVERIFY(listFile.open(QIODevice::WriteOnly) && listFile.write(list) == list.size());
  listFile.close();

  // rm last.jpg; mkfifo last.jpg, as soon as the bar counts the first
  // pictures: every row has been checked by then, and the last is far off.
  bool turned = false;
  std::unique_ptr<PipeReleaser> releaser;
  const auto watch = connect(w.ProgressBar_Batch, &QProgressBar::valueChanged, this, [&](int value) {
    if (turned || value <= 0 || value >= 1000) return;
    turned = QFile::remove(last) && ::mkfifo(QFile::encodeName(last).constData(), 0600) == 0;
    // A reader stuck on the pipe gets an empty file now and then: a fault
    // shows as a wrong message rather than a hung test.
    if (turned) releaser = std::make_unique<PipeReleaser>(last, 2000);
  });
  journey::ModalAnswers boxes;
  boxes.enter();
  QVERIFY(journey::importBatchList(listFile.fileName()));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }, 120000));
  disconnect(watch);
  QVERIFY(turned);
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Row 1000 (\"last.jpg\"): not a file")});
  // Nobody ever waited on the pipe.
  QCOMPARE(releaser->released(), 0);
  releaser.reset();
  QCOMPARE(w.Listbox_tags->RowCount(), 0);
  QVERIFY(!journey::enabled("PushButton_processTags"));
  QVERIFY(journey::enabled("PushButton_Import"));
  QVERIFY(!w.ProgressBar_Batch->isVisible());
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(QFile::remove(last));
}

TESSIVO_TEST_MAIN(TestBatchImportJourney, App)
#include "tst_batch_import.moc"
