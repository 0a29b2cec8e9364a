#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/ImageFiles.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// What may start while work waits, through the window: each work is started
// with its answer held (or, for an import, with a list long enough that its
// rows go in with the window answering), the control of another work is
// pressed meanwhile, and what became of it is what the person sees and what
// the fake received: it started and finished inside the running work, it
// replaced the running work, or it was refused and asked for nothing.
class TestWaitTableJourney : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { Finished, Replaced, Refused };
  Q_ENUM(Outcome)

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void pressedDuringWork_data();
  void pressedDuringWork();

 private:
  static W_Main& w() { return journey::window(); }
  // Puts the form where `work` can start: its page, mode and fields.
  bool prepare(const QString& work);
  // Starts the running work; returns once its handler has ended.
  bool start(const QString& work);
  // The running work waits (its answer held, or its rows going in).
  bool held(const QString& work);
  void release(const QString& work);
  int pageOf(const QString& work) const;
  QString controlOf(const QString& work) const;
  // How many times the pressed work has started: requests sent, or files
  // asked for of the desktop.
  int starts(const QString& work) const;
  // The pressed work has ended as it would alone.
  bool finished(const QString& work, int startsBefore) const;

  FakeService m_fake;
  QTemporaryDir m_dir;
  // Answers queued for the pressed work's file dialog.
  int m_pressedAnswers = 0;
};

namespace {
const QString kSearchPath = QStringLiteral("/pvx/images");
const QString kUploadPath = QStringLiteral("/core/vault/upload");
const QString kOrderPath = QStringLiteral("/pvx/jobs/submit");
const QString kLoginPath = QStringLiteral("/core/apikey");
constexpr int kListRows = 300;

// Runs `seen` whenever `target` gets an event of `type`.
class EventWatch : public QObject {
 public:
  EventWatch(QObject* target, QEvent::Type type, std::function<void()> seen)
      : m_type(type), m_seen(std::move(seen)) {
    target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == m_type) m_seen();
    return QObject::eventFilter(watched, e);
  }

 private:
  QEvent::Type m_type;
  std::function<void()> m_seen;
};
}  // namespace

void TestWaitTableJourney::initTestCase() {
  QVERIFY(m_dir.isValid());
  QImage picture(320, 213, QImage::Format_RGB32);
  picture.fill(qRgb(60, 120, 90));
  QVERIFY(ImageFiles::writeJpeg(picture, m_dir.filePath(QStringLiteral("work.jpg"))).ok());
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  for (int i = 0; i < kListRows; ++i)
    list += "work.jpg;Work " + QByteArray::number(i) + ";Abstract;Ann;;10;5;\n";
  QFile f(m_dir.filePath(QStringLiteral("list.csv")));
  QVERIFY(f.open(QIODevice::WriteOnly) && f.write(list) == list.size());
  QVERIFY(journey::start(m_fake));
}

void TestWaitTableJourney::cleanupTestCase() {
  m_fake.stop();
}

void TestWaitTableJourney::init() {
  m_fake.clearFaults();
  m_fake.clearRequests();
  journey::desktop().fileAnswers.clear();
  m_pressedAnswers = 0;
}

int TestWaitTableJourney::pageOf(const QString& work) const {
  if (work == QLatin1String("search")) return 0;
  return work == QLatin1String("order") ? 1 : 2;
}

QString TestWaitTableJourney::controlOf(const QString& work) const {
  if (work == QLatin1String("search")) return QStringLiteral("PushButton_Search");
  if (work == QLatin1String("upload")) return QStringLiteral("PushButton_upload");
  if (work == QLatin1String("import")) return QStringLiteral("PushButton_Import");
  if (work == QLatin1String("order")) return QStringLiteral("PushButton_PVXorder");
  if (work == QLatin1String("login")) return QStringLiteral("PushButton_PVXlogin");
  return QStringLiteral("PushButton_IPTC");  // check
}

