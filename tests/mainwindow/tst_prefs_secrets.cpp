// The password and the PIN between a preferences file and the credential
// store: a damaged file never replaces what the store holds, and a secret
// that did not change costs the store nothing.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <functional>

#include "app/App.h"
#include "mainwindow/PrefsFile.h"
#include "mainwindow/W_Main.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
const QString kPassword = QStringLiteral("PVXpassword");
const QString kPin = QStringLiteral("PVXpin");

QString prefsPath() {
  return Folders::PVXapp() + QStringLiteral("/Prefs");
}

void writeRawFile(const QByteArray& bytes) {
  QFile f(prefsPath());
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

QStringList fileLines() {
  return PrefsFile::readLines(prefsPath()).value_or(QStringList());
}

// A file as the program writes it, with a room row of -1 on lines 4 and 215.
PrefsFile::Record plainRecord() {
  PrefsFile::Record r;
  r.userName = QStringLiteral("anne");
  r.roomRow = QStringLiteral("-1");
  r.printDate = QStringLiteral("False");
  r.roomRowCopy = QStringLiteral("-1");
  return r;
}

template <class Cls>
void ensure(W_Main& w, Cls*& member, const char* name) {
  if (!member) w._AddControl(QString::fromLatin1(name), new Cls(&w));
  QVERIFY(member);
}
}  // namespace

class TestPrefsSecrets : public QObject {
  Q_OBJECT

  InMemoryCredentialStore* store = nullptr;
  std::unique_ptr<testenv::DialogScope> dialogs;

  W_Main& w() { return W_Main::instance(); }

  // A start of the program: a fresh store holding `held` (and set up as the
  // test needs), the file loaded while booting, then the move of file
  // secrets once start-up is over.
  void start(const QHash<QString, QString>& held,
             const std::function<void(InMemoryCredentialStore&)>& setUp = {}) {
    auto fresh = std::make_unique<InMemoryCredentialStore>();
    store = fresh.get();
    store->secrets = held;
    if (setUp) setUp(*store);
    CredentialStore::install(std::move(fresh));
    W_Main& m = w();
    m.TextField_password->setText(QString());
    m.TextField_PIN->setText(QString());
    App::instance().BootFlag = true;
    m.LoadPrefs();
    App::instance().BootFlag = false;
    m.migrateLegacySecrets();
  }

 private slots:
  void initTestCase() {
    dialogs = std::make_unique<testenv::DialogScope>();
    QDir().mkpath(Folders::PVXapp());
    W_Main& m = w();
    ensure(m, m.TextField_username, "TextField_username");
    ensure(m, m.TextField_password, "TextField_password");
    ensure(m, m.TextField_PIN, "TextField_PIN");
  }

  void init() {
    App::instance().BootFlag = false;
    QFile::remove(prefsPath());
    testenv::clearLog();
  }

  // ---- What a load makes of a file line and the store's answer

