#include <QApplication>
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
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
  void itemsPerPageSearchesOnlyWhenChanged();

private:
  W_Main& w() { return journey::window(); }
  int searches() const { return int(m_fake.requests("/pvx/images").size()); }
  int lastStart() const { return m_fake.requests("/pvx/images").last().json()["Start"].get<int>(); }

  FakeService m_fake{[] {
    fakeservice::Options o;
    o.generatedArtworks = 480;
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
  QVERIFY(journey::click("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  QCOMPARE(searches(), 1);

  // A first choice puts the keyboard into the list.
  const QString first = journey::clickCard(2);
  QVERIFY(!first.isEmpty());
  QCOMPARE(journey::shownText("Label_SelectedPVX"), first.mid(3));

  QVERIFY(journey::clickPageArrow(true));
  QVERIFY(journey::onPage(2));
  QCOMPARE(lastStart(), 25);
  QVERIFY(journey::clickPageArrow(true));
  QVERIFY(journey::onPage(3));
  QCOMPARE(lastStart(), 50);
  QCOMPARE(searches(), 3);

  const QString chosen = journey::clickCard(4);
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
  QVERIFY(journey::click("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  // The search button has the keyboard now.
  QVERIFY(journey::key(Qt::Key_Right));
  QVERIFY(journey::onPage(2));
  QVERIFY(journey::key(Qt::Key_Left));
  QVERIFY(journey::onPage(1));
  QVERIFY(!journey::clickCard(1).isEmpty());
  for (int page = 2; page <= 4; ++page) {
    QVERIFY(journey::key(Qt::Key_Right));
    QVERIFY2(journey::onPage(page), qPrintable(journey::shownText("Label_PVXpages")));
    QCOMPARE(lastStart(), (page - 1) * 25);
  }
  QVERIFY(journey::key(Qt::Key_Left));
  QVERIFY(journey::onPage(3));
  QCOMPARE(searches(), 7);
  // The keys went to the window, not into a field.
  QCOMPARE(journey::shownText("TextField_PVXitemsPerPage"), QStringLiteral("25"));
  QCOMPARE(journey::shownText("TextField_Keyword"), QString());
}

void TestSelectionJourney::itemsPerPageSearchesOnlyWhenChanged() {
  m_fake.clearRequests();
  QVERIFY(journey::click("PushButton_Search"));
  QVERIFY(journey::onPage(1));
  QWidget* field = journey::control("TextField_PVXitemsPerPage");
  QVERIFY(field);

  // In and out again without a change: the card is chosen, nothing searched.
  QVERIFY(journey::click(field));
  QCOMPARE(journey::focus(), field);
  const QString chosen = journey::clickCard(3);
  QVERIFY(!chosen.isEmpty());
  QCOMPARE(journey::shownText("Label_SelectedPVX"), chosen.mid(3));
  QCOMPARE(searches(), 1);

  // A new number, then the field's own menu: the field is not left yet.
  QVERIFY(journey::click(field));
  QVERIFY(journey::key(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::type(QStringLiteral("10")));
  QTimer::singleShot(0, [] { journey::key(Qt::Key_Escape); });
  QTest::mouseClick(field->window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                    field->mapTo(field->window(), field->rect().center()));
  QVERIFY(journey::waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  QCOMPARE(journey::focus(), field);
  QCOMPARE(searches(), 1);

  // Leaving it with Tab: the first page at ten a page.
  QVERIFY(journey::key(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
  QCOMPARE(searches(), 2);
  QCOMPARE(m_fake.requests("/pvx/images").last().json()["Quantity"].get<int>(), 10);
  QCOMPARE(w().piDogSimpleList->Count(), 10);

  // A new number and a click on a card: the click may choose the card it
  // was aimed at, but the new search that leaving the field starts then
  // shows its own cards and no choice; never a card the person did not see.
  QVERIFY(journey::click(field));
  QVERIFY(journey::key(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::type(QStringLiteral("12")));
  QVERIFY(!journey::clickCard(2).isEmpty());
  QVERIFY(journey::onPage(1));
  QCOMPARE(searches(), 3);
  QCOMPARE(w().piDogSimpleList->Count(), 12);
  QCOMPARE(w().piDogSimpleList->SelectedItem(), nullptr);
  QCOMPARE(journey::shownText("Label_SelectedPVX"), QString());
  QVERIFY(!journey::shown("PushButton_confirmPVXselection"));

  // Back to 25 for the other journeys.
  QVERIFY(journey::click(field));
  QVERIFY(journey::key(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::type(QStringLiteral("25")));
  QVERIFY(journey::key(Qt::Key_Tab));
  QVERIFY(journey::onPage(1));
}

TESSIVO_TEST_MAIN(TestSelectionJourney, App)
#include "tst_selection.moc"