bool TestWaitTableJourney::prepare(const QString& work) {
  if (work == QLatin1String("order")) {
    // An artwork confirmed for the Wall Art page, on paper, priced.
    if (!journey::toPageDirectly(0) || !journey::searchAndChooseCard(QStringLiteral("1_1001")) ||
        !journey::waitFor([] { return journey::enabled("PushButton_confirmPVXselection"); }) ||
        !journey::clickDirectly("PushButton_confirmPVXselection") ||
        !journey::waitFor([&] { return w().TabPanel1->Value() == 1 && journey::shown("CanvasRoom"); }) ||
        !journey::chooseDirectly("PopupMenu_PVXmedia", QStringLiteral("Fine Art Paper 310g")))
      return false;
    return journey::waitFor([&] {
      return !w().Timer_Pricing->isActive() && !w().Timer_FixPVX->isActive() &&
             !journey::shownText("Label_calculatedPrice").isEmpty() &&
             journey::enabled("PushButton_PVXorder");
    });
  }
  if (!journey::toPageDirectly(pageOf(work))) return false;
  if (work == QLatin1String("upload")) {
    // Manual, without keywords: no translations.
    if (!journey::chooseDirectly("PopupMenu_Upload", QStringLiteral("Manual")) ||
        !journey::chooseDirectly("PopupMenu_Ucategory", QStringLiteral("Abstract")) ||
        !journey::retypeDirectly("TextField_Uartist", QStringLiteral("Ann")) ||
        !journey::retypeDirectly("TextField_Uitem", QStringLiteral("Harbour")) ||
        !journey::retypeDirectly("TextArea_TagsManual", QString()))
      return false;
    return journey::enabled("PushButton_upload");
  }
  if (work == QLatin1String("import"))
    return journey::chooseDirectly("PopupMenu_Upload", QStringLiteral("Batch (CSV)")) &&
           journey::waitFor([] { return journey::shown("PushButton_Import"); });
  return journey::enabled(controlOf(work));
}

bool TestWaitTableJourney::start(const QString& work) {
  if (work == QLatin1String("search")) {
    m_fake.setFault(kSearchPath, fakeservice::Fault::hold());
  } else if (work == QLatin1String("upload")) {
    m_fake.setFault(kUploadPath, fakeservice::Fault::hold());
    journey::desktop().fileAnswers.push_back({m_dir.filePath(QStringLiteral("work.jpg"))});
  } else if (work == QLatin1String("order")) {
    m_fake.setFault(kOrderPath, fakeservice::Fault::hold());
  } else if (work == QLatin1String("import")) {
    journey::desktop().fileAnswers.push_back({m_dir.filePath(QStringLiteral("list.csv"))});
  }
  return journey::clickDirectly(controlOf(work));
}

bool TestWaitTableJourney::held(const QString& work) {
  if (work == QLatin1String("search")) return m_fake.held(kSearchPath) == 1;
  if (work == QLatin1String("upload")) return m_fake.held(kUploadPath) == 1;
  if (work == QLatin1String("order")) return m_fake.held(kOrderPath) == 1;
  // An import: its pictures are being counted, and its rows are still to go in.
  return w().ProgressBar_Batch->isVisible() && w().ProgressBar_Batch->value() > 0;
}

void TestWaitTableJourney::release(const QString& work) {
  if (work == QLatin1String("search")) m_fake.release(kSearchPath);
  if (work == QLatin1String("upload")) m_fake.release(kUploadPath);
  if (work == QLatin1String("order")) m_fake.release(kOrderPath);
}

int TestWaitTableJourney::starts(const QString& work) const {
  if (work == QLatin1String("search")) return int(m_fake.requests(kSearchPath).size());
  if (work == QLatin1String("order")) return int(m_fake.requests(kOrderPath).size());
  if (work == QLatin1String("login")) return int(m_fake.requests(kLoginPath).size());
  // The others begin with the desktop's file dialog; the running work has
  // taken its answer before the pressed work's is queued.
  return m_pressedAnswers - int(journey::desktop().fileAnswers.size());
}

