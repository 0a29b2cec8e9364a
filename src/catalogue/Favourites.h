#pragma once
#include <QString>
#include <QStringList>

#include "platform/LogFn.h"
#include "platform/StringTable.h"

// The user's favourites lists, as the main window keeps them in `Favorites`:
// rows 0 to 100, column 0 a list's name (empty: the row is free), column 1
// its keys. Row 0 is the default list. A key list is every artwork key
// followed by one ",": "12_345,67_890,". The pop-up rows carry their table
// row as tag; the add-new row carries kAddNewTag.
namespace favourites {

constexpr int kNameColumn = 0;
constexpr int kKeysColumn = 1;
constexpr int kLastRow = 100;
// Row 100 comes only from a preferences file; new lists take rows 0 to 99.
constexpr int kLastNewRow = 99;
constexpr int kAddNewTag = -1;

// The artworks of a key list: the pieces before each ","; what follows the
// last "," is no key. An empty piece between two commas is a key too.
QStringList keysOf(const QString& keyList);
// keysOf(keyList).size(): 2 for "a,b,", 1 for "a,b", 0 for "".
int keyCount(const QString& keyList);
// Whole entries only: "12_3" is not in "12_34,".
bool containsKey(const QString& keyList, const QString& key);
QString withKey(const QString& keyList, const QString& key);
// Drops the first entry equal to key with its ","; unchanged when none is.
QString withoutKey(const QString& keyList, const QString& key);

// A typed name as it may stand on one line of the preferences file.
QString cleanName(const QString& typed);
// The name a new list gets: the cleaned name, or it followed by "_02",
// "_03"... while a name in taken (letter case ignored) equals it.
QString uniqueName(const QString& typed, const QStringList& taken);
// Names of the table's rows 1 to 100 that are not free.
QStringList listNames(const StringTable& table);
// The lowest free row from 0 to 99; -1 when there is none.
int freeRow(const StringTable& table);

// "Show (3 Items)": no singular form.
QString showCaption(const QString& showText, int count, const QString& itemsText);

// The record cache: one entry per key, "<key>=<record>". Rewrites the key's
// entry in place, or appends one. Logs "Already in LegendMemory: update" or
// "Adding to LegendMemory".
void remember(QStringList& memory, const QString& key, const QString& record, const LogFn& log);

}  // namespace favourites
