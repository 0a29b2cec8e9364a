#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProgressBar>
#include <QStyleHints>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/App.h"
#include "catalogue/ListItem.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/ImageFiles.h"
#include "service/ServiceCall.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// The person's input while the program waits on the service, sends files
// or reads a long list: taken as it comes, never held back to land later on
// a window that has changed. The input is queued while the work runs (the
// fake holding an answer, the list being read), as a person's clicks and
// keys arrive.
class TestWaitsJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();
  void newerSearchReplacesAStalledFavouritesShowing();
  void tabClickDuringAStalledUploadChangesThePage();
  void doubleClickOnProcessListRunsOneWholeBatch();
  void clickDuringALargeImportIsTakenAtOnce();

 private:
  W_Main& w() { return journey::window(); }
  QString writeList(const QString& name, const QByteArray& rows);
  int storagePuts() const;

  FakeService m_fake;
  QTemporaryDir m_dir;
  journey::DueSteps m_due;
};

namespace {
const QByteArray kHeader = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
const QString kImages = QStringLiteral("/pvx/images");
const QString kUpload = QStringLiteral("/core/vault/upload");

QStringList cardLabels(const W_Main& w) {
  QStringList labels;
  for (int i = 0; i < w.piDogSimpleList->Count(); ++i) labels << w.piDogSimpleList->Item(i)->Label();
  return labels;
}
}  // namespace

void TestWaitsJourney::initTestCase() {
  QVERIFY(m_dir.isValid());
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  for (const char* name : {"dunes.jpg", "harbour.jpg", "cliffs.jpg"})
    QVERIFY(ImageFiles::writeJpeg(picture, m_dir.filePath(QString::fromLatin1(name))).ok());
  QVERIFY(journey::start(m_fake));
}

void TestWaitsJourney::init() {
  servicewindow::clearFake(m_fake);
}

void TestWaitsJourney::cleanup() {
  m_due.reset();
  m_fake.clearFaults();
  setServiceTimeScale(servicewindow::kTimeScale);
  // A price armed here is asked in the next test function otherwise.
  QVERIFY(journey::waitFor([] { return journey::nothingElseDue(); }));
}

void TestWaitsJourney::cleanupTestCase() {
  m_fake.stop();
}

QString TestWaitsJourney::writeList(const QString& name, const QByteArray& rows) {
  const QString path = m_dir.filePath(name);
  QFile f(path);
  const QByteArray text = kHeader + rows;
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
  return path;
}

int TestWaitsJourney::storagePuts() const {
  int n = 0;
  for (const auto& r : m_fake.allRequests())
    if (r.method == QLatin1String("PUT")) ++n;
  return n;
}

// A favourites list of three whose first record the service holds back: a
// click on Search meanwhile starts the search at once, its cards replace the
// showing, and the showing asks for nothing more. (The click used to wait
// for the whole showing: the service's full time-out per held record.)
void TestWaitsJourney::newerSearchReplacesAStalledFavouritesShowing() {
  QVERIFY(journey::clickPageTabDirectly(0));
  for (const QString& key : {QStringLiteral("1_1001"), QStringLiteral("1_1002"), QStringLiteral("1_1003")}) {
    QVERIFY(journey::searchAndChooseCard(key));
    QVERIFY(journey::enabled("PushButton_AddFav"));
    QVERIFY(journey::clickDirectly("PushButton_AddFav"));
  }
  QVERIFY(journey::shownText("PushButton_ShowFavs").contains(QLatin1Char('3')));
  // What a search with these filters shows.
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::waitFor([&] { return journey::shown("piDogSimpleList"); }));
  QVERIFY(journey::listSettled());
  const QStringList searched = cardLabels(w());
  const QString found = journey::shownText("Label_ImagesFound");
  QVERIFY(searched.size() > 3);

  // The service's time-out made four times its own: a showing that went on
  // waiting for its held record would hold it for a minute, against the
  // moment it takes the showing to let go once the search is clicked.
  setServiceTimeScale(4.0);
  m_fake.clearRequests();
  m_fake.setFault(kImages, Fault::hold().onlyFor(1));
  QElapsedTimer sinceClick;
  qint64 replacedAfter = -1;
  bool queued = false;
  m_due.whenDue([&] { return m_fake.held(kImages) == 1 && journey::nothingElseDue(); },
                [&] {
                  queued = journey::queueClick("PushButton_Search");
                  sinceClick.start();
                });
  // Replaced: the search's cards are shown and the showing has left its
  // held record (the fake saw its client go).
  m_due.whenDue(
      [&] {
        return sinceClick.isValid() && m_fake.held(kImages) == 0 && cardLabels(w()) == searched &&
               journey::shown("piDogSimpleList");
      },
      [&] { replacedAfter = sinceClick.elapsed(); });
  QVERIFY(journey::clickDirectly("PushButton_ShowFavs"));
  QVERIFY(journey::waitFor([&] { return replacedAfter >= 0; }, 90000));
  QVERIFY(queued);
  QVERIFY2(replacedAfter < 6000, qPrintable(QStringLiteral("%1 ms").arg(replacedAfter)));

  // The search's cards stay: the showing took nothing from its held record
  // and asked for no other.
  QVERIFY(journey::listSettled());
  QCOMPARE(cardLabels(w()), searched);
  QCOMPARE(journey::shownText("Label_ImagesFound"), found);
  const auto requests = m_fake.requests(kImages);
  QCOMPARE(requests.size(), 2);
  QVERIFY(requests.at(1).json().contains("Start"));
  // The replacing is no line of the log.
  QVERIFY(testenv::logTexts().filter(QStringLiteral("kept until")).isEmpty());
}

