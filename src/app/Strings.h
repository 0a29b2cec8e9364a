#pragma once
#include <QString>
#include <QStringList>

// The table of user-interface texts. Keys are written as in the design,
// "Strings.Search"; the English text is returned, and a translation where
// the active language has one.
namespace Strings {
QString text(const QString& key);
bool contains(const QString& key);
QStringList keys();  // in table order
}  // namespace Strings
