#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <functional>
#include <memory>

#include "app/AboutBox.h"
#include "app/App.h"
#include "app/MenuBar.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "printing/PrintFields.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// Text typed or composed while a wait blocks the window, through the
// person's whole session: whatever an input method composes follows the
// rule of typed keys; the field the person put the keyboard in keeps their
// choice through a box, a login, another page; a field the program put the
// keyboard in, and a password field, get nothing; kept text given once the
// keyboard is elsewhere is dropped. The input is given as a person's
// arrives while the fake holds the price.
class TestTypingDuringWaitsJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();
  void composedTextDuringAHeldPriceFollowsTheTypingRule_data();
  void composedTextDuringAHeldPriceFollowsTheTypingRule();
  void digitsTypedAfterWhatCameBeforeArrive_data();
  void digitsTypedAfterWhatCameBeforeArrive();
  void theFieldTheProgramPutTheKeyboardInKeepsNothingUntilClicked_data();
  void theFieldTheProgramPutTheKeyboardInKeepsNothingUntilClicked();
  void aPasswordFieldTheKeyboardWasPutInKeepsNothing();
  void keptDigitsAreDroppedOnceAnotherProgramHasTheKeyboard();

 private:
  W_Main& w() { return journey::window(); }
  // What a field showed while a price was held.
  struct HeldPrice {
    QString asked;   // when the service held it, before any input
    QString inWait;  // once every input had been taken, the price still held
  };
  // `start` makes the price come due; once the service holds it, each step
  // of `input` is given in turn, as a person's input arrives, once the one
  // before has been taken; then the price comes and is shown. `field` is
  // read meanwhile.
  bool inputDuringAHeldPrice(const QString& field, const QStringList& input,
                             const std::function<bool()>& start, HeldPrice& seen);
  // The armed price comes due only when priceComesDue() says, once the
  // keyboard is where the journey wants it; cleanup() gives the period back.
  void holdTheArmedPrice() { w().Timer_Pricing->SetPeriod(600000); }
  bool priceComesDue() {
    w().Timer_Pricing->start(0);
    return true;
  }
  // The Wall Art page with its price settled: where the journey before left
  // the person, or reached again with a search and a card.
  bool onWallArt() {
    if (w().TabPanel1->Value() == 1 && journey::shown("Slider_FrameSize") && !w().Timer_Pricing->isActive())
      return journey::priceSettled();
    return journey::toWallArt();
  }
  // A size typed over the width, entered with Return and priced: the next
  // journey finds a size the service priced, not text a journey left there.
  bool priceAgain(const QString& width) {
    return journey::retypeDirectly("TextField_RLwidth", width) && journey::keyDirectly(Qt::Key_Return) &&
           journey::waitFor([this] { return w().Timer_Pricing->isActive(); }) && journey::priceSettled();
  }
  // A width typed where the keyboard is and entered with Return, "125"
  // typed while its price is held: the digits arrive after the price.
  void digitsDuringAHeldPriceArrive();

  FakeService m_fake;
  journey::DueSteps m_due;
  int m_pricingPeriod = 0;
};

namespace {
const QString kPrice = QStringLiteral("/pvx/images/price");
}  // namespace

void TestTypingDuringWaitsJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
  m_pricingPeriod = w().Timer_Pricing->Period();
}

void TestTypingDuringWaitsJourney::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
}

void TestTypingDuringWaitsJourney::cleanup() {
  w().Timer_Pricing->SetPeriod(m_pricingPeriod);
  m_due.reset();
  m_fake.clearFaults();
  QVERIFY(journey::waitFor([] { return !QApplication::activeModalWidget(); }));
}

void TestTypingDuringWaitsJourney::cleanupTestCase() {
  m_fake.stop();
}

namespace {
// One step of a person's input: "click:<control>", "tab", "return", a
// digit, "preedit:<text>" and "commit:<text>" from an input method, "away"
// (a click into another program's window).
bool giveStep(const QString& step) {
  if (step == QLatin1String("tab")) return journey::queueKey(Qt::Key_Tab);
  if (step == QLatin1String("return")) return journey::queueKey(Qt::Key_Return, QStringLiteral("\r"));
  if (step == QLatin1String("away")) return journey::queueKeyboardToAnotherProgram();
  if (step.startsWith(QLatin1String("click:"))) return journey::queueClick(step.mid(6));
  if (step.startsWith(QLatin1String("preedit:"))) return journey::composeDirectly(step.mid(8), QString());
  if (step.startsWith(QLatin1String("commit:"))) return journey::composeDirectly(QString(), step.mid(7));
  return journey::queueKey(Qt::Key_0 + step.toInt(), step);
}
}  // namespace

