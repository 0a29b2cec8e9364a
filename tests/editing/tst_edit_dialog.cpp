/*
 * Drives the artwork edit dialog through the main window while a fake service records the requests
 * and supplies the answers. A typical test calls edit(), which searches, chooses a card and
 * presses Edit, then changes fields and presses OK or Delete, and compares the request bodies,
 * messages, log lines and visibility. The main window and the dialog outlive a single test, so
 * init() resets the modes and hides the dialog, and tests that need a newly built one close it
 * first. The Edit button toggles: pressed while the dialog shows, it hides it, so the dialog must
 * be hidden before edit() is called.
 */
#include <QApplication>
#include <QPointer>
#include <QTest>

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/ListItem.h"
#include "editing/window/EditDialog.h"
#include "platform/json/Write.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using ojson = nlohmann::ordered_json;

// The artwork edit dialog in the main window against the fake service: one
// dialog at a time, what it shows of the selected artwork, what OK and
// Delete send and how each answer is reported.
class TestEditDialog : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void oneDialogBuiltHidden();
  void layout();
  void showsTheSelectedArtwork();
  void costUnitTable_data();
  void costUnitTable();
  void costUnitsDoNotDrift();
  void updateBodies_data();
  void updateBodies();
  void successReturnsToThePageLeft();
  void answers_data();
  void answers();
  void transportFailureIsReported();
  void captionWithoutKeySendsNothing_data();
  void captionWithoutKeySendsNothing();
  void cancelSendsNothing();
  void deleteCancelledSendsNothing();
  void activationKeepsWhatWasTyped();
  void noEditionClearsTheEditionRow();
  void soldEditionKeepsItsSize();
  void favouritesCardWithoutDetailsIsNotEdited();
  void favouritesCardEditsItsFetchedDetails();
  void germanInterfaceShowsGermanTags();
  void artworkWithoutTagsKeepsNone();
  void untouchedDialogKeepsTheTags_data();
  void untouchedDialogKeepsTheTags();
  void screenshot();

 private:
  W_Main& w() { return servicewindow::window(); }
  // Builds the dialog if there is none. Where a test must not cause that, it asks
  // Window_Edit::existing(), which gives null instead.
  Window_Edit& dialog() { return Window_Edit::instance(); }
  // Searches and chooses the card of the artwork.
  void select(const QString& key);
  // Selects the artwork and opens the dialog for it.
  Window_Edit& edit(const QString& key);
  // The ordered JSON type keeps the members in the order they were sent, which updateBodies() and
  // answers() compare.
  QList<ojson> bodies(const QString& path) const {
    QList<ojson> out;
    for (const auto& r : m_fake.requests(path)) out << r.json();
    return out;
  }
  FakeService m_fake;
};

namespace {
const QString kUpdate = QStringLiteral("/core/vault/update");
const QString kRemove = QStringLiteral("/core/vault/remove");
const QString kImages = QStringLiteral("/pvx/images");

// Notes whether the edit dialog showed when each message came up.
struct WatchingDialogs : testenv::ScriptedDialogs {
  QList<bool> editShown;
  void message(const QString& text) override {
    // Asks existing() rather than instance(), so that noting the state never builds a dialog. The
    // state is taken before the message is handed on to the scripted answer.
    editShown << (Window_Edit::existing() && Window_Edit::existing()->isVisible());
    ScriptedDialogs::message(text);
  }
};

// Delivers the event directly and returns once it has been handled, so the tests don't depend on a
// window manager bringing the window to the front.
void activate(QWidget* window) {
  QEvent e(QEvent::WindowActivate);
  QApplication::sendEvent(window, &e);
}
}  // namespace

void TestEditDialog::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  w().resize(1024, 768);
}

void TestEditDialog::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  // Undoes a language chosen by an earlier test.
  Strings::setActiveLanguage(QString());
  W_Main& m = w();
  m.APIkey = m_fake.apiKey();
  servicewindow::setPublishers(m, 0);
  m.PushButton_Search->setEnabled(true);
  // The favourites tests switch these modes on and don't switch them back themselves.
  m.FavMode = false;
  m.isPublisher = false;
  // Hidden, not closed: the dialog goes on into the next test with its fields and chosen cost
  // unit. Left visible, it would be hidden by the next edit() instead of shown.
  if (Window_Edit* d = Window_Edit::existing()) d->hide();
}

void TestEditDialog::cleanupTestCase() {
  m_fake.stop();
}

// A failed check in here ends only this helper. The test is then marked as failed, but its
// remaining lines still run.
void TestEditDialog::select(const QString& key) {
  W_Main& m = w();
  // The blank after the key keeps a short key from matching a longer one: "ID:1_100 " doesn't
  // match the card of 1_1001.
  auto find = [&]() -> piDogSimpleListView::ListItem* {
    for (int i = 0; i < m.piDogSimpleList->Count(); ++i)
      if (m.piDogSimpleList->Item(i)->Label().startsWith(QStringLiteral("ID:") + key + QLatin1Char(' ')))
        return m.piDogSimpleList->Item(i);
    return nullptr;
  };
  // A fresh search: the card is then chosen anew, not left chosen from before.
  m.PushButton_Search_Action();
  auto* card = find();
  QVERIFY2(card, qPrintable(key));
  m.piDogSimpleList->SelectItem(card);
  // The caption in the label starts with the same key and a blank; the dialog later takes
  // publisher and image from it.
  QVERIFY(m.Label_SelectedPVX->text().startsWith(key + QLatin1Char(' ')));
}

// Expects the dialog to be hidden, since the last step is the toggling Edit button.
Window_Edit& TestEditDialog::edit(const QString& key) {
  select(key);
  w().PushButton_Edit_Action();
  return dialog();
}

