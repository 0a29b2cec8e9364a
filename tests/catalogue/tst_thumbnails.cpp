/*
 * Checks the thumbnail cache against a fake service by looking at the picture returned, the log
 * lines collected, the requests the service received and the files left in the Thumbs folder. The
 * fake is started once and shared, while init() gives each test function and data row its own
 * temporary folder and an empty log. Many tests go through fetch(), which builds a new cache for a
 * single request, so no cache object carries over between two calls. Tests of reading ahead,
 * stalls and giving up build a cache of their own, because they need one object across several
 * calls or other time-outs.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "catalogue/ThumbnailCache.h"
#include "fakeservice/FakeService.h"
#include "support/ServiceWindow.h"

using fakeservice::FakeService;

namespace {
// Should a reader or writer block on the pipe, this opens its other end once
// the grace time is over, again and again until finish(): the test then
// fails on released() instead of hanging.
class PipeRelease {
 public:
  // The thread is started in the body, after the path and both flags have been initialised,
  // because it reads them at once.
  explicit PipeRelease(const QString& path) : m_path(QFile::encodeName(path)) {
    m_thread = std::thread([this] {
      QElapsedTimer waited;
      waited.start();
      while (!m_done) {
        // The clock is never restarted, so once 20 seconds have passed the open is tried on each
        // turn of the loop, about every 50 ms.
        if (waited.elapsed() > 20000) {
          // On Linux, O_RDWR opens both ends of a pipe at once, so a blocked reader or writer
          // finds its other end, and O_NONBLOCK keeps this thread from waiting too. A folder can't
          // be opened for writing, so the folder rows never set m_released.
          const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
          if (fd >= 0) {
            m_released = true;
            ::close(fd);
          }
        }
        // Also bounds how long finish() waits for the thread to notice m_done.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  // Needed when a failed check leaves the test early: destroying a std::thread that is still
  // joinable ends the whole program.
  ~PipeRelease() { finish(); }
  // May be called twice, by the test and then by the destructor, since joinable() is false after
  // the first join. The result is read after the join, so a release under way at that moment still
  // counts.
  bool finish() {
    m_done = true;
    if (m_thread.joinable()) m_thread.join();
    return m_released;
  }

 private:
  QByteArray m_path;
  // Written by the test's thread and read by the helper; m_released goes the other way. Both are
  // therefore atomic.
  std::atomic_bool m_done{false};
  std::atomic_bool m_released{false};
  std::thread m_thread;
};
}  // namespace
using fakeservice::Fault;
// Lets a Fault travel through QVariant, which the data column of that type and its QFETCH rely on.
Q_DECLARE_METATYPE(Fault)

// The thumbnail cache against the fake's thumbnail addresses.
class TestThumbnails : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void fileNames_data();
  void fileNames();
  void cachedOnceAndReused();
  void pngStoredAsJpeg();
  void failuresLeaveNoFile_data();
  void failuresLeaveNoFile();
  void damagedFileFetchedAgain();
  void unsafeIdentifierShownNotCached();
  void readAheadKeepsTheRules();
  void notAFileIsNotCached_data();
  void notAFileIsNotCached();
  void tricklingTransferEndsAtItsBound();
  void givingUpEndsAHeldDownload();

 private:
  QString address(const QString& id) const { return m_fake.baseUrl() + "/thumbs/" + id + ".jpg"; }
  // Empty both when the folder is missing and when it holds no regular file. Pipes and folders are
  // left out, and the names come sorted, so tests may compare whole lists.
  QStringList files() const { return QDir(m_data->path() + "/Thumbs").entryList(QDir::Files); }
  // The time-out the search gives its thumbnails; only tests of a stall shorten it.
  static constexpr double kTimeoutSeconds = 5.0;
  static constexpr double kShortTimeoutSeconds = 0.3;
  // Log lines are appended to m_log, so a test that wants only those of a later call clears it in
  // between.
  QImage fetch(const QString& id, const QString& url, double timeoutSeconds = kTimeoutSeconds) {
    thumbnails::Cache cache(m_data->path(), timeoutSeconds);
    return cache.thumbnail(id, url, [this](const QString& l) { m_log << l; });
  }
  FakeService m_fake;
  // Held by pointer so that init() can replace it.
  std::unique_ptr<QTemporaryDir> m_data;
  QStringList m_log;
};

void TestThumbnails::initTestCase() {
  QVERIFY(servicewindow::startFake(m_fake));
  QVERIFY(servicewindow::useFake(m_fake));
}

void TestThumbnails::init() {
  servicewindow::clearFake(m_fake);
  // Assigning the new folder destroys the old QTemporaryDir, which deletes its contents, so a
  // thumbnail cached by one row can't be found by the next.
  m_data = std::make_unique<QTemporaryDir>();
  m_log.clear();
}

void TestThumbnails::fileNames_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("name");
  QTest::newRow("number") << "123"
                          << "Thumb_123.jpg";
  QTest::newRow("letters and marks") << "A-b_c.1"
                                     << "Thumb_A-b_c.1.jpg";
  QTest::newRow("path separator") << "a/b"
                                  << "";
  QTest::newRow("backslash") << "a\\b"
                             << "";
  // Dots are accepted inside an identifier, as in A-b_c.1, yet this one gets no name.
  QTest::newRow("parent") << ".."
                          << "";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("blank") << "x y"
                         << "";
  // Digits are accepted in the first row, so here it is the length of 101 that rules the
  // identifier out.
  QTest::newRow("too long") << QString(101, QLatin1Char('7')) << "";
}

void TestThumbnails::fileNames() {
  QFETCH(QString, id);
  QFETCH(QString, name);
  // An identifier without a file name is turned into an empty string, which is why the refused
  // rows expect "".
  QCOMPARE(thumbnails::thumbFileName(id).value_or(QString()), name);
}

void TestThumbnails::cachedOnceAndReused() {
  const QImage first = fetch("1001", address("1001"));
  QVERIFY(!first.isNull());
  // The folder line appears because the temporary folder starts without a Thumbs folder.
  QCOMPARE(m_log, (QStringList{"Thumb folder created", "Downloading Thumb"}));
  QCOMPARE(files(), QStringList{"Thumb_1001.jpg"});
  m_log.clear();
  const QImage again = fetch("1001", address("1001"));
  QCOMPARE(again.size(), first.size());
  QCOMPARE(m_log, QStringList{"Retrieving local thumb"});
  // One request for two fetches shows that the second picture came from the disk.
  QCOMPARE(m_fake.requests("/thumbs/1001.jpg").size(), 1);
}

void TestThumbnails::pngStoredAsJpeg() {
  QImage picture(60, 40, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QVERIFY(picture.save(&buffer, "PNG"));
  // The address ends in .jpg although a PNG is served, so neither the address nor the cached name
  // tells which format was stored.
  m_fake.setAnswer("/thumbs/p1.jpg", 200, png, "image/png");
  QVERIFY(!fetch("p1", address("p1")).isNull());
  QFile file(m_data->path() + "/Thumbs/Thumb_p1.jpg");
  QVERIFY(file.open(QIODevice::ReadOnly));
  // A JPEG file starts with these three bytes, a PNG file does not.
  QVERIFY(file.read(3).startsWith("\xFF\xD8\xFF"));
}

// Status 0 means that the fake's answer is not replaced; a fault, if the row has one, is set
// separately.
void TestThumbnails::failuresLeaveNoFile_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<Fault>("fault");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::newRow("404") << "nosuch" << Fault() << 0 << QByteArray();
  QTest::newRow("stall") << "1002" << Fault::silence() << 0 << QByteArray();
  QTest::newRow("headers then nothing") << "1002" << Fault::holdAfterHeaders() << 0 << QByteArray();
  QTest::newRow("drop mid-body") << "1002" << Fault::dropMidBody() << 0 << QByteArray();
  QTest::newRow("error page") << "1002" << Fault::errorPage() << 0 << QByteArray();
  QTest::newRow("not a picture") << "1002" << Fault() << 200 << QByteArray("<html>hello</html>");
  QTest::newRow("picture with an error status") << "1002" << Fault() << 404 << QByteArray();
}

void TestThumbnails::failuresLeaveNoFile() {
  QFETCH(QString, id);
  QFETCH(Fault, fault);
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  const QString path = "/thumbs/" + id + ".jpg";
  if (fault.kind != Fault::Kind::None) m_fake.setFault(path, fault);
  // Picks the last row only: the row named "404" has status 0 and asks for an unknown identifier
  // instead.
  if (status == 404 && body.isEmpty()) {
    // A real picture, but under an error status.
    QImage p(20, 20, QImage::Format_RGB32);
    p.fill(Qt::red);
    QBuffer b(&body);
    b.open(QIODevice::WriteOnly);
    p.save(&b, "JPG");
  }
  if (status) m_fake.setAnswer(path, status, body, "image/jpeg");
  // These two rows have to sit out the time-out, so it is short for them. The others keep the long
  // one, so that a slow answer isn't mistaken for the failure under test.
  const bool stalls = fault.kind == Fault::Kind::Silence || fault.kind == Fault::Kind::HoldAfterHeaders;
  QVERIFY(fetch(id, address(id), stalls ? kShortTimeoutSeconds : kTimeoutSeconds).isNull());
  QVERIFY(files().isEmpty());
}

void TestThumbnails::damagedFileFetchedAgain() {
  QDir().mkpath(m_data->path() + "/Thumbs");
  QFile damaged(m_data->path() + "/Thumbs/Thumb_1003.jpg");
  QVERIFY(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a jpeg");
  // Closing writes the buffered bytes out before the cache looks at the file.
  damaged.close();
  QVERIFY(!fetch("1003", address("1003")).isNull());
  QCOMPARE(m_fake.requests("/thumbs/1003.jpg").size(), 1);
  // Reads the same path again: the bad file has been replaced on disk, not just passed over.
  QVERIFY(!thumbnails::readLimited(damaged.fileName()).isNull());
}

void TestThumbnails::unsafeIdentifierShownNotCached() {
  // Only the identifier is unsuitable here; the address is a good one, so the picture is still
  // shown.
  QVERIFY(!fetch("../1004", address("1004")).isNull());
  QVERIFY(files().isEmpty());
  // Looks one folder above Thumbs, which files() doesn't list.
  QVERIFY(!QFile::exists(m_data->path() + "/Thumb_1004.jpg"));
  // Only https addresses are fetched.
  m_log.clear();
  // Same host and path with only the scheme changed, so the scheme alone decides that no request
  // goes out.
  QString plain = address("1005");
  plain.replace("https://", "http://");
  QVERIFY(fetch("1005", plain).isNull());
  QVERIFY(m_fake.requests("/thumbs/1005.jpg").isEmpty());
  QVERIFY(files().isEmpty());
}

// Read ahead, the cache answers, logs and fetches as it does without: a cached
// file is used, one missing then is fetched, a damaged one is fetched again.
void TestThumbnails::readAheadKeepsTheRules() {
  QVERIFY(!fetch("1006", address("1006")).isNull());
  QDir().mkpath(m_data->path() + "/Thumbs");
  QFile damaged(m_data->path() + "/Thumbs/Thumb_1007.jpg");
  QVERIFY(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a jpeg");
  damaged.close();
  m_log.clear();
  thumbnails::Cache cache(m_data->path(), kTimeoutSeconds);
  // One identifier of each kind: cached, damaged, missing, and one that gets no file name.
  cache.readAhead({"1006", "1007", "1008", "../1009"});
  const LogFn log = [this](const QString& l) { m_log << l; };
  QVERIFY(!cache.thumbnail("1006", address("1006"), log).isNull());
  QVERIFY(!cache.thumbnail("1007", address("1007"), log).isNull());
  QVERIFY(!cache.thumbnail("1008", address("1008"), log).isNull());
  QVERIFY(!cache.thumbnail("../1009", address("1009"), log).isNull());
  // Of the six lines, 1006 gives the first, 1007 the next three (found, removed, downloaded), and
  // 1008 and ../1009 one download each.
  QCOMPARE(m_log,
           (QStringList{"Retrieving local thumb", "Retrieving local thumb", "Local thumb unreadable, removed",
                        "Downloading Thumb", "Downloading Thumb", "Downloading Thumb"}));
  // This one request is the fetch that filled the cache at the start of the test.
  QCOMPARE(m_fake.requests("/thumbs/1006.jpg").size(), 1);
  QCOMPARE(m_fake.requests("/thumbs/1007.jpg").size(), 1);
  QCOMPARE(m_fake.requests("/thumbs/1008.jpg").size(), 1);
  QCOMPARE(files(), (QStringList{"Thumb_1006.jpg", "Thumb_1007.jpg", "Thumb_1008.jpg"}));
}

// A pipe or a folder under a cache file's name is no cached thumbnail: the
// search fetches the picture, the favourites show none; nothing waits on it.
void TestThumbnails::notAFileIsNotCached_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("search");  // as the search asks (read ahead, then fetched), else as the favourites
  QTest::addColumn<QStringList>("log");
  QTest::newRow("pipe, search") << "pipe" << true << QStringList{"Downloading Thumb"};
  QTest::newRow("pipe, favourites") << "pipe" << false << QStringList{"No Thumb exists anymore"};
  QTest::newRow("folder, search") << "folder" << true << QStringList{"Downloading Thumb"};
  QTest::newRow("folder, favourites") << "folder" << false << QStringList{"No Thumb exists anymore"};
}

void TestThumbnails::notAFileIsNotCached() {
  QFETCH(QString, kind);
  QFETCH(bool, search);
  QFETCH(QStringList, log);
  QVERIFY(QDir().mkpath(m_data->path() + "/Thumbs"));
  const QString path = m_data->path() + "/Thumbs/Thumb_1004.jpg";
  if (kind == "pipe")
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  else
    QVERIFY(QDir().mkpath(path));
  // Created once the pipe exists and before the cache can touch it, so the grace time covers all
  // of the cache's work.
  PipeRelease release(path);
  QImage picture;
  {
    // The inner scope destroys the cache before finish() is called, so a wait in its destructor
    // would be noticed as well.
    thumbnails::Cache cache(m_data->path(), 0.3);
    const LogFn sink = [this](const QString& l) { m_log << l; };
    if (search) {
      cache.readAhead({"1004"});
      picture = cache.thumbnail("1004", address("1004"), sink);
    } else {
      picture = cache.cached("1004", sink);
    }
  }
  QVERIFY2(!release.finish(), "the cache waited on the pipe");
  QCOMPARE(m_log, log);
  QCOMPARE(picture.isNull(), !search);
  QCOMPARE(m_fake.requests("/thumbs/1004.jpg").size(), search ? 1 : 0);
}

// A host that sends a byte now and then, never pausing long enough for the
// idle time-out: the transfer ends at its whole-transfer bound, with no
// picture and nothing cached; the next search asks again.
void TestThumbnails::tricklingTransferEndsAtItsBound() {
  m_fake.setFault("/thumbs/1010.jpg", Fault::trickle(20));
  // 0.3 seconds is the idle time-out and 1.0 the bound on the whole transfer; the trickle stays
  // within the first, so the second has to end it.
  thumbnails::Cache cache(m_data->path(), 0.3, 1.0);
  QElapsedTimer took;
  took.start();
  const QImage picture = cache.thumbnail("1010", address("1010"), [this](const QString& l) { m_log << l; });
  const qint64 ms = took.elapsed();
  QVERIFY(picture.isNull());
  // Far above the 1 second bound to allow for a slow machine, yet it still fails if the transfer
  // is left to run on.
  QVERIFY2(ms < 15000, qPrintable(QString::number(ms)));
  QVERIFY(files().isEmpty());
  QCOMPARE(m_fake.requests("/thumbs/1010.jpg").size(), 1);
}

void TestThumbnails::givingUpEndsAHeldDownload() {
  // The answer is held: only giving up (a newer search, quitting) ends the
  // wait long before the time-outs.
  const QString path = "/thumbs/1011.jpg";
  m_fake.setFault(path, Fault::hold());
  // Lets the held request go even when a check fails and returns early.
  auto release = qScopeGuard([&] { m_fake.release(path); });
  // Both time-outs lie far beyond the 10 seconds checked below, so neither can be what ended the
  // wait.
  thumbnails::Cache cache(m_data->path(), 60.0, 120.0);
  bool givenUp = false;
  cache.setGiveUp([&givenUp] { return givenUp; });
  // An event during the wait gives up, once the fake holds the request.
  QTimer watch;
  watch.setInterval(5);
  // The timer fires only while events are handled, so givenUp turning true also shows that the
  // wait keeps events running.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (m_fake.held(path) > 0) givenUp = true;
  });
  watch.start();
  QElapsedTimer took;
  took.start();
  const QImage picture = cache.thumbnail("1011", address("1011"), [this](const QString& l) { m_log << l; });
  const qint64 ms = took.elapsed();
  QVERIFY(givenUp);
  QVERIFY(picture.isNull());
  QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
  QVERIFY(files().isEmpty());
}

TESSIVO_TEST_MAIN(TestThumbnails, QGuiApplication)
#include "tst_thumbnails.moc"
