/*
 * Drives the favourites code of one shared window against one fake service, then checks the table,
 * pop-up, buttons, log text and recorded requests. Favorites holds a list's name in column 0 and
 * its comma-ended keys in column 1. ArrayIndex is the table row of the chosen list, while the
 * pop-up has the extra Add New row at index 1, so table row 1 starts out as pop-up row 2. A key is
 * a publisher, an underscore and an image identifier; getItemDetails turns it into a request, and
 * on success into the pvx_ fields and an entry in Results. Because window and service outlive each
 * test, init() has to reset what the next one counts on.
 */
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "app/App.h"
#include "catalogue/ListItem.h"
#include "catalogue/window/FavouriteNameDialog.h"
#include "fakeservice/FakeService.h"
#include "mainwindow/PrefsFile.h"
#include "platform/Folders.h"
#include "platform/PendingEvents.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;

// The favourites lists of the Selection page against the fake service: the
// lists' pop-up and names, the new-list dialog, adding and removing the
// selected artwork, showing a list, the trash button, and the request for
// one artwork's record.
class TestFavourites : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test finds these slots by name and runs the tests in the order declared. init() runs before
  // every test function and again before every data row, and a slot ending in _data fills the rows
  // for its namesake.
  void initTestCase();
  void init();
  void cleanupTestCase();
  void nameSuffixes_data();
  void nameSuffixes();
  void hundredAndFirstListRefused();
  void trashButton();
  void popupRowsTiedByTag();
  void addAndRemovePrefixKeys();
  void showingAList_data();
  void showingAList();
  void showingKeepsSelectionAndMarksMissing();
  void laterShowingSupersedesWaitingOne();
  void supersededShowingWritesNothing();
  void itemDetailsSplitsKey();
  void itemDetailsTakesWholeKeyMatch();
  void itemDetailsResolutionZero();
  void itemDetailsCentimetresInInchMode();
  void itemDetailsFailures_data();
  void itemDetailsFailures();
  void listsSurviveRestart();
  void newListDialog();

 private:
  // Returns the window that all tests share, so a change made through it is still there for the
  // next test unless init() undoes it.
  W_Main& w() { return servicewindow::window(); }
  // Creates a list as the dialog's OK does.
  void create(const QString& typed) {
    // AddFav takes the name from InputReturned, so the assignment has to come first. AddFav leaves
    // InputReturned as typed even when the stored name gets a suffix.
    w().InputReturned = typed;
    w().AddFav();
  }
  // Goes to servicewindow::window() directly because this method is const and w() is not.
  QStringList popupTexts() const { return servicewindow::rows(servicewindow::window().PopupMenu_Fav); }
  // Returns the ImageID of each recorded image request, in the order the fake service lists them.
  // These are bare image identifiers: the request for 12_345 shows up here as 345, without its
  // publisher.
  QStringList askedImages() const {
    QStringList ids;
    for (const auto& r : m_fake.requests("/pvx/images"))
      ids << QString::fromStdString(r.json()["ImageID"].get<std::string>());
    return ids;
  }
  // What a click on a search card leaves for "+".
  void selectSearchCard(const QString& key, const QString& name) {
    // A search card's caption is the key, two spaces and the name in brackets, whereas a
    // favourites card leaves the bare key in the label. The add and remove buttons have to cope
    // with both forms.
    w().Label_SelectedPVX->setText(key + "  (" + name + ")");
    w().pvx_ID = key;
    w().Legend = "record of " + key;
  }
  // Serves the whole run: artworks are added once in initTestCase(), while requests, faults and
  // canned answers have to be cleared between tests.
  FakeService m_fake;
};

// Starts window and service, then stocks the catalogue for every test. The arguments are
// publisher, image identifier, title, width and height in pixels, and resolution. If the start
// fails, QVERIFY leaves at once and Qt Test runs none of the tests.
void TestFavourites::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  // An artwork of another publisher under the same image identifier comes first.
  m_fake.addArtwork("9", "345", "Impostor", 1000, 1000, 100);
  m_fake.addArtwork("12", "345", "Sunset", 3000, 2000, 300);
  m_fake.addArtwork("67", "890", "Dunes", 4000, 3000, 300);
  // The image identifier itself contains an underscore, so the key 12_34_5 can be split correctly
  // only at its first one. The key also begins with 12_34, for which there is no artwork.
  m_fake.addArtwork("12", "34_5", "Split", 600, 600, 300);
  // A resolution of 0 leaves no divisor for working out a print size.
  m_fake.addArtwork("5", "777", "No Resolution", 3000, 2000, 0);
  w().resize(1024, 768);
}

// Puts the shared window back to a single empty Default list with nothing selected and no records
// held. Results has to be emptied because several tests check its exact size.
void TestFavourites::init() {
  servicewindow::clearFake(m_fake);
  W_Main& m = w();
  m.APIkey = m_fake.apiKey();
  m.Metric = true;
  m.Favorites.clear();
  m.Favorites(0, 0) = QStringLiteral("Default");
  // Brings the pop-up back to Default and Add New, the two rows from which the tests count their
  // row numbers.
  m.PopupMenu_Fav_Open();
  m.ArrayIndex = 0;
  m.LegendMemory.clear();
  m.Results.clear();
  m.Label_SelectedPVX->setText(QStringLiteral("-"));
  // A selection loads the media list only when it is empty.
  if (m.PopupMenu_PVXmedia->RowCount() == 0) m.PopupMenu_PVXmedia->AddRow(QStringLiteral("Paper"));
  // Comes last so that log lines written by the reset itself stay out of a test's exact log
  // comparisons.
  testenv::clearLog();
}

// A failed check returns from its test early and can leave the new-list dialog open, so it is
// cancelled here before the service stops.
void TestFavourites::cleanupTestCase() {
  if (Window_Input* d = Window_Input::existing()) d->PushButton_Cancel_Action();
  m_fake.stop();
}

