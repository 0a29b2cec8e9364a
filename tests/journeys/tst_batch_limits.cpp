#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "service/ServiceCall.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// Batch lists made to hurt, used as a person does on the Preferences page:
// an overlong line, links that lead out of the list's folder, a list far
// longer than an upload takes, and a running batch stopped with the form's
// own Process List button.
class TestBatchLimitsJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void overlongLineIsRefusedBeforeAnythingIsShown();
  void linkThatLeadsNowhereIsRefusedAtImport();
  void fileSwappedForALinkIsNotSent();
  void longListTakesTheFirstThousandWithoutTranslatingMissingFiles();
  void processListStopsARunningBatch();
  void typedCharactersNeverReachTheLog();

 private:
  QString writeList(const QString& name, const QByteArray& rows);
  int storagePuts() const;
  int translations() const { return int(m_fake.requests(QStringLiteral("/")).size()); }

  FakeService m_fake;
  QTemporaryDir m_dir;
  QTemporaryDir m_outside;
  QByteArray m_secret;
};

namespace {
const QByteArray kHeader = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
const QString kUpload = QStringLiteral("/core/vault/upload");
}  // namespace

void TestBatchLimitsJourney::initTestCase() {
  QVERIFY(m_dir.isValid() && m_outside.isValid());
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  for (const char* name : {"dunes.jpg", "harbour.jpg", "cliffs.jpg"})
    QVERIFY(ImageFiles::writeJpeg(picture, m_dir.filePath(QString::fromLatin1(name))).ok());
  picture.fill(Qt::red);
  QVERIFY(ImageFiles::writeJpeg(picture, m_outside.filePath("secret.jpg")).ok());
  QFile secret(m_outside.filePath("secret.jpg"));
  QVERIFY(secret.open(QIODevice::ReadOnly));
  m_secret = secret.readAll();
  QVERIFY(journey::start(m_fake));

  QVERIFY(journey::openBatchUpload());
}

void TestBatchLimitsJourney::init() {
  m_fake.clearFaults();
  m_fake.clearAnswers();
  m_fake.clearRequests();
}

void TestBatchLimitsJourney::cleanupTestCase() {
  m_fake.stop();
}

QString TestBatchLimitsJourney::writeList(const QString& name, const QByteArray& rows) {
  const QString path = m_dir.filePath(name);
  QFile f(path);
  const QByteArray text = kHeader + rows;
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
  return path;
}

int TestBatchLimitsJourney::storagePuts() const {
  int n = 0;
  for (const auto& r : m_fake.allRequests())
    if (r.path.startsWith(QStringLiteral("/storage/"))) ++n;
  return n;
}

// A 2 MB line (a 1 GB one ended the program): refused with the row named,
// before any row is listed.
void TestBatchLimitsJourney::overlongLineIsRefusedBeforeAnythingIsShown() {
  W_Main& w = journey::window();
  const QString list =
      writeList("long.csv", "dunes.jpg;Dunes;Landscape;Ann;sand;10;5;\n\nharbour.jpg;" +
                                QByteArray(2 * 1024 * 1024, 'x') + ";Seascape;Ann;boat;10;5;\n");
  journey::ModalAnswers boxes;
  boxes.enter();
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Row 2: the line is longer than 64 KB")});
  QCOMPARE(w.Listbox_tags->RowCount(), 0);
  QVERIFY(!journey::enabled("PushButton_processTags"));
  QVERIFY(boxes.unexpected.isEmpty());
}

// A link with no target passed the import's folder check; pointed at an
// outside file later, that file was uploaded. It is refused at import.
void TestBatchLimitsJourney::linkThatLeadsNowhereIsRefusedAtImport() {
  W_Main& w = journey::window();
  const QString target = m_outside.filePath("later.jpg");
  QVERIFY(QFile::link(target, m_dir.filePath("later.jpg")));
  const QString list = writeList("dangling.csv",
                                 "dunes.jpg;Dunes;Landscape;Ann;sand;10;5;\n"
                                 "later.jpg;Later;Landscape;Ann;sand;10;5;\n");
  journey::ModalAnswers boxes;
  boxes.enter();
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Row 2 (\"later.jpg\"): the file is a link")});
  QCOMPARE(w.Listbox_tags->RowCount(), 0);
  // The link now leads out: still nothing that Process List could send.
  QVERIFY(QFile::copy(m_outside.filePath("secret.jpg"), target));
  QVERIFY(!journey::enabled("PushButton_processTags"));
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  QVERIFY(m_fake.requests(kUpload).isEmpty());
  QCOMPARE(storagePuts(), 0);
  QVERIFY(boxes.unexpected.isEmpty());
}

