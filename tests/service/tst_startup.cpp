#include <QPainter>
#include <QTest>

#include "app/App.h"
#include "app/Splash.h"
#include "mainwindow/W_Main.h"
#include "service/window/Startup.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;

// The start-up initialisation: its order, the offline end, the update end,
// and the progress line on the splash.
class TestStartup : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();

  void splashTextPosition_data();
  void splashTextPosition();
  void progressTexts();
  void splashShowsWhatAWholeRedrawShows();
  void offlineStartQuitsWithoutTheWindow();
  void probeErrorStatusCountsAsOnline();
  void startupOrder();
  void startupLogAndRequests();
  void failedLoginStillCompletes();
  void newerVersionEndsTheStart_data();
  void newerVersionEndsTheStart();

 private:
  void watchSteps();
  QStringList m_steps;
  QList<bool> m_skipDuringSteps;
  FakeService m_fake;
};

void TestStartup::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::window();  // its opening logs lines of its own
}

void TestStartup::init() {
  servicewindow::clearFake(m_fake);
  m_fake.setVersionText("1.0.31");
  testenv::clearLog();
  m_steps.clear();
  m_skipDuringSteps.clear();
  App::instance().BootFlag = true;
  App::instance().splashFlag = true;
  App::instance().logSuccess = false;
  if (W_Main* w = W_Main::existing()) {
    w->hide();
    // A room redraw an earlier start-up armed would fire inside this one's
    // waits and log between its lines.
    if (w->Timer_FixPVX) w->Timer_FixPVX->SetRunMode(Timer::Off);
  }
}

void TestStartup::cleanup() {
  W_Main::serviceStepObserver = nullptr;
  App::instance().mMutex.reset();
}

void TestStartup::cleanupTestCase() {
  m_fake.stop();
}

void TestStartup::watchSteps() {
  W_Main::serviceStepObserver = [this](const QString& step) {
    m_steps << step;
    m_skipDuringSteps << W_Main::instance().skip;
  };
}

void TestStartup::splashTextPosition_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QPoint>("at");
  QTest::newRow("600x400") << QSize(600, 400) << QPoint(230, 220);
  QTest::newRow("601x401") << QSize(601, 401) << QPoint(230, 220);
  QTest::newRow("odd small") << QSize(101, 3) << QPoint(-19, 21);
  QTest::newRow("tiny") << QSize(10, 10) << QPoint(-65, 25);
}

void TestStartup::splashTextPosition() {
  QFETCH(QSize, size);
  QFETCH(QPoint, at);
  QCOMPARE(startup::splashTextPosition(size.width(), size.height()), at);
}

void TestStartup::progressTexts() {
  QCOMPARE(startup::progressText(1), QStringLiteral("Loading"));
  QCOMPARE(startup::progressText(2), QStringLiteral("Loading,Log in"));
  QCOMPARE(startup::progressText(3), QStringLiteral("Loading,Log in,Initializing"));
  // Drawn over each other into the splash picture, in black.
  OverlayMBS splash(0, 0, 300, 100, false, false);
  QImage pict(300, 100, QImage::Format_ARGB32_Premultiplied);
  pict.fill(Qt::white);
  splash.SetPict(pict);
  const QPoint at = startup::splashTextPosition(300, 100);
  startup::drawProgress(&splash, at, startup::progressText(1));
  const QImage one = splash.Pict().copy();
  QVERIFY(one != pict);
  startup::drawProgress(&splash, at, startup::progressText(3));
  // Nothing left of the text start, and only black-ish ink.
  int ink = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) {
      const QRgb p = splash.Pict().pixel(x, y);
      if (p == qRgb(255, 255, 255)) continue;
      ++ink;
      QVERIFY(x >= at.x());
      QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    }
  QVERIFY(ink > 0);
  startup::drawProgress(nullptr, at, "nothing to draw on");
}

namespace {
// The parts of a widget that paint events redrew.
struct PaintSpy : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted |= static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

QRect changedArea(const QImage& a, const QImage& b) {
  QRect out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) out |= QRect(x, y, 1, 1);
  return out;
}
}  // namespace