// Each row gives the lists that exist, the name typed and the name that must be stored. Comparison
// ignores case, and the suffix counts up from _02 until the name is free.
void TestFavourites::nameSuffixes_data() {
  QTest::addColumn<QStringList>("existing");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("stored");
  // clang-format off
  QTest::newRow("unique")              << QStringList{"Winter"}              << "Summer"  << "Summer";
  QTest::newRow("case clash")          << QStringList{"summer"}              << "Summer"  << "Summer_02";
  QTest::newRow("third")               << QStringList{"Summer", "Summer_02"} << "Summer"  << "Summer_03";
  QTest::newRow("third, other order")  << QStringList{"Summer_02", "Summer"} << "Summer"  << "Summer_03";
  // A suffixed name does not reserve its stem: with just Summer_02 present, Summer is still free
  // and is stored as typed.
  QTest::newRow("suffixed only")       << QStringList{"Summer_02"}           << "Summer"  << "Summer";
  // No list has been created here, yet the name is taken: Default sits in table row 0, and in the
  // next row Add New is taken by the fixed pop-up row.
  QTest::newRow("default name")        << QStringList{}                      << "default" << "default_02";
  QTest::newRow("add-new name")        << QStringList{}                      << "ADD NEW" << "ADD NEW_02";
  // The line break becomes a space in the stored name, so a list name stays on one line.
  QTest::newRow("line break")          << QStringList{}                      << "Red\nBlue" << "Red Blue";
  // clang-format on
}

// Creates the existing lists, then the typed one, and checks that table, pop-up, ArrayIndex and
// button text agree on the new list. The log is cleared in between so that it holds the lines of
// the last creation alone.
void TestFavourites::nameSuffixes() {
  QFETCH(QStringList, existing);
  QFETCH(QString, typed);
  QFETCH(QString, stored);
  for (const QString& n : existing) create(n);
  testenv::clearLog();
  create(typed);
  W_Main& m = w();
  // Row 0 is Default, so with two existing lists they fill rows 1 and 2 and the new one lands in
  // row 3.
  const int row = int(existing.size()) + 1;
  QCOMPARE(m.Favorites(row, 0), stored);
  QCOMPARE(m.Favorites(row, 1), QString());
  QCOMPARE(m.InputReturned, typed);
  QCOMPARE(popupTexts().last(), stored);
  QCOMPARE(m.PopupMenu_Fav->SelectedRowIndex(), m.PopupMenu_Fav->RowCount() - 1);
  QCOMPARE(m.ArrayIndex, qint64(row));
  QCOMPARE(m.PushButton_ShowFavs->text(), QStringLiteral("Show (0 Items)"));
  QCOMPARE(logTexts(), (QStringList{"Adding " + stored, "PopupMenu_Fav Change event",
                                    "updateShowButton starts", "updateShowButton now has 0"}));
  // A list named like a fixed row is a list, never the add-new command.
  QVERIFY(!Window_Input::existing());
}

// The limit of 100 counts Default: 99 created lists fill table rows 1 to 99. The pop-up then has
// 101 rows, the hundred lists plus Add New.
void TestFavourites::hundredAndFirstListRefused() {
  W_Main& m = w();
  // Collects the messages put up while it is in scope, so the refusal can be read as text from its
  // list.
  testenv::DialogScope dialogs;
  for (int i = 1; i <= 99; ++i) create(QStringLiteral("List %1").arg(i));
  QVERIFY(dialogs->messages.isEmpty());
  QCOMPARE(m.Favorites(99, 0), QStringLiteral("List 99"));
  QCOMPARE(m.PopupMenu_Fav->RowCount(), 101);

  testenv::clearLog();
  create(QStringLiteral("One too many"));
  QCOMPARE(dialogs->messages,
           QStringList{QStringLiteral(
               "Maximum Number of 100 favorites reached; please delete a previous favorites first")});
  // The log line is written before the limit is checked, so a refused name still appears in it.
  // Table, pop-up and ArrayIndex stay as they were.
  QCOMPARE(logTexts(), QStringList{"Adding One too many"});
  QCOMPARE(m.Favorites(100, 0), QString());
  QCOMPARE(m.PopupMenu_Fav->RowCount(), 101);
  QCOMPARE(m.ArrayIndex, qint64(99));

  // The list in row 3 goes; the next new list takes its row and the last pop-up row.
  m.Favorites(3, 1) = QStringLiteral("1_1001,");
  // Table row and pop-up row part ways here. List 3 is chosen by its text, and ArrayIndex must
  // then name table row 3, although the list stands one row lower in the pop-up.
  QVERIFY(m.PopupMenu_Fav->SelectRowWithText(QStringLiteral("List 3")));
  QCOMPARE(m.ArrayIndex, qint64(3));
  m.TrashButton_MouseDown(12, 10);
  QCOMPARE(m.Favorites(3, 0), QString());
  QCOMPARE(m.Favorites(3, 1), QString());
  create(QStringLiteral("List 3"));
  QCOMPARE(dialogs->messages.size(), 1);
  QCOMPARE(m.Favorites(3, 0), QStringLiteral("List 3"));
  // A reused row must start without keys; otherwise the new list would inherit the artworks of the
  // deleted one.
  QCOMPARE(m.Favorites(3, 1), QString());
  QCOMPARE(popupTexts().last(), QStringLiteral("List 3"));
  QCOMPARE(m.ArrayIndex, qint64(3));
}

