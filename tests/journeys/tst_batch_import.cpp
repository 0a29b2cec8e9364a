#include <QApplication>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "support/Journey.h"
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

private:
  QString writeList(const QString& name, const QByteArray& text);
  // Chooses the list file in the import dialog; true once the import is over.
  bool importList(const QString& path);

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

bool TestBatchImportJourney::importList(const QString& path) {
  journey::desktop().fileAnswers.push_back({path});
  if (!journey::click("PushButton_Import")) return false;
  return journey::waitFor([] { return journey::desktop().fileAnswers.empty(); });
}

void TestBatchImportJourney::badListAfterAGoodOneLeavesNothingToProcess() {
  W_Main& w = journey::window();
  // The Preferences page, by its tab.
  QTabBar* tabs = w.TabPanel1->tabBar();
  QVERIFY(journey::click(tabs, tabs->tabRect(2).center()));
  QVERIFY(journey::waitFor([] { return journey::shown("PopupMenu_Upload"); }));
  QVERIFY(journey::choose("PopupMenu_Upload", QStringLiteral("Batch (CSV)")));
  QVERIFY(journey::waitFor([] { return journey::shown("PushButton_Import"); }));
  QVERIFY(!journey::enabled("PushButton_processTags"));

  const QString good = writeList(
      "good.csv",
      "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n"
      "dunes.jpg;Dunes;Landscape;Ann;sand,sea;12,5;5;\nharbour.jpg;Harbour;Seascape;Ann;boat;10;5;50\n");
  const QString bad = writeList("bad.csv", "Title;Category;Artist\ndunes.jpg;Dunes;Landscape\n");
  QVERIFY(!good.isEmpty() && !bad.isEmpty());

  journey::ModalAnswers boxes;
  QVERIFY(importList(good));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 2; }));
  QCOMPARE(w.Listbox_tags->Cell(0, 1), QStringLiteral("Dunes"));
  QVERIFY(journey::enabled("PushButton_processTags"));

  boxes.enter();  // "Invalid File Format: ..."
  QVERIFY(importList(bad));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Invalid File Format: make only CSV with ; separation and "
                                                   "header matching the table shown will work.")});
  // Nothing listed, the header no row of its own, and nothing to process.
  QCOMPARE(w.Listbox_tags->RowCount(), 0);
  QVERIFY(!journey::enabled("PushButton_processTags"));
  m_fake.clearRequests();
  // A click on it does nothing: input reaches the window at once.
  QVERIFY(journey::click("PushButton_processTags"));
  QVERIFY(m_fake.requests(QStringLiteral("/core/vault/upload")).isEmpty());
  QVERIFY(boxes.unexpected.isEmpty());
}

TESSIVO_TEST_MAIN(TestBatchImportJourney, App)
#include "tst_batch_import.moc"
