#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WindowEvents.h"
#include "platform/PendingEvents.h"
#include "support/HeldKey.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// The Selection page as a person uses it: search, page through the results
// with the arrows and the arrow keys, choose a card.
class TestSelectionJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void pagingThenChoosingACard();
  void arrowKeysPageEveryTime();
  void itemsPerPageSearchesFromPageOneWhenLeft();
  void heldDownKeyStopsScrollingWhenLetGo();
  void heldRightKeyTurnsPagesAtBoundedDepth();

 private:
  W_Main& w() { return journey::window(); }
  int searches() const { return int(m_fake.requests("/pvx/images").size()); }
  int lastStart() const { return m_fake.requests("/pvx/images").last().json()["Start"].get<int>(); }

  FakeService m_fake{[] {
    fakeservice::Options o;
    o.generatedArtworks = 1500;
    return o;
  }()};
};

void TestSelectionJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
}

void TestSelectionJourney::cleanupTestCase() {
  m_fake.stop();
}

void TestSelectionJourney::pagingThenChoosingACard() {
  m_fake.clearRequests();
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  QCOMPARE(searches(), 1);

  // A first choice puts the keyboard into the list.
  const QString first = journey::clickCardDirectly(2);
  QVERIFY(!first.isEmpty());
  QCOMPARE(journey::shownText("Label_SelectedPVX"), first.mid(3));

  QVERIFY(journey::clickPageArrowDirectly(true));
  QVERIFY(journey::onPage(2));
  QCOMPARE(lastStart(), 25);
  QVERIFY(journey::clickPageArrowDirectly(true));
  QVERIFY(journey::onPage(3));
  QCOMPARE(lastStart(), 50);
  QCOMPARE(searches(), 3);

  const QString chosen = journey::clickCardDirectly(4);
  QVERIFY(!chosen.isEmpty());
  QVERIFY(journey::listSettled());
  // That card, on that page, and nothing searched again.
  QCOMPARE(journey::shownText("Label_SelectedPVX"), chosen.mid(3));
  QVERIFY(journey::shownText("Label_PVXpages").startsWith(QStringLiteral("Page 3 / ")));
  QCOMPARE(searches(), 3);
  QCOMPARE(w().piDogSimpleList->SelectedItem(), w().piDogSimpleList->Item(4));
  QVERIFY(!w().PreviewImage.isNull());
  QCOMPARE(w().PreviewImage, w().piDogSimpleList->Item(4)->Image());
  QVERIFY(journey::shown("PushButton_confirmPVXselection"));
  QVERIFY(journey::enabled("PushButton_confirmPVXselection"));
}

void TestSelectionJourney::arrowKeysPageEveryTime() {
  m_fake.clearRequests();
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  // The search button has the keyboard now.
  QVERIFY(journey::keyDirectly(Qt::Key_Right));
  QVERIFY(journey::onPage(2));
  QVERIFY(journey::keyDirectly(Qt::Key_Left));
  QVERIFY(journey::onPage(1));
  QVERIFY(!journey::clickCardDirectly(1).isEmpty());
  for (int page = 2; page <= 4; ++page) {
    QVERIFY(journey::keyDirectly(Qt::Key_Right));
    QVERIFY2(journey::onPage(page), qPrintable(journey::shownText("Label_PVXpages")));
    QCOMPARE(lastStart(), (page - 1) * 25);
  }
  QVERIFY(journey::keyDirectly(Qt::Key_Left));
  QVERIFY(journey::onPage(3));
  QCOMPARE(searches(), 7);
  // The keys went to the window, not into a field.
  QCOMPARE(journey::shownText("TextField_PVXitemsPerPage"), QStringLiteral("25"));
  QCOMPARE(journey::shownText("TextField_Keyword"), QString());
}

