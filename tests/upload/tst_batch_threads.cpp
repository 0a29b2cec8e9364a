// The batch import's picture workers run below the thread that waits for
// them, so that on a busy machine the window keeps its turn.
#include <unistd.h>

#include <QtTest>

#include "platform/ImageFiles.h"
#include "platform/ThreadPriority.h"
#include "support/TestEnv.h"
#include "upload/BatchList.h"

namespace {
// What /proc tells of one thread of this process.
struct ThreadStat {
  int nice = INT_MIN;
  qint64 ranUs = 0;  // processor time used so far
};

ThreadStat statOf(const QString& tid) {
  const QString task = QStringLiteral("/proc/self/task/%1/").arg(tid);
  QFile stat(task + QStringLiteral("stat"));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = stat.readAll();
  // Fields after the command name (which may hold blanks), from field 3 on.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() <= 16) return {};
  ThreadStat out{fields.at(16).toInt(), 0};
  // The scheduler's count in nanoseconds where the kernel keeps one; else
  // the accounting ticks, which show nothing of a thread's first 10 ms.
  QFile schedstat(task + QStringLiteral("schedstat"));
  bool exact = false;
  if (schedstat.open(QIODevice::ReadOnly))
    out.ranUs = schedstat.readAll().split(' ').value(0).toLongLong(&exact) / 1000;
  if (!exact) out.ranUs = (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 10000;
  return out;
}

QHash<QString, ThreadStat> threadStats() {
  QHash<QString, ThreadStat> out;
  for (const QString& tid :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    out.insert(tid, statOf(tid));
  return out;
}

// A worker lowers itself first thing: one that has run this long has done
// so long before.
constexpr qint64 kRanUs = 2000;

QString thisThread() {
  return QString::number(gettid());
}
}  // namespace

class TestBatchThreads : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

 private slots:
  void workersRunBelowTheWaitingThread() {
    QVERIFY(m_dir.isValid());
    // Enough rows for the workers to be seen working: one camera-sized
    // JPEG's bytes in a file of its own per row (a row's file has one name).
    QImage picture(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    const QByteArray jpeg = ImageFiles::encodeJpeg(picture, 90);
    QVERIFY(!jpeg.isEmpty());
    QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
    constexpr int kRows = 120;
    for (int i = 0; i < kRows; ++i) {
      const QString name = QStringLiteral("art%1.jpg").arg(i);
      QFile art(m_dir.filePath(name));
      QVERIFY(art.open(QIODevice::WriteOnly));
      QCOMPARE(art.write(jpeg), jpeg.size());
      list += name.toUtf8() + ";Title;Abstract;Ann;Red;12;5;\n";
    }
    QFile f(m_dir.filePath("list.csv"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(list);
    f.close();

    // A first import starts what the program starts once (the log's writer).
    const uploadform::BatchImport first = uploadform::importBatchList(f.fileName(), false, QString(), {});
    QVERIFY2(first.rows.size() == kRows, qPrintable(first.message));

    const QString waiting = thisThread();
    const int own = statOf(waiting).nice;
    QVERIFY(own != INT_MIN);
    const QList<QString> existing = threadStats().keys();
    const QSet<QString> before(existing.cbegin(), existing.cend());
    // Each new thread as last seen while rows remained. On a busy machine
    // the workers may get little of the processor: the report of progress
    // looks again until one has been seen running (the workers go on
    // meanwhile), or none is left.
    QHash<QString, ThreadStat> workers;
    auto seenRunning = [&] {
      for (const ThreadStat& t : std::as_const(workers))
        if (t.ranUs >= kRanUs) return true;
      return false;
    };
    const uploadform::BatchImport imported =
        uploadform::importBatchList(f.fileName(), false, QString(), [&](int done, int total) {
          if (done >= total) return;
          QElapsedTimer looking;
          looking.start();
          for (;;) {
            bool anyNew = false;
            const QHash<QString, ThreadStat> now = threadStats();
            for (auto it = now.cbegin(); it != now.cend(); ++it)
              if (it.key() != waiting && !before.contains(it.key())) {
                workers.insert(it.key(), it.value());
                anyNew = true;
              }
            if (seenRunning() || !anyNew || looking.elapsed() >= 120000) return;
            QThread::usleep(500);
          }
        });
    QCOMPARE(imported.rows.size(), kRows);
    // Every worker that has run, ran lowered (one not yet run may not have
    // lowered itself yet on a busy machine).
    const int lowered = std::min(own + threadpriority::kNiceBelowWindow, 19);
    int ran = 0;
    for (auto it = workers.cbegin(); it != workers.cend(); ++it) {
      if (it.value().ranUs < kRanUs) continue;
      ++ran;
      QVERIFY2(it.value().nice == lowered,
               qPrintable(QStringLiteral("thread %1 ran at %2").arg(it.key()).arg(it.value().nice)));
    }
    QVERIFY2(ran > 0, "no worker was seen running while rows remained");
    // The waiting thread itself keeps its priority.
    QCOMPARE(statOf(waiting).nice, own);
  }
};

TESSIVO_TEST_MAIN(TestBatchThreads, QGuiApplication)
#include "tst_batch_threads.moc"
