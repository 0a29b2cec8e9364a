// The installation settings are read on worker threads too (each exchange
// looks up its CA bundle): the first reads, coming from several threads at
// once, and reads during a reload all see the file's values, never an empty
// or half-filled cache.
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/InstallationSettings.h"
#include "support/TestEnv.h"

namespace {
constexpr int kThreads = 8;
constexpr int kKeys = 300;

QString keyName(int i) {
  return QStringLiteral("group%1/key%2").arg(i % 7).arg(i);
}
QString expected(int i) {
  return QStringLiteral("value %1").arg(i);
}

// Runs `read` on kThreads threads, all let go together; counts the reads
// that did not see the value written.
template <typename Read>
int misreadsTogether(Read read) {
  std::atomic<int> ready{0}, misreads{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (!go) std::this_thread::yield();
      misreads += read(t);
    });
  while (ready < kThreads) std::this_thread::yield();
  go = true;
  for (std::thread& t : threads) t.join();
  return misreads;
}
}  // namespace

class TestSettingsThreads : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("tessivo.ini"));
    {
      QSettings ini(path, QSettings::IniFormat);
      for (int i = 0; i < kKeys; ++i) ini.setValue(keyName(i), expected(i));
    }
    qputenv("TESSIVO_SETTINGS", QFile::encodeName(path));
  }

  // The program's first look at the settings, from several threads at once.
  void firstReadsTogether() {
    const int misreads = misreadsTogether([](int t) {
      int wrong = 0;
      for (int i = t; i < kKeys; i += kThreads)
        if (InstallationSettings::value(keyName(i), QStringLiteral("missing")) != expected(i)) ++wrong;
      return wrong;
    });
    QCOMPARE(misreads, 0);
  }

  // A reload (as the tests do after pointing at another file) while other
  // threads read: every read sees the values, before or after it.
  void readsDuringReloads() {
    std::atomic<bool> stop{false};
    std::thread reloader([&stop] {
      while (!stop) InstallationSettings::reload();
    });
    const int misreads = misreadsTogether([](int t) {
      int wrong = 0;
      for (int round = 0; round < 200; ++round)
        for (int i = t; i < kKeys; i += 5 * kThreads)
          if (InstallationSettings::value(keyName(i), QStringLiteral("missing")) != expected(i)) ++wrong;
      return wrong;
    });
    stop = true;
    reloader.join();
    QCOMPARE(misreads, 0);
  }
};

TESSIVO_TEST_MAIN(TestSettingsThreads, QCoreApplication)
#include "tst_settings_threads.moc"
