/*
 * Searches a decoded answer for a marker standing as a separate word, and words the log line for
 * the outcome.
 */
#include "publisher/AnswerMarker.h"

namespace answermarker {

namespace {
bool wordCharacter(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}
}  // namespace

bool holdsWord(const QString& text, const QString& marker) {
  if (marker.isEmpty()) return false;
  // A hit inside a longer word does not end the search: in "Unsuccessful success" the hit at 2
  // fails, the one at 13 passes.
  for (int at = text.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(marker, at + 1, Qt::CaseInsensitive)) {
    const int end = at + int(marker.size());
    const bool startsWord = at == 0 || !wordCharacter(text.at(at - 1));
    const bool endsWord = end >= text.size() || !wordCharacter(text.at(end));
    if (startsWord && endsWord) return true;
  }
  return false;
}

QString outcomeLine(bool success, const QString& decodedAnswer) {
  return success ? QStringLiteral("Update success") : QStringLiteral("Update Failure: ") + decodedAnswer;
}

}  // namespace answermarker