void TestSelectionJourney::itemsPerPageSearchesFromPageOneWhenLeft() {
  m_fake.clearRequests();
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  QVERIFY(journey::clickPageArrowDirectly(true));
  QVERIFY(journey::onPage(2));
  QCOMPARE(searches(), 2);
  QWidget* field = journey::control("TextField_PVXitemsPerPage");
  QVERIFY(field);

  // In and out again without a change: the first page again.
  QVERIFY(journey::clickDirectly(field));
  QCOMPARE(journey::focus(), field);
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
  QCOMPARE(searches(), 3);
  QCOMPARE(lastStart(), 0);
  QCOMPARE(m_fake.requests("/pvx/images").last().json()["Quantity"].get<int>(), 25);

  // Left by a click on a card of page 2: the first page again, and no card
  // chosen that the person never saw.
  QVERIFY(journey::clickPageArrowDirectly(true));
  QVERIFY(journey::onPage(2));
  QVERIFY(journey::clickDirectly(field));
  QVERIFY(!journey::clickCardDirectly(3).isEmpty());
  QVERIFY(journey::onPage(1));
  QCOMPARE(searches(), 5);
  QCOMPARE(lastStart(), 0);
  QCOMPARE(w().piDogSimpleList->SelectedItem(), nullptr);
  QCOMPARE(journey::shownText("Label_SelectedPVX"), QString());

  // A new number, then the field's own menu: the field is not left yet.
  QVERIFY(journey::clickDirectly(field));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("10")));
  QTimer::singleShot(0, [] { journey::keyDirectly(Qt::Key_Escape); });
  QTest::mouseClick(field->window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                    field->mapTo(field->window(), field->rect().center()));
  QVERIFY(journey::waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  QCOMPARE(journey::focus(), field);
  QCOMPARE(searches(), 5);

  // Leaving it with Tab: the first page at ten a page.
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
  QCOMPARE(searches(), 6);
  QCOMPARE(m_fake.requests("/pvx/images").last().json()["Quantity"].get<int>(), 10);
  QCOMPARE(w().piDogSimpleList->Count(), 10);

  // A new number and a click on a card: the click may choose the card it
  // was aimed at, but the new search that leaving the field starts then
  // shows its own cards and no choice; never a card the person did not see.
  QVERIFY(journey::clickDirectly(field));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("12")));
  QVERIFY(!journey::clickCardDirectly(2).isEmpty());
  QVERIFY(journey::onPage(1));
  QCOMPARE(searches(), 7);
  QCOMPARE(w().piDogSimpleList->Count(), 12);
  QCOMPARE(w().piDogSimpleList->SelectedItem(), nullptr);
  QCOMPARE(journey::shownText("Label_SelectedPVX"), QString());
  QVERIFY(!journey::shown("PushButton_confirmPVXselection"));

  // Back to 25 for the other journeys.
  QVERIFY(journey::retypeDirectly(QStringLiteral("TextField_PVXitemsPerPage"), QStringLiteral("25")));
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
}

void TestSelectionJourney::heldDownKeyStopsScrollingWhenLetGo() {
  // A long page, so that the list never reaches its end here.
  QVERIFY(journey::retypeDirectly(QStringLiteral("TextField_PVXitemsPerPage"), QStringLiteral("200")));
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
  // The keyboard on the search button, which leaves the arrows to the window.
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  QVERIFY(journey::listSettled());
  QCOMPARE(w().piDogSimpleList->Count(), 200);
  auto* list = w().piDogSimpleList;
  QCOMPARE(list->ScrollPositionY(), 0);

  // Where the list stands, watched all along, and when it last moved.
  journey::HeldKey down(Qt::Key_Down, 2000);
  journey::PressesSeen seen(Qt::Key_Down, down.clock());
  int position = list->ScrollPositionY();
  int atRelease = -1;
  qint64 lastMove = -1;
  QTimer watch;
  watch.setTimerType(Qt::PreciseTimer);
  connect(&watch, &QTimer::timeout, this, [&] {
    if (down.released() && atRelease < 0) atRelease = position;
    if (list->ScrollPositionY() == position) return;
    position = list->ScrollPositionY();
    lastMove = down.clock().elapsed();
  });
  watch.start(1);
  down.start();

  QVERIFY(journey::waitFor([&] { return down.released(); }, 10000));
  // Every press answered, the scroll it started over, and the watch has
  // seen where the list stood at the release (a busy machine can leave the
  // watch's first turn after the release to the last wait).
  QVERIFY(journey::waitFor(
      [&] {
        return seen.at.size() == down.sent().size() && !windowevents::smoothScrollRunning() && atRelease >= 0;
      },
      60000));
  watch.stop();
  QVERIFY(down.allQueued());
  QCOMPARE(down.sent().size(), 39);  // the press and 38 repeats
  QVERIFY(position > 0);
  QVERIFY2(position < list->MaxScrollPositionY(), "the list reached its end: nothing more could scroll");
  qInfo("list moved %d px, %d px of them after the release; release at %lld ms, last move at %lld ms",
        position, position - atRelease, down.releasedAt(), lastMove);
  // Each press was taken as it came, none kept for after the release.
  qint64 longestWait = 0;
  for (int i = 0; i < down.sent().size(); ++i)
    longestWait = qMax(longestWait, seen.at.at(i) - down.sent().at(i));
  qInfo("longest wait of a press: %lld ms", longestWait);
  QVERIFY2(longestWait < 300, qPrintable(QStringLiteral("a press waited %1 ms").arg(longestWait)));
  // And once the key was let go, only the scroll under way ran to its end:
  // no more than one press's distance, soon after the release.
  QVERIFY(atRelease >= 0);
  QVERIFY2(position - atRelease <= windowevents::SmoothScrollSteps * windowevents::SmoothScrollPixels,
           qPrintable(QStringLiteral("the list went on for %1 px").arg(position - atRelease)));
  QVERIFY2(lastMove - down.releasedAt() < 3000,
           qPrintable(QStringLiteral("the list moved on for %1 ms").arg(lastMove - down.releasedAt())));

  QVERIFY(journey::retypeDirectly(QStringLiteral("TextField_PVXitemsPerPage"), QStringLiteral("25")));
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
}

