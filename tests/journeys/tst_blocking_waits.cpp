#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "app/App.h"
#include "app/MenuBar.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "service/ServiceCall.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// The waits that block the window: while the service holds or trickles an
// answer the window paints and its timers run, but clicks, menu keys and
// shortcut keys are dropped, never delivered later onto a window that has
// changed; digits typed into the focused field reach it afterwards, in
// order. A transfer keeps flowing whatever runs meanwhile: a search nested
// in an upload's wait, a message box left open. The input is queued as a
// person's arrives, from a timer that fires inside the wait.
class TestBlockingWaitsJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();
  void removeClickDuringAHeldMediaAddRemovesNothing();
  void inputDuringAHeldPriceIsDroppedButTypedDigitsArrive();
  void clicksAndMenuKeysDuringATrickledTranslationAreDropped();
  void aTricklingTranslationEndsWithinItsBound();
  void uploadGoesOnThroughAHeldSearch();
  void uploadGoesOnUnderAnOpenMessageBox();

 private:
  W_Main& w() { return journey::window(); }
  // The upload form for one file, manual, with artist, title and keywords.
  bool fillManualUpload(const QString& title, const QString& keywords);
  // The storage key of the last PUT and whether the storage has all of it.
  QString lastStorageKey() const;
  bool stored(qint64 size) const;

  FakeService m_fake;
  QTemporaryDir m_dir;
  journey::DueSteps m_due;
};

namespace {
const QString kImages = QStringLiteral("/pvx/images");
const QString kPrice = QStringLiteral("/pvx/images/price");
const QString kTranslate = QStringLiteral("/");
const QString kMediaAdd = QStringLiteral("/core/publisher/medias/add");
const QString kMediaRemove = QStringLiteral("/core/publisher/medias/remove");
const QString kStorage = QStringLiteral("/storage/");

// A large JPEG, cheap to make and to check: a small picture behind many
// comment segments, which decoders skip. Larger than half of it and every
// buffer on the way together: a transfer held halfway is visibly short of
// its end.
QString writeLargeJpeg(const QString& path, int megabytes) {
  QImage picture(640, 427, QImage::Format_RGB32);
  picture.fill(qRgb(90, 60, 30));
  if (!ImageFiles::writeJpeg(picture, path).ok()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray small = file.readAll();
  file.close();
  QByteArray comment("\xff\xfe\xff\xff", 4);
  comment += QByteArray(0xffff - 2, 'c');
  QByteArray big = small.left(2);
  const qsizetype segments = qsizetype(megabytes) * 1024 * 1024 / comment.size();
  big.reserve(small.size() + segments * comment.size());
  for (qsizetype i = 0; i < segments; ++i) big += comment;
  big += small.mid(2);
  if (!file.open(QIODevice::WriteOnly) || file.write(big) != big.size()) return {};
  return path;
}
}  // namespace

void TestBlockingWaitsJourney::initTestCase() {
  QVERIFY(m_dir.isValid());
  QVERIFY(journey::start(m_fake));
}

void TestBlockingWaitsJourney::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
}

void TestBlockingWaitsJourney::cleanup() {
  m_due.reset();
  m_fake.clearFaults();
  QVERIFY(journey::waitFor([] { return !QApplication::activeModalWidget(); }));
  // A price armed here is asked in the next test function otherwise.
  QVERIFY(journey::waitFor([] { return journey::nothingElseDue(); }));
}

void TestBlockingWaitsJourney::cleanupTestCase() {
  m_fake.stop();
}

bool TestBlockingWaitsJourney::fillManualUpload(const QString& title, const QString& keywords) {
  return journey::fillManualUpload(title, keywords) && journey::enabled("PushButton_upload");
}

QString TestBlockingWaitsJourney::lastStorageKey() const {
  QString key;
  for (const auto& r : m_fake.allRequests())
    if (r.method == QLatin1String("PUT") && r.path.startsWith(QLatin1String("/storage/")))
      key = r.path.mid(9);
  return key;
}

bool TestBlockingWaitsJourney::stored(qint64 size) const {
  const QString key = lastStorageKey();
  return !key.isEmpty() && m_fake.storedObjectSize(key).value_or(-1) == size;
}