bool TestTypingDuringWaitsJourney::inputDuringAHeldPrice(const QString& field, const QStringList& input,
                                                         const std::function<bool()>& start,
                                                         HeldPrice& seen) {
  m_fake.setFault(kPrice, Fault::hold().onlyFor(1));
  auto given = std::make_shared<int>(-1);
  auto ok = std::make_shared<bool>(true);
  auto released = std::make_shared<bool>(false);
  const int steps = int(input.size());
  m_due.whenDue([this] { return m_fake.held(kPrice) == 1; },
                [&seen, field, given] {
                  seen.asked = journey::shownText(field);
                  *given = 0;
                });
  for (int i = 0; i < steps; ++i)
    m_due.whenDue([given, i] { return *given == i && journey::inputQueueEmpty(); },
                  [given, ok, step = input.at(i)] {
                    *ok = giveStep(step) && *ok;
                    ++*given;
                  });
  m_due.whenDue([given, steps] { return *given == steps && journey::inputQueueEmpty(); },
                [this, &seen, field, ok, released] {
                  seen.inWait = journey::shownText(field);
                  *ok = m_fake.held(kPrice) == 1 && *ok;
                  m_fake.release(kPrice);
                  *released = true;
                });
  const qsizetype pricedBefore = m_fake.requests(kPrice).size();
  if (!start()) return false;
  if (!journey::waitFor([released] { return *released && journey::inputQueueEmpty(); }, 30000)) return false;
  if (!journey::queuedSoFarHandled() || !*ok) return false;
  return journey::waitFor([&] {
    return m_fake.held(kPrice) == 0 && m_fake.requests(kPrice).size() > pricedBefore &&
           journey::shownText("Label_calculatedPrice") != Strings::text(QStringLiteral("Strings.PleaseWait"));
  });
}

// A width entered with Return, its price held by the service, and text an
// input method composed for the width meanwhile (a dead key's é, a word of
// an IME after its pre-edit): once a click meanwhile was dropped, none of
// it arrives, and the price is the one of the width shown; without one it
// arrives once the price has come, and not before. (The composed text used
// to reach the width at once: "60.0é" beside a price of 60.)
void TestTypingDuringWaitsJourney::composedTextDuringAHeldPriceFollowsTheTypingRule_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("arrives");
  // clang-format off
  QTest::newRow("the height clicked, a dead key's é")     << "click:TextField_RLheight,commit:é" << "";
  QTest::newRow("a pre-edit, the height clicked, a word") << "preedit:か,click:TextField_RLheight,commit:カ" << "";
  QTest::newRow("é, then Return")                         << "commit:é,return" << "";
  QTest::newRow("a dead key's é")                         << "commit:é" << "é";
  QTest::newRow("a pre-edit, then its word")              << "preedit:か,commit:カ" << "カ";
  QTest::newRow("a digit, é, a digit")                    << "5,commit:é,7" << "5é7";
  // clang-format on
}

void TestTypingDuringWaitsJourney::composedTextDuringAHeldPriceFollowsTheTypingRule() {
  QFETCH(QString, input);
  QFETCH(QString, arrives);
  QVERIFY(onWallArt());
  QVERIFY(journey::retypeDirectly("TextField_RLwidth", QStringLiteral("60")));
  journey::ModalAnswers boxes;
  HeldPrice seen;
  // Return in the field asks for the price a second later.
  QVERIFY(inputDuringAHeldPrice(
      "TextField_RLwidth", input.split(QLatin1Char(',')), [] { return journey::keyDirectly(Qt::Key_Return); },
      seen));
  QVERIFY(journey::priceSettled());

  QCOMPARE(seen.inWait, seen.asked);
  QCOMPARE(journey::shownText("TextField_RLwidth"), seen.asked + arrives);
  QCOMPARE(journey::focus(), journey::control("TextField_RLwidth"));
  QCOMPARE(m_fake.requests(kPrice).last().json()["FrameWidth"].get<double>(),
           printfields::millimetres(seen.asked, w().Metric));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QVERIFY(priceAgain(QStringLiteral("60")));
}

