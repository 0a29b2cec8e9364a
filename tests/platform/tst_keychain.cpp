// The real credential store: QtKeychain against a private, unlocked
// gnome-keyring. TESSIVO_TEST_NEEDS_KEYRING (CMake runs this program under
// scripts/with-keyring.sh).
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

#include "app/DebugLog.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

namespace {
// Set in the copy of this program that runs without any D-Bus session.
const char* const kNoBusChild = "TESSIVO_KEYCHAIN_NO_BUS_CHILD";

// Every file under root whose bytes hold the text in clear.
QStringList filesHolding(const QString& root, const QString& text) {
  QStringList found;
  // An unset TESSIVO_KEYRING_HOME arrives here as an empty root and gives an empty list without a
  // scan.
  if (root.isEmpty()) return found;
  // Hidden makes the walk take in dot files and enter dot directories, where settings and keyrings
  // commonly live.
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8())) found << path;
  }
  return found;
}
}  // namespace

// The same program runs in two roles. In the parent, the tests use the live keyring; in the child,
// marked by kNoBusChild, only noBus() does its work. Each test function therefore starts by
// skipping itself in the wrong role.
class KeychainTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    CredentialStore::setLog(&appendDebugLog);  // failures would show in the log
    QDir().mkpath(Folders::PVXapp());
    if (qEnvironmentVariableIsSet(kNoBusChild)) return;
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "run under scripts/with-keyring.sh (ctest does)");
  }

  void storesReadsAndDeletes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // C3 A4 is the UTF-8 form of one non-ASCII letter, so this row covers that along with a blank,
    // a semicolon and both quote marks.
    QTest::newRow("password") << "PVXpassword" << QString::fromUtf8("p\xC3\xA4ss w0rd;\"'");
    // The leading zero must survive, which it would not if the value passed through a number.
    QTest::newRow("pin") << "PVXpin"
                         << "0420";
    QTest::newRow("long") << "PVXpassword" << QString(300, QLatin1Char('x'));
    // Both kinds of line end must come back as they went in, neither joined nor converted.
    QTest::newRow("line breaks") << "PVXpassword"
                                 << "one\ntwo\r\nthree";
  }
  // Three rows share the name PVXpassword, so each run has to remove its entry before the next one
  // starts.
  void storesReadsAndDeletes() {
    if (qEnvironmentVariableIsSet(kNoBusChild)) QSKIP("needs the keyring");
    QFETCH(QString, name);
    QFETCH(QString, value);
    KeychainCredentialStore writer;
    QVERIFY(writer.set(name, value));
    // A second store sees it: the value is in the keyring, not in memory.
    KeychainCredentialStore reader;
    QCOMPARE(reader.get(name), std::optional<QString>(value));
    QVERIFY(writer.remove(name));
    KeychainCredentialStore after;
    // This store never held the value, so an empty answer shows that remove() reached the keyring
    // itself and not just the writer's memory.
    QCOMPARE(after.get(name), std::optional<QString>());
  }

  void missingNameIsNoFailure() {
    if (qEnvironmentVariableIsSet(kNoBusChild)) QSKIP("needs the keyring");
    testenv::clearLog();
    KeychainCredentialStore store;
    QCOMPARE(store.get(QStringLiteral("PVXnever")), std::optional<QString>());
    // Removing what is not there counts as success, and neither call may leave a log line. The log
    // is cleared first so that lines from earlier tests cannot count.
    QVERIFY(store.remove(QStringLiteral("PVXnever")));
    QVERIFY(testenv::logLines().filter(QStringLiteral("Credential store")).isEmpty());
  }

  void replacesAndKeepsNamesApart() {
    if (qEnvironmentVariableIsSet(kNoBusChild)) QSKIP("needs the keyring");
    KeychainCredentialStore store;
    QVERIFY(store.set(QStringLiteral("PVXpassword"), QStringLiteral("first")));
    QVERIFY(store.set(QStringLiteral("PVXpin"), QStringLiteral("1234")));
    // Setting a name again must replace its value: the reader has to see "second", while PVXpin,
    // stored in between, stays "1234".
    QVERIFY(store.set(QStringLiteral("PVXpassword"), QStringLiteral("second")));
    KeychainCredentialStore reader;
    QCOMPARE(reader.get(QStringLiteral("PVXpassword")), std::optional<QString>(QStringLiteral("second")));
    QCOMPARE(reader.get(QStringLiteral("PVXpin")), std::optional<QString>(QStringLiteral("1234")));
    // Another service's entries are not ours.
    KeychainCredentialStore other(QStringLiteral("Tessivo-other"));
    QCOMPARE(other.get(QStringLiteral("PVXpassword")), std::optional<QString>());
    // The keyring outlives this function and other tests use the same names, so both entries are
    // taken out again.
    QVERIFY(store.remove(QStringLiteral("PVXpassword")));
    QVERIFY(store.remove(QStringLiteral("PVXpin")));
  }

  void nothingInClearOnDisk() {
    if (qEnvironmentVariableIsSet(kNoBusChild)) QSKIP("needs the keyring");
    const QString marker = QStringLiteral("marker-5f1c9e2a-never-in-a-file");
    testenv::clearLog();
    KeychainCredentialStore store;
    QVERIFY(store.set(QStringLiteral("PVXpassword"), marker));
    // The scans run while the entry still exists, covering the test's home and the keyring's own
    // folder; after the removal they would prove little.
    QCOMPARE(filesHolding(testenv::home(), marker), QStringList());
    QCOMPARE(filesHolding(qEnvironmentVariable("TESSIVO_KEYRING_HOME"), marker), QStringList());
    QVERIFY(store.remove(QStringLiteral("PVXpassword")));
  }

  // Runs this program again with no D-Bus session at all: the keyring cannot
  // be reached, and the store must say so without writing the value anywhere.
  void unavailableStoreKeepsValueForTheRun() {
    // Without this guard a child asked to run every test would start a child of its own.
    if (qEnvironmentVariableIsSet(kNoBusChild)) QSKIP("runs in the parent only");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A dead address is given instead of none, because D-Bus libraries may look for a session bus
    // by themselves when the variable is unset.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/tessivo-bus"));
    env.insert(QString::fromLatin1(kNoBusChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("noBus")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // A skipped test also ends with exit code 0, so the PASS line is needed to show that noBus()
    // really ran.
    QVERIFY2(output.contains("PASS   : KeychainTest::noBus()"), output.constData());
  }

  void noBus() {
    if (!qEnvironmentVariableIsSet(kNoBusChild)) QSKIP("runs in the child only");
    const QString secret = QStringLiteral("pin-7391-only-in-memory");
    testenv::clearLog();
    KeychainCredentialStore store(QStringLiteral("Tessivo"), 5000);
    // set() reports failure although the store keeps the value, so false means "not stored for
    // good" and not "lost".
    QVERIFY(!store.set(QStringLiteral("PVXpin"), secret));
    // Kept in memory for the run...
    QCOMPARE(store.get(QStringLiteral("PVXpin")), std::optional<QString>(secret));
    // ...and nowhere else.
    KeychainCredentialStore fresh(QStringLiteral("Tessivo"), 5000);
    QCOMPARE(fresh.get(QStringLiteral("PVXpin")), std::optional<QString>());
    QCOMPARE(filesHolding(testenv::home(), secret), QStringList());
    const QStringList log = testenv::logLines();
    QVERIFY(!log.filter(QStringLiteral("could not store PVXpin")).isEmpty());
    QVERIFY(!log.filter(QStringLiteral("could not read PVXpin")).isEmpty());
    // The removal fails in the keyring as well, yet the copy in memory must go: the next get()
    // finds nothing.
    QVERIFY(!store.remove(QStringLiteral("PVXpin")));
    QCOMPARE(store.get(QStringLiteral("PVXpin")), std::optional<QString>());
  }
};

TESSIVO_TEST_MAIN(KeychainTest, QApplication)
#include "tst_keychain.moc"
