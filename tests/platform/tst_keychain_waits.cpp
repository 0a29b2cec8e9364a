// A keyring that never answers, as one does while its "create a keyring"
// prompt waits for the user: the real QtKeychain path against a private
// gnome-keyring that is stopped mid-run. TESSIVO_TEST_NEEDS_KEYRING (CMake
// runs this program under scripts/with-keyring.sh).
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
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
    {
      // The session with the keyring is open before it goes silent.
      KeychainCredentialStore warm;
      QCOMPARE(warm.get(QStringLiteral("PVXwarm-up")), std::optional<QString>());
    }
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
};

TESSIVO_TEST_MAIN(KeychainWaitsTest, App)
#include "tst_keychain_waits.moc"