// The progress texts redraw only their line of the splash: each redraw
// covers what the text changed, and the splash then shows what one drawn
// whole from the same picture and mask shows.
void TestStartup::splashShowsWhatAWholeRedrawShows() {
  const QSize size(300, 100);
  QImage pict(size, QImage::Format_ARGB32_Premultiplied);
  QImage mask(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      pict.setPixel(x, y, qRgb(255, 128 + x % 100, 200 - y));
      const int g = (x * 255 / size.width() + y) % 256;
      mask.setPixel(x, y, qRgb(g, g, g));
    }
  OverlayMBS splash(0, 0, size.width(), size.height(), false, false);
  splash.SetPict(pict);
  splash.SetMask(mask);
  splash.UpdateShow();
  QVERIFY(QTest::qWaitForWindowExposed(&splash));
  const QImage before = splash.grab().toImage();
  const QPoint at = startup::splashTextPosition(size.width(), size.height());
  for (int stage = 1; stage <= 3; ++stage) {
    const QImage was = splash.CurrentPict().copy();
    PaintSpy spy;
    splash.installEventFilter(&spy);
    startup::drawProgress(&splash, at, startup::progressText(stage));
    splash.removeEventFilter(&spy);
    // The text as it is drawn without any limit to its line.
    QImage free = was;
    {
      QPainter g(&free);
      g.setPen(Qt::black);
      g.drawText(at, startup::progressText(stage));
    }
    QCOMPARE(splash.CurrentPict(), free);
    const QRect changed = changedArea(was, free);
    QVERIFY(!changed.isEmpty());
    const QString which = QStringLiteral("stage %1").arg(stage);
    QVERIFY2((QRegion(changed) - spy.painted).isEmpty(), qPrintable(which));
    // Only the line: the rest of the splash is not sent again.
    QVERIFY2((QRegion(splash.rect()) - spy.painted).boundingRect().height() > size.height() / 2,
             qPrintable(which));
  }

  OverlayMBS whole(0, 0, size.width(), size.height(), false, false);
  whole.SetPict(splash.CurrentPict());
  whole.SetMask(mask);
  const QImage expected = whole.grab().toImage();
  QVERIFY(expected != before);
  QCOMPARE(splash.grab().toImage(), expected);
}

void TestStartup::offlineStartQuitsWithoutTheWindow() {
  m_fake.setFault(FakeService::probePath(), Fault::silence());
  // Shortened, but far above the moment it takes to send the request.
  servicewindow::ShortTimeOuts shortTimeOuts(true, 0.25);
  watchSteps();
  testenv::DialogScope dialogs;
  QVERIFY(!App::instance().Event_Open());
  QCOMPARE(dialogs->messages,
           QStringList{"It seems you are not connected to the internet. This application will now quit"});
  QCOMPARE(dialogs->quits, 1);
  QCOMPARE(App::instance().quitCode(), 0);
  QVERIFY(W_Main::existing() && !W_Main::existing()->isVisible());
  QCOMPARE(m_steps, QStringList{"probe"});
  // The fake may take the probe's request in after the probe gave up.
  QTRY_COMPARE(m_fake.requests(FakeService::probePath()).size(), 1);
  QVERIFY(m_fake.requests("/core/apikey").isEmpty());
  // The log is not started afresh, and the start-up wrote nothing of its own.
  const QStringList texts = logTexts();
  QVERIFY(!texts.contains("Internet connected"));
  QVERIFY(!texts.contains("PVX launched"));
  QVERIFY(App::instance().BootFlag);
  QVERIFY(!App::instance().mMutex);
}

void TestStartup::probeErrorStatusCountsAsOnline() {
  m_fake.setAnswer(FakeService::probePath(), 404, "gone", "text/plain");
  W_Main& w = W_Main::instance();
  testenv::DialogScope dialogs;
  w.PVXinit();
  QVERIFY(logTexts().contains("Internet connected"));
  QVERIFY(!dialogs->messages.contains(
      QStringLiteral("It seems you are not connected to the internet. This application will now quit")));
}

void TestStartup::startupOrder() {
  W_Main& w = W_Main::instance();
  w.TextField_username->setText("demo");
  w.TextField_password->setText("demo-pass");
  watchSteps();
  testenv::DialogScope dialogs;
  QVERIFY(App::instance().Event_Open());
  QCOMPARE(m_steps, (QStringList{"probe", "login", "publisherMedia", "setInterface", "artists", "rates",
                                 "checkVersion", "categories", "media"}));
  for (bool skipped : m_skipDuringSteps) QVERIFY(skipped);
  QVERIFY(!w.skip);
  QVERIFY(w.isVisible());
  QVERIFY(App::instance().logSuccess);
  QVERIFY(!App::instance().BootFlag);
  QVERIFY(!App::instance().o || !App::instance().o->isVisible());
  // Closed, the splash goes with its pictures once the event loop runs.
  QTRY_VERIFY(App::instance().o.isNull());
}