// Covers the two fixed rows, the deletion of the last list and a deletion from the middle. The
// handler returns false in both cases checked, whether or not something was deleted.
void TestFavourites::trashButton() {
  W_Main& m = w();
  m.Favorites(0, 1) = QStringLiteral("1_1001,1_1002,");
  // Default and the add-new row stay, without a log line.
  m.PopupMenu_Fav->SetSelectedRowIndex(0);
  testenv::clearLog();
  QCOMPARE(m.TrashButton_MouseDown(1, 1), false);
  QCOMPARE(popupTexts(), (QStringList{"Default", "Add New"}));
  QVERIFY(logTexts().isEmpty());

  create(QStringLiteral("Only"));
  m.Favorites(1, 1) = QStringLiteral("2_1005,");
  testenv::clearLog();
  QCOMPARE(m.TrashButton_MouseDown(24, 19), false);
  QCOMPARE(popupTexts(), (QStringList{"Default", "Add New"}));
  // After a deletion Default becomes current, and the button text follows it: its keys 1_1001 and
  // 1_1002 give 2 items, not the single item of the deleted list.
  QCOMPARE(m.PopupMenu_Fav->SelectedRowIndex(), 0);
  QCOMPARE(m.ArrayIndex, qint64(0));
  QCOMPARE(m.PushButton_ShowFavs->text(), QStringLiteral("Show (2 Items)"));
  QVERIFY(!Window_Input::existing());
  QVERIFY(logTexts().contains(QStringLiteral("Delete Favorite")));
  // When the last list goes, Add New becomes the bottom row of the pop-up. Selecting it on the way
  // to Default would open the new-list dialog, so neither the dialog nor its log line may appear.
  QVERIFY(!logTexts().contains(QStringLiteral("Adding New Favorites list")));

  // From the middle: the rows below move up, the table rows stay.
  create("A");
  create("B");
  create("C");
  // A, B and C are table rows 1, 2 and 3 and pop-up rows 2, 3 and 4, so pop-up row 3 is B.
  m.PopupMenu_Fav->SetSelectedRowIndex(3);
  m.TrashButton_MouseDown(0, 0);
  QCOMPARE(popupTexts(), (QStringList{"Default", "Add New", "A", "C"}));
  QCOMPARE(m.Favorites(1, 0), QStringLiteral("A"));
  QCOMPARE(m.Favorites(2, 0), QString());
  QCOMPARE(m.Favorites(3, 0), QStringLiteral("C"));
  m.PopupMenu_Fav->SetSelectedRowIndex(3);
  // Pop-up row 3 now shows C, which is still table row 3. Taking one from the pop-up index would
  // give 2, the row that B left empty.
  QCOMPARE(m.ArrayIndex, qint64(3));
}

// Works through the preferences file because creating a second Twins list would store it as
// Twins_02. With equal texts in two rows, the item counts of 1 and 3 tell which table row a
// selection reached.
void TestFavourites::popupRowsTiedByTag() {
  // A preferences file may hold one name twice: each pop-up row stays its own list.
  W_Main& m = w();
  App::instance().BootFlag = false;
  m.Favorites(1, 0) = QStringLiteral("Twins");
  m.Favorites(1, 1) = QStringLiteral("1_1001,");
  m.Favorites(2, 0) = QStringLiteral("Twins");
  m.Favorites(2, 1) = QStringLiteral("1_1001,1_1002,1_1003,");
  m.SavePrefs();
  m.Favorites.clear();
  m.LoadPrefs();
  // The pop-up held just its two fixed rows before the load, so both Twins rows come from
  // LoadPrefs.
  QCOMPARE(popupTexts(), (QStringList{"Default", "Add New", "Twins", "Twins"}));
  m.PopupMenu_Fav->SetSelectedRowIndex(2);
  QCOMPARE(m.ArrayIndex, qint64(1));
  QCOMPARE(m.PushButton_ShowFavs->text(), QStringLiteral("Show (1 Items)"));
  m.PopupMenu_Fav->SetSelectedRowIndex(3);
  QCOMPARE(m.ArrayIndex, qint64(2));
  QCOMPARE(m.PushButton_ShowFavs->text(), QStringLiteral("Show (3 Items)"));
  // Deleting the second empties its own row only.
  m.TrashButton_MouseDown(0, 0);
  QCOMPARE(m.Favorites(1, 0), QStringLiteral("Twins"));
  QCOMPARE(m.Favorites(1, 1), QStringLiteral("1_1001,"));
  QCOMPARE(m.Favorites(2, 0), QString());
  QFile::remove(Folders::PVXapp() + QStringLiteral("/Prefs"));
}

// The key 12_3 is the beginning of 12_34. A plain text search for it would find it inside the
// longer key and refuse to add it, or cut into the longer key when removing, so keys have to be
// compared whole.
void TestFavourites::addAndRemovePrefixKeys() {
  W_Main& m = w();
  create(QStringLiteral("Mine"));
  selectSearchCard(QStringLiteral("12_34"), QStringLiteral("Long"));
  m.PushButton_AddFav_Action();
  selectSearchCard(QStringLiteral("12_3"), QStringLiteral("Short"));
  testenv::clearLog();
  m.PushButton_AddFav_Action();
  QCOMPARE(m.Favorites(1, 1), QStringLiteral("12_34,12_3,"));
  QCOMPARE(m.PushButton_ShowFavs->text(), QStringLiteral("Show (2 Items)"));
  QCOMPARE(logTexts().first(), QStringLiteral("Adding 12_3  (Short) to Favorites: Mine"));
  QVERIFY(logTexts().contains(QStringLiteral("Actual Name=\"12_3\"")));
  // Each cache entry is the key, an equals sign and the record text. Adding an artwork a second
  // time must not append another entry.
  QCOMPARE(m.LegendMemory, (QStringList{"12_34=record of 12_34", "12_3=record of 12_3"}));

  // Twice: nothing changes.
  testenv::clearLog();
  m.PushButton_AddFav_Action();
  QCOMPARE(m.Favorites(1, 1), QStringLiteral("12_34,12_3,"));
  QVERIFY(logTexts().contains(QStringLiteral("Already added, no action needed")));
  QCOMPARE(m.LegendMemory.size(), 2);

  // "-" with the favourites card of 12_3 selected.
  m.Label_SelectedPVX->setText(QStringLiteral("12_3"));
  m.PushButton_DelFav_Action();
  QCOMPARE(m.Favorites(1, 1), QStringLiteral("12_34,"));
  QCOMPARE(m.PushButton_ShowFavs->text(), QStringLiteral("Show (1 Items)"));
  QVERIFY(m.FavMode);
  QCOMPARE(m.LegendMemory.size(), 2);  // removal leaves the cache alone
  m.Label_SelectedPVX->setText(QStringLiteral("12_3"));
  m.PushButton_DelFav_Action();
  // With 12_3 already gone, removing it again is harmless to the list: 12_34 must not be touched
  // in its place.
  QCOMPARE(m.Favorites(1, 1), QStringLiteral("12_34,"));
}