void TestEditDialog::oneDialogBuiltHidden() {
  W_Main& m = w();
  // Removes a dialog left by an earlier test, so that the building itself can be watched.
  if (Window_Edit* d = Window_Edit::existing()) d->Close();
  QVERIFY(!Window_Edit::existing());
  // The Edit button with nothing chosen builds the dialog and leaves it hidden.
  m.Label_SelectedPVX->setText(QStringLiteral("-"));
  m.PushButton_Edit_Action();
  Window_Edit* first = Window_Edit::existing();
  QVERIFY(first);
  QVERIFY(!first->isVisible());
  // Empty fields show that nothing was filled in from an artwork.
  QVERIFY(first->TextField_Title->text().isEmpty());
  m.PushButton_Edit_Action();
  QCOMPARE(Window_Edit::existing(), first);
  QCOMPARE(&Window_Edit::instance(), first);
  QCOMPARE(&Window_Edit::instance(), first);

  // Shown, hidden by the button, shown again: still the one dialog.
  Window_Edit& d = edit(QStringLiteral("1_1001"));
  QCOMPARE(&d, first);
  QVERIFY(d.isVisible());
  m.PushButton_Edit_Action();
  QVERIFY(!d.isVisible());
  QCOMPARE(Window_Edit::existing(), first);
  // Hiding leaves the fields as they were.
  QCOMPARE(d.TextField_Title->text(), QStringLiteral("Harbour at Dawn"));

  // The main window's closing closes it; the next request builds a new one.
  QPointer<Window_Edit> old(first);
  m.Event_Close();
  QVERIFY(!Window_Edit::existing());
  // existing() is empty as soon as the window closes, but the object itself may be deleted only
  // when events run, so this check waits for it.
  QTRY_VERIFY(old.isNull());
  Window_Edit& fresh = Window_Edit::instance();
  QVERIFY(!fresh.isVisible());
  QVERIFY(fresh.TextField_Title->text().isEmpty());
  // No tag language is chosen until the dialog is first shown for an artwork.
  QCOMPARE(fresh.PopupMenu_Tags->SelectedRowIndex(), -1);
  // The unit menu, by contrast, starts on its first row. That preset doesn't count as a pick by
  // the user, hence no log line below.
  QCOMPARE(fresh.PopupMenu_CostUnit->SelectedRowText(), QStringLiteral("Square mm"));
  // Building logs nothing.
  QVERIFY(!servicewindow::logTexts().contains(QStringLiteral("unit set to mm(1)")));
}

void TestEditDialog::layout() {
  // The title, captions and hidden flags expected here belong to a dialog not yet shown for an
  // artwork. The test before leaves such a dialog behind; run alone, this test builds it.
  Window_Edit& d = dialog();
  QCOMPARE(d.size(), QSize(570, 332));
  // Equal minimum and maximum sizes mean that the window can't be resized.
  QCOMPARE(d.minimumSize(), d.maximumSize());
  QCOMPARE(d.windowTitle(), QStringLiteral("Untitled"));
  QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
  QCOMPARE(d.palette().color(QPalette::Window), QColor(0x28, 0x28, 0x28));
  struct Row {
    const char* name;
    QRect place;
    bool hidden;
    // Null for the rows whose text isn't compared. A row with a text must name a label or a
    // button, because the check below casts to one of the two.
    const char* text;
  };
  // clang-format off
  const Row rows[] = {
      {"PushButton_DeleteImage", {20, 292, 80, 20}, false, "Delete"},
      {"PushButton_Cancel", {245, 292, 80, 20}, false, "Cancel"},
      {"PushButton_OK", {470, 292, 80, 20}, false, "OK"},
      {"TextField_Artist", {180, 20, 236, 22}, false, nullptr},
      {"Label_Artist", {20, 21, 147, 20}, false, "Artist"},
      {"CheckBox_ImageAvailable", {179, 260, 20, 20}, false, nullptr},
      {"Label_Category", {21, 48, 147, 20}, false, "Category"},
      {"TextField_Category", {180, 47, 236, 22}, false, nullptr},
      {"Label_Category1", {21, 102, 147, 20}, false, "Reference"},
      {"TextField_Ref", {180, 101, 236, 22}, false, nullptr},
      {"TextField_CostValue", {180, 128, 236, 22}, false, nullptr},
      {"TextField_PrintLimit1", {180, 155, 61, 22}, false, nullptr},
      {"Label_Category2", {21, 129, 147, 20}, false, "Costs Value"},
      {"Label_Category4", {19, 184, 147, 20}, false, "Max Print Size"},
      {"TextField_MaxPrintSize", {180, 182, 236, 22}, false, nullptr},
      {"PopupMenu_Tags", {56, 209, 113, 20}, false, nullptr},
      {"TextArea_Tags", {180, 209, 365, 48}, false, nullptr},
      {"Label_CostUnit", {470, 156, 100, 20}, false, "-"},
      {"TextField_Title", {180, 74, 236, 22}, false, nullptr},
      {"Label_Title", {20, 75, 147, 20}, false, "Title"},
      {"CheckBox_LimitedEdition", {56, 156, 20, 20}, false, nullptr},
      {"Label_of", {245, 156, 31, 20}, true, "of"},
      {"TextField_PrintLimit2", {277, 155, 55, 22}, true, nullptr},
      {"Label_Remain", {337, 156, 79, 20}, true, "Remaining"},
      {"PopupMenu_CostUnit", {428, 128, 117, 20}, false, nullptr},
      {"Label_LimtedE", {79, 156, 100, 20}, false, "Limited Edition"},
      {"Label_Visable", {200, 260, 100, 20}, false, "Visible"},
  };
  // clang-format on
  const QList<QWidget*> children = d.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  QWidget* previous = nullptr;
  for (const Row& r : rows) {
    auto* c = d.findChild<QWidget*>(QString::fromLatin1(r.name));
    QVERIFY2(c, r.name);
    QCOMPARE(c->geometry(), r.place);
    // isHidden() tells whether the control itself was hidden. isVisible() would be false for all
    // of them while the dialog isn't shown.
    QCOMPARE(c->isHidden(), r.hidden);
    if (r.text) {
      const QString shown = qobject_cast<QLabel*>(c) ? qobject_cast<QLabel*>(c)->text()
                                                     : qobject_cast<QAbstractButton*>(c)->text();
      QCOMPARE(shown, QString::fromLatin1(r.text));
    }
    // Building order.
    if (previous) QVERIFY2(children.indexOf(previous) < children.indexOf(c), r.name);
    previous = c;
  }
  // The table has 27 rows; further direct children are allowed.
  QCOMPARE(d.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() >= 27, true);
  QVERIFY(d.TextField_PrintLimit1->isReadOnly());
  for (Label* l : {d.Label_Artist, d.Label_Category, d.Label_Category1, d.Label_Category2, d.Label_Category4,
                   d.Label_CostUnit, d.Label_Title, d.Label_of, d.Label_Remain})
    QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
  for (Label* l : {d.Label_LimtedE, d.Label_Visable})
    QCOMPARE(l->palette().color(QPalette::WindowText), QColor(0xF1, 0xED, 0xED));
  // The second row carries the name of the interface language, so with English active both rows
  // read the same. With German active it reads "Deutsch".
  QCOMPARE(servicewindow::rows(d.PopupMenu_Tags), (QStringList{"English", "English"}));
  QCOMPARE(servicewindow::rows(d.PopupMenu_CostUnit),
           (QStringList{"Square mm", "Square cm", "Square Inch", "Square Meter", "Square feet"}));
  QList<int> tags;
  for (int i = 0; i < d.PopupMenu_CostUnit->RowCount(); ++i) tags << d.PopupMenu_CostUnit->RowTag(i).toInt();
  // Row numbers and unit codes differ because 4 isn't used: row 3, Square Meter, has code 5. The
  // code is what an update sends.
  QCOMPARE(tags, (QList<int>{1, 2, 3, 5, 6}));
  // Focus runs in building order.
  QCOMPARE(d.PushButton_DeleteImage->nextInFocusChain(), static_cast<QWidget*>(d.PushButton_Cancel));
}