bool TestWaitTableJourney::finished(const QString& work, int startsBefore) const {
  if (starts(work) <= startsBefore) return false;
  if (work == QLatin1String("search"))
    return !waitactions::running(waitactions::Work::Search) && journey::enabled("PushButton_Search");
  if (work == QLatin1String("upload"))
    return m_fake.requests(kUploadPath).size() >= 1 && !journey::shown("ProgressBar_Upload") &&
           !QApplication::activeModalWidget();
  if (work == QLatin1String("login"))
    return !waitactions::running(waitactions::Work::Login) && journey::enabled("PushButton_PVXlogin") &&
           !QApplication::activeModalWidget();
  if (work == QLatin1String("import"))
    return w().Listbox_tags->RowCount() == kListRows && journey::enabled("PushButton_Import") &&
           !w().ProgressBar_Batch->isVisible();
  return journey::enabled("PushButton_IPTC");  // check: the labels show the file
}

void TestWaitTableJourney::pressedDuringWork_data() {
  QTest::addColumn<QString>("running");
  QTest::addColumn<QString>("pressed");
  QTest::addColumn<Outcome>("outcome");
  // clang-format off
  QTest::newRow("search during search") << "search" << "search" << Outcome::Replaced;
  QTest::newRow("check during search")  << "search" << "check"  << Outcome::Finished;
  QTest::newRow("upload during search") << "search" << "upload" << Outcome::Finished;
  QTest::newRow("import during search") << "search" << "import" << Outcome::Finished;
  QTest::newRow("search during upload") << "upload" << "search" << Outcome::Finished;
  QTest::newRow("check during upload")  << "upload" << "check"  << Outcome::Refused;
  QTest::newRow("upload during upload") << "upload" << "upload" << Outcome::Refused;
  QTest::newRow("search during order")  << "order"  << "search" << Outcome::Finished;
  QTest::newRow("check during order")   << "order"  << "check"  << Outcome::Finished;
  QTest::newRow("order during order")   << "order"  << "order"  << Outcome::Refused;
  QTest::newRow("search during import") << "import" << "search" << Outcome::Finished;
  QTest::newRow("check during import")  << "import" << "check"  << Outcome::Refused;
  QTest::newRow("login during search")  << "search" << "login"  << Outcome::Finished;
  QTest::newRow("login during upload")  << "upload" << "login"  << Outcome::Finished;
  // clang-format on
}