// The comma ends a key rather than separating two. In the row without a final comma, 67_890 is
// therefore not read as a key and one card appears instead of two.
void TestFavourites::showingAList_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QStringList>("labels");
  QTest::newRow("final comma") << "12_345,67_890," << QStringList{"ID:12_345", "ID:67_890"};
  QTest::newRow("no final comma") << "12_345,67_890" << QStringList{"ID:12_345"};
  QTest::newRow("empty") << "" << QStringList{};
}

// Shows the Default list and follows it through to the cards, the requests, the thumbnails and the
// selection of a card. A list without keys sends no request, makes no card and leaves no record.
void TestFavourites::showingAList() {
  QFETCH(QString, keys);
  QFETCH(QStringList, labels);
  W_Main& m = w();
  m.Favorites(0, 1) = keys;
  m.PopupMenu_Fav->SetSelectedRowIndex(0);
  // Enabled beforehand so that the check on the empty list proves the showing itself switched the
  // button off.
  m.PushButton_DelFav->setEnabled(true);
  // One thumbnail cached: the showing reads it and fetches none.
  QDir().mkpath(Folders::PVXapp() + QStringLiteral("/Thumbs"));
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  // The cached file is named after the image identifier without the publisher, so 12_345 looks for
  // Thumb_345.jpg.
  QVERIFY(red.save(Folders::PVXapp() + QStringLiteral("/Thumbs/Thumb_345.jpg"), "JPG"));
  QVERIFY(m_fake.setArtworkTags(QStringLiteral("12"), QStringLiteral("345"), QStringLiteral("en"),
                                {QStringLiteral("sun"), QStringLiteral("sea")}));
  m.PushButton_ShowFavs_Action();
  auto* list = m.piDogSimpleList;
  QStringList shown;
  for (int i = 0; i < list->Count(); ++i) shown << list->Item(i)->Label();
  QCOMPARE(shown, labels);
  QCOMPARE(askedImages().size(), labels.size());
  QCOMPARE(m.Results.size(), labels.size());
  // Cards come in at 210 and the list's height calculation replaces that
  // between events, the showing's waits included: once the list is idle
  // every card has the height its text measures.
  QTRY_VERIFY(list->PassesRun() > 0 && !list->UpdatePending() && !list->Measuring() &&
              !list->LayoutPending());
  for (int i = 0; i < list->Count(); ++i) {
    QCOMPARE(list->Item(i)->Record, m.Results.at(i));
    // The height is read before UpdateHeight runs, since measuring may change it. UpdateHeight
    // returns the measured height plus 3, so equality means a fresh measurement finds the height
    // the list had already settled on.
    const qint64 settled = list->Item(i)->Height();
    QCOMPARE(list->Item(i)->UpdateHeight(), settled + 3);
  }
  if (!labels.isEmpty()) {
    QCOMPARE(askedImages().first(), QStringLiteral("345"));
    // The request carries the image identifier but no publisher, so its answer may hold artworks
    // of several publishers. Comparing the dumped text pins the order of the members as well as
    // their values.
    QCOMPARE(
        QString::fromStdString(m_fake.requests("/pvx/images").first().json().dump()),
        QStringLiteral(R"({"APIKey":"%1","ImageID":"345","Locale":"en","webClient":1,"AllImages":false})")
            .arg(m_fake.apiKey()));
    // The card shows the artwork's short record, its key on the last line.
    QCOMPARE(list->Item(0)->Value(),
             QStringLiteral("Reference: TSV-345\nItemName: Sunset\nArtist: \nCategory: \n"
                            "Pixels: 3000x2000@300dpi\nTags: sun, sea\n12_345"));
    QVERIFY(logTexts().contains(QStringLiteral("Getting Item Details for 12_345=")));
    QVERIFY(logTexts().contains(QStringLiteral("Getting Thumb for 345 by Publisher 12")));
    QVERIFY(logTexts().contains(QStringLiteral("Retrieving local thumb")));
    QVERIFY(!list->Item(0)->Image().isNull());
    if (list->Count() > 1) {
      // 67_890 has no file in the cache. Its card stays without a picture and the showing carries
      // on, without asking the service for the thumbnail.
      QVERIFY(list->Item(1)->Image().isNull());
      QVERIFY(logTexts().contains(QStringLiteral("No Thumb exists anymore")));
    }
    for (const auto& r : m_fake.allRequests())
      QVERIFY2(!r.path.startsWith(QStringLiteral("/thumbs/")), qPrintable(r.path));
  } else {
    QVERIFY(!m.PushButton_DelFav->isEnabled());
  }
  QVERIFY(m.FavMode);
  QVERIFY(!m.PushButton_Edit->isEnabled());
  QVERIFY(list->isVisibleTo(&m));
  QCOMPARE(m.Label_ImagesFound->text(), QStringLiteral("Favorites Default"));
  QCOMPARE(logTexts().first(), QStringLiteral("Showing Art stored in Favorite: Default"));

  // A favourites card selected: its own record fills the fields, "-" is on.
  if (!labels.isEmpty()) {
    list->SelectItem(list->Item(0));
    QCOMPARE(m.Label_SelectedPVX->text(), QStringLiteral("12_345"));
    QCOMPARE(m.pvx_ID, QStringLiteral("12_345"));
    QCOMPARE(m.pvx_Title, QStringLiteral("Sunset"));
    QVERIFY(m.PushButton_DelFav->isEnabled());
    QVERIFY(!m.PushButton_AddFav->isEnabled());
    QVERIFY(m.PushButton_confirmPVXselection->isEnabled());
  }
}