void TestEditDialog::showsTheSelectedArtwork() {
  Window_Edit& d = edit(QStringLiteral("1_1003"));
  QVERIFY(d.isVisible());
  QCOMPARE(d.TextField_Artist->text(), QString::fromUtf8("Élodie Martin"));
  QCOMPARE(d.TextField_Title->text(), QStringLiteral("Quiet Geometry"));
  QCOMPARE(d.TextField_Category->text(), QStringLiteral("Abstract"));
  QCOMPARE(d.TextField_Ref->text(), QStringLiteral("TSV-1003"));
  QVERIFY(d.CheckBox_ImageAvailable->Value());
  // 50 printed, 12 remaining: shown and locked.
  QVERIFY(d.CheckBox_LimitedEdition->Value());
  QCOMPARE(d.TextField_PrintLimit1->text(), QStringLiteral("50"));
  QCOMPARE(d.TextField_PrintLimit2->text(), QStringLiteral("12"));
  // Once prints exist, the edition can no longer be changed here, so both the tick and the number
  // are locked.
  QVERIFY(!d.CheckBox_LimitedEdition->isEnabled());
  QVERIFY(!d.TextField_PrintLimit2->isEnabled());
  QVERIFY(!d.TextField_PrintLimit2->isHidden());
  QCOMPARE(d.PopupMenu_Tags->SelectedRowIndex(), 0);
  QCOMPARE(d.TextArea_Tags->Text(), QStringLiteral("abstract,red,black"));
  // An earlier test may have left another unit chosen, and the expected text below holds for
  // square millimetres only.
  d.PopupMenu_CostUnit->SetSelectedRowIndex(0);
  d.showValues();
  QCOMPARE(d.TextField_CostValue->text(), QStringLiteral(".00003000"));
  QVERIFY(d.TextField_MaxPrintSize->text().isEmpty());
  // The main window's remembered page and scroll position.
  QCOMPARE(w().pageBefore, w().PVXfirstPage);
}

// The texts all come from one cost, 0.00002 per square millimetre. Times 100 it is .0020 per
// square centimetre, times 645.16 it is .0129 per square inch, times 1,000,000 it is 20.00 per
// square metre, and times 92,903.04 it is 1.858 per square foot. A zero before the point is left
// out.
void TestEditDialog::costUnitTable_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("logLine");
  QTest::newRow("Square cm") << 1 << ".0020"
                             << "unit set to cm(2)";
  QTest::newRow("Square Inch") << 2 << ".0129"
                               << "unit set to inch(3)";
  QTest::newRow("Square Meter") << 3 << "20.00"
                                << "unit set to M(5)";
  QTest::newRow("Square feet") << 4 << "1.858"
                               << "unit set to ft(6)";
  QTest::newRow("Square mm") << 0 << ".00002000"
                             << "unit set to mm(1)";
}

void TestEditDialog::costUnitTable() {
  QFETCH(int, row);
  Window_Edit& d = dialog();
  SelectedArtwork a;
  a.caption = QStringLiteral("1_1001  (Harbour at Dawn)");
  a.costValue = 0.00002;
  // Starts on a different row, so that choosing the row under test is a real change.
  d.PopupMenu_CostUnit->SetSelectedRowIndex(row == 0 ? 1 : 0);
  d.showFor(a);
  // Drops what the preparation logged; the comparison below expects exactly one line.
  testenv::clearLog();
  d.PopupMenu_CostUnit->SetSelectedRowIndex(row);
  QTEST(d.TextField_CostValue->text(), "text");
  QFETCH(QString, logLine);
  QCOMPARE(servicewindow::logTexts(), QStringList{logLine});
}

void TestEditDialog::costUnitsDoNotDrift() {
  Window_Edit& d = dialog();
  SelectedArtwork a;
  a.caption = QStringLiteral("1_1001  (Harbour at Dawn)");
  a.costValue = 0.00002;
  d.PopupMenu_CostUnit->SetSelectedRowIndex(0);
  d.showFor(a);
  QCOMPARE(d.TextField_CostValue->text(), QStringLiteral(".00002000"));
  QStringList seen;
  // Goes through the five units three times in a mixed order. Each round must give the same five
  // texts, so a text may depend only on the unit chosen and not on those shown before it.
  for (int round = 0; round < 3; ++round)
    for (int row : {3, 0, 4, 2, 1}) {
      d.PopupMenu_CostUnit->SetSelectedRowIndex(row);
      seen << d.TextField_CostValue->text();
    }
  const QStringList once = {"20.00", ".00002000", "1.858", ".0129", ".0020"};
  QCOMPARE(seen, once + once + once);
  // A number typed into the field gives way to the next unit picked.
  d.TextField_CostValue->setText(QStringLiteral("999"));
  d.PopupMenu_CostUnit->SetSelectedRowIndex(3);
  // 20.00 is again the artwork's own cost per square metre; the 999 has no part in it.
  QCOMPARE(d.TextField_CostValue->text(), QStringLiteral("20.00"));
}

// The column unitRow is a menu row, while CostUnit in the tail is the code sent for it: row 3 goes
// out as 5 and row 4 as 6. The tail holds the members that follow the first eight.
void TestEditDialog::updateBodies_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("cost");
  QTest::addColumn<int>("unitRow");
  QTest::addColumn<QString>("edition");  // "", "on:N", "on:N,off"
  QTest::addColumn<QString>("tags");
  QTest::addColumn<bool>("german");
  QTest::addColumn<QString>("tail");
  // clang-format off
  QTest::newRow("decimal comma")     << "1_1002" << "12,5" << 3 << ""         << "forest" << false
      << "\"CostValue\":12.5,\"CostUnit\":5,\"PrintLimit\":-1,\"Tags_en\":[\"forest\"]";
  // With an edition the limit goes out as a real, 30.0; without one it is the whole number -1.
  QTest::newRow("edition ticked")    << "1_1004" << "1"    << 0 << "on:30"    << "city"   << false
      << "\"CostValue\":1.0,\"CostUnit\":1,\"PrintLimit\":30.0,\"Tags_en\":[\"city\"]";
  // The 30 typed earlier must not be sent once the box is unticked again.
  QTest::newRow("edition unticked")  << "1_1001" << "1"    << 0 << "on:30,off" << "sea"   << false
      << "\"CostValue\":1.0,\"CostUnit\":1,\"PrintLimit\":-1,\"Tags_en\":[\"sea\"]";
  // The comma at the end adds no empty third tag.
  QTest::newRow("trailing comma")    << "1_1001" << "2.5"  << 1 << ""         << "red,blue," << false
      << "\"CostValue\":2.5,\"CostUnit\":2,\"PrintLimit\":-1,\"Tags_en\":[\"red\",\"blue\"]";
  // The tail is compared in full, so this row also shows that no Tags_en is sent along with the
  // German tags.
  QTest::newRow("German tags only")  << "1_1002" << "3"    << 4 << ""         << "Wald,Baum" << true
      << "\"CostValue\":3.0,\"CostUnit\":6,\"PrintLimit\":-1,\"Tags_de\":[\"Wald\",\"Baum\"]";
  // An empty field still sends the member, as an empty list.
  QTest::newRow("no tags")           << "1_1002" << "3"    << 2 << ""         << ""       << false
      << "\"CostValue\":3.0,\"CostUnit\":3,\"PrintLimit\":-1,\"Tags_en\":[]";
  // The comma is read as a decimal point, and the number goes out written in full, not as 3e-05.
  QTest::newRow("tiny cost")         << "1_1002" << "0,00003" << 3 << ""      << "dust"   << false
      << "\"CostValue\":0.00003,\"CostUnit\":5,\"PrintLimit\":-1,\"Tags_en\":[\"dust\"]";
  // clang-format on
}