// A file swapped for a link to an outside file after the import was sent:
// the file is checked again when it is opened, and not followed.
void TestBatchLimitsJourney::fileSwappedForALinkIsNotSent() {
  W_Main& w = journey::window();
  const QString swapped = m_dir.filePath("swap.jpg");
  QVERIFY(QFile::copy(m_dir.filePath("dunes.jpg"), swapped));
  const QString list = writeList("swap.csv",
                                 "swap.jpg;Swap;Landscape;Ann;;10;5;\n"
                                 "harbour.jpg;Harbour;Seascape;Ann;;10;5;\n");
  journey::ModalAnswers boxes;
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 2; }));
  QVERIFY(journey::enabled("PushButton_processTags"));

  QVERIFY(QFile::remove(swapped));
  QVERIFY(QFile::link(m_outside.filePath("secret.jpg"), swapped));
  QString details;  // the summary's per-file lines
  boxes.act([&](QWidget* dialog) {
    if (auto* m = qobject_cast<QMessageBox*>(dialog)) details = m->detailedText();
  });
  boxes.enter();  // the upload's summary
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }, 20000));
  QCOMPARE(m_fake.requests(kUpload).size(), 1);
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("1 of 2 files were uploaded.")});
  QCOMPARE(details, QStringLiteral("Not uploaded:\nswap.jpg: the file is a link"));
  // One file arrived, the harbour's own bytes: nothing of the outside file.
  QCOMPARE(storagePuts(), 1);
  QString key;
  for (const auto& r : m_fake.allRequests())
    if (r.path.startsWith(QStringLiteral("/storage/"))) key = r.path.mid(9);
  QVERIFY2(key.endsWith(QStringLiteral("harbour.jpg")), qPrintable(key));
  QFile harbour(m_dir.filePath("harbour.jpg"));
  QVERIFY(harbour.open(QIODevice::ReadOnly));
  const QByteArray harbourBytes = harbour.readAll();
  QVERIFY(harbourBytes != m_secret);
  QCOMPARE(m_fake.storedObject(key), std::optional<QByteArray>(harbourBytes));
  QVERIFY(boxes.unexpected.isEmpty());
}

// 1,005 rows (100,000 froze the window for twenty minutes): the message of
// the file dialog's limit, the first 1,000 rows registered, and no
// translation for a row whose file is missing.
void TestBatchLimitsJourney::longListTakesTheFirstThousandWithoutTranslatingMissingFiles() {
  W_Main& w = journey::window();
  QByteArray rows = "dunes.jpg;Dunes;Landscape;Ann;sand;10;5;\n";
  for (int i = 1; i < 1005; ++i)
    rows += "gone" + QByteArray::number(i) + ".jpg;Gone;Landscape;Ann;sea;10;5;\n";
  const QString list = writeList("thousands.csv", rows);
  journey::ModalAnswers boxes;
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 1005; }, 20000));

  boxes.enter();  // " files selected. Only the first 1000 files will be uploaded"
  boxes.enter();  // the upload's summary
  // A thousand entries take the fake more than the shortened test time-outs
  // allow on a small sanitized machine: this request gets the real ones.
  setServiceTimeScale(1.0);
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  const bool done = journey::waitFor([&] { return boxes.allUsed(); }, 60000);
  setServiceTimeScale(servicewindow::kTimeScale);
  QVERIFY(done);
  QCOMPARE(boxes.texts.size(), 2);
  QCOMPARE(boxes.texts[0], QStringLiteral("1005 files selected. Only the first 1000 files will be uploaded"));
  QVERIFY2(boxes.texts[1].startsWith(QStringLiteral("1 of 1000 files were uploaded.")),
           qPrintable(boxes.texts[1].left(200)));
  const auto sent = m_fake.requests(kUpload);
  QCOMPARE(sent.size(), 1);
  QCOMPARE(sent[0].json()["ImageKeys"].size(), size_t(1000));
  // Five languages for the one file that is there, none for the others.
  QCOMPARE(translations(), 5);
  QCOMPARE(storagePuts(), 1);
  QVERIFY(boxes.unexpected.isEmpty());
}