// Preferences, a new medium added while the service holds its answer: a
// click on the greyed Remove, on the Selection tab and on the File menu
// meanwhile are dropped. (Remove used to wait for the add and its reload,
// and then removed the medium the reload had chosen.)
void TestBlockingWaitsJourney::removeClickDuringAHeldMediaAddRemovesNothing() {
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([] { return journey::shown("PopupMenu_MediaPricing"); }));
  QVERIFY(journey::waitFor([this] { return w().PopupMenu_MediaPricing->RowCount() >= 2; }));
  const QStringList before = servicewindow::rows(w().PopupMenu_MediaPricing);
  QVERIFY(journey::chooseDirectly("PopupMenu_MediaPricing", before.last()));
  QVERIFY(journey::retypeDirectly("TextField_MediaID", QStringLiteral("Hahnemuehle 308g")));
  QVERIFY(journey::retypeDirectly("TextField_MediaCostValues", QStringLiteral("0.0004")));
  QVERIFY(journey::retypeDirectly("TextField_MediaFactor", QStringLiteral("1.3")));
  QVERIFY(journey::enabled("PushButton_AddNewMedia"));
  const int page = w().TabPanel1->Value();

  m_fake.setFault(kMediaAdd, Fault::hold().onlyFor(1));
  bool greyed = false, busyCursor = false;
  journey::InputFromOutside input([this] { return m_fake.held(kMediaAdd) == 1; },
                                  [] {
                                    return journey::queueClick("PushButton_RemoveMedia") &&
                                           journey::queueClickPageTab(0) && journey::queueFileMenuClick();
                                  });
  m_due.whenDue([this] { return m_fake.held(kMediaAdd) == 1; },
                [&] {
                  greyed = !journey::enabled("PushButton_RemoveMedia");
                  busyCursor = QGuiApplication::overrideCursor() &&
                               QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
                });
  m_due.whenDue([&] { return greyed && input.given() && journey::inputQueueEmpty(); },
                [this] { m_fake.release(kMediaAdd); });
  journey::ModalAnswers boxes;
  QVERIFY(journey::clickDirectly("PushButton_AddNewMedia"));
  QVERIFY(journey::waitFor([this] {
    return servicewindow::rows(w().PopupMenu_MediaPricing).contains(QStringLiteral("Hahnemuehle 308g"));
  }));
  QVERIFY(journey::waitFor(
      [] { return journey::inputQueueEmpty() && journey::enabled("PushButton_RemoveMedia"); }));
  QCOMPARE(w().TabPanel1->Value(), page);
  QVERIFY(!MainMenuBar::existing()->FileMenu->isVisible());
  QVERIFY(!QApplication::activePopupWidget());
  // Whatever still waited has had its turn: a search that goes through the
  // same queue comes back.
  QVERIFY(journey::clickPageTabDirectly(0));
  QVERIFY(journey::waitFor([] { return journey::shown("PushButton_Search"); }));

  QVERIFY(m_fake.requests(kMediaRemove).isEmpty());
  QVERIFY(servicewindow::rows(w().PopupMenu_MediaPricing).contains(QStringLiteral("Hahnemuehle 308g")));
  QVERIFY(input.given());
  QVERIFY(greyed);
  QVERIFY(busyCursor);
  QVERIFY(!QGuiApplication::overrideCursor());
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