// A showing calls for details of every key, which would overwrite the fields of the chosen
// artwork. They must hold their earlier values afterwards, or the add button would store the wrong
// key.
void TestFavourites::showingKeepsSelectionAndMarksMissing() {
  W_Main& m = w();
  selectSearchCard(QStringLiteral("1_1001"), QStringLiteral("Harbour at Dawn"));
  m.pvx_Title = QStringLiteral("Harbour at Dawn");
  m.pvxpixW = 5000;
  m.PushButton_AddFav->setEnabled(true);
  m.PushButton_DelFav->setEnabled(false);
  m.PushButton_confirmPVXselection->setVisible(true);
  m.Favorites(0, 1) = QStringLiteral("12_34,12_34_5,");
  m.PVXshowFavorites();
  // The chosen artwork stays chosen, ready for "+".
  QCOMPARE(m.Label_SelectedPVX->text(), QStringLiteral("1_1001  (Harbour at Dawn)"));
  QCOMPARE(m.pvx_ID, QStringLiteral("1_1001"));
  QCOMPARE(m.pvx_Title, QStringLiteral("Harbour at Dawn"));
  QCOMPARE(m.pvxpixW, qint64(5000));
  QCOMPARE(m.Legend, QStringLiteral("record of 1_1001"));
  QVERIFY(m.PushButton_AddFav->isEnabled());
  QVERIFY(!m.PushButton_DelFav->isEnabled());
  QVERIFY(!m.PushButton_confirmPVXselection->isHidden());
  auto* list = m.piDogSimpleList;
  QCOMPARE(list->Count(), 2);
  QCOMPARE(list->Item(0)->Label(), QStringLiteral("ID:12_34"));
  QCOMPARE(list->Item(0)->Value(), QStringLiteral("ID:12_34 (not available)"));
  QCOMPARE(list->Item(0)->Record, QString());
  QVERIFY(list->Item(1)->Value().startsWith(QStringLiteral("Reference: TSV-34_5\nItemName: Split\n")));
  QVERIFY(list->Item(1)->Value().endsWith(QStringLiteral("\n12_34_5")));
  // A missing artwork gets a card but no entry in Results, so card index and Results index no
  // longer match: card 1 goes with entry 0.
  QCOMPARE(m.Results.size(), 1);
  // One key without an artwork is enough to replace the usual label with the list's name by this
  // text, even though the other key was found.
  QCOMPARE(m.Label_ImagesFound->text(), QStringLiteral("No artwork found"));
  // "+" adds the chosen artwork to the list on show.
  m.PushButton_AddFav_Action();
  QCOMPARE(m.Favorites(0, 1), QStringLiteral("12_34,12_34_5,1_1001,"));
  // Choosing the missing one finds no record, not that of the key it begins.
  list->SelectItem(list->Item(0));
  QVERIFY(!m.PushButton_confirmPVXselection->isEnabled());
  // The width of 5000 from the earlier choice is cleared, so a card without a record does not keep
  // another artwork's size.
  QCOMPARE(m.pvxpixW, qint64(0));
  // It can still be taken out of the list.
  m.PushButton_DelFav_Action();
  QCOMPARE(m.Favorites(0, 1), QStringLiteral("12_34_5,1_1001,"));
}

// Starts a second showing from inside the first one's wait. The first must give up its remaining
// keys, and the second must run after it instead of nesting in it.
void TestFavourites::laterShowingSupersedesWaitingOne() {
  W_Main& m = w();
  m.Favorites(0, 1) = QStringLiteral("12_345,12_34_5,");
  // The first answer comes slowly but whole: only the newer showing stops it.
  m_fake.setFault("/pvx/images", Fault::trickle(0).onlyFor(1));
  // Runs while the first request waits for its answer.
  bool ran = false;
  // A timer of 0 ms fires as soon as events are processed, which first happens inside the wait of
  // PVXshowFavorites. The check on ran straight after the call proves this, as no other event loop
  // has run by then.
  QTimer::singleShot(0, &m, [&] {
    ran = true;
    m.Favorites(0, 1) = QStringLiteral("67_890,");
    m.PVXshowFavorites();
  });
  // Reset first because the value is a maximum kept across waits. A second showing nested in the
  // first one's wait would raise it to 2.
  waitdepth::deepest = 0;
  m.PVXshowFavorites();
  QVERIFY(ran);
  // The newer showing starts once the first has unwound, not inside its wait.
  QTRY_VERIFY(m.piDogSimpleList->Count() == 1 &&
              m.piDogSimpleList->Item(0)->Label() == QStringLiteral("ID:67_890"));
  QCOMPARE(waitdepth::deepest.load(), 1);
  // The first showing stopped after its first request.
  QVERIFY(askedImages().contains(QStringLiteral("890")));
  QVERIFY(!askedImages().contains(QStringLiteral("34_5")));
}