void TestSelectionJourney::heldRightKeyTurnsPagesAtBoundedDepth() {
  // The fewest cards a page, so that the pages outnumber the presses.
  QVERIFY(journey::retypeDirectly(QStringLiteral("TextField_PVXitemsPerPage"), QStringLiteral("1")));
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  // More pages than ten seconds of repeats reach.
  QVERIFY2(w().PVXtotalPages > 300, qPrintable(journey::shownText("Label_PVXpages")));

  // Each search answered about 200 ms after it arrives.
  journey::SlowSearches slow(m_fake, 200);
  journey::HeldKey right(Qt::Key_Right, 10000);
  journey::PressesSeen seen(Qt::Key_Right, right.clock());
  const int descriptorsBefore = journey::openDescriptors();
  int descriptorsMost = descriptorsBefore;
  int depthMost = 0;
  QTimer watch;
  connect(&watch, &QTimer::timeout, this, [&] {
    descriptorsMost = qMax(descriptorsMost, journey::openDescriptors());
    depthMost = qMax(depthMost, waitdepth::now.load());
    // Piling up: let go at once, so that the test ends soon and tells.
    if (depthMost > 4) right.letGo();
  });
  watch.start(20);
  waitdepth::deepest = 0;
  right.start();

  // Held ten seconds, every press taken, and the page of the last one shown.
  QVERIFY(journey::waitFor([&] { return right.released() && seen.at.size() == right.sent().size(); }, 60000));
  QVERIFY(right.allQueued());
  const int lastPressed = 1 + int(right.sent().size());
  QVERIFY2(journey::onPage(lastPressed), qPrintable(journey::shownText("Label_PVXpages")));
  const int perPage = int(w().PVXitemsPerPage);
  QVERIFY2(journey::waitFor([&] { return lastStart() == (lastPressed - 1) * perPage; }),
           qPrintable(QStringLiteral("last asked from %1 for page %2").arg(lastStart()).arg(lastPressed)));
  watch.stop();
  qInfo("%d presses; deepest wait nesting %d; descriptors %d before, at most %d while held", lastPressed - 1,
        waitdepth::deepest.load(), descriptorsBefore, descriptorsMost);
  QVERIFY2(waitdepth::deepest <= 2,
           qPrintable(QStringLiteral("waits nested %1 deep").arg(waitdepth::deepest)));
  QVERIFY(depthMost <= 2);
  QVERIFY2(descriptorsMost - descriptorsBefore <= 16,
           qPrintable(
               QStringLiteral("descriptors grew from %1 to %2").arg(descriptorsBefore).arg(descriptorsMost)));
  QVERIFY(journey::shown("piDogSimpleList"));
  QCOMPARE(w().piDogSimpleList->Count(), perPage);
  QVERIFY(w().piDogSimpleList->Item(0)->Label().startsWith(QStringLiteral("ID:")));

  QVERIFY(journey::retypeDirectly(QStringLiteral("TextField_PVXitemsPerPage"), QStringLiteral("25")));
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
}

TESSIVO_TEST_MAIN(TestSelectionJourney, App)
#include "tst_selection.moc"