// The price asked while the service holds it: digits typed into the width
// field meanwhile, and nothing else, all arrive there, in order, once the
// price has come.
void TestBlockingWaitsJourney::inputDuringAHeldPriceIsDroppedButTypedDigitsArrive() {
  QVERIFY(journey::toWallArt());
  const int page = w().TabPanel1->Value();
  QVERIFY(journey::clickDirectly("TextField_RLwidth"));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("50")));

  m_fake.setFault(kPrice, Fault::hold().onlyFor(1));
  QString typedBefore;
  bool released = false, releasedWhileHeld = false;
  journey::InputFromOutside input([this] { return m_fake.held(kPrice) == 1; },
                                  [] {
                                    return journey::queueKey(Qt::Key_1, QStringLiteral("1")) &&
                                           journey::queueKey(Qt::Key_2, QStringLiteral("2")) &&
                                           journey::queueKey(Qt::Key_5, QStringLiteral("5"));
                                  });
  m_due.whenDue([&] { return input.given() && journey::inputQueueEmpty(); },
                [&] {
                  typedBefore = journey::shownText("TextField_RLwidth");
                  releasedWhileHeld = m_fake.held(kPrice) == 1;
                  m_fake.release(kPrice);
                  released = true;
                });
  journey::ModalAnswers boxes;
  // Return in the field asks for the price a second later.
  QVERIFY(journey::keyDirectly(Qt::Key_Return));
  // Whatever input waited has had its turn by then.
  const bool answered = journey::waitFor(
      [&] { return released && m_fake.held(kPrice) == 0 && journey::inputQueueEmpty(); }, 30000);
  QCOMPARE(w().TabPanel1->Value(), page);
  QVERIFY(answered);
  QVERIFY(journey::priceSettled());
  QVERIFY(journey::waitFor([&] { return journey::shownText("TextField_RLwidth") == typedBefore + "125"; }));
  QVERIFY(releasedWhileHeld);
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QCOMPARE(journey::focus(), journey::control("TextField_RLwidth"));
}

// An upload's keyword translation trickles in: a click on the Selection tab
// and on the File menu and an arrow key given meanwhile are never delivered,
// then or after; the upload ends as it would have.
void TestBlockingWaitsJourney::clicksAndMenuKeysDuringATrickledTranslationAreDropped() {
  const QString file = m_dir.filePath(QStringLiteral("lagoon.jpg"));
  QImage picture(640, 427, QImage::Format_RGB32);
  picture.fill(qRgb(30, 120, 140));
  QVERIFY(ImageFiles::writeJpeg(picture, file).ok());
  QVERIFY(fillManualUpload(QStringLiteral("Lagoon"), QStringLiteral("lagoon")));
  const int page = w().TabPanel1->Value();

  m_fake.setFault(kTranslate, Fault::trickle(20).onlyFor(1));
  journey::InputFromOutside input([this] { return m_fake.requests(kTranslate).size() == 1; },
                                  [] {
                                    return journey::queueClickPageTab(0) && journey::queueFileMenuClick() &&
                                           journey::queueKey(Qt::Key_Down);
                                  });
  journey::ModalAnswers boxes;
  boxes.enter();  // the summary
  journey::desktop().fileAnswers.push_back({file});
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 60000));
  QVERIFY(journey::waitFor([] { return journey::inputQueueEmpty(); }));

  QCOMPARE(w().TabPanel1->Value(), page);
  QVERIFY(!MainMenuBar::existing()->FileMenu->isVisible());
  QVERIFY(!QApplication::activePopupWidget());
  QVERIFY(input.given());
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("1 of 1 files were uploaded.")),
           qPrintable(boxes.texts.first()));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QVERIFY(m_fake.requests(kTranslate).size() > 1);
}