void TestTypingDuringWaitsJourney::digitsDuringAHeldPriceArrive() {
  QVERIFY(journey::keyDirectly(Qt::Key_A, Qt::ControlModifier));
  QVERIFY(journey::typeDirectly(QStringLiteral("50")));
  journey::ModalAnswers boxes;
  HeldPrice seen;
  QVERIFY(inputDuringAHeldPrice(
      "TextField_RLwidth", {"1", "2", "5"}, [] { return journey::keyDirectly(Qt::Key_Return); }, seen));
  QVERIFY(journey::priceSettled());
  QCOMPARE(seen.inWait, seen.asked);
  QCOMPARE(journey::shownText("TextField_RLwidth"), seen.asked + QStringLiteral("125"));
  QCOMPARE(journey::focus(), journey::control("TextField_RLwidth"));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  QVERIFY(priceAgain(QStringLiteral("50")));
}

// The width clicked and retyped, then something else of the person's
// session: a box opened and closed, a login, another page. The keyboard is
// back in the width, or put there again with a click; a size typed there,
// entered with Return, and "125" typed while its price is held arrive
// after the price. (After a box the digits used to be dropped for the rest
// of the run: the box's button took the person's choice of field with it.)
void TestTypingDuringWaitsJourney::digitsTypedAfterWhatCameBeforeArrive_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<bool>("clickBack");
  // clang-format off
  QTest::newRow("About, closed with Return")           << "about"  << false;
  QTest::newRow("About, then a click on the width")    << "about"  << true;
  QTest::newRow("the room's Delete, Escape")           << "delete" << true;
  QTest::newRow("a login and its box")                 << "login"  << true;
  QTest::newRow("another page and back")               << "page"   << true;
  // clang-format on
}

void TestTypingDuringWaitsJourney::digitsTypedAfterWhatCameBeforeArrive() {
  QFETCH(QString, before);
  QFETCH(bool, clickBack);
  QVERIFY(onWallArt());
  QVERIFY(journey::retypeDirectly("TextField_RLwidth", QStringLiteral("40")));
  QVERIFY(journey::priceSettled());
  {
    // Opening the File menu takes the keyboard from the width, which arms
    // its price: the box is answered once that has run beneath it.
    journey::ModalAnswers boxes;
    if (before == QLatin1String("about")) {
      boxes.enter();
      MainMenuBar* bar = MainMenuBar::existing();
      QVERIFY(journey::clickDirectly(bar, bar->actionGeometry(bar->FileMenu->menuAction()).center()));
      QVERIFY(journey::waitFor([bar] { return bar->FileMenu->isVisible(); }));
      QVERIFY(journey::clickDirectly(bar->FileMenu, bar->FileMenu->actionGeometry(bar->FileAbout).center()));
      QVERIFY(journey::waitFor([] { return !Window_About::existing(); }));
    } else if (before == QLatin1String("delete")) {
      boxes.escape();
      QVERIFY(journey::clickDirectly("PushButton_deleteRoom"));
    } else if (before == QLatin1String("login")) {
      boxes.enter();  // "Log in OK"
      QVERIFY(journey::toPageDirectly(2));
      QVERIFY(journey::clickDirectly("PushButton_PVXlogin"));
      QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_PVXlogin"); }, 30000));
    } else {
      QVERIFY(journey::toPageDirectly(0));
    }
    QVERIFY(journey::waitFor([&] { return boxes.allUsed() && !QApplication::activeModalWidget(); }, 30000));
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  }
  if (before == QLatin1String("login")) QVERIFY(journey::toWallArt());
  if (before == QLatin1String("page")) QVERIFY(journey::toPageDirectly(1));
  QVERIFY(journey::priceSettled());
  if (clickBack) QVERIFY(journey::clickDirectly("TextField_RLwidth"));
  QCOMPARE(journey::focus(), journey::control("TextField_RLwidth"));
  digitsDuringAHeldPriceArrive();
}

// Adjust and two clicks on a known object: the program puts the keyboard
// into the object's width and the price comes due. Digits typed while the
// service holds it reach that field only if the person has clicked it
// since: the keyboard is then where they put it.
void TestTypingDuringWaitsJourney::theFieldTheProgramPutTheKeyboardInKeepsNothingUntilClicked_data() {
  QTest::addColumn<bool>("clicked");
  QTest::addColumn<QString>("arrives");
  QTest::newRow("put there by the program") << false << "";
  QTest::newRow("then clicked by the person") << true << "100";
}

