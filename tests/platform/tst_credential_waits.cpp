// The wait for a slow keyring, on the window's thread: one of the waits
// that block the window (a busy cursor, the person's input dropped), ended
// by the answer, by the time-out, or at once when the window closes.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <optional>

#include "platform/BlockingWait.h"
#include "platform/CredentialStore.h"
#include "platform/Quitting.h"
#include "support/TestEnv.h"

class TestCredentialWaits : public QObject {
  Q_OBJECT

  // A store of its own per test: one that gave no answer is asked nothing more.
  std::unique_ptr<InMemoryCredentialStore> m_store;

 private slots:
  void init() {
    m_store = std::make_unique<InMemoryCredentialStore>();
    m_store->holding = true;
    m_store->timeoutMs = 60000;
    quitting::resetForTests();
  }
  void cleanup() {
    m_store->release();
    quitting::resetForTests();
  }

  // Answered once released; the window was busy meanwhile.
  void theAnswerEndsTheWait() {
    bool busy = false;
    QTimer::singleShot(20, this, [&] {
      busy = BlockingWait::depth() == 1 && QGuiApplication::overrideCursor() &&
             QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
      m_store->release();
    });
    QVERIFY(m_store->set(QStringLiteral("PVXpin"), QStringLiteral("1357")));
    QVERIFY(busy);
    QCOMPARE(BlockingWait::depth(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(m_store->secrets.value(QStringLiteral("PVXpin")), QStringLiteral("1357"));
  }

  // No answer: the wait ends at the store's time-out, and the store is
  // asked nothing more this run.
  void noAnswerEndsAtTheTimeOut() {
    InMemoryCredentialStore& store = *m_store;
    store.timeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(store.get(QStringLiteral("PVXpassword")), std::optional<QString>());
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 250 && waited < 3000, qPrintable(QString::number(waited)));
    QCOMPARE(store.waiting.load(), 0);
    clock.restart();
    QVERIFY(!store.set(QStringLiteral("PVXpassword"), QStringLiteral("x")));
    QVERIFY2(clock.elapsed() < 250, qPrintable(QString::number(clock.elapsed())));
  }

  // The window closed during the wait: it ends within a moment, and the
  // close's own save, asked from inside it, fails at once rather than
  // waiting again.
  void aCloseEndsTheWait() {
    std::optional<bool> nestedStored;
    qint64 nestedTook = -1;
    QTimer::singleShot(20, this, [&] {
      quitting::request();
      QElapsedTimer nested;
      nested.start();
      nestedStored = m_store->set(QStringLiteral("PVXpassword"), QStringLiteral("pw"));
      nestedTook = nested.elapsed();
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_store->set(QStringLiteral("PVXpin"), QStringLiteral("2468")));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(nestedStored, std::optional<bool>(false));
    QVERIFY2(nestedTook >= 0 && nestedTook < 1000, qPrintable(QString::number(nestedTook)));
    QVERIFY(m_store->secrets.isEmpty());
  }
};

TESSIVO_TEST_MAIN(TestCredentialWaits, QApplication)
#include "tst_credential_waits.moc"
