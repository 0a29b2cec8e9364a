/*
 * Builds the main window and compares it with the table that TESSIVO_MAIN_CONTROLS expands to,
 * then makes the build fail at chosen controls, and finally sends keys to the finished window. The
 * tests share the one W_Main instance, so their order matters: the failure rows need no window to
 * exist when they start, since only a fresh build calls the hook that throws.
 */
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "mainwindow/W_Main.h"
#include "support/TestEnv.h"

// The window as a whole: every control in building order, the class the
// list gives it, and a failure part-way through keeps what was built.
class TestLayoutBuild : public QObject {
  Q_OBJECT
 private slots:
  void everyControlInBuildingOrder();
  void failureKeepsEarlierControlsAndStopsLaterSteps_data();
  void failureKeepsEarlierControlsAndStopsLaterSteps();
  void escapeAndReturnPressNoButton();
};

namespace {
struct Entry {
  int number;
  const char* name;
  const char* className;
};
const std::vector<Entry>& list() {
  // The macro turns each name and class into a string and drops the group; the number is kept so
  // that a test can hold it against the entry's position.
  static const std::vector<Entry> l = {
#define TESSIVO_ENTRY(n, Name, Cls, Group) {n, #Name, #Cls},
      TESSIVO_MAIN_CONTROLS(TESSIVO_ENTRY)
#undef TESSIVO_ENTRY
  };
  return l;
}
}  // namespace

void TestLayoutBuild::everyControlInBuildingOrder() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  QCOMPARE(w.ControlCount(), 209);
  const QList<QObject*>& built = w.Controls();
  QCOMPARE(built.size(), 209);
  for (size_t i = 0; i < list().size(); ++i) {
    const Entry& e = list()[i];
    QCOMPARE(e.number, int(i) + 1);
    QCOMPARE(built[int(i)]->objectName(), QString(e.name));
    QVERIFY2(built[int(i)]->inherits(e.className), e.name);
    QCOMPARE(w._ControlByName(e.name), built[int(i)]);
  }
  QCOMPARE(built.last(), static_cast<QObject*>(w.Timer_Pricing));
  QVERIFY(!w.Timer_Pricing->isActive());
  QVERIFY(!w.Timer_FixPVX->isActive());
  // Without this the next test's instance() would return the finished window and nothing would be
  // built.
  delete &w;
}

void TestLayoutBuild::failureKeepsEarlierControlsAndStopsLaterSteps_data() {
  QTest::addColumn<int>("k");
  // The ends matter most: 1 fails with nothing built, 209 with 208 controls standing.
  for (int k : {1, 7, 31, 90, 150, 209}) QTest::newRow(qPrintable(QString::number(k))) << k;
}

void TestLayoutBuild::failureKeepsEarlierControlsAndStopsLaterSteps() {
  QFETCH(int, k);
  testenv::DialogScope dialogs;
  int builtBeforeFailure = -1;
  int laterCalls = 0;
  QStringList namesBefore;
  // Called before the control is made, so k = 7 finds six controls. Names are copied here because
  // the partial window is gone once the exception has left instance().
  W_Main::beforeBuildingControl = [&](int number, const QString& name) {
    if (number > k) ++laterCalls;
    if (number != k) return;
    // A mismatch returns from the lambda only, so nothing is thrown and the check of threw fails
    // too.
    QCOMPARE(name, QString(list()[size_t(k - 1)].name));
    W_Main* partial = W_Main::existing();
    builtBeforeFailure = partial->ControlCount();
    for (QObject* o : partial->Controls()) namesBefore << o->objectName();
    throw std::runtime_error("injected");
  };
  bool threw = false;
  try {
    W_Main::instance();
  } catch (const std::runtime_error&) {
    threw = true;
  }
  // The hook holds references to this function's locals and must not outlive them.
  W_Main::beforeBuildingControl = nullptr;
  QVERIFY(threw);
  QCOMPARE(builtBeforeFailure, k - 1);
  QCOMPARE(laterCalls, 0);
  for (int i = 0; i < k - 1; ++i) QCOMPARE(namesBefore[i], QString(list()[size_t(i)].name));
  QVERIFY(!W_Main::existing());
}

void TestLayoutBuild::escapeAndReturnPressNoButton() {
  testenv::DialogScope dialogs;
  W_Main& w = W_Main::instance();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QList<QSignalSpy*> spies;
  for (QObject* o : w.Controls())
    if (auto* b = qobject_cast<PushButton*>(o)) {
      // A disabled button ignores keys and would pass unnoticed.
      b->setEnabled(true);
      spies << new QSignalSpy(b, &QPushButton::clicked);
    }
  QVERIFY(spies.size() == 22);
  for (int page = 0; page < 3; ++page) {
    w.TabPanel1->SetValue(page);
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Return);
    QTest::keyClick(&w, Qt::Key_Enter);
  }
  for (QSignalSpy* s : spies) QCOMPARE(s->count(), 0);
  qDeleteAll(spies);
}

TESSIVO_TEST_MAIN(TestLayoutBuild, QApplication)
#include "tst_layout_build.moc"
