/*
 * Looks up members and elements of parsed JSON and converts loosely typed values to text, numbers
 * and Booleans. Failed lookups throw, while most conversions fall back to an empty text, 0 or
 * false; strictNumber throws instead. countedList builds on the lookups and pairs an answer's
 * count with its array, so that callers can walk only the entries both have.
 */
#include "platform/json/Read.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Exceptions.h"
#include "platform/TextCut.h"

namespace json {

bool has(const ojson& object, const char* name) {
  return object.is_object() && object.contains(name);
}

// The reference points into the object, which must outlive it. A member holding null counts as
// present.
const ojson& member(const ojson& object, const char* name) {
  if (!object.is_object()) throw KeyNotFoundException(std::string("Key not found: ") + name);
  const auto it = object.find(name);
  if (it == object.end()) throw KeyNotFoundException(std::string("Key not found: ") + name);
  return *it;
}

const ojson& element(const ojson& array, std::size_t index) {
  if (!array.is_array() || index >= array.size())
    throw OutOfBoundsException("Index " + std::to_string(index) + " out of bounds");
  return array[index];
}

QString text(const ojson& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_null()) return QString();
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
  return QString::fromStdString(value.dump());
}

// Strings take the path that converts only the bytes needed; other values go through text(), which
// gives "True" where shortText would give "true".
QString shownText(const ojson& value) {
  if (value.is_string()) return shortText(value, kMaxShownChars);
  return textcut::toChars(text(value), kMaxShownChars);
}

QString shortText(const ojson& value, int maxChars) {
  if (value.is_null()) return {};
  // Values from parse() are never deeper than kMaxDepth, so writing one out is
  // bounded by its size, which the answer's size limit bounds in turn.
  const std::string dumped = value.is_string() ? std::string() : value.dump();
  const std::string& s = value.is_string() ? value.get_ref<const std::string&>() : dumped;
  // Four bytes per character at most: no need to convert more than that.
  const size_t bytes = std::min(s.size(), size_t(std::max(0, maxChars)) * 4 + 4);
  // The byte cut may split the last character. For maxChars 100 it keeps up to 404 bytes, at least
  // 100 whole characters before a split one, so the damaged end falls to this second cut.
  return textcut::toChars(QString::fromUtf8(s.data(), qsizetype(bytes)), maxChars);
}

qint64 integer(const ojson& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_unsigned()) return qint64(value.get<quint64>());
  if (value.is_number_float()) {
    // Converting a double outside the range is undefined: clamp first.
    const double d = value.get<double>();
    // Clamping would let a NaN through to the conversion. Finite values lose their fraction
    // towards zero: 2.9 gives 2, -2.9 gives -2.
    if (!std::isfinite(d)) return 0;
    constexpr double limit = 9223372036854774784.0;  // largest double below 2^63
    return qint64(std::clamp(d, -limit, limit));
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) {
    // The leading number of the text, 0 when there is none.
    const QString t = QString::fromStdString(value.get<std::string>()).trimmed();
    // "12 pieces" gives 12 and "-5.7" gives -5. A lone sign, or more digits than a qint64 holds,
    // fails to convert and gives 0.
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+'))) ++end;
    while (end < t.size() && t[end].isDigit()) ++end;
    return t.left(end).toLongLong();
  }
  return 0;
}

// Among texts only "true" in any case counts, so the text "1" is false although the number 1 is
// true.
bool boolean(const ojson& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string())
    return QString::fromStdString(value.get<std::string>())
               .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  return false;
}

double strictNumber(const ojson& value) {
  if (value.is_number()) return value.get<double>();
  // Short values as written; a list or a long text only in part.
  const bool small =
      !value.is_structured() && !(value.is_string() && value.get_ref<const std::string&>().size() > 100);
  throw JSONException("not a number: " + (small ? value.dump() : shortText(value, 100).toStdString()));
}

// The list keeps a pointer into the answer, so the answer must outlive it. A missing or non-array
// member leaves the pointer null, and listed() and take() then give 0.
CountedList countedList(const ojson& answer, const char* name) {
  CountedList list;
  list.count = integer(member(answer, "Count"));
  if (has(answer, name) && answer.at(name).is_array()) list.array = &answer.at(name);
  return list;
}

// Only a count beyond the array is reported: 5 counted with 3 listed gives a text, 2 counted with
// 3 listed does not.
QString countMismatch(const char* name, const CountedList& list) {
  if (!list.array || list.count <= list.listed()) return {};
  return QStringLiteral("%1 answer counts %2 but lists %3")
      .arg(QString::fromLatin1(name))
      .arg(list.count)
      .arg(list.listed());
}

QString countedAnswerProblem(const ojson& answer) {
  if (!answer.is_object()) return QStringLiteral("the answer is no JSON object");
  if (!has(answer, "Count")) return QStringLiteral("the answer has no Count");
  return {};
}

}  // namespace json
