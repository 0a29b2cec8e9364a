/*
 * Shortens text counted in UTF-16 units: "a" plus an emoji, cut to 2, leaves "a".
 */
#include "platform/TextCut.h"

namespace textcut {

QString toChars(const QString& text, int maxChars) {
  if (maxChars < 0 || text.size() <= maxChars) return text;
  qsizetype n = maxChars;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

}  // namespace textcut
