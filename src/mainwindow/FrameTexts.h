#pragma once
#include <QString>

#include "app/Strings.h"

// A text of the texts table, with its English default for as long as the
// table does not carry the key.
inline QString frameText(const char* key, const char* english) {
  const QString k = QString::fromLatin1(key);
  return Strings::contains(k) ? Strings::text(k) : QString::fromUtf8(english);
}
