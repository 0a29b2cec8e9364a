#include <QApplication>
#include <QTest>

#include "app/App.h"
#include "catalogue/ListItem.h"
#include "mainwindow/W_Main.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// The favourites of the Selection page as a person works with them: choose
// a search result, show a list, press "+" to add the chosen artwork to it.
class TestFavouritesJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void showAListThenAddTheChosenArtwork();

 private:
  W_Main& w() { return journey::window(); }
  // Clicks the card and returns its label as drawn on it.
  QString clickCard(int index) {
    const auto at = journey::cardInView(index);
    if (!at) return {};
    const QString label = w().piDogSimpleList->Item(index)->Label();
    if (!journey::click(w().piDogSimpleList, *at)) return {};
    return label;
  }
  QStringList cardLabels() {
    QStringList labels;
    for (int i = 0; i < w().piDogSimpleList->Count(); ++i) labels << w().piDogSimpleList->Item(i)->Label();
    return labels;
  }
  static QString keyOf(const QString& label) { return label.mid(3).section(QStringLiteral("  ("), 0, 0); }

  FakeService m_fake{[] {
    fakeservice::Options o;
    o.generatedArtworks = 60;
    return o;
  }()};
};

void TestFavouritesJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
}

void TestFavouritesJourney::cleanupTestCase() {
  m_fake.stop();
}

void TestFavouritesJourney::showAListThenAddTheChosenArtwork() {
  QVERIFY(journey::click("PushButton_Search"));
  QVERIFY(journey::waitFor([] { return journey::shown("piDogSimpleList"); }));
  QVERIFY(journey::listSettled());

  // A first artwork into the default list.
  const QString first = clickCard(1);
  QVERIFY(!first.isEmpty());
  QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_AddFav"); }));
  QVERIFY(journey::click("PushButton_AddFav"));
  QVERIFY(
      journey::waitFor([] { return journey::shownText("PushButton_ShowFavs").contains(QLatin1Char('1')); }));

  // Another search result chosen, then the list shown.
  const QString second = clickCard(4);
  QVERIFY(!second.isEmpty());
  const QString caption = journey::shownText("Label_SelectedPVX");
  QCOMPARE(caption, second.mid(3));
  const QImage preview = w().PreviewImage;
  QVERIFY(!preview.isNull());
  QVERIFY(journey::click("PushButton_ShowFavs"));
  QVERIFY(
      journey::waitFor([&] { return cardLabels() == QStringList{QStringLiteral("ID:") + keyOf(first)}; }));
  QVERIFY(journey::listSettled());
  QCOMPARE(journey::shownText("Label_ImagesFound"), QStringLiteral("Favorites Default"));
  // The chosen artwork is still the one shown and "+" can add it.
  QCOMPARE(journey::shownText("Label_SelectedPVX"), caption);
  QCOMPARE(w().PreviewImage, preview);
  QVERIFY(journey::shown("PushButton_confirmPVXselection"));
  QVERIFY(journey::enabled("PushButton_AddFav"));
  // The card shows the artwork's short record.
  QVERIFY(w().piDogSimpleList->Item(0)->Value().startsWith(QStringLiteral("Reference: ")));
  QVERIFY(w().piDogSimpleList->Item(0)->Value().endsWith(QLatin1Char('\n') + keyOf(first)));

  QVERIFY(journey::click("PushButton_AddFav"));
  QVERIFY(
      journey::waitFor([] { return journey::shownText("PushButton_ShowFavs").contains(QLatin1Char('2')); }));
  QCOMPARE(w().Favorites.at(0, 1), keyOf(first) + QLatin1Char(',') + keyOf(second) + QLatin1Char(','));

  // Shown again: both, in the order they were added.
  QVERIFY(journey::click("PushButton_ShowFavs"));
  QVERIFY(journey::waitFor([&] {
    return cardLabels() ==
           QStringList{QStringLiteral("ID:") + keyOf(first), QStringLiteral("ID:") + keyOf(second)};
  }));
  QVERIFY(journey::listSettled());
  // Choosing a card of the list: "-" takes it out, "+" has nothing to add.
  QVERIFY(!clickCard(1).isEmpty());
  QCOMPARE(journey::shownText("Label_SelectedPVX"), keyOf(second));
  QVERIFY(journey::enabled("PushButton_DelFav"));
  QVERIFY(!journey::enabled("PushButton_AddFav"));
}

TESSIVO_TEST_MAIN(TestFavouritesJourney, App)
#include "tst_favourites.moc"