void TestEditDialog::updateBodies() {
  QFETCH(QString, key);
  QFETCH(QString, cost);
  QFETCH(int, unitRow);
  QFETCH(QString, edition);
  QFETCH(QString, tags);
  QFETCH(bool, german);
  QFETCH(QString, tail);
  testenv::DialogScope dialogs;
  if (german) {
    Strings::setTranslation(QStringLiteral("de"),
                            {{QStringLiteral("Strings.Lingo"), QStringLiteral("Deutsch")}});
    Strings::setActiveLanguage(QStringLiteral("de"));
    // Closed so that edit() builds the dialog anew while German is active.
    if (Window_Edit* d = Window_Edit::existing()) d->Close();
  }
  // Runs on every way out, failed checks included. A dialog built under German must not stay for
  // the tests that follow.
  auto restore = qScopeGuard([&] {
    if (!german) return;
    Strings::setActiveLanguage(QString());
    if (Window_Edit* d = Window_Edit::existing()) d->Close();
  });
  W_Main& m = w();
  Window_Edit& d = edit(key);
  QVERIFY(d.isVisible());
  QCOMPARE(d.PopupMenu_Tags->SelectedRowText(),
           german ? QStringLiteral("Deutsch") : QStringLiteral("English"));
  // The unit comes before the cost, because choosing a unit rewrites the cost field from the
  // stored value and would wipe out what was typed.
  d.PopupMenu_CostUnit->SetSelectedRowIndex(unitRow);
  d.TextField_CostValue->setText(cost);
  // Plays the steps in order: "on:30,off" ticks the box, types 30 and then unticks it.
  for (const QString& step : edition.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    if (step == QLatin1String("off")) {
      d.CheckBox_LimitedEdition->click();
      QVERIFY(!d.CheckBox_LimitedEdition->Value());
      QVERIFY(d.TextField_PrintLimit2->isHidden());
      continue;
    }
    if (!d.CheckBox_LimitedEdition->Value()) d.CheckBox_LimitedEdition->click();
    QVERIFY(d.CheckBox_LimitedEdition->Value());
    QVERIFY(!d.TextField_PrintLimit2->isHidden());
    // Skips the three characters "on:", which leaves the number.
    d.TextField_PrintLimit2->setText(step.mid(3));
  }
  d.TextArea_Tags->SetText(tags);
  // Set only now, because pressing Edit inside edit() stores the current page in pageBefore.
  m.pageBefore = 1;
  // Forgets the search made by edit(), so that the counts below cover only what OK sends.
  m_fake.clearRequests();
  QTest::mouseClick(d.PushButton_OK, Qt::LeftButton);

  const QList<ojson> sent = bodies(kUpdate);
  QCOMPARE(sent.size(), 1);
  const ojson body = sent.first();
  QStringList head;
  for (const char* member :
       {"APIKey", "PublisherID", "ImageID", "ImageAvailable", "Artist", "Category", "Reference", "ItemName"})
    head << QString::fromLatin1(member);
  QStringList members;
  for (auto it = body.begin(); it != body.end(); ++it) members << QString::fromStdString(it.key());
  // The first eight members are the same for all rows, and their order is fixed.
  QCOMPARE(members.mid(0, 8), head);
  QCOMPARE(body["PublisherID"].get<std::string>(), std::string("1"));
  // Cuts off the publisher and the underscore, "1_1002" giving "1002". This holds only for
  // publishers of one digit.
  QCOMPARE(QString::fromStdString(body["ImageID"].get<std::string>()), key.mid(2));
  ojson rest = ojson::object();
  // Counts members so that the eight compared above are skipped and the rest can be held against
  // the row's tail.
  int n = 0;
  for (auto it = body.begin(); it != body.end(); ++it)
    if (n++ >= 8) rest[it.key()] = it.value();
  QCOMPARE(QString::fromUtf8(json::dump(rest)), QLatin1Char('{') + tail + QLatin1Char('}'));
  // As it went on the wire: codes and -1 whole, reals with a point.
  QVERIFY2(QString::fromUtf8(m_fake.requests(kUpdate).first().body).endsWith(tail + QLatin1Char('}')),
           m_fake.requests(kUpdate).first().body.constData());

  // Success: hidden, told, and the list searched again on the page left.
  QVERIFY(!d.isVisible());
  QCOMPARE(dialogs->messages, QStringList{QStringLiteral("Artwork has been updated")});
  // This one search is the reload after the success, as the earlier requests were cleared.
  QCOMPARE(m_fake.requests(kImages).size(), 1);
  QCOMPARE(m.pageMemory, qint64(0));
  const QStringList log = servicewindow::logTexts();
  const qsizetype first = log.indexOf(QStringLiteral("Updating Artwork details"));
  QVERIFY(first >= 0);
  // These seven lines must follow the first one directly and in this order. The cost is written by
  // QString::number(), so the tiny cost reads 3e-05 in the log although the body carries 0.00003.
  const QStringList expected = {
      QStringLiteral("About to Update ") + d.artwork().caption,
      QStringLiteral("Publisher=1"),
      QStringLiteral("ID=") + key.mid(2),
      QStringLiteral(">>>CostsValue=") + QString::number(rest["CostValue"].get<double>()),
      QStringLiteral(">>>Setting CostUnit to ") + QString::number(rest["CostUnit"].get<double>()),
      QStringLiteral("Valid request"),
      QStringLiteral("Let's check the result")};
  QCOMPARE(log.mid(first + 1, 7), expected);
}