// A file whose storage stops answering half-way: a click on the Selection
// tab changes the page at once, keys typed there arrive, and the upload's
// summary at the end is the one it would have been.
void TestWaitsJourney::tabClickDuringAStalledUploadChangesThePage() {
  QImage picture(640, 427, QImage::Format_RGB32);
  picture.fill(qRgb(40, 90, 160));
  const QString file = m_dir.filePath(QStringLiteral("stall.jpg"));
  QVERIFY(ImageFiles::writeJpeg(picture, file).ok());

  QVERIFY(journey::clickPageTabDirectly(0));
  QVERIFY(journey::waitFor([] { return journey::shown("TextField_Keyword"); }));
  QVERIFY(journey::clickDirectly("TextField_Keyword"));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::keyDirectly(Qt::Key_Delete));
  // No keywords: no translations before the transfer.
  QVERIFY(journey::fillManualUpload(QStringLiteral("Stall"), QString(), QStringLiteral("Stall")));
  QVERIFY(journey::enabled("PushButton_upload"));

  // The storage takes the file and holds its answer until the keys have come.
  m_fake.setFault(QStringLiteral("/storage/"), Fault::hold().onlyFor(1));
  QElapsedTimer sinceClick;
  qint64 pageAfter = -1;
  bool typedDuringStall = false;
  bool transferEnded = false;
  m_due.whenDue(
      [&] { return storagePuts() == 1 && w().ProgressBar_Upload->isVisible() && journey::nothingElseDue(); },
      [&] {
        QVERIFY(journey::queueClickPageTab(0));
        sinceClick.start();
      });
  m_due.whenDue(
      [&] {
        return sinceClick.isValid() && journey::shown("TextField_Keyword") && journey::nothingElseDue();
      },
      [&] {
        pageAfter = sinceClick.elapsed();
        // Keys typed on the page that came arrive there, as typed.
        QVERIFY(journey::queueClick("TextField_Keyword"));
        QVERIFY(journey::queueKey(Qt::Key_S, QStringLiteral("s")));
        QVERIFY(journey::queueKey(Qt::Key_E, QStringLiteral("e")));
      });
  m_due.whenDue([&] { return journey::shownText("TextField_Keyword") == QLatin1String("se"); },
                [&] {
                  typedDuringStall = !transferEnded && m_fake.held(QStringLiteral("/storage/")) == 1;
                  m_fake.release(QStringLiteral("/storage/"));
                });
  m_due.whenDue([&] { return sinceClick.isValid() && !waitactions::running(waitactions::Work::Upload); },
                [&] { transferEnded = true; });

  journey::ModalAnswers boxes;
  boxes.enter();  // the summary
  journey::desktop().fileAnswers.push_back({file});
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 30000));

  // Tens of milliseconds; held input would wait for the transfer, which
  // waits for the keys.
  QVERIFY2(pageAfter >= 0 && pageAfter < 5000, qPrintable(QStringLiteral("%1 ms").arg(pageAfter)));
  QVERIFY(typedDuringStall);
  QCOMPARE(journey::shownText("TextField_Keyword"), QStringLiteral("se"));
  QVERIFY(journey::shown("PushButton_Search"));
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("1 of 1 files were uploaded.")),
           qPrintable(boxes.texts.first()));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QCOMPARE(m_fake.requests(kUpload).size(), 1);
}

