#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <functional>

#include "app/App.h"
#include "app/MenuBar.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/CredentialStore.h"
#include "printing/PrintFields.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// The waits that block the window, exactly: text typed during one reaches
// only the field the person put the keyboard in before it, and none of it
// once anything else they did in it was dropped; a field the program moved
// the keyboard to, and a PIN field, get nothing. The input is queued as a
// person's arrives while the fake holds the answer.
class TestBlockingWaitsExactJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();
  void inputDuringAHeldPriceChangesNoSize_data();
  void inputDuringAHeldPriceChangesNoSize();
  void keysDuringTheLoginLeaveThePinEmpty();
  void aPressBeforeAHeldPriceReleasedDuringItClicksNothing();
  void spaceDownOnAButtonWhenAPriceIsHeldClicksNothing();
  void anOrderAsksTheArmedPriceBeforeItsNotes();
  void clicksDuringASlowKeyringAreDropped();

 private:
  W_Main& w() { return journey::window(); }
  // The price comes due by `start` and the service holds it; `release`
  // gives the release of the button held down before: it is let go, but no
  // delete question opens, the room stays, and the wait ends within its bound.
  void releaseInAHeldPriceClicksNothing(QAbstractButton* button, int roomsBefore,
                                        const std::function<bool()>& release,
                                        const std::function<bool()>& start);

  FakeService m_fake;
  journey::DueSteps m_due;
};

namespace {
const QString kPrice = QStringLiteral("/pvx/images/price");
const QString kLogin = QStringLiteral("/core/apikey");
const QString kSearch = QStringLiteral("/pvx/images");
}  // namespace

void TestBlockingWaitsExactJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
}

void TestBlockingWaitsExactJourney::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
}

void TestBlockingWaitsExactJourney::cleanup() {
  if (auto* store = dynamic_cast<InMemoryCredentialStore*>(&CredentialStore::current())) store->release();
  m_due.reset();
  m_fake.clearFaults();
  QVERIFY(journey::waitFor([] { return !QApplication::activeModalWidget(); }));
}

void TestBlockingWaitsExactJourney::cleanupTestCase() {
  m_fake.stop();
}

// A size typed and entered with Return, its price held by the service; the
// input given meanwhile leaves both size fields as they were: a Tab, a
// click on the other field or a Return dropped takes the digits typed with
// it. (The digits used to land in the field that had the keyboard: a width
// of "60.040", and a price for another size than the field showed.)
void TestBlockingWaitsExactJourney::inputDuringAHeldPriceChangesNoSize_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("size");
  QTest::addColumn<QString>("input");
  // clang-format off
  QTest::newRow("Tab 4 0")                  << "TextField_RLwidth"  << "60" << "tab,4,0";
  QTest::newRow("the height clicked, 2 5")  << "TextField_RLwidth"  << "80" << "click:TextField_RLheight,2,5";
  QTest::newRow("the width clicked, 7")     << "TextField_RLheight" << "40" << "click:TextField_RLwidth,7";
  QTest::newRow("5 Return")                 << "TextField_RLwidth"  << "70" << "5,return";
  QTest::newRow("a tab, the File menu, Down, 1 2 5") << "TextField_RLwidth" << "50"
                                                     << "page:0,menu,down,1,2,5";
  // clang-format on
}

