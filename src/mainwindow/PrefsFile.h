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

// Reads the file's lines; nothing when it cannot be opened.
std::optional<QStringList> readLines(const QString& path);

// Writes the record's lines whole through a save file, so an interrupted
// save leaves the earlier file as it was. The file is readable by the user
// only. False when anything failed.
bool write(const QString& path, const Record& record);

// The leading number cut toward zero to an integer, kept within range.
qint64 lineNumber(const QString& text);

// The units row that a currency symbol suggests: 1 (Imperial) for "$" and
// "£", else 0 (Metric).
int unitsRowForCurrency(const QString& currencySymbol);

}  // namespace PrefsFile