// A double click on Process List: its first click starts the batch, whose
// button now reads as the way to stop it; its second click, within the
// desktop's double-click time, stops nothing. Every file is sent.
void TestWaitsJourney::doubleClickOnProcessListRunsOneWholeBatch() {
  QVERIFY(journey::openBatchUpload());
  const QString list = writeList("double.csv",
                                 "dunes.jpg;Dunes;Landscape;Ann;;10;5;\n"
                                 "harbour.jpg;Harbour;Seascape;Ann;;10;5;\n"
                                 "cliffs.jpg;Cliffs;Seascape;Ann;;10;5;\n");
  QVERIFY(!list.isEmpty());
  QVERIFY(journey::importBatchList(list));
  QVERIFY(journey::waitFor([&] { return w().Listbox_tags->RowCount() == 3; }));
  QVERIFY(journey::enabled("PushButton_processTags"));
  const QString caption = journey::shownText("PushButton_processTags");
  QCOMPARE(caption, QStringLiteral("Process List"));

  QStringList captionsWhileRunning;
  m_due.everyTick([&] {
    if (!waitactions::running(waitactions::Work::Upload)) return;
    const QString now = journey::shownText("PushButton_processTags");
    if (captionsWhileRunning.isEmpty() || captionsWhileRunning.last() != now) captionsWhileRunning << now;
  });
  m_fake.clearRequests();
  journey::ModalAnswers boxes;
  boxes.enter();  // the summary
  QVERIFY(journey::queueDoubleClick("PushButton_processTags"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 30000));
  QVERIFY(journey::waitFor([&] { return !waitactions::running(waitactions::Work::Upload); }));

  QCOMPARE(boxes.texts, QStringList{QStringLiteral("3 of 3 files were uploaded.")});
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QCOMPARE(m_fake.requests(kUpload).size(), 1);
  QCOMPARE(storagePuts(), 3);
  QCOMPARE(captionsWhileRunning, QStringList{QStringLiteral("Stop Upload")});
  QCOMPARE(journey::shownText("PushButton_processTags"), caption);
  QVERIFY(journey::enabled("PushButton_processTags"));
}

// A list of 1,000 rows is read while the window answers: a click on the
// greyed Process List does nothing, then or later, and a click on the
// Selection tab changes the page at once.
void TestWaitsJourney::clickDuringALargeImportIsTakenAtOnce() {
  QVERIFY(journey::openBatchUpload());
  // Pictures large enough that reading a thousand takes a while.
  QImage picture(2400, 1600, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
  for (int i = 0; i < 10; ++i)
    QVERIFY(ImageFiles::writeJpeg(picture, m_dir.filePath(QStringLiteral("large%1.jpg").arg(i)), 90).ok());
  QByteArray rows;
  for (int i = 0; i < 1000; ++i)
    rows += "large" + QByteArray::number(i % 10) + ".jpg;Work " + QByteArray::number(i) +
            ";Abstract;Ann;;10;5;\n";
  const QString path = writeList("large.csv", rows);
  QVERIFY(!path.isEmpty());
  // Were a batch to start, it would end at its request.
  m_fake.setAnswer(kUpload, 500, "refused");
  testenv::clearLog();

  QElapsedTimer sinceClick;
  qint64 pageAfter = -1;
  bool importRanOn = false;
  auto* bar = w().ProgressBar_Batch;
  m_due.whenDue([&] { return bar->isVisible() && bar->value() > 0; },
                [&] {
                  QVERIFY(!journey::enabled("PushButton_processTags"));
                  QVERIFY(journey::queueClick("PushButton_processTags"));
                  QVERIFY(journey::queueClickPageTab(0));
                  sinceClick.start();
                });
  m_due.whenDue([&] { return sinceClick.isValid() && journey::shown("PushButton_Search"); },
                [&] {
                  pageAfter = sinceClick.elapsed();
                  importRanOn = w().Listbox_tags->RowCount() < 1000;
                });
  journey::ModalAnswers boxes;
  // The list is read in a while: what could come before the clicks (a price
  // armed on another page) is let run first.
  QVERIFY(journey::waitFor([] { return journey::nothingElseDue(); }));
  QVERIFY(journey::importBatchList(path));
  QVERIFY(journey::waitFor([&] { return w().Listbox_tags->RowCount() == 1000; }, 120000));
  // Whatever input was still waiting has had its turn.
  QVERIFY(journey::waitFor([&] { return journey::shown("PushButton_Search"); }));

  // The click on the greyed button was never delivered, then or later.
  QVERIFY(!testenv::logTexts().contains(QStringLiteral("About to upload 1000 Artworks")));
  QVERIFY(m_fake.requests(kUpload).isEmpty());
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QVERIFY(w().PushButton_processTags->isEnabled());
  // The tab's click was taken while the list was being read.
  QVERIFY2(pageAfter >= 0 && pageAfter < 500, qPrintable(QStringLiteral("%1 ms").arg(pageAfter)));
  QVERIFY(importRanOn);
}

TESSIVO_TEST_MAIN(TestWaitsJourney, App)
#include "tst_waits.moc"
