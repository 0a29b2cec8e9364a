#pragma once
// The preferences file Prefs: 216 positional text lines in UTF-8, one value a
// line, written whole. Widget-free: W_Main::LoadPrefs/SavePrefs move values
// between these records and the window.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

namespace PrefsFile {

constexpr int LineCount = 216;
constexpr int FavouriteLists = 101;  // list 0 is the default list

// Line numbers, counted from 1 as the file's table counts them.
enum Line : int {
  Header = 1,
  UserName = 2,
  Password = 3,  // written empty: the password lives in the credential store
  RoomRow = 4,
  PrintedBy = 5,
  PrintDate = 6,
  LogoPath = 7,
  PathLabel = 8,
  FirstFavourite = 9,  // name of list i on 9 + 2i, its keys on 10 + 2i
  Units = 211,
  Vat = 212,
  FilterPublisher = 213,
  FilterArtist = 214,
  RoomRowCopy = 215,
  Pin = 216,  // written empty: the PIN lives in the credential store
};

constexpr int favouriteNameLine(int list) {
  return FirstFavourite + 2 * list;
}
constexpr int favouriteKeysLine(int list) {
  return FirstFavourite + 2 * list + 1;
}

// The values of one file, by meaning.
struct Record {
  QString header = QStringLiteral("PVXprefs");
  QString userName;
  QString password;
  QString roomRow;
  QString printedBy;
  QString printDate;
  QString logoPath;
  QString pathLabel;
  std::array<std::pair<QString, QString>, FavouriteLists> favourites;  // name, keys
  QString units;
  QString vat;
  QString filterPublisher;
  QString filterArtist;
  QString roomRowCopy;
  QString pin;

  QStringList toLines() const;                        // exactly LineCount lines
  static Record fromLines(const QStringList& lines);  // missing lines read as empty
  bool operator==(const Record& o) const;
};

// A value as it may stand on one line: every CR LF, CR or LF becomes a blank,
// so a value can never shift the lines after it.
QString oneLine(const QString& value);

// Splits text at LF, CR LF or a lone CR; a final line end starts no line.
QStringList splitLines(const QString& text);

// Reads the file's lines; nothing, with *problem, when it cannot be opened
// or is no regular file (safeopen::openRegular).
std::optional<QStringList> readLines(const QString& path, QString* problem = nullptr);

// Writes the record's lines whole through a save file, so an interrupted
// save leaves the earlier file as it was. The file is readable by the user
// only. False when anything failed.
bool write(const QString& path, const Record& record);

// The leading number cut toward zero to an integer, kept within range.
qint64 lineNumber(const QString& text);

// The units row that a currency symbol suggests: 1 (Imperial) for "$" and
// "£", else 0 (Metric).
int unitsRowForCurrency(const QString& currencySymbol);

// ---- The two secrets (password, PIN) between the file and the credential store

// What is known of one secret, so that a save asks the store only for a
// change, and nothing from the file ever replaces what the store holds.
struct Secret {
  // What the store holds ("" none), as last read or written; nothing when
  // that is unknown this run (the store could not be read or refused).
  std::optional<QString> stored;
  // The field's text as the last load or store attempt left it.
  QString shown;
  // A value from the file that the store has not taken yet; the file keeps
  // it until the store has.
  QString fileLine;
};

// Exactly four digits: the only PIN a file line may carry.
bool isPin(const QString& text);

// What a load makes of one secret, from the file's line and the store's
// answer (stored: nothing when the read failed). The line is taken only when
// the store holds none for it or could not say (then it stays in the file
// for a later start to move), and a PIN line only when it is a PIN.
struct SecretLoad {
  Secret secret;                 // shown still to be set from the field
  std::optional<QString> field;  // the text the field takes; nothing: it keeps its own
};
SecretLoad loadSecret(bool pin, const QString& fileLine, const std::optional<QString>& stored);

// What a save does with a secret whose field now holds `field`.
enum class SecretAction { Keep, Store, Delete };
SecretAction secretAction(const Secret& secret, const QString& field);
// Notes the outcome of that action (ok: the store took it). A refused value
// is not offered again this run.
void noteSecretSaved(Secret& secret, const QString& field, SecretAction action, bool ok);

}  // namespace PrefsFile