// A translation answer that keeps trickling within the idle time-out ends
// at its bound of total time, three idle time-outs, not when the last byte
// comes; the other languages and the upload go on.
void TestBlockingWaitsJourney::aTricklingTranslationEndsWithinItsBound() {
  const QString file = m_dir.filePath(QStringLiteral("reef.jpg"));
  QImage picture(640, 427, QImage::Format_RGB32);
  picture.fill(qRgb(200, 120, 40));
  QVERIFY(ImageFiles::writeJpeg(picture, file).ok());
  // Many keywords: the answer that brings them is long.
  QVERIFY(
      fillManualUpload(QStringLiteral("Reef"),
                       QStringLiteral("reef, coral, lagoon, atoll, shallows, turquoise water, white sand, "
                                      "palm shore, tide pool, sea turtle, parrotfish, clownfish, "
                                      "anemone, snorkelling, diving, island, horizon, sunlight")));

  servicewindow::ShortTimeOuts shortened;
  // One byte every 500 ms, inside the shortened idle time-out of 750 ms:
  // the whole answer would take minutes.
  m_fake.setFault(kTranslate, Fault::trickle(500).onlyFor(1));
  // Watched from threads of their own: the wait holds up the window's thread.
  using Clock = std::chrono::steady_clock;
  Clock::time_point firstAsked, nextAsked;
  // The later languages may all be asked within one look.
  journey::InputFromOutside first([this] { return m_fake.requests(kTranslate).size() >= 1; },
                                  [&] {
                                    firstAsked = Clock::now();
                                    return true;
                                  });
  journey::InputFromOutside next([this] { return m_fake.requests(kTranslate).size() >= 2; },
                                 [&] {
                                   nextAsked = Clock::now();
                                   return true;
                                 });
  journey::ModalAnswers boxes;
  boxes.enter();  // the summary
  journey::desktop().fileAnswers.push_back({file});
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 240000));

  // Three times 750 ms: past two idle time-outs, which the trickle outlives
  // (the first asked is seen once its connection is made); a bound of ten
  // times that, far below the trickle.
  QVERIFY(first.given() && next.given());
  const qint64 nextAfter =
      std::chrono::duration_cast<std::chrono::milliseconds>(nextAsked - firstAsked).count();
  QVERIFY2(nextAfter >= 1500 && nextAfter < 22500, qPrintable(QStringLiteral("%1 ms").arg(nextAfter)));
  bool timedOut = false;
  for (const QString& line : testenv::logTexts())
    if (line.startsWith(QLatin1String("Translation to ")) && line.contains(QLatin1String("failed: 28")))
      timedOut = true;
  if (!timedOut) QFAIL(qPrintable(testenv::explainedWithLog(QStringLiteral("no translation timed out"))));
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("1 of 1 files were uploaded.")),
           qPrintable(boxes.texts.first()));
}

// A large file on its way to the storage; the Selection tab and Search
// clicked meanwhile, the search's answer held: the whole file reaches the
// storage while the search still waits, and the upload reports it sent.
void TestBlockingWaitsJourney::uploadGoesOnThroughAHeldSearch() {
  const QString file = writeLargeJpeg(m_dir.filePath(QStringLiteral("large.jpg")), 160);
  QVERIFY(!file.isEmpty());
  const qint64 size = QFileInfo(file).size();
  QVERIFY(journey::clickPageTabDirectly(0));
  QVERIFY(journey::waitFor([] { return journey::shown("TextField_Keyword"); }));
  QVERIFY(journey::retypeDirectly("TextField_Keyword", QString()));
  QVERIFY(fillManualUpload(QStringLiteral("Large"), QString()));

  // The storage takes half the file and waits for the search to be held.
  m_fake.setFault(kStorage, Fault::holdMidBody().onlyFor(1));
  m_fake.setFault(kImages, Fault::hold().onlyFor(1));
  QProgressBar* bar = w().ProgressBar_Upload;
  bool tabGiven = false, searchGiven = false, storedWhileHeld = false, sendingAtSearch = false;
  int barAtSearch = -1;
  qsizetype logAtTab = 0;
  QString noSearch;
  using Clock = std::chrono::steady_clock;
  Clock::time_point tabAt;
  // A price still armed from earlier work runs inside the upload's wait, and
  // its own wait would drop the clicks: they come once nothing else is due.
  m_due.whenDue([this] { return m_fake.held(kStorage) == 1 && journey::nothingElseDue(); },
                [&] {
                  logAtTab = testenv::logTexts().size();
                  tabGiven = journey::queueClickPageTab(0);
                  tabAt = Clock::now();
                });
  m_due.whenDue([&] { return tabGiven && journey::shown("PushButton_Search") && journey::nothingElseDue(); },
                [&] { searchGiven = journey::queueClick("PushButton_Search"); });
  // A search that never reaches the service would leave the storage held
  // until the upload gives up: what the window did instead is told at once.
  m_due.whenDue(
      [&] { return tabGiven && barAtSearch < 0 && Clock::now() - tabAt > std::chrono::seconds(30); },
      [&] {
        // What the window did after the clicks, without the upload's progress.
        QStringList since = testenv::logTexts().mid(logAtTab);
        since.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Uploading ")); });
        noSearch = testenv::explainedWithLog(
                       QStringLiteral("no search held: page %1 shown, Search %2 and %3, %4 asked")
                           .arg(w().TabPanel1->Value())
                           .arg(searchGiven ? "clicked" : "not clicked")
                           .arg(journey::enabled("PushButton_Search") ? "enabled" : "disabled")
                           .arg(m_fake.requests(kImages).size())) +
                   QStringLiteral("; since the clicks: ") + since.join(QLatin1Char('|'));
        m_fake.release(kStorage);
      });
  m_due.whenDue([this] { return m_fake.held(kImages) == 1; },
                [&] {
                  barAtSearch = bar->value();
                  sendingAtSearch = m_fake.held(kStorage) == 1 && !stored(size);
                  m_fake.release(kStorage);
                });
  m_due.whenDue([&] { return barAtSearch >= 0 && stored(size); },
                [&] {
                  storedWhileHeld = m_fake.held(kImages) == 1;
                  m_fake.release(kImages);
                });
  journey::ModalAnswers boxes;
  boxes.enter();  // the summary
  journey::desktop().fileAnswers.push_back({file});
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  QVERIFY2(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 90000),
           qPrintable(boxes.holdingBack()));

  QVERIFY2(noSearch.isEmpty(), qPrintable(noSearch));
  QVERIFY(searchGiven);
  QVERIFY2(barAtSearch >= 0 && barAtSearch < 100, qPrintable(QString::number(barAtSearch)));
  QVERIFY(sendingAtSearch);
  QVERIFY(storedWhileHeld);
  QCOMPARE(m_fake.storedObjectSize(lastStorageKey()).value_or(-1), size);
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("1 of 1 files were uploaded.")),
           qPrintable(boxes.texts.first()));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

