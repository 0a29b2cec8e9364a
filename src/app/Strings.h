#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// The table of user-interface texts. Keys are written as in the design,
// "Strings.Search". Every lookup asks the active language (or the one given)
// for a translation and falls back to the English text; only English ships,
// so a translation is something added at run time or through Qt's own
// translators (context "Strings", source text = the key).
namespace Strings {
// The text of key for language; an empty language means the active one.
// A key that is not in the table gives an empty text.
QString text(const QString& key, const QString& language = QString());
// The same for a key written in the code: text("Strings.OK").
inline QString text(const char* key) {
  return text(QString::fromLatin1(key));
}
// The English text of key, as the table holds it.
QString english(const QString& key);
bool contains(const QString& key);
QStringList keys();  // in table order

// Translations: one table of texts by key per language. A key missing from a
// translation keeps its English text.
void setTranslation(const QString& language, const QHash<QString, QString>& texts);
void removeTranslation(const QString& language);
// The language used when a lookup names none; empty means English.
void setActiveLanguage(const QString& language);
QString activeLanguage();
}  // namespace Strings
