// A keyring that never answers, as one does while its "create a keyring"
// prompt waits for the user: the real QtKeychain path against a private
// gnome-keyring that is stopped mid-run. TESSIVO_TEST_NEEDS_KEYRING (CMake
// runs this program under scripts/with-keyring.sh).
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "app/App.h"
#include "mainwindow/PrefsFile.h"
#include "mainwindow/W_Main.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

namespace {
// Stops the keyring daemon of this test's private session for the scope.
class StoppedKeyring {
 public:
  explicit StoppedKeyring(qint64 pid) : m_pid(pid) {
    m_stopped = m_pid > 0 && ::kill(pid_t(m_pid), SIGSTOP) == 0;
  }
  ~StoppedKeyring() {
    if (m_stopped) ::kill(pid_t(m_pid), SIGCONT);
  }
  bool stopped() const { return m_stopped; }

 private:
  qint64 m_pid;
  bool m_stopped = false;
};

// The process that answers for the Secret Service on this session's bus,
// when it is the gnome-keyring daemon the wrapper started.
qint64 keyringDaemon() {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (!bus) return 0;
  const QDBusReply<uint> pid = bus->servicePid(QStringLiteral("org.freedesktop.secrets"));
  if (!pid.isValid() || pid.value() == 0) return 0;
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
  if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("gnome-keyring")) return 0;
  return pid.value();
}

// Opens the session with the keyring before a test stops it. A keyring that
// answered and one that did not both read nothing, so the read's failure
// tells them apart. The first access may have the daemon start its
// collection on a busy machine: it gets far longer than the store's own
// time-out, and one still unanswered after that fails the test, rather than
// leaving its job queued on the keyring's thread for the test's own reads.
constexpr int kWarmUpMs = 60000;
bool warmUpKeyring() {
  KeychainCredentialStore warm(QStringLiteral("Tessivo"), kWarmUpMs);
  const QString name = QStringLiteral("PVXwarm-up");
  return !warm.get(name) && !warm.readFailed(name);
}

template <class Cls>
void ensure(W_Main& w, Cls*& member, const char* name) {
  if (!member) w._AddControl(QString::fromLatin1(name), new Cls(&w));
  QVERIFY(member);
}
}  // namespace

class KeychainWaitsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "run under scripts/with-keyring.sh (ctest does)");
    App::instance().BootFlag = false;
    QDir().mkpath(Folders::PVXapp());
    W_Main& m = W_Main::instance();
    ensure(m, m.TextField_password, "TextField_password");
    ensure(m, m.TextField_PIN, "TextField_PIN");
  }

  // Start-up and exit against a keyring that answers nothing: one wait of
  // the store's time-out in all, the window's values kept as the file rules
  // say, and the next start (keyring back) moving them.
  void silentKeyringHoldsTheWindowOnce() {
    const QString pw = QStringLiteral("pw-5e1f-from-an-older-file");
    PrefsFile::Record r;
    r.password = pw;
    r.pin = QStringLiteral("0420");
    QVERIFY(PrefsFile::write(Folders::PVXapp() + QStringLiteral("/Prefs"), r));
    // The session with the keyring is open before it goes silent.
    QVERIFY2(warmUpKeyring(), "the keyring did not answer its first question");
    const qint64 daemon = keyringDaemon();
    QVERIFY2(daemon > 0, "no gnome-keyring daemon on the private bus");

    W_Main& m = W_Main::instance();
    QElapsedTimer clock;
    {
      StoppedKeyring silent(daemon);
      QVERIFY(silent.stopped());
      CredentialStore::install(std::make_unique<KeychainCredentialStore>());
      testenv::clearLog();

      clock.start();
      App::instance().BootFlag = true;
      m.LoadPrefs();
      App::instance().BootFlag = false;
      m.migrateLegacySecrets();
      const qint64 start = clock.elapsed();
      QVERIFY2(start >= KeychainCredentialStore::DefaultTimeoutMs * 9 / 10,
               qPrintable(QString::number(start)));
      QVERIFY2(start < KeychainCredentialStore::DefaultTimeoutMs + 2500, qPrintable(QString::number(start)));
      QCOMPARE(m.TextField_password->text(), pw);
      QCOMPARE(m.TextField_PIN->text(), QStringLiteral("0420"));

      // A changed PIN and the exit: no second wait.
      clock.restart();
      m.TextField_PIN->setText(QStringLiteral("1357"));
      m.SavePrefs();
      m.Event_Close();
      QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
      const QStringList lines = PrefsFile::readLines(Folders::PVXapp() + QStringLiteral("/Prefs")).value();
      QCOMPARE(lines.at(PrefsFile::Password - 1), pw);
      QCOMPARE(lines.at(PrefsFile::Pin - 1), QStringLiteral("0420"));
      QVERIFY(!testenv::logLines().join(QLatin1Char('\n')).contains(pw));
    }

    // The next start, with the keyring answering again.
    CredentialStore::install(std::make_unique<KeychainCredentialStore>());
    m.TextField_password->setText(QString());
    App::instance().BootFlag = true;
    m.LoadPrefs();
    App::instance().BootFlag = false;
    m.migrateLegacySecrets();
    KeychainCredentialStore reader;
    QCOMPARE(reader.get(QStringLiteral("PVXpassword")), std::optional<QString>(pw));
    QCOMPARE(reader.get(QStringLiteral("PVXpin")), std::optional<QString>(QStringLiteral("0420")));
    QVERIFY(reader.remove(QStringLiteral("PVXpassword")));
    QVERIFY(reader.remove(QStringLiteral("PVXpin")));
  }

  // The start-up asks the keyring for the password and the PIN while the
  // window is built: the window's own reads then take those answers, even
  // from a keyring that has gone silent since, instead of waiting for them.
  void secretsReadAheadAreWhatTheWindowReads() {
    const QString pw = QStringLiteral("pw-3c7d-read-ahead");
    const QString pin = QStringLiteral("8642");
    const QString prefs = Folders::PVXapp() + QStringLiteral("/Prefs");
    QFile::remove(prefs);
    auto* store = new KeychainCredentialStore();
    CredentialStore::install(std::unique_ptr<CredentialStore>(store));
    // Without a preferences file the window asks nothing: neither does this.
    QVERIFY(!W_Main::readSecretsAhead());
    QVERIFY(!store->hasAnswerReadAhead(QStringLiteral("PVXpassword")));

    QVERIFY(KeychainCredentialStore().set(QStringLiteral("PVXpassword"), pw));
    QVERIFY(KeychainCredentialStore().set(QStringLiteral("PVXpin"), pin));
    QVERIFY(PrefsFile::write(prefs, PrefsFile::Record{}));
    QVERIFY(W_Main::readSecretsAhead());
    // The answer comes while this thread runs no events, as while the
    // window is being built.
    QDeadlineTimer answering(20000);
    const auto answered = [store] {
      return store->hasAnswerReadAhead(QStringLiteral("PVXpassword")) &&
             store->hasAnswerReadAhead(QStringLiteral("PVXpin"));
    };
    while (!answered() && !answering.hasExpired()) QThread::yieldCurrentThread();
    QVERIFY(answered());

    const qint64 daemon = keyringDaemon();
    QVERIFY2(daemon > 0, "no gnome-keyring daemon on the private bus");
    W_Main& m = W_Main::instance();
    m.TextField_password->setText(QString());
    m.TextField_PIN->setText(QString());
    QElapsedTimer clock;
    {
      StoppedKeyring silent(daemon);
      QVERIFY(silent.stopped());
      clock.start();
      App::instance().BootFlag = true;
      m.LoadPrefs();
      App::instance().BootFlag = false;
      // Asking the silent keyring would have taken the store's time-out.
      QVERIFY2(clock.elapsed() < KeychainCredentialStore::DefaultTimeoutMs / 2,
               qPrintable(QString::number(clock.elapsed())));
    }
    QCOMPARE(m.TextField_password->text(), pw);
    QCOMPARE(m.TextField_PIN->text(), pin);
    QVERIFY(!store->hasAnswerReadAhead(QStringLiteral("PVXpassword")));
    QVERIFY(KeychainCredentialStore().remove(QStringLiteral("PVXpassword")));
    QVERIFY(KeychainCredentialStore().remove(QStringLiteral("PVXpin")));
  }

  // What the store was told after the read ahead is what it answers.
  void aChangeAfterTheReadAheadIsWhatIsRead() {
    KeychainCredentialStore store;
    QVERIFY(store.set(QStringLiteral("PVXpin"), QStringLiteral("1111")));
    KeychainCredentialStore changed;
    changed.readAhead(QStringLiteral("PVXpin"));
    QTRY_VERIFY_WITH_TIMEOUT(changed.hasAnswerReadAhead(QStringLiteral("PVXpin")), 20000);
    QVERIFY(changed.set(QStringLiteral("PVXpin"), QStringLiteral("2222")));
    QCOMPARE(changed.get(QStringLiteral("PVXpin")), std::optional<QString>(QStringLiteral("2222")));

    KeychainCredentialStore removed;
    removed.readAhead(QStringLiteral("PVXpin"));
    QTRY_VERIFY_WITH_TIMEOUT(removed.hasAnswerReadAhead(QStringLiteral("PVXpin")), 20000);
    QVERIFY(removed.remove(QStringLiteral("PVXpin")));
    QCOMPARE(removed.get(QStringLiteral("PVXpin")), std::optional<QString>());
  }

  // A read ahead of a keyring that never answers holds its get() no longer
  // than the store's time-out, and the store asks nothing more this run.
  void aSilentKeyringsReadAheadEndsWithinTheTimeOut() {
    QVERIFY2(warmUpKeyring(), "the keyring did not answer its first question");
    const qint64 daemon = keyringDaemon();
    QVERIFY2(daemon > 0, "no gnome-keyring daemon on the private bus");
    StoppedKeyring silent(daemon);
    QVERIFY(silent.stopped());
    const int timeoutMs = 3000;
    QElapsedTimer clock;
    testenv::clearLog();
    KeychainCredentialStore store(QStringLiteral("Tessivo"), timeoutMs);
    clock.start();
    store.readAhead(QStringLiteral("PVXpassword"));
    QCOMPARE(store.get(QStringLiteral("PVXpassword")), std::optional<QString>());
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= timeoutMs * 9 / 10 && waited < timeoutMs + 2500, qPrintable(QString::number(waited)));
    QVERIFY(store.readFailed(QStringLiteral("PVXpassword")));
    clock.restart();
    QCOMPARE(store.get(QStringLiteral("PVXpin")), std::optional<QString>());
    QVERIFY2(clock.elapsed() < timeoutMs / 2, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!testenv::logLines().filter(QStringLiteral("could not read PVXpassword")).isEmpty());
  }
};

TESSIVO_TEST_MAIN(KeychainWaitsTest, App)
#include "tst_keychain_waits.moc"
