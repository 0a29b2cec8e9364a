// The one error policy of handlers and the scope-exit helper: a quit request
// always passes, every other failure is logged and ends only the body, and
// restoring steps run on every way out.
#include <QtTest>
#include <stdexcept>

#include "platform/Guarded.h"
#include "platform/ScopeExit.h"
#include "support/TestEnv.h"

// Covers guarded, which logs given lines and reports by its result, guardedOr, which hands the
// failure's message to a second function, and onScopeExit.
class GuardedTest : public QObject {
  Q_OBJECT
 private slots:
  void failuresAreLoggedAndEndOnlyTheBody_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QString>("message");
    QTest::newRow("completes") << 0 << QStringList{} << QString();
    // Both given lines are expected in the log, in order, but not the exception's own text; that
    // text is what guardedOr hands over.
    QTest::newRow("program exception") << 1 << QStringList{"first", "second"} << QStringLiteral("no key");
    QTest::newRow("standard exception") << 2 << QStringList{"first", "second"} << QStringLiteral("range");
    QTest::newRow("anything else") << 3 << QStringList{"first", "second"} << QString();
  }
  void failuresAreLoggedAndEndOnlyTheBody() {
    QFETCH(int, kind);
    QFETCH(QStringList, logged);
    QFETCH(QString, message);
    QStringList lines;
    bool after = false;
    const bool ok = guarded([&](const QString& l) { lines << l; }, {"first", "second"},
                            [&] {
                              if (kind == 1) throw KeyNotFoundException("no key");
                              if (kind == 2) throw std::out_of_range("range");
                              if (kind == 3) throw 42;
                              after = true;
                            });
    QCOMPARE(ok, kind == 0);
    QCOMPARE(after, kind == 0);
    QCOMPARE(lines, logged);

    // The start value tells "handler not called" from "called with an empty message", which is
    // what the thrown int gives since it carries no text.
    QString handed = QStringLiteral("untouched");
    guardedOr(
        [&] {
          if (kind == 1) throw KeyNotFoundException("no key");
          if (kind == 2) throw std::out_of_range("range");
          if (kind == 3) throw 42;
        },
        [&](const QString& m) { handed = m; });
    QCOMPARE(handed, kind == 0 ? QStringLiteral("untouched") : message);
  }

  void quitRequestPassesAndRestoresRun() {
    int restored = 0;
    QStringList lines;
    try {
      auto restore = onScopeExit([&] { ++restored; });
      guarded([&](const QString& l) { lines << l; }, {"failed"}, [] { throw QuitRequested{3}; });
      // Reached when guarded returns normally, so swallowing the request cannot pass unnoticed.
      QFAIL("the quit request was swallowed");
    } catch (const QuitRequested& q) {
      QCOMPARE(q.exitCode, 3);
    }
    // The helper lives inside the try block, so unwinding has already run it by the time the catch
    // body starts.
    QCOMPARE(restored, 1);
    QVERIFY(lines.isEmpty());
  }

  // The steps add 1 and 10, so the sum names the culprit: 1 is right, 11 means the released one
  // ran as well, 10 that it alone ran.
  void releasedScopeExitDoesNotRun() {
    int runs = 0;
    {
      auto a = onScopeExit([&] { ++runs; });
      auto b = onScopeExit([&] { runs += 10; });
      b.release();
    }
    QCOMPARE(runs, 1);
  }
};

TESSIVO_TEST_MAIN(GuardedTest, QCoreApplication)
#include "tst_guarded.moc"