// Here the second showing is held back until the service has recorded the request for 345, so a
// real answer to the outdated showing is on its way. That answer must not alter the records,
// fields or selection of the newer one.
void TestFavourites::supersededShowingWritesNothing() {
  W_Main& m = w();
  m.Favorites(0, 1) = QStringLiteral("12_345,");
  // The first answer comes slowly, after a second showing and a choice in it,
  // made once the first request is with the service.
  m_fake.setFault("/pvx/images", Fault::trickle(0).onlyFor(1));
  bool ran = false;
  QTimer firstAsked;
  firstAsked.setInterval(1);
  connect(&firstAsked, &QTimer::timeout, &m, [&] {
    // The timer keeps firing while events are processed, so ran lets the body through once. It is
    // set before PVXshowFavorites because that call may process events too.
    if (ran || !askedImages().contains(QStringLiteral("345"))) return;
    ran = true;
    m.Favorites(0, 1) = QStringLiteral("67_890,");
    m.PVXshowFavorites();
  });
  firstAsked.start();
  m.PVXshowFavorites();
  firstAsked.stop();
  QVERIFY(ran);
  QTRY_VERIFY(m.piDogSimpleList->Count() == 1 &&
              m.piDogSimpleList->Item(0)->Label() == QStringLiteral("ID:67_890"));
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(0));
  QStringList asked = askedImages();
  // Sorted because the order of the two requests is not what matters; the comparison also proves
  // that neither artwork was asked for twice.
  asked.sort();
  QCOMPARE(asked, (QStringList{"345", "890"}));
  // The late answer of the first showing changes neither the records nor the choice.
  QCOMPARE(m.Results.size(), 1);
  QCOMPARE(m.Label_SelectedPVX->text(), QStringLiteral("67_890"));
  QCOMPARE(m.pvx_ID, QStringLiteral("67_890"));
  QCOMPARE(m.pvx_Title, QStringLiteral("Dunes"));
  QCOMPARE(m.pvxpixW, qint64(4000));
  QVERIFY(m.Legend.contains(QStringLiteral("ItemName: Dunes\n")));
}

// The trailing equals sign is dropped and the rest is split at the first underscore: 12_34_5=
// gives publisher 12 and image 34_5. Splitting at the last one would ask for image 5 of publisher
// 12_34.
void TestFavourites::itemDetailsSplitsKey() {
  W_Main& m = w();
  m.getItemDetails(QStringLiteral("12_34_5="));
  QCOMPARE(askedImages(), QStringList{"34_5"});
  QCOMPARE(m.pvx_ID, QStringLiteral("12_34_5"));
  QCOMPARE(m.pvx_Title, QStringLiteral("Split"));
  QCOMPARE(m.Results.size(), 1);
  // Legend holds the short record; Results the full one the selection reads.
  QCOMPARE(m.Legend, QStringLiteral("Reference: TSV-34_5\nItemName: Split\nArtist: \nCategory: \n"
                                    "Pixels: 600x600@300dpi\nTags: \n12_34_5"));
  QVERIFY(m.Results.last().contains(QStringLiteral("\n#ID:12_34_5  (Split)\n")));
  const QStringList lines = logTexts();
  const QStringList expected{QStringLiteral("Getting Item Details for 12_34_5="),
                             QStringLiteral("Publisher=12"),
                             QStringLiteral("ItemName=34_5"),
                             QStringLiteral("OK"),
                             QStringLiteral("There are 1 images found"),
                             QStringLiteral("Tags=[]"),
                             QStringLiteral("Pixels=600x600@300"),
                             QStringLiteral("Width=600"),
                             QStringLiteral("Height=600"),
                             QStringLiteral("Res=300"),
                             QStringLiteral("PVX getitemDetails succesfully completed")};
  // Compares one unbroken run of log lines beginning at the first expected one. Other lines may
  // come before or after it, but none in between.
  QCOMPARE(lines.mid(lines.indexOf(expected.first()), expected.size()), expected);
}

void TestFavourites::itemDetailsTakesWholeKeyMatch() {
  W_Main& m = w();
  // The answer lists publisher 9's image 345 first.
  m.Label_SelectedPVX->setText(QStringLiteral("something else"));
  m.getItemDetails(QStringLiteral("12_345="));
  QCOMPARE(m.pvx_Title, QStringLiteral("Sunset"));
  QCOMPARE(m.pvx_ID, QStringLiteral("12_345"));
  QCOMPARE(m.pvxpixW, qint64(3000));
  QCOMPARE(m.pvxpixH, qint64(2000));
  // Print size comes from pixels and resolution in centimetres: 3000 pixels at 300 dpi are 10
  // inches, and 10 times 2.54 is 25.4.
  QCOMPARE(m.WallArtWidth, 25.4);
  // A caption gives its key alone.
  m.getItemDetails(QStringLiteral("67_890  (Dunes)"));
  QCOMPARE(askedImages().last(), QStringLiteral("890"));
  QCOMPARE(m.pvx_ID, QStringLiteral("67_890"));
  QCOMPARE(m.pvx_Title, QStringLiteral("Dunes"));
  // Records are appended: one from each of the two successful calls. The failed lookup below must
  // add none and must leave the fields of 67_890 in place.
  QCOMPARE(m.Results.size(), 2);
  // The record carries the search record's data rows.
  for (const char* row : {"\nCostValue:", "\nPrintLimit:-1\n", "\nLimitedEdition:-1\n", "\nCostUnit:5\n",
                          "\nTags_de:", "\nImageAvailable:True\n"})
    QVERIFY2(m.Results.last().contains(QLatin1String(row)), row);
  QCOMPARE(m.pvx_CostUnit, qint64(5));
  QCOMPARE(m.pvx_PrintLimit, qint64(-1));
  // No element of the answer is publisher 4's: nothing is found.
  m.getItemDetails(QStringLiteral("4_345="));
  QCOMPARE(m.Results.size(), 2);
  QCOMPARE(m.pvx_ID, QStringLiteral("67_890"));
}

// Without a resolution the size cannot be calculated, so both measures become 0 instead of the
// result of a division by zero. The 12.0 set beforehand shows that an old width is overwritten;
// the record itself is still accepted.
void TestFavourites::itemDetailsResolutionZero() {
  W_Main& m = w();
  m.WallArtWidth = 12.0;
  m.getItemDetails(QStringLiteral("5_777="));
  QCOMPARE(m.Results.size(), 1);
  QCOMPARE(m.pvxpixW, qint64(3000));
  QCOMPARE(m.WallArtWidth, 0.0);
  QCOMPARE(m.WallArtHeight, 0.0);
}