void TestEditDialog::successReturnsToThePageLeft() {
  testenv::DialogScope dialogs;
  W_Main& m = w();
  // Two artworks a page, so that the search has a third page to leave from.
  servicewindow::setItemsPerPage(m, 2);
  // The main window is shared, so the page size is put back even if a check fails.
  auto restore = qScopeGuard([&m] { servicewindow::setItemsPerPage(m, 25); });
  m.PushButton_Search_Action();
  m.nextPage();
  m.nextPage();
  QCOMPARE(m.PVXfirstPage, qint64(3));
  m.piDogSimpleList->SelectItem(m.piDogSimpleList->Item(0));
  m.PushButton_Edit_Action();
  // Pressing Edit notes the page, and this is the value that the success goes back to.
  QCOMPARE(m.pageBefore, qint64(3));
  Window_Edit& d = dialog();
  QVERIFY(d.isVisible());
  // The list moved on meanwhile; success brings back the page the Edit button left.
  m.PVXfirstPage = 1;
  m.pageMemory = 0;
  m_fake.setAnswer(kUpdate, 200, "Success!", "text/plain");
  m_fake.clearRequests();
  d.PushButton_OK_Action();
  QCOMPARE(m_fake.requests(kImages).size(), 1);
  // Page 3 at two a page starts after (3 - 1) x 2 = 4 artworks.
  QCOMPARE(m_fake.requests(kImages).first().json()["Start"].get<int>(), 4);
  QCOMPARE(m.PVXfirstPage, qint64(3));
  QCOMPARE(m.pageMemory, qint64(0));
  QVERIFY(!d.isVisible());
}

void TestEditDialog::answers_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("success");
  const QString update = kUpdate, remove = kRemove;
  const char* refused = "Deletion not allowed. Either in order history or not published by you";
  // Both services must understand the same answers; only the text shown for a success differs.
  for (const QString& path : {update, remove}) {
    const char* p = path == update ? "update: " : "remove: ";
    const QString done = path == update ? "Artwork has been updated" : "Artwork has been deleted";
    // Starts a row with the path filled in; each call then adds the other three columns. The
    // prefix keeps the row names apart between the two services.
    auto row = [&](const char* name) -> QTestData& {
      return QTest::newRow((QByteArray(p) + name).constData()) << path;
    };
    // clang-format off
    row("encoded success")  << QByteArray("Success%21")                      << done                          << true;
    // The answer may be JSON with its text in Message, and upper or lower case makes no
    // difference.
    row("json lower case")  << QByteArray("{\"Message\":\"success!\"}")       << done                          << true;
    row("forbidden")        << QByteArray("Forbidden")                       << QString("Invalid URL request") << false;
    row("json refusal")     << QByteArray("{\"Message\":\"Unathorized\"}")    << QString(refused)              << false;
    // A bare JSON string counts like plain text: its quotes are removed before it is compared.
    row("quoted refusal")   << QByteArray("\"Unathorized\"")                 << QString(refused)              << false;
    row("Unauthorised")     << QByteArray("Unauthorised")                    << QString(refused)              << false;
    row("Unauthrorized")    << QByteArray("Unauthrorized")                   << QString(refused)              << false;
    // This spelling isn't one of those taken as a refusal, so it ends up as an unexpected result
    // with its text shown.
    row("Unauthorized")     << QByteArray("Unauthorized")                    << QString("Unexpected result: Unauthorized") << false;
    row("not found")        << QByteArray("{\"Message\":\"Not found\"}")      << QString("Unexpected result: Not found")    << false;
    // Without a Message member the whole answer is shown as it came.
    row("no Message")       << QByteArray("{\"Status\":\"ok\"}")              << QString("Unexpected result: {\"Status\":\"ok\"}") << false;
    // Text that can't be parsed as JSON is likewise shown unchanged.
    row("broken JSON")      << QByteArray("<b>}</b>")                        << QString("Unexpected result: <b>}</b>")    << false;
    row("empty")            << QByteArray()                                  << QString("Unexpected result: ")            << false;
    // clang-format on
  }
}

void TestEditDialog::answers() {
  QFETCH(QString, path);
  QFETCH(QByteArray, answer);
  QFETCH(QString, shown);
  QFETCH(bool, success);
  // install() takes over ownership; the plain pointer is kept to read the notes and stays valid
  // until the guard puts the previous dialogs back.
  auto* dialogs = new WatchingDialogs;
  // Choice 0 goes ahead with the deletion. The update rows ask no question and leave this answer
  // unused.
  dialogs->confirmAnswers = {0};
  std::unique_ptr<Dialogs> previous = Dialogs::install(std::unique_ptr<Dialogs>(dialogs));
  auto restore = qScopeGuard([&previous] { Dialogs::install(std::move(previous)); });
  W_Main& m = w();
  Window_Edit& d = edit(QStringLiteral("1_1004"));
  const QString caption = m.Label_SelectedPVX->text();
  // A preview must be there at the start, or finding it empty later would prove nothing.
  QVERIFY(!m.PreviewImage.isNull());
  m_fake.setAnswer(path, 200, answer, "text/plain");
  m_fake.clearRequests();
  testenv::clearLog();
  if (path == kUpdate)
    d.PushButton_OK_Action();
  else
    d.PushButton_DeleteImage_Action();

  const QList<ojson> sent = bodies(path);
  QCOMPARE(sent.size(), 1);
  // A removal sends these three members and no others, in this order.
  if (path == kRemove)
    QCOMPARE(QString::fromStdString(sent.first().dump()),
             QStringLiteral("{\"APIKey\":\"%1\",\"PublisherID\":\"1\",\"ImageID\":\"1004\"}")
                 .arg(m_fake.apiKey()));
  QStringList expected = dialogs->messages.mid(0, 0);
  // The question asked before a deletion is recorded among the messages too, ahead of the outcome.
  if (path == kRemove)
    expected << QStringLiteral(
        "Do you want to remove this artwork from the published collection?"
        "\n\nOnly Artwork that has not been ordered can be deleted.\"");
  expected << shown;
  QCOMPARE(dialogs->messages, expected);
  const QStringList log = servicewindow::logTexts();
  QVERIFY(log.contains(QStringLiteral("Valid request")));
  QVERIFY(log.indexOf(QStringLiteral("Let's check the result")) >
          log.indexOf(QStringLiteral("Valid request")));
  // Any answer but a success leaves the dialog open.
  QCOMPARE(d.isVisible(), !success);
  // The outcome comes last: after a success the dialog is already hidden.
  QCOMPARE(dialogs->editShown.last(), !success);
  // The list is searched again only after a success.
  QCOMPARE(m_fake.requests(kImages).size(), success ? 1 : 0);
  if (path == kRemove) {
    // A removal clears the selection; a failed one leaves everything.
    QCOMPARE(m.Label_SelectedPVX->text(), success ? QString() : caption);
    QCOMPARE(m.PreviewImage.isNull(), success);
  } else {
    // The update clears the preview whatever the answer.
    QVERIFY(m.PreviewImage.isNull());
  }
}

