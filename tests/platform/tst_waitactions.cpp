/*
 * Checks which work may start while other work runs, first pair by pair and then against
 * everything running at once. during is given both works, while mayStart is given only the
 * starting one and learns the rest from the Running marks alive at that moment. The marks are
 * state shared by the whole process, so a mark has to exist before mayStart is asked and be gone
 * before the next row. A mark left behind would change the answers of later rows.
 */
#include <QCoreApplication>
#include <QtTest>
#include <memory>
#include <vector>

#include "mainwindow/WaitActions.h"
#include "support/TestEnv.h"

using waitactions::Start;
using waitactions::Work;

// QTest columns and QFETCH carry these enums in a QVariant, which needs them known as metatypes
// before the class below uses them.
Q_DECLARE_METATYPE(Work)
Q_DECLARE_METATYPE(Start)

// What may start during which responsive wait, and what the handlers are
// told when several works run at once.
class TestWaitActions : public QObject {
  Q_OBJECT

 private slots:
  void during_data() {
    QTest::addColumn<Work>("running");
    QTest::addColumn<Work>("starting");
    QTest::addColumn<Start>("start");
    // clang-format off
    QTest::newRow("search during search")          << Work::Search        << Work::Search        << Start::Replaces;
    // Replaces is not kept for work of the same kind: a new search takes the place of running
    // thumbnails too.
    QTest::newRow("search during thumbnails")      << Work::Thumbnails    << Work::Search        << Start::Replaces;
    QTest::newRow("search during upload")          << Work::Upload        << Work::Search        << Start::Allowed;
    QTest::newRow("search during import")          << Work::Import        << Work::Search        << Start::Allowed;
    QTest::newRow("search during order")           << Work::Order         << Work::Search        << Start::Allowed;
    QTest::newRow("artwork during search")         << Work::Search        << Work::SingleArtwork << Start::Allowed;
    QTest::newRow("order during search")           << Work::Search        << Work::Order         << Start::Allowed;
    QTest::newRow("order during order")            << Work::Order         << Work::Order         << Start::Disabled;
    QTest::newRow("order during certificate")      << Work::Certificate   << Work::Order         << Start::Disabled;
    QTest::newRow("upload during upload")          << Work::Upload        << Work::Upload        << Start::Disabled;
    // Upload and Import shut each other out. The running work and the starting work are separate
    // arguments, so each direction has its own row.
    QTest::newRow("import during upload")          << Work::Upload        << Work::Import        << Start::Disabled;
    QTest::newRow("upload during import")          << Work::Import        << Work::Upload        << Start::Disabled;
    QTest::newRow("file facts during upload")      << Work::Upload        << Work::MetadataCheck << Start::Disabled;
    QTest::newRow("room during room")              << Work::RoomImport    << Work::RoomImport    << Start::Disabled;
    QTest::newRow("room during upload")            << Work::Upload        << Work::RoomImport    << Start::Allowed;
    // clang-format on
  }
  void during() {
    QFETCH(Work, running);
    QFETCH(Work, starting);
    QFETCH(Start, start);
    QCOMPARE(waitactions::during(running, starting), start);
  }

  // Only work that ends by itself may nest: whatever may start inside itself
  // is replaced or disabled, so no wait can pile up on its own kind.
  void nothingNestsInItself() {
    // Turns each index into a Work, which counts on the enumerators running from 0 to kWorkCount -
    // 1 without gaps.
    for (std::size_t i = 0; i < waitactions::kWorkCount; ++i) {
      const Work w = Work(i);
      if (w == Work::SingleArtwork || w == Work::MetadataCheck) continue;  // ends by itself, one per click
      QVERIFY2(waitactions::during(w, w) != Start::Allowed, qPrintable(QString::number(i)));
    }
  }

  void mayStartTakesTheStrictest_data() {
    // Kinds are kept as ints and cast back to Work in the test; their order in the list is the
    // order in which the marks are made.
    QTest::addColumn<QList<int>>("running");
    QTest::addColumn<Work>("starting");
    QTest::addColumn<Start>("start");
    // clang-format off
    QTest::newRow("nothing runs")            << QList<int>{}                                       << Work::Search << Start::Allowed;
    QTest::newRow("a search runs")           << QList<int>{int(Work::Search)}                      << Work::Search << Start::Replaces;
    QTest::newRow("an upload runs")          << QList<int>{int(Work::Upload)}                      << Work::Search << Start::Allowed;
    // The upload alone would give Allowed and the search gives Replaces; the stricter Replaces
    // wins.
    QTest::newRow("search inside an upload") << QList<int>{int(Work::Upload), int(Work::Search)}   << Work::Search << Start::Replaces;
    // The upload, though begun last, decides here: it gives Disabled for an import, and nothing
    // else that runs can soften that.
    QTest::newRow("upload inside a search")  << QList<int>{int(Work::Search), int(Work::Upload)}   << Work::Import << Start::Disabled;
    QTest::newRow("order inside a search")   << QList<int>{int(Work::Search), int(Work::Order)}    << Work::Order  << Start::Disabled;
    // clang-format on
  }
  void mayStartTakesTheStrictest() {
    QFETCH(QList<int>, running);
    QFETCH(Work, starting);
    QFETCH(Start, start);
    {
      // Held by pointer, so the vector can grow without copying or moving a mark. The block ends
      // their lives before the checks that follow it, and also when QCOMPARE fails and returns
      // early.
      std::vector<std::unique_ptr<waitactions::Running>> marks;
      for (int w : running) marks.push_back(std::make_unique<waitactions::Running>(Work(w)));
      QCOMPARE(waitactions::mayStart(starting), start);
    }
    // Each mark ends with its scope.
    for (int w : running) QVERIFY(!waitactions::running(Work(w)));
    // With no mark left, even a start that was Disabled inside the block is Allowed again.
    QCOMPARE(waitactions::mayStart(starting), Start::Allowed);
  }
};

TESSIVO_TEST_MAIN(TestWaitActions, QCoreApplication)
#include "tst_waitactions.moc"