// A login made during an upload, its "OK" box left open: the file goes on
// to the storage under the box, and once the box is answered the upload
// reports the file sent.
void TestBlockingWaitsJourney::uploadGoesOnUnderAnOpenMessageBox() {
  const QString file = writeLargeJpeg(m_dir.filePath(QStringLiteral("large2.jpg")), 160);
  QVERIFY(!file.isEmpty());
  const qint64 size = QFileInfo(file).size();
  QVERIFY(fillManualUpload(QStringLiteral("Large two"), QString()));
  QVERIFY(journey::enabled("PushButton_PVXlogin"));

  // The storage takes half the file and waits for the box.
  m_fake.setFault(kStorage, Fault::holdMidBody().onlyFor(1));
  QProgressBar* bar = w().ProgressBar_Upload;
  bool loginGiven = false, storedWhileOpen = false, sendingAtBox = false;
  int barAtBox = -1;
  m_due.whenDue([this] { return m_fake.held(kStorage) == 1 && journey::nothingElseDue(); },
                [&] { loginGiven = journey::queueClick("PushButton_PVXlogin"); });
  journey::ModalAnswers boxes;
  boxes.act([&](QWidget*) {
    barAtBox = bar->value();
    sendingAtBox = m_fake.held(kStorage) == 1 && !stored(size);
    m_fake.release(kStorage);
    storedWhileOpen = journey::waitFor([&] { return stored(size); }, 30000);
  });
  boxes.enter();  // the login's box
  boxes.enter();  // the summary
  journey::desktop().fileAnswers.push_back({file});
  QVERIFY(journey::clickDirectly("PushButton_upload"));
  QVERIFY2(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 90000),
           qPrintable(boxes.holdingBack()));

  QVERIFY(loginGiven);
  QVERIFY2(barAtBox >= 0 && barAtBox < 100, qPrintable(QString::number(barAtBox)));
  QVERIFY(sendingAtBox);
  QVERIFY(storedWhileOpen);
  QCOMPARE(boxes.texts.size(), 2);
  QVERIFY2(boxes.texts.at(0).endsWith(QStringLiteral(" OK")), qPrintable(boxes.texts.at(0)));
  QVERIFY2(boxes.texts.at(1).startsWith(QStringLiteral("1 of 1 files were uploaded.")),
           qPrintable(boxes.texts.at(1)));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

TESSIVO_TEST_MAIN(TestBlockingWaitsJourney, App)
#include "tst_blocking_waits.moc"