// The size fields stay in centimetres even when Metric is off. The height is 2000 / 300 * 2.54,
// about 16.93, and the width matches the one found in metric mode. The key here has neither an
// equals sign nor a name after it.
void TestFavourites::itemDetailsCentimetresInInchMode() {
  W_Main& m = w();
  m.Metric = false;
  m.getItemDetails(QStringLiteral("12_345"));
  QCOMPARE(m.WallArtWidth, 25.4);
  QCOMPARE(m.WallArtHeight, 2000.0 / 300.0 * 2.54);
}

// Each row is one way for an answer to go wrong, with the log line, label and page count it must
// leave. The page count is stored before the artwork is looked up, so rows that fail on the Images
// list still change it to 1.
void TestFavourites::itemDetailsFailures_data() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("line");  // a line the log holds (a prefix)
  QTest::addColumn<QString>("foundLabel");
  QTest::addColumn<bool>("completed");     // "PVX getitemDetails succesfully completed" logged
  QTest::addColumn<qint64>("totalPages");  // -1: unchanged
  // clang-format off
  QTest::newRow("silence")    << "silence" << QByteArray() << "Failed to find images" << "-" << false << qint64(-1);
  QTest::newRow("no marker")  << "" << QByteArray(R"({"Count":1})") << "Failed to find images" << "-" << false
                              << qint64(-1);
  // This text contains the word Total, so it passes the first look at the answer and fails in the
  // JSON parser. The row above lacks the word and is turned away with the same message as silence.
  QTest::newRow("not json")   << "" << QByteArray("Total: lots") << "Unhandled exception caught:" << "-" << false
                              << qint64(-1);
  // The lower-case member gets past the first look, but the value is read under the exact name
  // Total, so the failure is reported later and with another text.
  QTest::newRow("no Total")   << "" << QByteArray(R"({"Count":1,"total":1})")
                              << "Unhandled exception caught:the answer has no Total" << "-" << false << qint64(-1);
  QTest::newRow("count zero") << "" << QByteArray(R"({"Count":0,"Total":0,"Images":[]})")
                              << "No images match your query" << "No artwork found" << false << qint64(-1);
  // Counted but nothing listed to read: done, with the page count.
  QTest::newRow("no Images")  << "" << QByteArray(R"({"Count":1,"Total":26})") << "There are 26 images found"
                              << "-" << true << qint64(2);
  QTest::newRow("Images not a list") << "" << QByteArray(R"({"Count":1,"Total":1,"Images":{}})")
                              << "There are 1 images found" << "-" << true << qint64(1);
  // A list without the artwork fails as the request does.
  QTest::newRow("empty Images") << "" << QByteArray(R"({"Count":1,"Total":1,"Images":[]})")
                              << "Unhandled exception caught:no image of the answer is 12_345" << "-" << false
                              << qint64(1);
  QTest::newRow("another artwork") << "" << QByteArray(R"({"Count":1,"Total":1,"Images":[{"Width":1,"Height":1,)"
                                                     R"("DpiX":1,"Reference":"R","ImageID":"345","PublisherID":"9"}]})")
                              << "Unhandled exception caught:no image of the answer is 12_345" << "-" << false
                              << qint64(1);
  // Publisher and image do match here, so the message differs from that for a missing artwork and
  // names the member that could not be read.
  QTest::newRow("artwork without Width") << "" << QByteArray(R"({"Count":1,"Total":1,"Images":[{"Height":1,)"
                                                     R"("DpiX":1,"Reference":"R","ImageID":"345","PublisherID":"12"}]})")
                              << "Unhandled exception caught:image 12_345 cannot be read: no Width" << "-" << false
                              << qint64(1);
  // clang-format on
}

// In every row, the completed ones included, no record may be added and the previous Legend and
// pvx_ID must survive.
void TestFavourites::itemDetailsFailures() {
  QFETCH(QString, fault);
  QFETCH(QByteArray, answer);
  QFETCH(QString, line);
  QFETCH(QString, foundLabel);
  QFETCH(bool, completed);
  QFETCH(qint64, totalPages);
  W_Main& m = w();
  Fault f;
  if (!fault.isEmpty()) {
    QVERIFY(fakeservice::parseFault(fault, f));
    m_fake.setFault("/pvx/images", f);
  } else {
    m_fake.setAnswer("/pvx/images", 200, answer);
  }
  // Concerns the silence row, where no answer arrives and the request ends by timing out.
  servicewindow::ShortTimeOuts shortTimeOuts(f.kind == Fault::Kind::Silence);
  m.Legend = QStringLiteral("before");
  m.pvx_ID = QStringLiteral("1_1");
  // With 25 items to a page, a Total of 26 needs 2 pages and a Total of 1 needs 1. The preset of 7
  // matches neither, so an untouched count can be told from a written one.
  m.PVXitemsPerPage = 25;
  m.PVXtotalPages = 7;
  m.Label_ImagesFound->setText(QStringLiteral("-"));
  m.getItemDetails(QStringLiteral("12_345="));
  QVERIFY(m.Results.isEmpty());
  QCOMPARE(m.Legend, QStringLiteral("before"));
  QCOMPARE(m.pvx_ID, QStringLiteral("1_1"));
  const QStringList lines = logTexts();
  QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(line); }),
           qPrintable(lines.join('\n')));
  QCOMPARE(lines.contains(QStringLiteral("PVX getitemDetails succesfully completed")), completed);
  QCOMPARE(m.Label_ImagesFound->text(), foundLabel);
  QCOMPARE(m.PVXtotalPages, totalPages < 0 ? qint64(7) : totalPages);
}