void TestStartup::startupLogAndRequests() {
  // Run on its own: the start-up sequence around it starts the log afresh.
  W_Main& w = W_Main::instance();
  w.TextField_username->setText("demo");
  w.TextField_password->setText("demo-pass");
  testenv::DialogScope dialogs;
  w.PVXinit();
  const QStringList texts = logTexts();
  auto at = [&](const QString& line) { return texts.indexOf(line); };
  QVERIFY2(at("Internet connected") == 0, qPrintable(texts.join('\n')));
  QVERIFY(at("PVX CORE login") > at("Internet connected"));
  QVERIFY(at("Core initialised") > at("PVX CORE login"));
  QVERIFY(at("PVX login succesfully completed") > at("Core initialised"));
  QVERIFY(at("Latest version") > at("PVX login succesfully completed"));

  // The requests in the order the steps make them. Steps still to come from
  // other parts of the program may add theirs; where they exist they must
  // stand in their place. The exchange rates come back at any time.
  const QStringList order = {FakeService::probePath(),
                             "/core/apikey",
                             "/core/publisher/medias",
                             "/pvx/publishers",
                             "/pvx/artists",
                             "/core/publisher/update",
                             "/tessivo-releases/version.txt",
                             "/pvx/categories",
                             "/pvx/medias"};
  QStringList seen;
  for (const auto& r : m_fake.allRequests()) {
    const QString key = r.listener == "probe" ? FakeService::probePath(r.path) : r.path;
    if (order.contains(key)) seen << key;
  }
  // Two probes (start-up and the login's), then each request once.
  QCOMPARE(seen.count(FakeService::probePath()), 2);
  int last = -1;
  for (const QString& key : seen) {
    const int index = int(order.indexOf(key));
    QVERIFY2(index >= last, qPrintable(seen.join(", ")));
    last = index;
  }
  for (const QString& required : {QStringLiteral("/core/apikey"), QStringLiteral("/pvx/publishers"),
                                  QStringLiteral("/tessivo-releases/version.txt")})
    QCOMPARE(seen.count(required), 1);
}

void TestStartup::failedLoginStillCompletes() {
  W_Main& w = W_Main::instance();
  w.TextField_username->setText("demo");
  w.TextField_password->setText("wrong");
  watchSteps();
  testenv::DialogScope dialogs;
  QVERIFY(App::instance().Event_Open());
  QVERIFY(!App::instance().logSuccess);
  QVERIFY(w.isVisible());
  QCOMPARE(m_steps.last(), QStringLiteral("media"));
  QVERIFY(m_fake.requests("/pvx/publishers").isEmpty());
  QCOMPARE(m_fake.requests("/tessivo-releases/version.txt").size(), 1);
}

void TestStartup::newerVersionEndsTheStart_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("opens");
  QTest::newRow("download") << 0 << true;
  QTest::newRow("cancel") << 1 << false;
}

void TestStartup::newerVersionEndsTheStart() {
  QFETCH(int, answer);
  QFETCH(bool, opens);
  m_fake.setVersionText("1.0.32");
  W_Main& w = W_Main::instance();
  w.TextField_username->setText("demo");
  w.TextField_password->setText("demo-pass");
  watchSteps();
  testenv::DialogScope dialogs;
  dialogs->confirmAnswers.push_back(answer);
  QVERIFY(!App::instance().Event_Open());
  QCOMPARE(dialogs->quits, 1);
  QCOMPARE(dialogs->cautionTitles, QStringList{"Update Required"});
  QCOMPARE(dialogs->opened.size(), opens ? 1 : 0);
  QCOMPARE(m_steps.last(), QStringLiteral("checkVersion"));
  QVERIFY(!m_steps.contains("categories"));
  QVERIFY(!w.isVisible());
  QVERIFY(!App::instance().o || !App::instance().o->isVisible());
  // The log keeps this start's lines.
  QVERIFY(logTexts().contains("Not the latest version"));
  QVERIFY(m_fake.requests("/pvx/categories").isEmpty());
}

TESSIVO_TEST_MAIN(TestStartup, App)
#include "tst_startup.moc"