void TestWaitTableJourney::pressedDuringWork() {
  QFETCH(QString, running);
  QFETCH(QString, pressed);
  QFETCH(Outcome, outcome);
  // The pressed work's form first, then the running work's.
  if (pressed != running) QVERIFY(prepare(pressed));
  QVERIFY(prepare(running));

  journey::ModalAnswers answers;
  if (pressed == QLatin1String("upload") && outcome != Outcome::Refused)
    answers.enter();                                        // what the pressed upload says at its end
  if (pressed == QLatin1String("login")) answers.enter();   // "Log in OK"
  if (running == QLatin1String("upload")) answers.enter();  // what the running upload says at its end
  if (running == QLatin1String("order")) {
    // The order's notes, then what it says once placed.
    answers.act([](QWidget* dialog) {
      journey::clickDirectly(dialog->findChild<QWidget*>(QStringLiteral("PushButton_OK")));
    });
    answers.enter();
  }
  const bool importing = running == QLatin1String("import");
  int startsBefore = -1;
  int startsWhenTaken = -1;
  bool finishedWhenTaken = false;
  bool runningWhenTaken = false;
  int deepestSearch = 0;
  bool tabGiven = false;
  bool pressGiven = false;
  journey::DueSteps steps;
  steps.everyTick([&] {
    deepestSearch =
        std::max(deepestSearch, waitactions::runningCounts()[std::size_t(waitactions::Work::Search)]);
  });
  // The press itself, once the pressed work's page shows.
  auto givePress = [&] {
    if (pressGiven) return;
    pressGiven = true;
    if (pressed == QLatin1String("check") || pressed == QLatin1String("upload") ||
        pressed == QLatin1String("import")) {
      journey::desktop().fileAnswers.push_back({m_dir.filePath(
          pressed == QLatin1String("import") ? QStringLiteral("list.csv") : QStringLiteral("work.jpg"))});
      ++m_pressedAnswers;
    }
    startsBefore = starts(pressed);
    // An import takes queued input at each hundred rows: one pass at least is still to come.
    if (importing) runningWhenTaken = w().Listbox_tags->RowCount() <= kListRows - 100;
    QVERIFY(journey::queueClick(controlOf(pressed)));
  };
  // Held: to the pressed work's page, as a person would, and its control.
  auto toPressedPage = [&] {
    if (tabGiven) return;
    tabGiven = true;
    if (w().TabPanel1->Value() == pageOf(pressed))
      givePress();
    else
      QVERIFY(journey::queueClickPageTab(pageOf(pressed)));
  };
  const auto onPage = connect(w().TabPanel1, &TabPanel::Change, this, [&] {
    if (tabGiven && w().TabPanel1->Value() == pageOf(pressed)) givePress();
  });
  // What became of the press, once it was taken: an allowed work has run to
  // its end on top of the running one, a replacing one has started in its
  // place, a refused one asked for nothing.
  auto record = [&] {
    startsWhenTaken = starts(pressed);
    finishedWhenTaken = finished(pressed, startsBefore);
  };
  QMetaObject::Connection firstRow;
  EventWatch importEnd(w().PushButton_Import, QEvent::EnabledChange, [&] {
    if (importing && pressGiven && startsWhenTaken < 0 && w().PushButton_Import->isEnabled()) record();
  });
  if (importing) {
    // The rows go in with the window answering between every hundred.
    firstRow = connect(w().Listbox_tags->model(), &QAbstractItemModel::rowsInserted, this, toPressedPage);
  } else {
    steps.whenDue([&] { return held(running) && journey::nothingElseDue(); }, toPressedPage);
    steps.whenDue(
        [&] {
          if (!pressGiven || !journey::inputQueueEmpty()) return false;
          if (outcome == Outcome::Finished) return finished(pressed, startsBefore);
          if (outcome == Outcome::Replaced) return starts(pressed) > startsBefore;
          return true;
        },
        [&] {
          runningWhenTaken = held(running);
          record();
          release(running);
        });
  }
  QVERIFY(start(running));
  QVERIFY(journey::waitFor(
      [&] { return startsWhenTaken >= 0 && answers.allUsed() && !QApplication::activeModalWidget(); },
      60000));
  QVERIFY(journey::waitFor([] { return !waitactions::running(waitactions::Work::Search); }));
  QVERIFY(journey::listSettled());
  steps.reset();
  disconnect(onPage);
  disconnect(firstRow);
  QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(" | ")));

  // The running work ended as it would alone.
  if (running == QLatin1String("upload")) QCOMPARE(m_fake.requests(kUploadPath).size(), 1);
  if (running == QLatin1String("import")) QCOMPARE(w().Listbox_tags->RowCount(), kListRows);
  if (running == QLatin1String("order")) QCOMPARE(m_fake.requests(kOrderPath).size(), 1);
  switch (outcome) {
    case Outcome::Finished:
      QVERIFY(runningWhenTaken);
      QVERIFY(finishedWhenTaken);
      QCOMPARE(startsWhenTaken, startsBefore + 1);
      break;
    case Outcome::Replaced:
      // Started once, after the running one had unwound, never inside it.
      QCOMPARE(starts(pressed), startsBefore + 1);
      QCOMPARE(deepestSearch, 1);
      break;
    case Outcome::Refused:
      QVERIFY(runningWhenTaken);
      QCOMPARE(startsWhenTaken, startsBefore);
      QCOMPARE(starts(pressed), startsBefore);
      break;
  }
  journey::desktop().fileAnswers.clear();
}

TESSIVO_TEST_MAIN(TestWaitTableJourney, App)
#include "tst_wait_table.moc"