  void loadSecret_data() {
    QTest::addColumn<bool>("pin");
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<QString>>("stored");  // nothing: the read failed
    QTest::addColumn<std::optional<QString>>("field");   // nothing: the field keeps its text
    QTest::addColumn<QString>("keptLine");
    const std::optional<QString> failed, none = QString(), keep;
    auto s = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
    // clang-format off
    QTest::newRow("password: store holds one, file too")   << false << "mo"    << s("real") << s("real") << "";
    QTest::newRow("password: store holds none")            << false << "old"   << none      << s("old")  << "old";
    QTest::newRow("password: store unreadable")            << false << "old"   << failed    << s("old")  << "old";
    QTest::newRow("password: empty line, store holds one") << false << ""      << s("real") << s("real") << "";
    QTest::newRow("password: empty line, store holds none")<< false << ""      << none      << keep      << "";
    QTest::newRow("pin: store holds one, file too")        << true  << "1111"  << s("2222") << s("2222") << "";
    QTest::newRow("pin: four digits, store holds none")    << true  << "0420"  << none      << s("0420") << "0420";
    QTest::newRow("pin: four digits, store unreadable")    << true  << "0420"  << failed    << s("0420") << "0420";
    QTest::newRow("pin: -1, store holds none")             << true  << "-1"    << none      << s("")     << "";
    QTest::newRow("pin: -1, store holds one")              << true  << "-1"    << s("4321") << s("4321") << "";
    QTest::newRow("pin: three digits")                     << true  << "123"   << none      << s("")     << "";
    QTest::newRow("pin: five digits")                      << true  << "12345" << none      << s("")     << "";
    QTest::newRow("pin: letter inside")                    << true  << "12a4"  << none      << s("")     << "";
    QTest::newRow("pin: blank before")                     << true  << " 123"  << none      << s("")     << "";
    QTest::newRow("pin: other digits")                     << true  << "\u0661\u0662\u0663\u0664" << none << s("") << "";
    QTest::newRow("pin: junk, store unreadable")           << true  << "x\x01"  << failed   << s("")     << "";
    QTest::newRow("pin: empty line, store holds none")     << true  << ""      << none      << s("")     << "";
    // clang-format on
  }
  void loadSecret() {
    QFETCH(bool, pin);
    QFETCH(QString, line);
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<QString>, field);
    QFETCH(QString, keptLine);
    const PrefsFile::SecretLoad load = PrefsFile::loadSecret(pin, line, stored);
    QCOMPARE(load.field, field);
    QCOMPARE(load.secret.fileLine, keptLine);
    QCOMPARE(load.secret.stored, stored);
  }

  // ---- Damaged files at start-up

  void damagedFileNeverReplacesStoredSecrets_data() {
    QTest::addColumn<QByteArray>("file");
    PrefsFile::Record r = plainRecord();
    QStringList lines = r.toLines();
    // A carriage return inside the user name: every later line moves down one.
    lines[PrefsFile::UserName - 1] = QStringLiteral("anne\rmo");
    QTest::newRow("stray CR in the user name") << lines.join(QLatin1Char('\n')).toUtf8();
    QRandomGenerator random(20261217);
    for (int i = 0; i < 4; ++i) {
      QByteArray junk(4096 + i * 1000, Qt::Uninitialized);
      for (char& c : junk) c = char(random.bounded(256));
      QTest::addRow("random bytes %d", i) << junk;
    }
    r.password = QStringLiteral("an older password");
    r.pin = QStringLiteral("1111");
    QTest::newRow("older file that still holds both") << r.toLines().join(QLatin1Char('\n')).toUtf8();
    QTest::newRow("only line breaks") << QByteArray(3000, '\r');
  }
  void damagedFileNeverReplacesStoredSecrets() {
    QFETCH(QByteArray, file);
    writeRawFile(file);
    const QHash<QString, QString> held{{kPassword, QStringLiteral("the real password")}, {kPin, "4321"}};
    start(held);
    W_Main& m = w();
    QCOMPARE(m.TextField_password->text(), QStringLiteral("the real password"));
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("4321"));
    m.SavePrefs();  // leaving the Preferences page, closing the window
    QCOMPARE(store->secrets, held);
    // Written again, the file holds neither secret nor any junk in their lines.
    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), PrefsFile::LineCount);
    QCOMPARE(lines.at(PrefsFile::Password - 1), QString());
    QCOMPARE(lines.at(PrefsFile::Pin - 1), QString());
  }

  // With nothing in the store the file's values move, but a PIN only when it
  // is one: the shifted file's "-1" never locks the Preferences page.
  void shiftedFileMovesNoJunkPin() {
    QStringList lines = plainRecord().toLines();
    lines[PrefsFile::UserName - 1] = QStringLiteral("anne\rmo");
    writeRawFile(lines.join(QLatin1Char('\n')).toUtf8());
    start({});
    W_Main& m = w();
    QCOMPARE(m.TextField_PIN->text(), QString());
    QVERIFY(!store->secrets.contains(kPin));
    // A password cannot be judged: "mo" moves, as any older file's would.
    QCOMPARE(store->secrets.value(kPassword), QStringLiteral("mo"));
    QVERIFY(!m.legacySecretsInFile);
  }

  void pinMovesOnlyWhenFourDigits_data() {
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("moves");
    QTest::newRow("four digits") << "0042" << true;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("three digits") << "123" << false;
    QTest::newRow("five digits") << "12345" << false;
    QTest::newRow("letters") << "abcd" << false;
    QTest::newRow("blank inside") << "12 4" << false;
  }
  void pinMovesOnlyWhenFourDigits() {
    QFETCH(QString, pin);
    QFETCH(bool, moves);
    PrefsFile::Record r = plainRecord();
    r.pin = pin;
    writeRawFile(r.toLines().join(QLatin1Char('\n')).toUtf8());
    start({});
    QCOMPARE(w().TextField_PIN->text(), moves ? pin : QString());
    QCOMPARE(store->secrets.value(kPin), moves ? pin : QString());
    QCOMPARE(store->secrets.contains(kPin), moves);
    w().SavePrefs();
    QCOMPARE(store->secrets.contains(kPin), moves);
    QCOMPARE(fileLines().at(PrefsFile::Pin - 1), QString());
  }

  // A store that cannot be read at start: the file's values serve the run
  // and stay in the file, and a later start with the store back moves them
  // only where it holds none.
  void unreadableStoreKeepsFileValuesForALaterStart() {
    PrefsFile::Record r = plainRecord();
    r.password = QStringLiteral("from the file");
    r.pin = QStringLiteral("9876");
    writeRawFile(r.toLines().join(QLatin1Char('\n')).toUtf8());
    start({{kPassword, QStringLiteral("in the keyring")}},
          [](InMemoryCredentialStore& s) { s.failing = true; });
    InMemoryCredentialStore* s = store;
    W_Main& m = w();
    QCOMPARE(m.TextField_password->text(), QStringLiteral("from the file"));
    s->failing = false;  // the keyring answers again before the exit
    m.SavePrefs();
    QCOMPARE(s->secrets.value(kPassword), QStringLiteral("in the keyring"));
    QVERIFY(!s->secrets.contains(kPin));
    QCOMPARE(fileLines().at(PrefsFile::Password - 1), QStringLiteral("from the file"));
    QCOMPARE(fileLines().at(PrefsFile::Pin - 1), QStringLiteral("9876"));

    start({{kPassword, QStringLiteral("in the keyring")}});
    QCOMPARE(m.TextField_password->text(), QStringLiteral("in the keyring"));
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("9876"));
    QCOMPARE(store->secrets.value(kPassword), QStringLiteral("in the keyring"));
    QCOMPARE(store->secrets.value(kPin), QStringLiteral("9876"));
    QCOMPARE(fileLines().at(PrefsFile::Password - 1), QString());
    QCOMPARE(fileLines().at(PrefsFile::Pin - 1), QString());
  }

  // ---- Keyring waits

  // A run that changes no secret asks the store only its two reads at start.
  void normalExitAsksTheStoreNothing() {
    writeRawFile(plainRecord().toLines().join(QLatin1Char('\n')).toUtf8());
    start({{kPassword, QStringLiteral("pw")}, {kPin, QStringLiteral("1234")}});
    QCOMPARE(store->calls, 2);
    W_Main& m = w();
    m.SavePrefs();    // leaving the Preferences page
    m.Event_Close();  // the window closes
    QCOMPARE(store->calls, 2);

    // A change is stored once; saving again asks nothing more.
    m.TextField_PIN->setText(QStringLiteral("5678"));
    m.SavePrefs();
    QCOMPARE(store->calls, 3);
    QCOMPARE(store->secrets.value(kPin), QStringLiteral("5678"));
    m.Event_Close();
    QCOMPARE(store->calls, 3);

    // Emptied: deleted once.
    m.TextField_password->setText(QString());
    m.SavePrefs();
    m.Event_Close();
    QCOMPARE(store->calls, 4);
    QVERIFY(!store->secrets.contains(kPassword));
  }

  // A store that refused a value is not asked again for it this run (a
  // cancelled keyring prompt does not come back at exit).
  void refusedValueIsNotOfferedAgain() {
    writeRawFile(plainRecord().toLines().join(QLatin1Char('\n')).toUtf8());
    start({});
    W_Main& m = w();
    store->failing = true;
    const int before = store->calls;
    m.TextField_password->setText(QStringLiteral("typed this run"));
    m.SavePrefs();
    QCOMPARE(store->calls, before + 1);
    m.Event_Close();
    QCOMPARE(store->calls, before + 1);
    QVERIFY(!fileLines().join(QLatin1Char('\n')).contains(QStringLiteral("typed this run")));
  }

  // A store that never answers is waited for once per run, not once per
  // secret and again at exit.
  void unansweredStoreIsAskedOnce() {
    PrefsFile::Record r = plainRecord();
    r.password = QStringLiteral("older pw");
    r.pin = QStringLiteral("2468");
    writeRawFile(r.toLines().join(QLatin1Char('\n')).toUtf8());
    start({}, [](InMemoryCredentialStore& s) { s.unanswered = true; });
    InMemoryCredentialStore* s = store;
    W_Main& m = w();
    m.TextField_PIN->setText(QStringLiteral("1357"));  // even a change
    m.SavePrefs();
    m.Event_Close();
    QCOMPARE(s->calls, 1);
    // What could not be stored stays in the file for the next start.
    QCOMPARE(fileLines().at(PrefsFile::Password - 1), QStringLiteral("older pw"));
    QCOMPARE(fileLines().at(PrefsFile::Pin - 1), QStringLiteral("2468"));
    const QString log = testenv::logLines().join(QLatin1Char('\n'));
    QVERIFY(log.contains(QStringLiteral("not asked again this run")));
    QVERIFY(!log.contains(QStringLiteral("older pw")));
    QVERIFY(!log.contains(QStringLiteral("1357")));

    start({});
    QCOMPARE(store->secrets.value(kPassword), QStringLiteral("older pw"));
    QCOMPARE(store->secrets.value(kPin), QStringLiteral("2468"));
  }
};

TESSIVO_TEST_MAIN(TestPrefsSecrets, App)
#include "tst_prefs_secrets.moc"
