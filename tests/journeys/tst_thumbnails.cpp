#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/App.h"
#include "catalogue/ThumbnailCache.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// A page of thumbnails that are not cached yet, as a person sees it arrive:
// a host that trickles one of them leaves the window answering (a page tab
// clicked meanwhile opens its page at once), and that transfer ends within
// its bound, so the search still ends and shows every card.
class TestThumbnailsJourney : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void windowAnswersWhileAThumbnailTrickles();

 private:
  QStringList thumbnailPaths() const {
    QStringList paths;
    for (const auto& r : m_fake.allRequests())
      if (r.path.startsWith(QStringLiteral("/thumbs/")) && !paths.contains(r.path)) paths << r.path;
    return paths;
  }
  FakeService m_fake;
};

void TestThumbnailsJourney::initTestCase() {
  QVERIFY(journey::start(m_fake));
}

void TestThumbnailsJourney::cleanupTestCase() {
  m_fake.stop();
}

void TestThumbnailsJourney::windowAnswersWhileAThumbnailTrickles() {
  // A first search names the page's thumbnails; then none is cached again.
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::waitFor([] { return journey::window().piDogSimpleList->Count() > 0; }));
  QVERIFY(journey::listSettled());
  const int cards = journey::window().piDogSimpleList->Count();
  const QStringList thumbs = thumbnailPaths();
  QVERIFY(thumbs.size() >= 3);
  QVERIFY(QDir(Folders::PVXapp() + QStringLiteral("/Thumbs")).removeRecursively());
  m_fake.clearRequests();

  // The second thumbnail comes a byte at a time, each byte well within the
  // idle time-out: only the whole-transfer bound ends it. The time-outs are
  // the real ones: shortened, the page's other thumbnails could miss theirs
  // on a busy machine.
  const QString trickled = thumbs.at(1);
  m_fake.setFault(trickled, Fault::trickle(500));

  // When the fake has the trickled request, told by a thread of its own so
  // that a window standing still cannot delay it.
  QElapsedTimer clock;
  clock.start();
  std::atomic<qint64> trickleSeenMs{-1};
  std::atomic_bool searchDone{false};
  std::thread fakeWatch([&] {
    while (!searchDone && trickleSeenMs < 0) {
      if (!m_fake.requests(trickled).isEmpty()) trickleSeenMs = clock.elapsed();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  auto joinWatch = qScopeGuard([&] {
    searchDone = true;
    fakeWatch.join();
  });
  // Once the trickle has begun, the person clicks the Preferences tab: the
  // click is queued as it arrives during the search, and the page is seen
  // once the window has taken it.
  qint64 pageShownMs = -1;
  bool clicked = false;
  bool queued = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (trickleSeenMs < 0) return;
    if (!clicked) {
      clicked = true;
      queued = journey::queueClickPageTab(2);
      return;
    }
    if (pageShownMs < 0 && journey::shown("TextField_PIN")) pageShownMs = clock.elapsed();
  });
  watch.start();
  QVERIFY(journey::clickDirectly("PushButton_Search"));
  QVERIFY(journey::waitFor([&] { return pageShownMs >= 0; }, 60000));
  QVERIFY(queued);
  // The search goes on behind the page and ends.
  QVERIFY(journey::waitFor([&] { return journey::window().piDogSimpleList->Count() == cards; }, 90000));
  const qint64 searchEndedMs = clock.elapsed();
  watch.stop();

  // The page came while the thumbnail was still arriving: tens of
  // milliseconds normally, the whole bound when the window waits on it.
  const qint64 boundMs = qint64(thumbnails::kMaxTransferSeconds * 1000);
  QVERIFY2(pageShownMs - trickleSeenMs < boundMs / 4,
           qPrintable(QString::number(pageShownMs - trickleSeenMs)));
  // The trickled transfer was ended by its bound, not by the idle time-out.
  QVERIFY2(searchEndedMs - trickleSeenMs >= boundMs - 1000 && searchEndedMs - trickleSeenMs < 3 * boundMs,
           qPrintable(QString::number(searchEndedMs - trickleSeenMs)));
  QCOMPARE(m_fake.requests(trickled).size(), 1);
  // Every other thumbnail of the page was fetched once; the cut one was not kept.
  for (const QString& path : thumbs) QCOMPARE(m_fake.requests(path).size(), 1);
  const QString id = trickled.section('/', -1).section('.', 0, 0);
  QVERIFY(!QFile::exists(Folders::PVXapp() + QStringLiteral("/Thumbs/Thumb_") + id + QStringLiteral(".jpg")));

  QVERIFY(journey::clickPageTabDirectly(0));
  QVERIFY(journey::waitFor([] { return journey::shown("piDogSimpleList"); }));
  QVERIFY(journey::listSettled());
  QCOMPARE(journey::window().piDogSimpleList->Count(), cards);
}

TESSIVO_TEST_MAIN(TestThumbnailsJourney, App)
#include "tst_thumbnails.moc"