void TestEditDialog::transportFailureIsReported() {
  testenv::DialogScope dialogs;
  dialogs->confirmAnswers = {0};
  Window_Edit& d = edit(QStringLiteral("1_1004"));
  m_fake.setFault(kRemove, Fault::closeAtOnce());
  testenv::clearLog();
  d.PushButton_DeleteImage_Action();
  // With no answer at all, the outcome is worded like that of an empty answer.
  QCOMPARE(dialogs->messages.last(), QStringLiteral("Unexpected result: "));
  const QStringList log = servicewindow::logTexts();
  // The error number may vary, so the line is matched by a pattern, anchored at both ends to cover
  // the whole line.
  const qsizetype at = log.indexOf(QRegularExpression(QStringLiteral("^PVXError: API Error:\\d+$")));
  QVERIFY2(at >= 0, qPrintable(log.join('\n')));
  // The line after the error is already the check of the result; no "Valid request" comes between
  // them.
  QCOMPARE(log.value(at + 1), QStringLiteral("Let's check the result"));
  QVERIFY(d.isVisible());
}

void TestEditDialog::captionWithoutKeySendsNothing_data() {
  QTest::addColumn<QString>("caption");
  QTest::newRow("empty") << "";
  QTest::newRow("blank") << "  ";
  QTest::newRow("nothing chosen") << "-";
  // A key needs both a publisher and an image, joined by an underscore. This caption lacks the
  // underscore, and the next has nothing behind it.
  QTest::newRow("no underscore") << "1001  (Harbour at Dawn)";
  QTest::newRow("no image") << "1_  (Harbour at Dawn)";
}

void TestEditDialog::captionWithoutKeySendsNothing() {
  QFETCH(QString, caption);
  testenv::DialogScope dialogs;
  dialogs->confirmAnswers = {0};
  W_Main& m = w();
  // Gives the main window a real selection with a preview, so that the last check can show it was
  // left alone.
  select(QStringLiteral("1_1001"));
  SelectedArtwork a;
  a.caption = caption;
  a.costValue = 0.00002;
  Window_Edit& d = dialog();
  // Filled directly, since choosing a card in the list would supply a proper caption.
  d.showFor(a);
  m_fake.clearRequests();
  d.PushButton_OK_Action();
  d.PushButton_DeleteImage_Action();
  // The main window's own deletion is tried as well, because it too has to turn such a caption
  // away. It adds no message, as the count below shows.
  m.PVXdelete(caption);
  QVERIFY(m_fake.allRequests().isEmpty());
  // Only the confirmation was asked; no outcome, since nothing was sent.
  QCOMPARE(dialogs->messages.size(), 1);
  // Neither button closes the dialog when there is nothing to send.
  QVERIFY(d.isVisible());
  QVERIFY(!m.PreviewImage.isNull());
}

void TestEditDialog::cancelSendsNothing() {
  testenv::DialogScope dialogs;
  W_Main& m = w();
  Window_Edit& d = edit(QStringLiteral("1_1001"));
  const QString title = d.TextField_Title->text();
  d.TextField_Title->setText(QStringLiteral("Typed"));
  d.TextField_CostValue->setText(QStringLiteral("77"));
  m_fake.clearRequests();
  testenv::clearLog();
  // Sent to the dialog itself, so Escape must work without a press on the Cancel button.
  QTest::keyClick(&d, Qt::Key_Escape);
  QVERIFY(!d.isVisible());
  QVERIFY(m_fake.allRequests().isEmpty());
  QVERIFY(servicewindow::logTexts().isEmpty());
  QVERIFY(dialogs->messages.isEmpty());
  // Shown again: the stored values, not the typed ones.
  m.PushButton_Edit_Action();
  QVERIFY(d.isVisible());
  // Opening the dialog fills the fields again from the selected artwork, so what was typed before
  // cancelling is gone.
  QCOMPARE(d.TextField_Title->text(), title);
}

void TestEditDialog::deleteCancelledSendsNothing() {
  testenv::DialogScope dialogs;
  // Choice 1 declines the deletion.
  dialogs->confirmAnswers = {1};
  W_Main& m = w();
  Window_Edit& d = edit(QStringLiteral("1_1001"));
  d.TextField_Title->setText(QStringLiteral("Typed"));
  m_fake.clearRequests();
  testenv::clearLog();
  QTest::mouseClick(d.PushButton_DeleteImage, Qt::LeftButton);
  QCOMPARE(dialogs->messages.size(), 1);
  QVERIFY(m_fake.allRequests().isEmpty());
  // Logging starts only after the question has been answered with yes.
  QVERIFY(servicewindow::logTexts().isEmpty());
  QVERIFY(d.isVisible());
  // The dialog was never hidden or refilled, so the typed title is still there.
  QCOMPARE(d.TextField_Title->text(), QStringLiteral("Typed"));
  QVERIFY(!m.Label_SelectedPVX->text().isEmpty());
}

void TestEditDialog::activationKeepsWhatWasTyped() {
  testenv::DialogScope dialogs;
  // Also drops the tag row chosen in an earlier test, so that the first showing has to choose one.
  if (Window_Edit* old = Window_Edit::existing()) old->Close();
  // A fresh dialog: the first showing picks the tag language and fills it.
  Window_Edit& d = edit(QStringLiteral("3_1009"));
  QCOMPARE(d.PopupMenu_Tags->SelectedRowIndex(), 0);
  QCOMPARE(d.TextField_Title->text(), QStringLiteral("Rooftops of Lyon"));
  d.TextField_Title->setText(QStringLiteral("Typed title"));
  d.TextArea_Tags->SetText(QStringLiteral("typed,tags"));
  d.TextField_CostValue->setText(QStringLiteral("5"));
  // Coming back in front, e.g. after a message box: the edits stay.
  activate(&d);
  // Calls the handler a second time by hand. If it refilled the fields, the stored title would
  // replace the typed one.
  d.Event_Activate();
  QCOMPARE(d.TextField_Title->text(), QStringLiteral("Typed title"));
  QCOMPARE(d.TextArea_Tags->Text(), QStringLiteral("typed,tags"));
  QCOMPARE(d.TextField_CostValue->text(), QStringLiteral("5"));
  // A refused update shows its message; the dialog keeps what was typed.
  m_fake.setAnswer(kUpdate, 200, "Forbidden", "text/plain");
  d.PushButton_OK_Action();
  // Stands for the dialog coming back to the front after the message was closed.
  activate(&d);
  QCOMPARE(dialogs->messages.last(), QStringLiteral("Invalid URL request"));
  QCOMPARE(d.TextField_Title->text(), QStringLiteral("Typed title"));
  // Another tag language refills the tags only.
  d.PopupMenu_Tags->SetSelectedRowIndex(1);
  // The tags typed under the first row are replaced by the artwork's stored ones for the second.
  QCOMPARE(d.TextArea_Tags->Text(), QStringLiteral("city,house,orange"));
  QCOMPARE(d.TextField_Title->text(), QStringLiteral("Typed title"));
  QCOMPARE(d.TextField_CostValue->text(), QStringLiteral("5"));
}