void TestBlockingWaitsExactJourney::inputDuringAHeldPriceChangesNoSize() {
  QFETCH(QString, field);
  QFETCH(QString, size);
  QFETCH(QString, input);
  QVERIFY(journey::toWallArt());
  const int page = w().TabPanel1->Value();
  QVERIFY(journey::retypeDirectly(field, size));

  m_fake.setFault(kPrice, Fault::hold().onlyFor(1));
  journey::InputFromOutside given([this] { return m_fake.held(kPrice) == 1; },
                                  [input] {
                                    for (const QString& step : input.split(QLatin1Char(','))) {
                                      bool ok = true;
                                      if (step == QLatin1String("tab"))
                                        ok = journey::queueKey(Qt::Key_Tab);
                                      else if (step == QLatin1String("return"))
                                        ok = journey::queueKey(Qt::Key_Return, QStringLiteral("\r"));
                                      else if (step == QLatin1String("down"))
                                        ok = journey::queueKey(Qt::Key_Down);
                                      else if (step == QLatin1String("menu"))
                                        ok = journey::queueFileMenuClick();
                                      else if (step.startsWith(QLatin1String("page:")))
                                        ok = journey::queueClickPageTab(step.mid(5).toInt());
                                      else if (step.startsWith(QLatin1String("click:")))
                                        ok = journey::queueClick(step.mid(6));
                                      else
                                        ok = journey::queueKey(Qt::Key_0 + step.toInt(), step);
                                      if (!ok) return false;
                                    }
                                    return true;
                                  });
  QString widthBefore, heightBefore;
  bool released = false;
  m_due.whenDue([&] { return given.given() && journey::inputQueueEmpty(); },
                [&] {
                  widthBefore = journey::shownText("TextField_RLwidth");
                  heightBefore = journey::shownText("TextField_RLheight");
                  released = m_fake.held(kPrice) == 1;
                  m_fake.release(kPrice);
                });
  journey::ModalAnswers boxes;
  const qsizetype pricedBefore = m_fake.requests(kPrice).size();
  // Return in the field asks for the price a second later.
  QVERIFY(journey::keyDirectly(Qt::Key_Return));
  QVERIFY(journey::waitFor([&] { return released && journey::inputQueueEmpty(); }, 30000));
  QVERIFY(journey::priceSettled());
  QVERIFY(journey::queuedSoFarHandled());

  QCOMPARE(journey::shownText("TextField_RLwidth"), widthBefore);
  QCOMPARE(journey::shownText("TextField_RLheight"), heightBefore);
  QCOMPARE(w().TabPanel1->Value(), page);
  QVERIFY(!MainMenuBar::existing()->FileMenu->isVisible());
  QVERIFY(!QApplication::activePopupWidget());
  // The price shown is the one asked for the size shown.
  QCOMPARE(m_fake.requests(kPrice).size(), pricedBefore + 1);
  const auto asked = m_fake.requests(kPrice).last().json();
  QCOMPARE(asked["FrameWidth"].get<double>(), printfields::millimetres(widthBefore, w().Metric));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

// Preferences: the % VAT field clicked, then Log in, whose answer the
// service holds. Log in greys itself and the keyboard passes to the PIN
// field: "123" typed meanwhile reaches neither field, and the PIN saved
// after the login stays empty. (It used to become a PIN nobody chose.)
void TestBlockingWaitsExactJourney::keysDuringTheLoginLeaveThePinEmpty() {
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([] { return journey::shown("PushButton_PVXlogin"); }));
  QVERIFY(journey::shownText("TextField_PIN").isEmpty());
  QVERIFY(journey::clickDirectly("TextField_VAT"));
  const QString vat = journey::shownText("TextField_VAT");

  m_fake.setFault(kLogin, Fault::hold().onlyFor(1));
  QWidget* focusInWait = nullptr;
  journey::InputFromOutside given([this] { return m_fake.held(kLogin) == 1; },
                                  [] {
                                    return journey::queueKey(Qt::Key_1, QStringLiteral("1")) &&
                                           journey::queueKey(Qt::Key_2, QStringLiteral("2")) &&
                                           journey::queueKey(Qt::Key_3, QStringLiteral("3"));
                                  });
  m_due.whenDue([&] { return given.given() && journey::inputQueueEmpty(); },
                [&] {
                  focusInWait = journey::focus();
                  m_fake.release(kLogin);
                });
  journey::ModalAnswers boxes;
  boxes.enter();  // "Log in OK"
  QVERIFY(journey::clickDirectly("PushButton_PVXlogin"));
  QVERIFY(journey::waitFor(
      [&] {
        return boxes.allUsed() && !QApplication::activeModalWidget() &&
               journey::enabled("PushButton_PVXlogin");
      },
      30000));
  QVERIFY(journey::waitFor([] { return journey::inputQueueEmpty(); }));
  QVERIFY(journey::queuedSoFarHandled());

  QCOMPARE(focusInWait, journey::control("TextField_PIN"));
  QCOMPARE(journey::shownText("TextField_PIN"), QString());
  QCOMPARE(journey::shownText("TextField_VAT"), vat);
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.texts.first().endsWith(QStringLiteral(" OK")), qPrintable(boxes.texts.first()));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

// A width typed, then the mouse pressed on the room's Delete: the field is
// left and the price asked, held by the service; the mouse comes up during
// the wait. The button is let go, but no delete question opens, the room
// stays, and the wait ends when the price comes. (The question used to
// open inside the price's wait, which then lasted until it was answered.)
void TestBlockingWaitsExactJourney::aPressBeforeAHeldPriceReleasedDuringItClicksNothing() {
  QVERIFY(journey::toWallArt());
  QVERIFY(journey::enabled("PushButton_deleteRoom"));
  const int roomsBefore = w().Popup_Rooms->RowCount();
  QVERIFY(journey::retypeDirectly("TextField_RLwidth", QStringLiteral("65")));
  auto* remove = journey::control<QAbstractButton>("PushButton_deleteRoom");
  QVERIFY(remove);
  const QPoint centre = remove->rect().center();
  releaseInAHeldPriceClicksNothing(
      remove, roomsBefore, [remove, centre] { return journey::queueRelease(remove, centre); },
      [remove, centre] { return journey::pressDirectly(remove, centre); });
}