// Process List pressed again while its batch runs stops it before the next
// row: nothing is registered, and the form is ready for the next list.
void TestBatchLimitsJourney::processListStopsARunningBatch() {
  W_Main& w = journey::window();
  const QString list = writeList("three.csv",
                                 "dunes.jpg;Dunes;Landscape;Ann;sand;10;5;\n"
                                 "harbour.jpg;Harbour;Seascape;Ann;boat;10;5;\n"
                                 "cliffs.jpg;Cliffs;Seascape;Ann;rock;10;5;\n");
  journey::ModalAnswers boxes;
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w.Listbox_tags->RowCount() == 3; }));

  // Each translation answers slowly, so the first row takes a while.
  Fault slow;
  slow.kind = Fault::Kind::Trickle;
  slow.intervalMs = 5;
  m_fake.setFault(QStringLiteral("/"), slow);
  bool pressedAgain = false;
  // Pressed again well after a double click's time, while a translation
  // blocks the window: the stop button stays live through it, so this is a
  // request to stop.
  QElapsedTimer sinceFirst;
  QTimer again;
  connect(&again, &QTimer::timeout, this, [&] {
    if (pressedAgain || !QGuiApplication::overrideCursor() ||
        sinceFirst.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200)
      return;
    pressedAgain = journey::queueClick("PushButton_processTags");
  });
  sinceFirst.start();
  again.start(5);
  boxes.enter();  // "Upload stopped: nothing was uploaded"
  QVERIFY(journey::clickDirectly("PushButton_processTags"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed(); }, 30000));
  QVERIFY(pressedAgain);
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Upload stopped: nothing was uploaded")});
  // The first row's five translations, none of the later rows.
  QCOMPARE(translations(), 5);
  QVERIFY(m_fake.requests(kUpload).isEmpty());
  QCOMPARE(storagePuts(), 0);
  QVERIFY(journey::enabled("PushButton_processTags"));
  QVERIFY(journey::enabled("PushButton_Import"));
  QVERIFY(boxes.unexpected.isEmpty());
}

// A password typed while the focus is on a check box wrote its character
// codes to the log ("Key:100 101 109 ..."): now only that keys were pressed.
void TestBatchLimitsJourney::typedCharactersNeverReachTheLog() {
  W_Main& w = journey::window();
  QCheckBox* box = nullptr;
  for (QCheckBox* c : w.findChildren<QCheckBox*>())
    if (c->isVisible() && c->isEnabled() && c->focusPolicy() != Qt::NoFocus) {
      box = c;
      break;
    }
  QVERIFY(box);
  const bool before = box->isChecked();
  QVERIFY(journey::clickDirectly(box));
  QVERIFY(journey::waitFor([&] { return journey::focus() == box; }));
  testenv::clearLog();
  QVERIFY(journey::typeDirectly(QStringLiteral("demo-pass")));
  QVERIFY(journey::keyDirectly(Qt::Key_Backspace));
  const QStringList lines = testenv::logTexts();
  QCOMPARE(lines.filter(QStringLiteral("Key: a character")).size(), 9);
  for (const QString& line : lines) {
    QVERIFY2(!line.contains(QStringLiteral("demo")) && !line.contains(QStringLiteral("pass")),
             qPrintable(line));
    for (const char* code :
         {"Key:100", "Key:101", "Key:109", "Key:111", "Key:45", "Key:112", "Key:97", "Key:115"})
      QVERIFY2(!line.contains(QLatin1String(code)), qPrintable(line));
  }
  QVERIFY(lines.contains(QStringLiteral("Key:8")));  // keys that type nothing still say which
  QVERIFY(journey::clickDirectly(box));
  QCOMPARE(box->isChecked(), before);
}

TESSIVO_TEST_MAIN(TestBatchLimitsJourney, App)
#include "tst_batch_limits.moc"
