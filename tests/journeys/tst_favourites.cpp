#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/ListItem.h"
#include "catalogue/window/FavouriteNameDialog.h"
#include "mainwindow/W_Main.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// The favourites of the Selection page as a person works with them: choose
// a search result, show a list, press "+" to add the chosen artwork to it;
// a new list named in its dialog, filled, shown, emptied and deleted with
// the bin, all by clicks and keys.
class TestFavouritesJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void showAListThenAddTheChosenArtwork();
  void clickLeavingThePageSizeFieldStillClicks_data();
  void clickLeavingThePageSizeFieldStillClicks();
  void nameDialogEscapeAndCloseCancel_data();
  void nameDialogEscapeAndCloseCancel();
  void newListAddShowRemoveDelete();

 private:
  QStringList listNames() const;
  static QString text(const char* key) { return Strings::text(QLatin1String(key)); }

  W_Main& w() { return journey::window(); }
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
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::waitFor([] { return journey::shown("piDogSimpleList"); }));
  QVERIFY(journey::listSettled());

  // A first artwork into the default list.
  const QString first = journey::clickCardDirectly(1);
  QVERIFY(!first.isEmpty());
  QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_AddFav"); }));
  QVERIFY(journey::clickDirectly("PushButton_AddFav"));
  QVERIFY(
      journey::waitFor([] { return journey::shownText("PushButton_ShowFavs").contains(QLatin1Char('1')); }));

  // Another search result chosen, then the list shown.
  const QString second = journey::clickCardDirectly(4);
  QVERIFY(!second.isEmpty());
  const QString caption = journey::shownText("Label_SelectedPVX");
  QCOMPARE(caption, second.mid(3));
  const QImage preview = w().PreviewImage;
  QVERIFY(!preview.isNull());
  QVERIFY(journey::clickDirectly("PushButton_ShowFavs"));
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

  QVERIFY(journey::clickDirectly("PushButton_AddFav"));
  QVERIFY(
      journey::waitFor([] { return journey::shownText("PushButton_ShowFavs").contains(QLatin1Char('2')); }));
  QCOMPARE(w().Favorites.at(0, 1), keyOf(first) + QLatin1Char(',') + keyOf(second) + QLatin1Char(','));

  // Shown again: both, in the order they were added.
  QVERIFY(journey::clickDirectly("PushButton_ShowFavs"));
  QVERIFY(journey::waitFor([&] {
    return cardLabels() ==
           QStringList{QStringLiteral("ID:") + keyOf(first), QStringLiteral("ID:") + keyOf(second)};
  }));
  QVERIFY(journey::listSettled());
  // Choosing a card of the list: "-" takes it out, "+" has nothing to add.
  QVERIFY(!journey::clickCardDirectly(1).isEmpty());
  QCOMPARE(journey::shownText("Label_SelectedPVX"), keyOf(second));
  QVERIFY(journey::enabled("PushButton_DelFav"));
  QVERIFY(!journey::enabled("PushButton_AddFav"));
}

void TestFavouritesJourney::clickLeavingThePageSizeFieldStillClicks_data() {
  QTest::addColumn<QString>("button");
  QTest::newRow("Show") << "PushButton_ShowFavs";
  QTest::newRow("Search") << "PushButton_Search";
}

void TestFavouritesJourney::clickLeavingThePageSizeFieldStillClicks() {
  QFETCH(QString, button);
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::waitFor([] { return journey::shown("piDogSimpleList"); }));
  QVERIFY(journey::listSettled());
  // The default list as the journey before left it.
  QStringList favourites;
  for (const QString& key : w().Favorites.at(0, 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
    favourites << QStringLiteral("ID:") + key;
  QCOMPARE(favourites.size(), 2);
  m_fake.clearRequests();
  // Page searches, not the single-artwork look-ups that showing a list makes.
  const auto searches = [this] {
    auto all = m_fake.requests("/pvx/images");
    all.erase(
        std::remove_if(all.begin(), all.end(), [](const auto& r) { return !r.json().contains("Quantity"); }),
        all.end());
    return all;
  };

  // A page size typed, no Return, and the button clicked at once: the press
  // and its release reach the window together.
  QWidget* field = journey::control("TextField_PVXitemsPerPage");
  QVERIFY(journey::clickDirectly(field));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("5")));
  testenv::clearLog();
  const auto searchesRun = [] {
    return testenv::logTexts().count(QStringLiteral("PVX Search button pressed"));
  };
  QVERIFY(journey::clickArrivingTogetherDirectly(button));

  // Leaving the field started a search; the click's own work replaces it, so
  // it may end before its request goes out. What did go out asked five a
  // page from the first.
  QVERIFY(journey::waitFor([&] { return searchesRun() >= 1; }));
  // ... and the click did what the button does.
  if (button == QLatin1String("PushButton_ShowFavs")) {
    QVERIFY(journey::waitFor([&] { return cardLabels() == favourites; }));
    QVERIFY(journey::listSettled());
    QCOMPARE(journey::shownText("Label_ImagesFound"), QStringLiteral("Favorites Default"));
    QCOMPARE(cardLabels(), favourites);
    QCOMPARE(searchesRun(), 1);
  } else {
    // Two searches ran: the field's and the button's.
    QVERIFY(journey::waitFor([&] { return searchesRun() == 2 && !searches().isEmpty(); }));
    QVERIFY(journey::listSettled());
    QCOMPARE(searches().last().json()["Quantity"].get<int>(), 5);
    QVERIFY(journey::onPage(1));
    QCOMPARE(w().piDogSimpleList->Count(), 5);
  }
  QVERIFY(!journey::control<QAbstractButton>(button)->isDown());
  for (const auto& search : searches()) {
    QCOMPARE(search.json()["Quantity"].get<int>(), 5);
    QCOMPARE(search.json()["Start"].get<int>(), 0);
  }

  // Back to 25 for the other journeys.
  QVERIFY(journey::clickDirectly(field));
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("25")));
  QVERIFY(journey::keyDirectly(Qt::Key_Tab));
  QVERIFY(
      journey::waitFor([&] { return !searches().isEmpty() && searches().last().json()["Quantity"] == 25; }));
  QVERIFY(journey::listSettled());
}