void TestBlockingWaitsExactJourney::releaseInAHeldPriceClicksNothing(QAbstractButton* button, int roomsBefore,
                                                                     const std::function<bool()>& release,
                                                                     const std::function<bool()>& start) {
  m_fake.setFault(kPrice, Fault::hold().onlyFor(1));
  QElapsedTimer sinceAsked;
  journey::InputFromOutside given([this] { return m_fake.held(kPrice) == 1; }, release);
  bool released = false, downInWait = true;
  m_due.whenDue([&] { return m_fake.held(kPrice) == 1; }, [&] { sinceAsked.start(); });
  m_due.whenDue([&] { return given.given() && journey::inputQueueEmpty(); },
                [&] {
                  downInWait = button->isDown();
                  released = m_fake.held(kPrice) == 1;
                  m_fake.release(kPrice);
                });
  journey::ModalAnswers boxes;
  QVERIFY(start());
  QVERIFY(journey::waitFor([&] { return released && journey::inputQueueEmpty(); }, 30000));
  QVERIFY(journey::priceSettled());
  QVERIFY(journey::queuedSoFarHandled());
  const qint64 waited = sinceAsked.elapsed();

  QVERIFY(!downInWait);
  QVERIFY(!button->isDown());
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QCOMPARE(w().Popup_Rooms->RowCount(), roomsBefore);
  // The price's own bound is three idle time-outs of 5 s.
  QVERIFY2(waited < 15000, qPrintable(QStringLiteral("%1 ms").arg(waited)));
}

// A width typed, the keyboard put on the room's Delete by a press let go
// off it, and Space pressed there: the price comes due while Space is down
// and the service holds it; Space comes up during the wait. The button is
// let go, but no delete question opens, the room stays, and the wait ends
// when the price comes. (Space's release used to click the button inside
// the price's wait.)
void TestBlockingWaitsExactJourney::spaceDownOnAButtonWhenAPriceIsHeldClicksNothing() {
  QVERIFY(journey::toWallArt());
  QVERIFY(journey::enabled("PushButton_deleteRoom"));
  const int roomsBefore = w().Popup_Rooms->RowCount();
  auto* remove = journey::control<QAbstractButton>("PushButton_deleteRoom");
  QVERIFY(remove);
  // The price comes due when the test says, with Space down.
  const int period = w().Timer_Pricing->Period();
  const auto restore = qScopeGuard([this, period] { w().Timer_Pricing->SetPeriod(period); });
  w().Timer_Pricing->SetPeriod(600000);
  QVERIFY(journey::retypeDirectly("TextField_RLwidth", QStringLiteral("65")));
  QVERIFY(journey::pressDirectly(remove, remove->rect().center()));
  QVERIFY(journey::releaseDirectly(remove, QPoint(remove->width() / 2, -40)));
  QVERIFY(journey::waitFor([&] { return journey::focus() == remove && w().Timer_Pricing->isActive(); }));
  QVERIFY(!remove->isDown());
  QVERIFY(journey::queueKey(QEvent::KeyPress, Qt::Key_Space, false));
  QVERIFY(journey::waitFor([&] { return remove->isDown() && journey::inputQueueEmpty(); }));
  releaseInAHeldPriceClicksNothing(
      remove, roomsBefore, [] { return journey::queueKey(QEvent::KeyRelease, Qt::Key_Space, false); },
      [this] {
        w().Timer_Pricing->start(0);
        return true;
      });
}