// Saves one list and one deleted row, wipes the window's state and loads the file again. A deleted
// list must come back neither as a name nor as an empty pop-up row.
void TestFavourites::listsSurviveRestart() {
  W_Main& m = w();
  App::instance().BootFlag = false;
  create(QStringLiteral("Reds"));
  create(QStringLiteral("Blues"));
  m.Favorites(1, 1) = QStringLiteral("1_1001,2_1005,");
  m.Favorites(0, 1) = QStringLiteral("3_1009,");
  m.PopupMenu_Fav->SetSelectedRowIndex(3);
  m.TrashButton_MouseDown(0, 0);  // Blues goes
  m.SavePrefs();
  const auto lines = PrefsFile::readLines(Folders::PVXapp() + QStringLiteral("/Prefs"));
  // Has to pass before lines is dereferenced below.
  QVERIFY(lines);
  // PrefsFile numbers lines from 1 and the container counts from 0, hence the subtraction.
  QCOMPARE(lines->at(PrefsFile::favouriteNameLine(1) - 1), QStringLiteral("Reds"));
  QCOMPARE(lines->at(PrefsFile::favouriteKeysLine(1) - 1), QStringLiteral("1_1001,2_1005,"));
  // The deleted list keeps its place in the file as an empty name, so the lines of later table
  // rows do not shift.
  QCOMPARE(lines->at(PrefsFile::favouriteNameLine(2) - 1), QString());

  // What a new start finds: the window's state gone, then the file read.
  m.Favorites.clear();
  m.PopupMenu_Fav_Open();
  m.ArrayIndex = 0;
  m.LegendMemory.clear();
  m.LoadPrefs();
  m.Favorites(0, 0) = QStringLiteral("Default");
  QCOMPARE(popupTexts(), (QStringList{"Default", "Add New", "Reds"}));
  QCOMPARE(m.Favorites(0, 1), QStringLiteral("3_1009,"));
  // The button already counts the single key restored to Default, with no selection made after
  // loading.
  QCOMPARE(m.PushButton_ShowFavs->text(), QStringLiteral("Show (1 Items)"));
  m.PopupMenu_Fav->SetSelectedRowIndex(2);
  QCOMPARE(m.ArrayIndex, qint64(1));
  QCOMPARE(m.PushButton_ShowFavs->text(), QStringLiteral("Show (2 Items)"));
  QFile::remove(Folders::PVXapp() + QStringLiteral("/Prefs"));
}

// Takes the dialog through OK and then through Escape. The window is shown and exposed first,
// because the dialog is driven with real key events and its rendering is inspected.
void TestFavourites::newListDialog() {
  W_Main& m = w();
  m.show();
  QVERIFY(QTest::qWaitForWindowExposed(&m));
  create(QStringLiteral("Summer"));
  QCOMPARE(m.ArrayIndex, qint64(1));
  testenv::clearLog();
  m.PopupMenu_Fav->SetSelectedRowIndex(1);
  Window_Input* d = Window_Input::existing();
  QVERIFY(d);
  QCOMPARE(logTexts(), (QStringList{"PopupMenu_Fav Change event", "Adding New Favorites list"}));
  // Add New is a command and not a list, so choosing it leaves ArrayIndex on Summer until the
  // dialog is answered.
  QCOMPARE(m.ArrayIndex, qint64(1));
  QCOMPARE(d->windowTitle(), QStringLiteral("New Favorite"));
  QCOMPARE(d->size(), QSize(308, 118));
  QCOMPARE(d->Label1->text(), QStringLiteral("Enter a new Favorites Name"));
  QCOMPARE(d->TextField1->placeholderText(), QStringLiteral("My Favorites"));
  QVERIFY(!d->PushButton_OK->isEnabled());
  QVERIFY(d->isModal() || d->windowModality() == Qt::WindowModal);
  // Return does nothing while the name is empty.
  QTest::keyClick(d->TextField1, Qt::Key_Return);
  QCOMPARE(Window_Input::existing(), d);
  QTest::keyClicks(d->TextField1, QStringLiteral("summer"));
  QVERIFY(d->PushButton_OK->isEnabled());
  // Lets pending layout and paint events run before the picture is taken.
  QCoreApplication::processEvents();
  const QImage shot = d->grab().toImage();
  QCOMPARE(shot.pixelColor(4, 4), QColor(0x28, 0x28, 0x28));
  // When this environment variable holds a path, the picture is saved there and a failed save
  // fails the test; when it is unset or empty, nothing is written.
  const QString path = qEnvironmentVariable("TESSIVO_SHOT");
  if (!path.isEmpty()) QVERIFY(shot.save(path));
  d->PushButton_OK->click();
  QVERIFY(!Window_Input::existing());
  QCOMPARE(m.InputReturned, QStringLiteral("summer"));
  // The typed summer clashes with Summer apart from case, so it gets the suffix. It becomes table
  // row 2 and pop-up row 3, after Default, Add New and Summer.
  QCOMPARE(popupTexts().last(), QStringLiteral("summer_02"));
  QCOMPARE(m.PopupMenu_Fav->SelectedRowIndex(), 3);
  QCOMPARE(m.ArrayIndex, qint64(2));

  // Cancel: back on the default list, whichever was current; a fresh dialog each time.
  m.PopupMenu_Fav->SetSelectedRowIndex(1);
  // The pointer has to be fetched again, since the dialog closed by OK no longer exists.
  d = Window_Input::existing();
  QVERIFY(d);
  QVERIFY(d->TextField1->text().isEmpty());
  QTest::keyClicks(d->TextField1, QStringLiteral("x"));
  testenv::clearLog();
  QTest::keyClick(d, Qt::Key_Escape);
  QVERIFY(!Window_Input::existing());
  QCOMPARE(logTexts().first(), QStringLiteral("Input Cancel"));
  // Cancelling empties InputReturned, so the x already typed cannot become a list name, and the
  // pop-up keeps its four rows.
  QCOMPARE(m.InputReturned, QString());
  QCOMPARE(m.PopupMenu_Fav->SelectedRowIndex(), 0);
  QCOMPARE(m.ArrayIndex, qint64(0));
  QCOMPARE(popupTexts().size(), 4);
  m.hide();
}

// The class is declared with Q_OBJECT in a .cpp file, so its generated .moc file has to be
// included after the class, as below.
TESSIVO_TEST_MAIN(TestFavourites, App)
#include "tst_favourites.moc"
