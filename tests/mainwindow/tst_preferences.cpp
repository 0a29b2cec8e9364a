/*
 * Checks how the main window's preferences are saved and loaded, using a real file on disk, an
 * in-memory credential store and pictures made for the run. A test fills the shared W_Main or
 * writes a record to the file, calls SavePrefs or LoadPrefs, then compares fields, file lines,
 * stored secrets and log. initTestCase has to come first, as it installs the store, redirects the
 * resources and makes missing controls; init then resets file, store, log and fields before each
 * test and data row. PrefsFile counts lines from 1 and the lists read back count from 0, hence the
 * "- 1" in the lookups.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/App.h"
#include "app/Pictures.h"
#include "mainwindow/PrefsFile.h"
#include "mainwindow/W_Main.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "support/PipeReleaser.h"
#include "support/TestEnv.h"

namespace {
// Makes a control the page layouts would make, when they have not.
template <class Cls>
void ensure(W_Main& w, Cls*& member, const char* name) {
  // The member comes in as a reference to the pointer, so the check below sees whether adding the
  // control under this name filled it. A failed QVERIFY returns from this helper alone; the
  // calling function goes on, with the test marked as failed.
  if (!member) w._AddControl(QString::fromLatin1(name), new Cls(&w));
  QVERIFY(member);
}

QString prefsPath() {
  return Folders::PVXapp() + QStringLiteral("/Prefs");
}

// A file that cannot be opened gives the same empty array as an empty one. A test that looks for
// text being absent should therefore first show that the file has its lines, as
// secretsGoToTheStoreOnly does.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An unreadable file becomes an empty list, and at() on it would be out of range, so compare the
// size first wherever the file may be missing.
QStringList fileLines() {
  return PrefsFile::readLines(prefsPath()).value_or(QStringList());
}

// Puts the bytes down exactly as given, without going through PrefsFile, so a test can choose the
// line ends and leave lines out. An existing file is truncated and keeps its permissions.
void writeRawFile(const QByteArray& bytes) {
  QFile f(prefsPath());
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// Writes through PrefsFile and not through SavePrefs, so a test can place text in lines that a
// save leaves empty, such as the password of an old file.
void writeRecord(const PrefsFile::Record& r) {
  QFile::remove(prefsPath());
  QVERIFY(PrefsFile::write(prefsPath(), r));
}

QImage solid(const QSize& size, QColor colour) {
  QImage i(size, QImage::Format_ARGB32);
  i.fill(colour);
  return i;
}
}  // namespace

// Qt Test runs the private slots in the order of their declaration; a slot ending in _data fills
// the table for the slot of the same name. All of them work on one window, so a state that
// scramble does not touch, such as the selected room, the units row or the filter boxes, carries
// over and has to be set by the test that depends on it.
class PreferencesTest : public QObject {
  Q_OBJECT

  InMemoryCredentialStore* store = nullptr;
  std::unique_ptr<testenv::DialogScope> dialogs;
  // The folder is deleted together with this object, so it outlives every test slot and
  // cleanupTestCase.
  QTemporaryDir resources;
  QString logoPng;

  W_Main& w() { return W_Main::instance(); }

  // Every value the file carries set to something other than what a test
  // expects, so a load that skips a line shows.
  void scramble() {
    W_Main& m = w();
    m.TextField_username->setText(QStringLiteral("stale user"));
    // Emptied and not made stale, because a load that finds no stored password leaves the field's
    // text alone. A stale text here could survive a correct load.
    m.TextField_password->setText(QString());
    m.TextField_PIN->setText(QStringLiteral("0000"));
    m.TextField_PVXprintedBy->setText(QStringLiteral("stale printer"));
    m.CheckBox_PrintDate->SetValue(false);
    m.CertLogoPath.clear();
    // A null image lets the logo tests see that the load itself brought a picture.
    m.CertLogoImage = QImage();
    m.Label_PVXpath->setText(QString());
    m.Favorites.clear();
    m.PopupMenu_Fav->RemoveAllRows();
    m.TextField_VAT->setText(QStringLiteral("99"));
    m.FilterPublisher.clear();
    m.FilterArtist.clear();
    // The tests without a readable file expect 77 and 24 unchanged, and the short file test
    // expects 24 where the second room line is missing. Change these numbers here and there
    // together.
    m.lastRoom = 77;
    m.RoomIndex = 24;
    m.legacySecretsInFile = false;
  }

 private slots:
  void initTestCase() {
    // SavePrefs and migrateLegacySecrets hold back while this flag is on, so it is off by default
    // and tests turn it on where they need a starting program.
    App::instance().BootFlag = false;
    dialogs = std::make_unique<testenv::DialogScope>();
    auto owned = std::make_unique<InMemoryCredentialStore>();
    // The pointer is taken before the move, because install takes over the ownership. It stays
    // usable as long as that store is kept alive, which is why unreadableSecretsAreNotDeleted
    // holds on to the replaced store and puts it back.
    store = owned.get();
    CredentialStore::install(std::move(owned));
    // The folder has to exist beforehand: writeRawFile, mkfifo and mkdir put their entry straight
    // into it and make no parent folders.
    QDir().mkpath(Folders::PVXapp());

    // Shipped pictures of our own: a red logo whose mask hides its left half.
    QVERIFY(resources.isValid());
    // The mask format carries no alpha, so the hiding comes from its colours: black in columns 0
    // to 3 hides, white in columns 4 to 7 shows. The logo test reads one pixel from each half, x =
    // 1 and x = 6.
    QImage mask(8, 4, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) mask.setPixel(x, y, qRgb(0, 0, 0));
    QVERIFY(solid({8, 4}, Qt::red).save(resources.filePath(QStringLiteral("Popup_image.png"))));
    QVERIFY(mask.save(resources.filePath(QStringLiteral("Popup_mask.png"))));
    Folders::setResourcesOverride(resources.path());
    Pictures::reset();
    logoPng = resources.filePath(QStringLiteral("customer-logo.png"));
    // Blue and 30 by 10, unlike the red 8 by 4 built-in picture, so colour or size tells which of
    // the two was loaded.
    QVERIFY(solid({30, 10}, Qt::blue).save(logoPng));

    W_Main& m = w();
    // scramble and the tests use these pointers without a null check, so a control that a test
    // newly relies on has to be added to this list.
    ensure(m, m.TextField_username, "TextField_username");
    ensure(m, m.TextField_password, "TextField_password");
    ensure(m, m.TextField_PIN, "TextField_PIN");
    ensure(m, m.TextField_PVXprintedBy, "TextField_PVXprintedBy");
    ensure(m, m.CheckBox_PrintDate, "CheckBox_PrintDate");
    ensure(m, m.Canvas_CertLogo, "Canvas_CertLogo");
    ensure(m, m.Label_PVXpath, "Label_PVXpath");
    ensure(m, m.PopupMenu_Fav, "PopupMenu_Fav");
    ensure(m, m.PopupMenu_Units, "PopupMenu_Units");
    ensure(m, m.TextField_VAT, "TextField_VAT");
    ensure(m, m.CheckBox_PubFilter, "CheckBox_PubFilter");
    ensure(m, m.CheckBox_ArtistFilter, "CheckBox_ArtistFilter");
    ensure(m, m.PopupMenu_Publishers, "PopupMenu_Publishers");
    ensure(m, m.Label_PublisherSearch, "Label_PublisherSearch");
    ensure(m, m.PopupMenu_ArtistSearch, "PopupMenu_ArtistSearch");
    ensure(m, m.Label_ArtistSearch, "Label_ArtistSearch");
    ensure(m, m.Popup_Rooms, "Popup_Rooms");
    // The order matters: row 0 is Metric and row 1 Imperial, matching the rows that
    // unitsRowForCurrency returns. A list that already has rows is left as it is.
    if (m.PopupMenu_Units->RowCount() == 0) {
      m.PopupMenu_Units->AddRows({QStringLiteral("Metric"), QStringLiteral("Imperial")});
      m.PopupMenu_Units->SetSelectedRowIndex(0);
    }
    // Rows 0 to 29, so that the room selected in roundTripKeepsEverything, row 3, exists.
    if (m.Popup_Rooms->RowCount() == 0)
      for (int i = 0; i < 30; ++i) m.Popup_Rooms->AddRow(QStringLiteral("Room %1").arg(i));
  }

  void init() {
    // A test that fails returns early and may leave the flag or the failing store switched on;
    // resetting both here keeps that from reaching the next test.
    App::instance().BootFlag = false;
    store->failing = false;
    store->secrets.clear();
    QFile::remove(prefsPath());
    testenv::clearLog();
    scramble();
  }

  // Fills the fields, saves, scrambles and loads, so every value compared at the end has made the
  // trip. Password and PIN come back through the credential store, the rest through the file.
  void roundTripKeepsEverything() {
    W_Main& m = w();
    m.TextField_username->setText(QStringLiteral("ann@studio"));
    m.TextField_password->setText(QStringLiteral("s3cret pw"));
    m.TextField_PIN->setText(QStringLiteral("1234"));
    // The two escaped bytes are one UTF-8 letter, a u with two dots, which shows that text beyond
    // ASCII survives. The escape ends at the l, which is no hex digit.
    m.TextField_PVXprintedBy->setText(QString::fromUtf8("Atelier M\xC3\xBCller"));
    m.CheckBox_PrintDate->SetValue(true);
    m.CertLogoPath = QDir::toNativeSeparators(logoPng);
    m.Label_PVXpath->setText(QStringLiteral("/somewhere"));
    // Column 0 holds a list's name and column 1 its keys. Lists 0, 1, 57 and 100 are filled with
    // gaps between them, so an error in the line arithmetic would show at the far ones. List 0
    // gets no name here, yet has to come back as Default.
    m.Favorites(0, 1) = QStringLiteral("12_a,12_b,");
    m.Favorites(1, 0) = QStringLiteral("Reds");
    m.Favorites(1, 1) = QStringLiteral("7_x,");
    m.Favorites(57, 0) = QStringLiteral("Blues, mostly");
    m.Favorites(57, 1) = QStringLiteral("9_q,9_r,");
    m.Favorites(100, 0) = QStringLiteral("Last");
    m.Favorites(100, 1) = QStringLiteral("1_z,");
    m.Popup_Rooms->SetSelectedRowIndex(3);
    m.TextField_VAT->setText(QStringLiteral("19"));
    m.FilterPublisher = QStringLiteral("Pub X");
    m.FilterArtist = QStringLiteral("Art Y");

    m.SavePrefs();
    QCOMPARE(fileLines().size(), PrefsFile::LineCount);
    QCOMPARE(fileLines().at(0), QStringLiteral("PVXprefs"));

    scramble();
    m.LoadPrefs();

    QCOMPARE(m.TextField_username->text(), QStringLiteral("ann@studio"));
    QCOMPARE(m.TextField_password->text(), QStringLiteral("s3cret pw"));
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("1234"));
    QCOMPARE(m.TextField_PVXprintedBy->text(), QString::fromUtf8("Atelier M\xC3\xBCller"));
    QVERIFY(m.CheckBox_PrintDate->Value());
    QCOMPARE(m.CertLogoPath, QDir::toNativeSeparators(logoPng));
    QCOMPARE(m.CertLogoImage.size(), QSize(30, 10));
    QCOMPARE(m.Label_PVXpath->text(), QStringLiteral("/somewhere"));
    // scramble had set these to 77 and 24, so both threes were put there by the load: the one
    // selected row is saved on two lines and read into two members.
    QCOMPARE(m.lastRoom, qint64(3));
    QCOMPARE(m.RoomIndex, qint64(3));
    QCOMPARE(m.TextField_VAT->text(), QStringLiteral("19"));
    QCOMPARE(m.FilterPublisher, QStringLiteral("Pub X"));
    QCOMPARE(m.FilterArtist, QStringLiteral("Art Y"));
    QCOMPARE(m.Favorites(0, 0), QStringLiteral("Default"));
    QCOMPARE(m.Favorites(0, 1), QStringLiteral("12_a,12_b,"));
    QCOMPARE(m.Favorites(1, 0), QStringLiteral("Reds"));
    QCOMPARE(m.Favorites(1, 1), QStringLiteral("7_x,"));
    QCOMPARE(m.Favorites(57, 0), QStringLiteral("Blues, mostly"));
    QCOMPARE(m.Favorites(57, 1), QStringLiteral("9_q,9_r,"));
    QCOMPARE(m.Favorites(100, 0), QStringLiteral("Last"));
    QCOMPARE(m.Favorites(100, 1), QStringLiteral("1_z,"));
    QStringList rows;
    for (int i = 0; i < m.PopupMenu_Fav->RowCount(); ++i) rows << m.PopupMenu_Fav->RowText(i);
    // Default and Add New lead the menu, followed by the named lists in their order. List 0 gets
    // no second row for its own name, and the unnamed lists between give no row.
    QCOMPARE(rows, QStringList({"Default", "Add New", "Reds", "Blues, mostly", "Last"}));
    QCOMPARE(m.PopupMenu_Fav->SelectedRowIndex(), 0);
    QVERIFY(testenv::logLines().filter(QStringLiteral("lastRoom=3")).size() == 1);
  }

  void secretsGoToTheStoreOnly() {
    W_Main& m = w();
    const QString password = QStringLiteral("pw-only-in-the-store");
    const QString pin = QStringLiteral("4321");
    m.TextField_password->setText(password);
    m.TextField_PIN->setText(pin);
    m.SavePrefs();

    QCOMPARE(store->secrets.value(QStringLiteral("PVXpassword")), password);
    QCOMPARE(store->secrets.value(QStringLiteral("PVXpin")), pin);
    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), PrefsFile::LineCount);
    // The two lines are still there but empty. Dropping them would move every later line up and
    // break the fixed numbering.
    QCOMPARE(lines.at(PrefsFile::Password - 1), QString());
    QCOMPARE(lines.at(PrefsFile::Pin - 1), QString());
    // The whole file is searched, since checking the two lines alone would miss a copy of the
    // secret elsewhere.
    const QByteArray bytes = fileBytes(prefsPath());
    QVERIFY(!bytes.contains(password.toUtf8()));
    QVERIFY(!bytes.contains(pin.toUtf8()));
    const QString log = testenv::logLines().join(QLatin1Char('\n'));
    // Shows that the save did write to the log; on an empty log the two checks below would prove
    // nothing.
    QVERIFY(log.contains(QStringLiteral("SavePrefs starts")));
    QVERIFY(!log.contains(password));
    QVERIFY(!log.contains(pin));

    // Emptied fields delete the names; the next load leaves the PIN empty.
    m.TextField_password->setText(QString());
    m.TextField_PIN->setText(QString());
    m.SavePrefs();
    QVERIFY(!store->secrets.contains(QStringLiteral("PVXpassword")));
    QVERIFY(!store->secrets.contains(QStringLiteral("PVXpin")));
    // Both fields get a text that is in neither file nor store, which brings out the difference:
    // the load empties the PIN field but leaves the password field as it was typed.
    m.TextField_PIN->setText(QStringLiteral("5555"));
    m.TextField_password->setText(QStringLiteral("typed"));
    m.LoadPrefs();
    QCOMPARE(m.TextField_PIN->text(), QString());
    QCOMPARE(m.TextField_password->text(), QStringLiteral("typed"));  // no stored one: kept
  }

  // Takes a file with secrets on its own lines through a start. While BootFlag is on, the load
  // fills the fields and sets legacySecretsInFile, but neither the move nor a save changes
  // anything. With the flag off, migrateLegacySecrets puts both secrets into the store, rewrites
  // the file with those lines empty and the others kept, and clears legacySecretsInFile.
  void legacyFileMovesSecretsAfterStartUp() {
    W_Main& m = w();
    PrefsFile::Record legacy;
    legacy.userName = QStringLiteral("old user");
    legacy.password = QStringLiteral("legacy-pw");
    legacy.pin = QStringLiteral("9876");
    legacy.vat = QStringLiteral("21");
    writeRecord(legacy);

    App::instance().BootFlag = true;
    m.LoadPrefs();
    QCOMPARE(m.TextField_password->text(), QStringLiteral("legacy-pw"));
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("9876"));
    QVERIFY(m.legacySecretsInFile);
    // Nothing moves while the program is starting.
    m.migrateLegacySecrets();
    m.SavePrefs();
    QVERIFY(store->secrets.isEmpty());
    QCOMPARE(fileLines().at(PrefsFile::Password - 1), QStringLiteral("legacy-pw"));

    App::instance().BootFlag = false;
    m.migrateLegacySecrets();
    QCOMPARE(store->secrets.value(QStringLiteral("PVXpassword")), QStringLiteral("legacy-pw"));
    QCOMPARE(store->secrets.value(QStringLiteral("PVXpin")), QStringLiteral("9876"));
    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), PrefsFile::LineCount);
    QCOMPARE(lines.at(PrefsFile::Password - 1), QString());
    QCOMPARE(lines.at(PrefsFile::Pin - 1), QString());
    QCOMPARE(lines.at(PrefsFile::UserName - 1), QStringLiteral("old user"));
    QCOMPARE(lines.at(PrefsFile::Vat - 1), QStringLiteral("21"));
    QVERIFY(!m.legacySecretsInFile);

    // Once moved, a second call does nothing at all.
    const int calls = store->calls;
    // Cleared after the first move, so that an empty log and an unchanged call count belong to the
    // second call alone.
    testenv::clearLog();
    m.migrateLegacySecrets();
    QCOMPARE(store->calls, calls);
    QVERIFY(testenv::logLines().isEmpty());

    // And the next start reads them from the store.
    scramble();
    m.TextField_PIN->setText(QString());
    m.LoadPrefs();
    QCOMPARE(m.TextField_password->text(), QStringLiteral("legacy-pw"));
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("9876"));
    QVERIFY(!m.legacySecretsInFile);
  }

  void shortFileReadsMissingLinesAsEmpty_data() {
    // kept is the number of lines left in the file. With 2, just the header and the user name
    // remain; 215 ends exactly on the second room line, so that value has to be read without a
    // line end after it. The rows also cover all three kinds of line end.
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("2 lines LF") << 2 << "\n";
    QTest::newRow("8 lines CRLF") << 8 << "\r\n";
    QTest::newRow("120 lines CR") << 120 << "\r";
    QTest::newRow("215 lines LF") << 215 << "\n";
    QTest::newRow("216 lines CRLF") << 216 << "\r\n";
  }
  void shortFileReadsMissingLinesAsEmpty() {
    QFETCH(int, kept);
    QFETCH(QString, lineEnd);
    W_Main& m = w();
    PrefsFile::Record r;
    r.userName = QStringLiteral("short user");
    // The two room lines get different numbers, 5 here and 6 for the copy, so a mix-up of lastRoom
    // and RoomIndex would show.
    r.roomRow = QStringLiteral("5");
    r.vat = QStringLiteral("7");
    r.filterPublisher = QStringLiteral("P");
    r.roomRowCopy = QStringLiteral("6");
    writeRawFile(r.toLines().mid(0, kept).join(lineEnd).toUtf8());  // no final line end
    // Put in the store because the record leaves its own password and PIN empty; they have to
    // arrive however short the file is.
    store->secrets.insert(QStringLiteral("PVXpassword"), QStringLiteral("stored pw"));
    store->secrets.insert(QStringLiteral("PVXpin"), QStringLiteral("2468"));

    m.LoadPrefs();
    QCOMPARE(m.TextField_username->text(), QStringLiteral("short user"));
    QCOMPARE(m.TextField_password->text(), QStringLiteral("stored pw"));
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("2468"));
    // A missing line counts as an empty one, and each value has its own rule for that: lastRoom
    // becomes 0, VAT and publisher become empty, while RoomIndex keeps the 24 from scramble. With
    // 120 lines kept, for example, RoomIndex stays 24; with 215 it becomes 6.
    QCOMPARE(m.lastRoom, qint64(kept >= PrefsFile::RoomRow ? 5 : 0));
    QCOMPARE(m.TextField_VAT->text(), kept >= PrefsFile::Vat ? QStringLiteral("7") : QString());
    QCOMPARE(m.FilterPublisher, kept >= PrefsFile::FilterPublisher ? QStringLiteral("P") : QString());
    QCOMPARE(m.RoomIndex, qint64(kept >= PrefsFile::RoomRowCopy ? 6 : 24));
    QCOMPARE(m.Favorites(0, 0), QStringLiteral("Default"));
  }

  // The file has one value per line, so a break inside a value would push all later lines down.
  // Each break turns into one blank, and CR LF counts as a single break: "Studio\r\nSouth\rWing"
  // is saved as "Studio South Wing". A break at the end leaves a trailing blank, as in "Art ".
  void lineBreaksInsideValuesBecomeBlanks() {
    W_Main& m = w();
    m.TextField_username->setText(QStringLiteral("a\nb"));
    m.TextField_PVXprintedBy->setText(QStringLiteral("Studio\r\nSouth\rWing"));
    m.Favorites(3, 0) = QStringLiteral("two\nlines");
    m.Favorites(3, 1) = QStringLiteral("k1,\r\nk2,");
    m.TextField_VAT->setText(QStringLiteral("19"));
    m.FilterArtist = QStringLiteral("Art\n");
    m.SavePrefs();

    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), PrefsFile::LineCount);
    QCOMPARE(lines.at(PrefsFile::UserName - 1), QStringLiteral("a b"));
    QCOMPARE(lines.at(PrefsFile::PrintedBy - 1), QStringLiteral("Studio South Wing"));
    QCOMPARE(lines.at(PrefsFile::favouriteNameLine(3) - 1), QStringLiteral("two lines"));
    QCOMPARE(lines.at(PrefsFile::favouriteKeysLine(3) - 1), QStringLiteral("k1, k2,"));
    // The lines after them stay in their places.
    QCOMPARE(lines.at(PrefsFile::Vat - 1), QStringLiteral("19"));
    QCOMPARE(lines.at(PrefsFile::FilterArtist - 1), QStringLiteral("Art "));
    QCOMPARE(lines.at(PrefsFile::Units - 1), m.PopupMenu_Units->SelectedRowText());
  }

  void fileIsReadableByTheUserOnly() {
    W_Main& m = w();
    // An older file open to everyone is replaced by a private one.
    writeRawFile("PVXprefs\n");
    // Set explicitly, as the permissions of a newly made file depend on the umask of the process.
    QVERIFY(QFile::setPermissions(prefsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
    m.SavePrefs();
    const QFileDevice::Permissions p = QFileInfo(prefsPath()).permissions();
    QVERIFY(p & QFileDevice::ReadOwner);
    QVERIFY(p & QFileDevice::WriteOwner);
    // The unwanted bits are masked out and compared with none, instead of comparing p as a whole,
    // because Qt may also report the separate bits for the current user.
    QCOMPARE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                  QFileDevice::ExeOwner),
             QFileDevice::Permissions());
    // A new file too.
    QFile::remove(prefsPath());
    m.SavePrefs();
    QCOMPARE(QFileInfo(prefsPath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
  }

  void savingDoesNothingWhileBooting() {
    W_Main& m = w();
    App::instance().BootFlag = true;
    m.TextField_PIN->setText(QStringLiteral("1111"));
    // init has removed the file, so any file found below was written by this save; the call count
    // shows that the store was left alone as well.
    const int calls = store->calls;
    m.SavePrefs();
    QVERIFY(!QFile::exists(prefsPath()));
    QCOMPARE(store->calls, calls);
    QVERIFY(testenv::logLines().filter(QStringLiteral("SavePrefs starts")).isEmpty());
  }

  void unitsFollowTheCurrencySymbol_data() {
    // Row 1 is expected for a symbol that is exactly the dollar or the pound sign, row 0 for
    // everything else. Canada gives 1 because its symbol is a plain "$", while "US$" gives 0, so
    // the whole symbol is compared and not a part of it.
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("row");
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")).currencySymbol() << 1;
    QTest::newRow("en_GB") << QLocale(QStringLiteral("en_GB")).currencySymbol() << 1;
    QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE")).currencySymbol() << 0;
    QTest::newRow("nl_NL") << QLocale(QStringLiteral("nl_NL")).currencySymbol() << 0;
    QTest::newRow("ja_JP") << QLocale(QStringLiteral("ja_JP")).currencySymbol() << 0;
    QTest::newRow("en_CA") << QLocale(QStringLiteral("en_CA")).currencySymbol() << 1;
    QTest::newRow("C locale") << QLocale::c().currencySymbol() << 0;
    QTest::newRow("dollar") << "$" << 1;
    QTest::newRow("pound") << QString::fromUtf8("\xC2\xA3") << 1;
    QTest::newRow("euro") << QString::fromUtf8("\xE2\x82\xAC") << 0;
    QTest::newRow("US$") << "US$" << 0;
    QTest::newRow("empty") << "" << 0;
  }
  void unitsFollowTheCurrencySymbol() {
    QFETCH(QString, symbol);
    QFETCH(int, row);
    QCOMPARE(PrefsFile::unitsRowForCurrency(symbol), row);
  }

  // File and menu are both set against the expected row, so a load that followed the file or did
  // nothing would fail. With a system symbol of "$", for example, expected is 1, the file says
  // Metric, the menu starts on row 0, and the load has to move it to row 1.
  void unitsAreSetBeforeReadingAndLine211IsIgnored() {
    W_Main& m = w();
    PrefsFile::Record r;
    const int expected = PrefsFile::unitsRowForCurrency(QLocale::system().currencySymbol());
    r.units = expected == 0 ? QStringLiteral("Imperial") : QStringLiteral("Metric");
    writeRecord(r);
    m.PopupMenu_Units->SetSelectedRowIndex(1 - expected);
    m.LoadPrefs();
    QCOMPARE(m.PopupMenu_Units->SelectedRowIndex(), expected);
    const QRegularExpression line(
        QStringLiteral(" : Units set to %1$").arg(m.PopupMenu_Units->RowText(expected)));
    QCOMPARE(testenv::logLines().filter(line).size(), 1);
  }

  void lineNumbers_data() {
    // The number at the start of the line counts: blanks before it are skipped, text after it is
    // ignored, and a fraction is cut towards zero, so "-2.9" gives -2. An e without digits is not
    // part of the number, so "5e" gives 5. A line without a number gives 0.
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("number");
    QTest::newRow("3") << "3" << qint64(3);
    QTest::newRow("-1") << "-1" << qint64(-1);
    QTest::newRow("2.9") << "2.9" << qint64(2);
    QTest::newRow("-2.9") << "-2.9" << qint64(-2);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("blanks first") << "  7" << qint64(7);
    QTest::newRow("trailing text") << "12abc" << qint64(12);
    QTest::newRow("plus") << "+4" << qint64(4);
    QTest::newRow("exponent") << "1e3" << qint64(1000);
    QTest::newRow("lone e") << "5e" << qint64(5);
    QTest::newRow("fraction only") << ".5" << qint64(0);
    QTest::newRow("point last") << "5." << qint64(5);
    QTest::newRow("comma") << "3,7" << qint64(3);
    QTest::newRow("out of range") << "1e999" << qint64(0);  // as the number parser reads it
    QTest::newRow("out of range negative") << "-1e999" << qint64(0);
    // Twenty nines are still an ordinary floating-point value, but larger than a qint64 can hold
    // (about 9.2e18), so the result stops at the limit on either side. "1e999" is too large even
    // for a double and gives 0 instead.
    QTest::newRow("beyond 64 bits negative") << "-99999999999999999999" << std::numeric_limits<qint64>::min();
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << std::numeric_limits<qint64>::max();
    QTest::newRow("tiny") << "1e-999" << qint64(0);
  }
  void lineNumbers() {
    QFETCH(QString, line);
    QFETCH(qint64, number);
    QCOMPARE(PrefsFile::lineNumber(line), number);
  }

  void roomRowsFromTheFile() {
    W_Main& m = w();
    PrefsFile::Record r;
    r.roomRow = QStringLiteral("2.9");
    writeRecord(r);
    // A number that neither scramble nor the file contains, so finding it after the load proves
    // that the empty second room line left RoomIndex alone.
    m.RoomIndex = 11;
    m.LoadPrefs();
    QCOMPARE(m.lastRoom, qint64(2));
    QCOMPARE(m.RoomIndex, qint64(11));  // empty line 215 keeps it

    r.roomRow.clear();
    writeRecord(r);
    testenv::clearLog();
    m.LoadPrefs();
    QCOMPARE(m.lastRoom, qint64(0));
    // The pattern ends right after the equals sign: the log shows the line's text, here empty,
    // although lastRoom itself has become 0.
    QVERIFY(testenv::logLines().filter(QRegularExpression(QStringLiteral(" : lastRoom=$"))).size() == 1);

    // No room selected is saved as -1.
    m.Popup_Rooms->SetSelectedRowIndex(-1);
    m.SavePrefs();
    QCOMPARE(fileLines().at(PrefsFile::RoomRow - 1), QStringLiteral("-1"));
    QCOMPARE(fileLines().at(PrefsFile::RoomRowCopy - 1), QStringLiteral("-1"));
    // Unlike an empty line, "-1" is a value, so this time RoomIndex is overwritten too.
    m.LoadPrefs();
    QCOMPARE(m.lastRoom, qint64(-1));
    QCOMPARE(m.RoomIndex, qint64(-1));
  }

  void printDate_data() {
    // The word true counts in any mix of case; other texts, yes and the empty line among them,
    // give false.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("value");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("empty") << "" << false;
  }
  void printDate() {
    QFETCH(QString, line);
    QFETCH(bool, value);
    PrefsFile::Record r;
    r.printDate = line;
    writeRecord(r);
    // Starts from the opposite value, so the load has to change the box to pass.
    w().CheckBox_PrintDate->SetValue(!value);
    w().LoadPrefs();
    QCOMPARE(w().CheckBox_PrintDate->Value(), value);
  }

  void logo_data() {
    // OWN, TEXT and JPEG are marks which logo() replaces with real paths, creating the last two
    // files on the way. An empty line quietly takes the built-in picture; a path that gives no PNG
    // takes it too, but leaves one message in the log.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ownLogo");
    QTest::addColumn<bool>("complaint");
    QTest::newRow("own PNG") << QStringLiteral("OWN") << true << false;
    QTest::newRow("empty line") << QString() << false << false;
    QTest::newRow("file gone") << QStringLiteral("/nonexistent/logo.png") << false << true;
    QTest::newRow("not a PNG") << QStringLiteral("TEXT") << false << true;
    QTest::newRow("JPEG named png") << QStringLiteral("JPEG") << false << true;
  }
  void logo() {
    QFETCH(QString, line);
    QFETCH(bool, ownLogo);
    QFETCH(bool, complaint);
    W_Main& m = w();
    if (line == QLatin1String("OWN")) line = logoPng;
    if (line == QLatin1String("TEXT")) {
      line = resources.filePath(QStringLiteral("notes.png"));
      // f is closed at the end of this block, which writes its buffer out before LoadPrefs opens
      // the file.
      QFile f(line);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("not a picture");
    }
    if (line == QLatin1String("JPEG")) {
      line = resources.filePath(QStringLiteral("photo.png"));
      // The format is named explicitly, so JPEG data ends up under a .png name. The load has to
      // turn it down by its content, not by its ending.
      QVERIFY(solid({5, 5}, Qt::green).save(line, "JPG"));
    }
    PrefsFile::Record r;
    r.logoPath = line;
    r.vat = QStringLiteral("8");
    r.pin = QString();
    writeRecord(r);
    store->secrets.insert(QStringLiteral("PVXpin"), QStringLiteral("3141"));
    m.LoadPrefs();

    const QString builtIn = QDir::toNativeSeparators(resources.filePath(QStringLiteral("Popup_image.png")));
    QCOMPARE(m.CertLogoPath, ownLogo ? line : builtIn);
    QVERIFY(!m.CertLogoImage.isNull());
    if (ownLogo) {
      QCOMPARE(m.CertLogoImage.pixelColor(0, 0), QColor(Qt::blue));
    } else {
      // The built-in picture with its mask: the left half hidden.
      QCOMPARE(m.CertLogoImage.size(), QSize(8, 4));
      QCOMPARE(qAlpha(m.CertLogoImage.pixel(1, 1)), 0);
      QCOMPARE(qAlpha(m.CertLogoImage.pixel(6, 1)), 255);
    }
    QCOMPARE(testenv::logLines().filter(QStringLiteral("Could not open PNG")).size(), complaint ? 1 : 0);
    // Reading goes on after the logo.
    QCOMPARE(m.TextField_VAT->text(), QStringLiteral("8"));
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("3141"));
  }

  // Without a file the load sets the units and the built-in logo and leaves the rest as it was.
  // Even the PIN waiting in the store is not fetched: the field keeps 0000 and not 3141. The
  // favourites menu stays empty, without its two fixed rows.
  void noFileTakesOnlyTheBuiltInLogo() {
    W_Main& m = w();
    m.TextField_PIN->setText(QStringLiteral("0000"));
    store->secrets.insert(QStringLiteral("PVXpin"), QStringLiteral("3141"));
    m.LoadPrefs();
    QCOMPARE(m.CertLogoPath, QDir::toNativeSeparators(resources.filePath(QStringLiteral("Popup_image.png"))));
    QVERIFY(!m.CertLogoImage.isNull());
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("0000"));
    QCOMPARE(m.lastRoom, qint64(77));
    QCOMPARE(m.RoomIndex, qint64(24));
    QCOMPARE(m.TextField_VAT->text(), QStringLiteral("99"));
    QCOMPARE(m.PopupMenu_Fav->RowCount(), 0);
    QVERIFY(testenv::logLines().filter(QStringLiteral("lastRoom=")).isEmpty());
    QVERIFY(!testenv::logLines().filter(QStringLiteral("Units set to")).isEmpty());
  }

  // A pipe would hold the opening until someone writes into it.
  void notAFileIsReadAsMissing_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("folder") << "folder";
  }

  void notAFileIsReadAsMissing() {
    QFETCH(QString, kind);
    W_Main& m = w();
    const QByteArray path = QFile::encodeName(prefsPath());
    // Both calls return 0 on success. The path has to be free at this point, which init sees to by
    // removing the file.
    QCOMPARE(kind == "pipe" ? ::mkfifo(path.constData(), 0600) : ::mkdir(path.constData(), 0700), 0);
    // init removes the path with QFile::remove, which does not delete a folder, so the entry is
    // taken away here, also when a failed check returns early. Being declared before the releaser,
    // the guard runs after the releaser is gone.
    const auto removeIt =
        qScopeGuard([&] { kind == "pipe" ? QFile::remove(prefsPath()) : QDir().rmdir(prefsPath()); });
    // Has to stand ready before LoadPrefs; the count of 0 afterwards shows that the load came back
    // without being released from the pipe.
    PipeReleaser releaser(prefsPath());
    m.LoadPrefs();
    QCOMPARE(releaser.released(), 0);
    QCOMPARE(m.CertLogoPath, QDir::toNativeSeparators(resources.filePath(QStringLiteral("Popup_image.png"))));
    QVERIFY(!m.CertLogoImage.isNull());
    QCOMPARE(m.TextField_username->text(), QStringLiteral("stale user"));
    QCOMPARE(m.lastRoom, qint64(77));
    QCOMPARE(m.PopupMenu_Fav->RowCount(), 0);
    QCOMPARE(testenv::logTexts().filter(QStringLiteral("Prefs is not a file: read as missing")).size(), 1);
    QVERIFY(testenv::logLines().filter(QStringLiteral("lastRoom=")).isEmpty());
  }

  // Covers names that match the default list. In the first load, list 2 is called "default": its
  // name and keys stay in Favorites, but the menu gives it no row, since the comparison ignores
  // case. In the second, list 0 is called "Renamed", which gives four rows: Default, Add New,
  // Renamed, Greens.
  void favouritesRows() {
    W_Main& m = w();
    PrefsFile::Record r;
    r.favourites[0].first = QStringLiteral("Default");
    r.favourites[2].first = QStringLiteral("default");
    r.favourites[2].second = QStringLiteral("1_a,");
    r.favourites[3].first = QStringLiteral("Greens");
    writeRecord(r);
    m.LoadPrefs();
    QStringList rows;
    for (int i = 0; i < m.PopupMenu_Fav->RowCount(); ++i) rows << m.PopupMenu_Fav->RowText(i);
    QCOMPARE(rows, QStringList({"Default", "Add New", "Greens"}));
    QCOMPARE(m.Favorites(2, 0), QStringLiteral("default"));
    QCOMPARE(m.Favorites(2, 1), QStringLiteral("1_a,"));
    QCOMPARE(m.Favorites(0, 0), QStringLiteral("Default"));
    QCOMPARE(m.PopupMenu_Fav->SelectedRowIndex(), 0);

    // Any other name in list 0 is a row like the rest, and list 0 is still
    // named after the default list.
    r.favourites[0].first = QStringLiteral("Renamed");
    writeRecord(r);
    m.LoadPrefs();
    QCOMPARE(m.PopupMenu_Fav->RowCount(), 4);
    QCOMPARE(m.PopupMenu_Fav->RowText(2), QStringLiteral("Renamed"));
    QCOMPARE(m.Favorites(0, 0), QStringLiteral("Default"));
  }

  void filters_data() {
    QTest::addColumn<QString>("publisherLine");
    QTest::addColumn<QString>("artistLine");
    QTest::newRow("both stored") << "Pub"
                                 << "Art";
    QTest::newRow("publisher free") << ""
                                    << "Art";
    QTest::newRow("artist free") << "Pub"
                                 << "";
    QTest::newRow("both free") << ""
                               << "";
  }
  void filters() {
    QFETCH(QString, publisherLine);
    QFETCH(QString, artistLine);
    W_Main& m = w();
    // Both texts have to be gone after the load, whether the line holds a value or is empty.
    m.FilterPublisher = QStringLiteral("kept P");
    m.FilterArtist = QStringLiteral("kept A");
    {
      // Arranged without the filter handlers, which would refuse to pin
      // with no publisher or artist chosen.
      const QSignalBlocker pubBlock(m.CheckBox_PubFilter), artBlock(m.CheckBox_ArtistFilter);
      m.CheckBox_PubFilter->SetValue(false);
      m.CheckBox_ArtistFilter->SetValue(false);
    }
    // Hidden beforehand, so a control that is shown afterwards was opened by the load. The checks
    // use isHidden, because isVisible also depends on the parent window being on screen.
    for (QWidget* c :
         {static_cast<QWidget*>(m.PopupMenu_Publishers), static_cast<QWidget*>(m.Label_PublisherSearch),
          static_cast<QWidget*>(m.PopupMenu_ArtistSearch), static_cast<QWidget*>(m.Label_ArtistSearch)})
      c->hide();
    PrefsFile::Record r;
    r.filterPublisher = publisherLine;
    r.filterArtist = artistLine;
    writeRecord(r);
    m.LoadPrefs();

    const bool pubFree = publisherLine.isEmpty();
    const bool artFree = artistLine.isEmpty();
    // An empty line checks the box, and the checked box opens the filter.
    QCOMPARE(m.FilterPublisher, pubFree ? QString() : publisherLine);
    QCOMPARE(m.CheckBox_PubFilter->Value(), pubFree);
    QCOMPARE(!m.PopupMenu_Publishers->isHidden(), pubFree);
    QCOMPARE(!m.Label_PublisherSearch->isHidden(), pubFree);
    QCOMPARE(m.FilterArtist, artFree ? QString() : artistLine);
    QCOMPARE(m.CheckBox_ArtistFilter->Value(), artFree);
    QCOMPARE(!m.PopupMenu_ArtistSearch->isHidden(), artFree);
    QCOMPARE(!m.Label_ArtistSearch->isHidden(), artFree);
  }

  // The store refuses everything: the secrets stay in memory for the run,
  // never in the file or the log.
  void unavailableStoreKeepsSecretsOutOfFileAndLog() {
    W_Main& m = w();
    store->failing = true;
    m.TextField_password->setText(QStringLiteral("pw-kept-in-memory"));
    m.TextField_PIN->setText(QStringLiteral("8642"));
    m.SavePrefs();
    QCOMPARE(fileLines().size(), PrefsFile::LineCount);
    QCOMPARE(fileLines().at(PrefsFile::Password - 1), QString());
    QCOMPARE(fileLines().at(PrefsFile::Pin - 1), QString());
    const QString log = testenv::logLines().join(QLatin1Char('\n'));
    // The message gives the name of the secret, while its value must not appear; the two checks
    // further down look for the values.
    QVERIFY(log.contains(QStringLiteral("could not store PVXpassword")));
    QVERIFY(log.contains(QStringLiteral("could not store PVXpin")));
    QVERIFY(!log.contains(QStringLiteral("pw-kept-in-memory")));
    QVERIFY(!log.contains(QStringLiteral("8642")));

    // The fields are emptied while the store still refuses, so the values that come back can have
    // come from neither the fields, the file nor the store.
    m.TextField_password->setText(QString());
    m.TextField_PIN->setText(QString());
    m.LoadPrefs();
    QCOMPARE(m.TextField_password->text(), QStringLiteral("pw-kept-in-memory"));
    QCOMPARE(m.TextField_PIN->text(), QStringLiteral("8642"));
  }

  // A store that could not be read at the start must not lose its secrets
  // to the first save of the (then empty) fields.
  void unreadableSecretsAreNotDeleted() {
    // A fresh store stands for a restarted program. install hands back the one in use, which is
    // held in previous and installed again at the end, because the member store still points to
    // it.
    auto fresh = std::make_unique<InMemoryCredentialStore>();
    InMemoryCredentialStore* restarted = fresh.get();
    auto previous = CredentialStore::install(std::move(fresh));
    restarted->secrets.insert(QStringLiteral("PVXpassword"), QStringLiteral("still here"));
    restarted->secrets.insert(QStringLiteral("PVXpin"), QStringLiteral("1357"));
    restarted->failing = true;

    W_Main& m = w();
    writeRecord(PrefsFile::Record());
    m.TextField_password->setText(QString());
    m.LoadPrefs();
    QCOMPARE(m.TextField_password->text(), QString());
    QCOMPARE(m.TextField_PIN->text(), QString());

    // The store works again and the fields are empty. Such a save would normally delete both
    // names, as secretsGoToTheStoreOnly shows; here it must not, because the load before could not
    // read them.
    restarted->failing = false;
    m.SavePrefs();
    QCOMPARE(restarted->secrets.value(QStringLiteral("PVXpassword")), QStringLiteral("still here"));
    QCOMPARE(restarted->secrets.value(QStringLiteral("PVXpin")), QStringLiteral("1357"));

    // A value typed in later is stored as usual.
    m.TextField_PIN->setText(QStringLiteral("2020"));
    // With a text in the field the stored PIN is replaced, from 1357 to 2020, so the protection
    // covers just the fields left empty.
    m.SavePrefs();
    QCOMPARE(restarted->secrets.value(QStringLiteral("PVXpin")), QStringLiteral("2020"));
    CredentialStore::install(std::move(previous));
  }

  void cleanupTestCase() {
    // Done while the temporary folder still exists, so the override no longer points to it when it
    // is deleted with this object.
    Folders::setResourcesOverride(QString());
    Pictures::reset();
  }
};

// The .moc file included below is needed because the Q_OBJECT class is declared in a .cpp file, so
// the code generated for it has to be compiled as part of this one.
TESSIVO_TEST_MAIN(PreferencesTest, App)
#include "tst_preferences.moc"