// A width typed and Place PVX order clicked at once: the field is left and
// a price armed. The price is asked, and comes, before the order's notes
// dialog opens, so the dialog never waits on it. (It used to be asked
// under the open dialog, which froze and dropped its buttons meanwhile.)
void TestBlockingWaitsExactJourney::anOrderAsksTheArmedPriceBeforeItsNotes() {
  QVERIFY(journey::toWallArt());
  QVERIFY2(journey::enabled("PushButton_PVXorder"), qPrintable(journey::shownText("Label_WhyNot")));
  QVERIFY(journey::retypeDirectly("TextField_RLwidth", QStringLiteral("45")));
  const qsizetype pricedBefore = m_fake.requests(kPrice).size();

  m_fake.setFault(kPrice, Fault::hold().onlyFor(1));
  m_due.whenDue([this] { return m_fake.held(kPrice) == 1; }, [this] { m_fake.release(kPrice); });
  qsizetype pricedAtNotes = -1;
  int heldAtNotes = -1;
  QString priceAtNotes;
  journey::ModalAnswers answers;
  answers.act([&](QWidget* notes) {
    pricedAtNotes = m_fake.requests(kPrice).size();
    heldAtNotes = m_fake.held(kPrice);
    priceAtNotes = journey::shownText("Label_calculatedPrice");
    journey::clickDirectly(notes->findChild<QWidget*>(QStringLiteral("PushButton_Cancel")));
  });
  answers.enter();  // no order placed
  QVERIFY(journey::clickDirectly("PushButton_PVXorder"));
  QVERIFY(journey::waitFor([&] { return answers.allUsed() && !QApplication::activeModalWidget(); }, 30000));
  QVERIFY(journey::priceSettled());

  QCOMPARE(pricedAtNotes, pricedBefore + 1);
  QCOMPARE(heldAtNotes, 0);
  QVERIFY2(!priceAtNotes.isEmpty() && priceAtNotes != Strings::text(QStringLiteral("Strings.PleaseWait")),
           qPrintable(priceAtNotes));
  QCOMPARE(m_fake.requests(kPrice).last().json()["FrameWidth"].get<double>(),
           printfields::millimetres(journey::shownText("TextField_RLwidth"), w().Metric));
  // Cancelled: no job, and no price asked again.
  QCOMPARE(m_fake.requests(kPrice).size(), pricedBefore + 1);
  QVERIFY(m_fake.requests(QStringLiteral("/pvx/jobs/submit")).isEmpty());
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join('|')));
}

// Preferences left with a new PIN while the keyring is slow to answer (a
// first run's prompt, a locked keyring): Search, a card and the File menu
// clicked meanwhile are dropped, never done afterwards, and the busy cursor
// shows. (The keyring's wait used to hold them and do them once it ended.)
void TestBlockingWaitsExactJourney::clicksDuringASlowKeyringAreDropped() {
  auto* store = dynamic_cast<InMemoryCredentialStore*>(&CredentialStore::current());
  QVERIFY(store);
  QVERIFY(journey::clickPageTabDirectly(0));
  QVERIFY(journey::waitFor([] { return journey::shown("PushButton_Search"); }));
  if (w().piDogSimpleList->Count() < 2) {
    QVERIFY(journey::clickDirectly("PushButton_Search"));
    QVERIFY(journey::waitFor([this] { return w().piDogSimpleList->Count() > 1; }));
  }
  QVERIFY(journey::listSettled());
  const auto card = journey::cardInView(1);
  QVERIFY(card);
  const QString chosen = journey::shownText("Label_SelectedPVX");
  QVERIFY(journey::clickPageTabDirectly(2));
  QVERIFY(journey::waitFor([] { return journey::shown("TextField_PIN"); }));
  // Two digits: a PIN that guards nothing, written to the keyring on leaving.
  QVERIFY(journey::retypeDirectly("TextField_PIN", QStringLiteral("24")));
  const qsizetype searchesBefore = m_fake.requests(kSearch).size();

  store->holding = true;
  journey::InputFromOutside given([store] { return store->waiting.load() > 0; },
                                  [this, card] {
                                    return journey::queueClick("PushButton_Search") &&
                                           journey::queueClick(w().piDogSimpleList, *card) &&
                                           journey::queueFileMenuClick();
                                  });
  bool answered = false, busyCursor = false;
  m_due.whenDue([&] { return given.given() && journey::inputQueueEmpty(); },
                [&] {
                  busyCursor = QGuiApplication::overrideCursor() &&
                               QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
                  answered = store->waiting.load() == 1;
                  store->release();
                });
  journey::ModalAnswers boxes;
  QVERIFY(journey::clickPageTabDirectly(0));
  // Without an answer the keyring's wait ends at its time-out.
  QVERIFY(journey::waitFor(
      [&] { return given.given() && store->waiting.load() == 0 && journey::inputQueueEmpty(); }, 30000));
  QVERIFY(journey::queuedSoFarHandled());
  QVERIFY(journey::listSettled());

  QCOMPARE(m_fake.requests(kSearch).size(), searchesBefore);
  QCOMPARE(journey::shownText("Label_SelectedPVX"), chosen);
  QVERIFY(!MainMenuBar::existing()->FileMenu->isVisible());
  QVERIFY(!QApplication::activePopupWidget());
  QVERIFY(answered);
  QVERIFY(busyCursor);
  QVERIFY(!QGuiApplication::overrideCursor());
  QCOMPARE(store->secrets.value(QStringLiteral("PVXpin")), QStringLiteral("24"));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

TESSIVO_TEST_MAIN(TestBlockingWaitsExactJourney, App)
#include "tst_blocking_waits_exact.moc"