void TestEditDialog::noEditionClearsTheEditionRow() {
  W_Main& m = w();
  // An artwork with prints sold fills and locks the edition row, which gives the next one
  // something to inherit by mistake.
  Window_Edit& d = edit(QStringLiteral("1_1003"));
  QVERIFY(d.CheckBox_LimitedEdition->Value());
  QVERIFY(!d.CheckBox_LimitedEdition->isEnabled());
  // Hides the dialog first; otherwise the Edit button inside edit() would hide it instead of
  // showing the second artwork.
  m.PushButton_Edit_Action();
  QVERIFY(!d.isVisible());
  edit(QStringLiteral("1_1001"));
  QVERIFY(d.isVisible());
  QVERIFY(!d.CheckBox_LimitedEdition->Value());
  QVERIFY(d.TextField_PrintLimit1->text().isEmpty());
  QVERIFY(d.TextField_PrintLimit2->text().isEmpty());
  QVERIFY(d.CheckBox_LimitedEdition->isEnabled());
  // The lock has to go too, or an artwork without an edition could never be given one.
  QVERIFY(d.TextField_PrintLimit2->isEnabled());
  QVERIFY(d.TextField_PrintLimit1->isHidden());
  QVERIFY(d.TextField_PrintLimit2->isHidden());
  // Ticked for a new edition: empty fields to type into, nothing of 1003.
  d.CheckBox_LimitedEdition->click();
  QVERIFY(!d.TextField_PrintLimit2->isHidden());
  QVERIFY(d.TextField_PrintLimit2->text().isEmpty());
}

void TestEditDialog::soldEditionKeepsItsSize() {
  testenv::DialogScope dialogs;
  W_Main& m = w();
  // The key that results is 3_1010.
  Window_Edit& d = edit(QStringLiteral("1_1010").replace(QStringLiteral("1_"), QStringLiteral("3_")));
  // 100 printed, 5 remaining: locked.
  QCOMPARE(d.TextField_PrintLimit1->text(), QStringLiteral("100"));
  QCOMPARE(d.TextField_PrintLimit2->text(), QStringLiteral("5"));
  m_fake.clearRequests();
  d.PushButton_OK_Action();
  const QList<ojson> sent = bodies(kUpdate);
  QCOMPARE(sent.size(), 1);
  // The update sends the 100 of the whole edition and not the 5 remaining. Sending the 5 would
  // shrink the edition each time OK is pressed.
  QCOMPARE(sent.first()["PrintLimit"].dump(), std::string("100.0"));
  Q_UNUSED(m);
}

void TestEditDialog::favouritesCardWithoutDetailsIsNotEdited() {
  testenv::DialogScope dialogs;
  W_Main& m = w();
  // A search card leaves its cost, edition and availability in the fields...
  select(QStringLiteral("1_1003"));
  // The 12 left over from 1_1003 is the value that must not reach the next artwork.
  QCOMPARE(m.pvx_LimitedEdition, qint64(12));
  // ...then a favourites card of another artwork, whose details can't be had.
  m.FavMode = true;
  // Stands in for choosing a favourites card, whose label holds the bare key without a title.
  m.Label_SelectedPVX->setText(QStringLiteral("2_1006"));
  m.Legend = QStringLiteral(
      "Reference: TSV-1006\nItemName: Alpine Lake\nArtist: Mara Lindqvist\nCategory: "
      "Landscape\nPixels: 6000x4500@300dpi\nTags: mountain 2_1006");
  // Set only after select(), which needs a working search itself. From here on the details can't
  // be fetched.
  m_fake.setFault(kImages, Fault::errorPage());
  m.PushButton_Edit_Action();
  QVERIFY(!dialog().isVisible());
  QCOMPARE(dialogs->messages.size(), 1);
  // The message names the artwork that couldn't be opened.
  QVERIFY(dialogs->messages.first().contains(QStringLiteral("2_1006")));
  QVERIFY(m_fake.requests(kUpdate).isEmpty());
}

void TestEditDialog::favouritesCardEditsItsFetchedDetails() {
  testenv::DialogScope dialogs;
  W_Main& m = w();
  select(QStringLiteral("1_1003"));
  // 1_1003 is available and 2_1008 is not, so a value left over from the first would show in the
  // check box below.
  QVERIFY(m.pvx_ImageAvailable);
  m.FavMode = true;
  m.isPublisher = true;
  m.Label_SelectedPVX->setText(QStringLiteral("2_1008"));
  // Without this text the title and reference can only come from the fetched details.
  m.Legend.clear();
  m_fake.clearRequests();
  m.PushButton_Edit_Action();
  // Fetched first.
  QCOMPARE(m_fake.requests(kImages).size(), 1);
  Window_Edit& d = dialog();
  QVERIFY(d.isVisible());
  // 1008's own values: its name alone, no edition, not available.
  QCOMPARE(d.TextField_Title->text(), QStringLiteral("Coastal Fog"));
  QCOMPARE(d.TextField_Ref->text(), QStringLiteral("TSV-1008"));
  QVERIFY(!d.CheckBox_LimitedEdition->Value());
  QVERIFY(d.TextField_PrintLimit2->text().isEmpty());
  QVERIFY(!d.CheckBox_ImageAvailable->Value());
  d.PushButton_OK_Action();
  const QList<ojson> sent = bodies(kUpdate);
  QCOMPARE(sent.size(), 1);
  // The publisher is taken from the chosen card's key, 2_1008, and not from the card selected
  // before it.
  QCOMPARE(sent.first()["PublisherID"].get<std::string>(), std::string("2"));
  QCOMPARE(sent.first()["ImageID"].get<std::string>(), std::string("1008"));
  QCOMPARE(sent.first()["ItemName"].get<std::string>(), std::string("Coastal Fog"));
  QCOMPARE(sent.first()["ImageAvailable"].get<bool>(), false);
  QCOMPARE(sent.first()["PrintLimit"].dump(), std::string("-1"));
}