QStringList TestFavouritesJourney::listNames() const {
  return servicewindow::rows(journey::window().PopupMenu_Fav);
}

void TestFavouritesJourney::nameDialogEscapeAndCloseCancel_data() {
  QTest::addColumn<QString>("answer");
  QTest::newRow("Escape") << "escape";
  QTest::newRow("close button") << "close";
  QTest::newRow("Cancel") << text("Strings.Cancel");
}

void TestFavouritesJourney::nameDialogEscapeAndCloseCancel() {
  QFETCH(QString, answer);
  const QStringList before = listNames();
  journey::ModalAnswers boxes;
  boxes.act([](QWidget*) { journey::typeDirectly(QStringLiteral("Never")); });
  boxes.queue(answer);
  QVERIFY(journey::chooseDirectly("PopupMenu_Fav", text("Strings.AddNew")));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !Window_Input::existing(); }));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("New Favorite")});
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(boxes.leftOpen.isEmpty());
  QCOMPARE(listNames(), before);
  QCOMPARE(journey::shownText("PopupMenu_Fav"), text("Strings.Default"));
}

void TestFavouritesJourney::newListAddShowRemoveDelete() {
  // A new list, named in its dialog and confirmed with Return.
  journey::ModalAnswers boxes;
  boxes.act([](QWidget* dialog) {
    // The keyboard comes to the name field as the dialog is shown.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("TextField1"));
    QVERIFY(journey::waitFor([&] { return journey::focus() == name; }));
    journey::typeDirectly(QStringLiteral("Walls"));
  });
  boxes.enter();
  QVERIFY(journey::chooseDirectly("PopupMenu_Fav", text("Strings.AddNew")));
  QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !Window_Input::existing(); }));
  QVERIFY(boxes.unexpected.isEmpty());
  QVERIFY(listNames().contains(QStringLiteral("Walls")));
  QCOMPARE(journey::shownText("PopupMenu_Fav"), QStringLiteral("Walls"));
  const QString showNone = journey::shownText("PushButton_ShowFavs");
  QVERIFY(showNone.contains(QLatin1Char('0')));

  // Two artworks added to it.
  for (const QString& key : {QStringLiteral("1_1002"), QStringLiteral("1_1001")}) {
    QVERIFY(journey::searchAndChooseCard(key));
    QVERIFY(journey::enabled("PushButton_AddFav"));
    QVERIFY(journey::clickDirectly("PushButton_AddFav"));
  }
  QVERIFY(journey::shownText("PushButton_ShowFavs").contains(QLatin1Char('2')));

  // Shown: its two cards and nothing else.
  QVERIFY(journey::clickDirectly("PushButton_ShowFavs"));
  QVERIFY(journey::waitFor([&] { return w().piDogSimpleList->Count() == 2; }));
  QVERIFY(journey::listSettled());
  QCOMPARE(journey::shownText("Label_ImagesFound"), text("Strings.Favorites") + QStringLiteral(" Walls"));
  QStringList labels;
  for (int i = 0; i < 2; ++i) labels << w().piDogSimpleList->Item(i)->Label();
  QCOMPARE(labels, (QStringList{QStringLiteral("ID:1_1002"), QStringLiteral("ID:1_1001")}));

  // The first removed: chosen, then the remove button; the list is shown again.
  const auto first = journey::cardInView(0);
  QVERIFY(first);
  QVERIFY(journey::clickDirectly(w().piDogSimpleList, *first));
  QVERIFY(journey::waitFor([] { return journey::shownText("Label_SelectedPVX").startsWith("1_1002"); }));
  QVERIFY(journey::enabled("PushButton_DelFav"));
  QVERIFY(!journey::enabled("PushButton_AddFav"));
  QVERIFY(journey::clickDirectly("PushButton_DelFav"));
  QVERIFY(journey::waitFor([&] { return w().piDogSimpleList->Count() == 1; }));
  QVERIFY(journey::listSettled());
  QCOMPARE(w().piDogSimpleList->Item(0)->Label(), QStringLiteral("ID:1_1001"));
  QVERIFY(journey::shownText("PushButton_ShowFavs").contains(QLatin1Char('1')));

  // The list deleted with the bin: gone from the menu, the default chosen.
  QVERIFY(journey::clickDirectly("TrashButton"));
  QVERIFY(journey::waitFor([&] { return !listNames().contains(QStringLiteral("Walls")); }));
  QCOMPARE(journey::shownText("PopupMenu_Fav"), text("Strings.Default"));
  // The default list is kept: the bin leaves it alone.
  const QStringList kept = listNames();
  QVERIFY(journey::clickDirectly("TrashButton"));
  QCOMPARE(listNames(), kept);
  QVERIFY(boxes.unexpected.isEmpty());
}

TESSIVO_TEST_MAIN(TestFavouritesJourney, App)
#include "tst_favourites.moc"
