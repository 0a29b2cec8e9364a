#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// A laptop's screen of 1366 x 768, lower than the window's design with its
// menu bar: the window opens fitting the screen, and every control of the
// bottom rows is on the screen and takes its click.
class TestSmallScreenJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void windowFitsTheScreen();
  void bottomRowOnTheScreen_data();
  void bottomRowOnTheScreen();
  void submitTakesItsClick();
  void followsAnotherScreen();

 private:
  static bool wholeOnScreen(const QString& name);
  static QRect available() { return journey::window().screen()->availableGeometry(); }
  static QRect onScreen(const QString& name) {
    QWidget* c = journey::control(name);
    return c ? QRect(c->mapToGlobal(QPoint(0, 0)), c->size()) : QRect();
  }
  // More cards than a page holds: the paging arrows show.
  FakeService m_fake{[] {
    fakeservice::Options o;
    o.generatedArtworks = 60;
    return o;
  }()};
};

void TestSmallScreenJourney::initTestCase() {
  journey::Setup setup;
  setup.width = 0;  // as the program opens it
  QVERIFY(journey::start(m_fake, setup));
}

void TestSmallScreenJourney::cleanupTestCase() {
  m_fake.stop();
}

void TestSmallScreenJourney::windowFitsTheScreen() {
  W_Main& w = journey::window();
  QCOMPARE(available().size(), QSize(1366, 768));
  QVERIFY2(available().contains(w.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(w.frameGeometry().x())
                                                                   .arg(w.frameGeometry().y())
                                                                   .arg(w.frameGeometry().width())
                                                                   .arg(w.frameGeometry().height())));
  // As wide as the design, as high as the screen lets it be; and no higher
  // at its smallest.
  QCOMPARE(w.width(), 1024);
  QVERIFY(w.frameGeometry().height() >= available().height() - 10);
  QVERIFY(w.minimumHeight() <= w.height());
}

void TestSmallScreenJourney::bottomRowOnTheScreen_data() {
  QTest::addColumn<QString>("name");
  for (const char* name : {"PushButton_Edit", "PushButton_confirmPVXselection", "TextField_PVXitemsPerPage",
                           "UpDownArrows1", "Label_SelectedPVX"})
    QTest::newRow(name) << name;
}

bool TestSmallScreenJourney::wholeOnScreen(const QString& name) {
  const QRect at = onScreen(name);
  const QRect content(journey::window().mapToGlobal(QPoint(0, 0)), journey::window().size());
  if (available().contains(at) && content.contains(at)) return true;
  qWarning("%s at %d,%d %dx%d", qPrintable(name), at.x(), at.y(), at.width(), at.height());
  return false;
}

// The Selection page's bottom row, shown once a card is chosen.
void TestSmallScreenJourney::bottomRowOnTheScreen() {
  QFETCH(QString, name);
  if (!journey::shown(QStringLiteral("PushButton_confirmPVXselection"))) {
    QVERIFY(journey::clickPageTabDirectly(0));
    QVERIFY(journey::searchAndChooseCard(QStringLiteral("1_1002")));
  }
  QVERIFY(journey::shown(name));
  QVERIFY(wholeOnScreen(name));
}

// Submit takes its click, and the Wall Art page's bottom row is on the screen.
void TestSmallScreenJourney::submitTakesItsClick() {
  QVERIFY(journey::waitFor([] { return journey::enabled("PushButton_confirmPVXselection"); }));
  QVERIFY(journey::clickDirectly("PushButton_confirmPVXselection"));
  QVERIFY(journey::waitFor(
      [] { return journey::window().TabPanel1->Value() == 1 && journey::shown("CanvasRoom"); }));
  for (const QString& name : {QStringLiteral("PushButton_SaveRoom"), QStringLiteral("LabelPVXprofile")}) {
    QVERIFY2(journey::shown(name), qPrintable(name));
    QVERIFY(wholeOnScreen(name));
  }
}

// Moved to a larger screen the window may again be no smaller than the
// design; back on the laptop's screen it fits that one.
void TestSmallScreenJourney::followsAnotherScreen() {
  W_Main& w = journey::window();
  const QList<QScreen*> screens = QGuiApplication::screens();
  QCOMPARE(screens.size(), 2);
  const QSize design(1024, 768 + w.menuBar()->sizeHint().height());
  QVERIFY(w.minimumHeight() < design.height());
  w.windowHandle()->setScreen(screens.at(1));
  QVERIFY(journey::waitFor([&] { return w.minimumSize() == design && w.size() == design; }));
  w.windowHandle()->setScreen(screens.at(0));
  QVERIFY(journey::waitFor([&] { return w.minimumHeight() < design.height(); }));
  QVERIFY(available().contains(w.frameGeometry()));
  QVERIFY(wholeOnScreen(QStringLiteral("LabelPVXprofile")));
}

int main(int argc, char** argv) {
  testenv::isolate();
  // The laptop's screen, and a larger one beside it.
  testenv::useOffscreenScreens({QRect(0, 0, 1366, 768), QRect(1366, 0, 1920, 1200)});
  App app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TestSmallScreenJourney tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_small_screen.moc"