void TestEditDialog::germanInterfaceShowsGermanTags() {
  Strings::setTranslation(QStringLiteral("de"),
                          {{QStringLiteral("Strings.Lingo"), QStringLiteral("Deutsch")}});
  Strings::setActiveLanguage(QStringLiteral("de"));
  // The next edit() then builds the dialog with German active, which gives the tag menu its
  // "Deutsch" row.
  if (Window_Edit* d = Window_Edit::existing()) d->Close();
  auto restore = qScopeGuard([] {
    Strings::setActiveLanguage(QString());
    if (Window_Edit* d = Window_Edit::existing()) d->Close();
  });
  Window_Edit& d = edit(QStringLiteral("3_1011"));
  QCOMPARE(servicewindow::rows(d.PopupMenu_Tags), (QStringList{"English", "Deutsch"}));
  // The first showing chooses the row of the interface language.
  QCOMPARE(d.PopupMenu_Tags->SelectedRowIndex(), 1);
  const QString german = d.TextArea_Tags->Text();
  // The tags appear as plain words joined by commas, with neither the blanks nor the quotes of a
  // JSON list.
  QVERIFY(!german.contains(QLatin1Char(' ')));
  QVERIFY(!german.contains(QLatin1Char('"')));
  d.PopupMenu_Tags->SetSelectedRowIndex(0);
  QCOMPARE(d.TextArea_Tags->Text(), QStringLiteral("green,forest,garden"));
  QVERIFY(german != d.TextArea_Tags->Text());
}

void TestEditDialog::artworkWithoutTagsKeepsNone() {
  testenv::DialogScope dialogs;
  select(QStringLiteral("1_1001"));
  // Built by hand, so that the stored tag text is exactly an empty list.
  SelectedArtwork a;
  a.caption = QStringLiteral("1_1001  (Harbour at Dawn)");
  a.title = QStringLiteral("Harbour at Dawn");
  a.costValue = 0.00002;
  // -1 stands for no limited edition.
  a.limitedEdition = -1;
  a.tagsOf(TagLanguage::English) = QStringLiteral("[]");
  Window_Edit& d = dialog();
  d.showFor(a);
  // An empty list is shown as its two brackets, so OK has to tell this text from a tag of the same
  // spelling.
  QCOMPARE(d.TextArea_Tags->Text(), QStringLiteral("[]"));
  // Only the title changes: the artwork gains no tag "[]".
  d.TextField_Title->setText(QStringLiteral("Harbour at Dusk"));
  m_fake.setAnswer(kUpdate, 200, "Success!", "text/plain");
  m_fake.clearRequests();
  d.PushButton_OK_Action();
  const QList<ojson> sent = bodies(kUpdate);
  QCOMPARE(sent.size(), 1);
  QCOMPARE(sent.first()["Tags_en"].dump(), std::string("[]"));
  QCOMPARE(sent.first()["ItemName"].get<std::string>(), std::string("Harbour at Dusk"));
}

// Open, OK, open again, OK: the tags the service holds go back unchanged,
// both times, whatever they hold. (Shown with their JSON escapes, a quote
// gained a backslash on every OK.)
void TestEditDialog::untouchedDialogKeepsTheTags_data() {
  QTest::addColumn<QStringList>("tags");
  QTest::newRow("quotes") << QStringList{"say \"hi\"", "\"quoted\" art"};
  QTest::newRow("backslashes") << QStringList{"C:\\art", "back\\slash\\"};
  // Tags are joined by commas in the field, so splitting the shown text at each comma would make
  // two tags of "salt, pepper".
  QTest::newRow("commas inside") << QStringList{"salt, pepper", "sea", "a,b,"};
  QTest::newRow("line break") << QStringList{"two\nlines", "sky"};
  QTest::newRow("non-ASCII") << QStringList{QString::fromUtf8("Ölgemälde"), QString::fromUtf8("夜の橋")};
  // Blanks at the ends and an empty last tag come back as they were, although a comma typed at the
  // end of the field adds no tag.
  QTest::newRow("blanks and empty last") << QStringList{" night", "blue ", ""};
  // The counterpart of the artwork without tags: here "[]" is a real tag and must return as a list
  // with one entry.
  QTest::newRow("lone brackets") << QStringList{"[]"};
}

void TestEditDialog::untouchedDialogKeepsTheTags() {
  QFETCH(QStringList, tags);
  testenv::DialogScope dialogs;
  const QString key = QStringLiteral("1_1004");
  QVERIFY(m_fake.setArtworkTags("1", "1004", "en", tags));
  // The fake is shared with the other tests, which expect 1_1004 to have its usual four tags.
  auto restore = qScopeGuard([&] {
    m_fake.setArtworkTags("1", "1004", "en", {"city", "bridge", "night", "blue"});
  });

  QStringList shown;
  QList<ojson> sent;
  // Each round searches again through edit(), so the second one fills the dialog from what the
  // service holds after the first OK.
  for (int round = 0; round < 2; ++round) {
    Window_Edit& d = edit(key);
    QVERIFY(d.isVisible());
    QCOMPARE(d.PopupMenu_Tags->SelectedRowText(), QStringLiteral("English"));
    shown << d.TextArea_Tags->Text();
    // Leaves only the requests of this round, so each round adds one body to the list.
    m_fake.clearRequests();
    QTest::mouseClick(d.PushButton_OK, Qt::LeftButton);
    sent << bodies(kUpdate);
    QVERIFY(!d.isVisible());
  }
  QCOMPARE(sent.size(), 2);
  QCOMPARE(shown.at(1), shown.at(0));
  // Compares the whole bodies, so any other field that changes between the two rounds is caught as
  // well.
  QCOMPARE(QString::fromStdString(sent.at(1).dump()), QString::fromStdString(sent.at(0).dump()));
  QStringList got;
  for (const auto& t : sent.at(0)["Tags_en"]) got << QString::fromStdString(t.get<std::string>());
  // Looking at the first body is enough, since the second was found equal to it.
  QCOMPARE(got, tags);
}

void TestEditDialog::screenshot() {
  Window_Edit& d = edit(QStringLiteral("1_1003"));
  QVERIFY(QTest::qWaitForWindowExposed(&d));
  const QImage shot = d.grab().toImage();
  // The grabbed picture is measured in device pixels, so this size holds at a scale factor of 1.
  QCOMPARE(shot.size(), QSize(570, 332));
  QCOMPARE(shot.pixelColor(5, 5), QColor(0x28, 0x28, 0x28));
  // The picture is saved only when this variable names a file; otherwise the test checks the size
  // and background and writes nothing.
  const QString path = qEnvironmentVariable("TESSIVO_SHOT");
  if (!path.isEmpty()) QVERIFY(shot.save(path));
}

TESSIVO_TEST_MAIN(TestEditDialog, App)
#include "tst_edit_dialog.moc"