void TestTypingDuringWaitsJourney::theFieldTheProgramPutTheKeyboardInKeepsNothingUntilClicked() {
  QFETCH(bool, clicked);
  QFETCH(QString, arrives);
  QVERIFY(onWallArt());
  QVERIFY(journey::waitFor([this] { return !w().RoomPic.isNull(); }));
  QVERIFY(journey::priceSettled());
  holdTheArmedPrice();
  QVERIFY(journey::measureOnTheRoomDirectly(450));
  QVERIFY(journey::waitFor([this] {
    return journey::focus() == journey::control("TextField_SizeRef") && w().Timer_Pricing->isActive();
  }));
  if (clicked) QVERIFY(journey::clickDirectly("TextField_SizeRef"));
  QVERIFY(journey::shownText("TextField_SizeRef").isEmpty());

  journey::ModalAnswers boxes;
  HeldPrice seen;
  QVERIFY(inputDuringAHeldPrice(
      "TextField_SizeRef", {"1", "0", "0"}, [this] { return priceComesDue(); }, seen));
  QVERIFY(journey::priceSettled());
  QCOMPARE(seen.inWait, QString());
  QCOMPARE(journey::shownText("TextField_SizeRef"), arrives);
  QCOMPARE(journey::focus(), journey::control("TextField_SizeRef"));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
  // Leaving the field ends the calibration, keeping what was typed.
  QVERIFY(journey::toPageDirectly(0));
  QVERIFY(journey::waitFor([] { return journey::shownText("Label_ScaleHelp").isEmpty(); }));
}

// The width changed and left for the Preferences page, and the password
// field clicked: the price comes due there and the service holds it.
// Digits typed meanwhile never reach the password, though the person put
// the keyboard there.
void TestTypingDuringWaitsJourney::aPasswordFieldTheKeyboardWasPutInKeepsNothing() {
  QVERIFY(journey::toWallArt());
  holdTheArmedPrice();
  QVERIFY(journey::retypeDirectly("TextField_RLwidth", QStringLiteral("55")));
  QVERIFY(journey::toPageDirectly(2));
  QVERIFY(journey::clickDirectly("TextField_password"));
  QVERIFY(journey::waitFor([this] {
    return journey::focus() == journey::control("TextField_password") && w().Timer_Pricing->isActive();
  }));
  const QString password = journey::shownText("TextField_password");
  const QString pin = journey::shownText("TextField_PIN");

  journey::ModalAnswers boxes;
  HeldPrice seen;
  QVERIFY(inputDuringAHeldPrice(
      "TextField_password", {"1", "2", "5"}, [this] { return priceComesDue(); }, seen));
  QVERIFY(journey::priceSettled());
  QCOMPARE(seen.inWait, password);
  QCOMPARE(journey::shownText("TextField_password"), password);
  QCOMPARE(journey::shownText("TextField_PIN"), pin);
  QCOMPARE(journey::focus(), journey::control("TextField_password"));
  QCOMPARE(m_fake.requests(kPrice).last().json()["FrameWidth"].get<double>(),
           printfields::millimetres(QStringLiteral("55"), w().Metric));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

// A width entered with Return, its price held, "125" typed into it and then
// a click into another program's window: the digits kept for the width are
// not delivered once the keyboard is elsewhere, and coming back the person
// finds the width as it was when the price was asked.
void TestTypingDuringWaitsJourney::keptDigitsAreDroppedOnceAnotherProgramHasTheKeyboard() {
  QVERIFY(onWallArt());
  QVERIFY(journey::retypeDirectly("TextField_RLwidth", QStringLiteral("50")));
  journey::ModalAnswers boxes;
  HeldPrice seen;
  QVERIFY(inputDuringAHeldPrice(
      "TextField_RLwidth", {"1", "2", "5", "away"}, [] { return journey::keyDirectly(Qt::Key_Return); },
      seen));
  // Still away: nothing went to the width behind the person's back.
  QVERIFY(!QGuiApplication::focusWindow());
  QCOMPARE(seen.inWait, seen.asked);
  QCOMPARE(journey::shownText("TextField_RLwidth"), seen.asked);

  // Back in the window: the width was left when the keyboard went, and is priced again as it reads.
  QVERIFY(journey::clickDirectly("TextField_RLwidth"));
  QVERIFY(journey::priceSettled());
  QCOMPARE(journey::shownText("TextField_RLwidth"), seen.asked);
  QCOMPARE(m_fake.requests(kPrice).last().json()["FrameWidth"].get<double>(),
           printfields::millimetres(seen.asked, w().Metric));
  QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join('|')));
}

TESSIVO_TEST_MAIN(TestTypingDuringWaitsJourney, App)
#include "tst_typing_during_waits.moc"
