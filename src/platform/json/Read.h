#pragma once
#include <QString>
#include <nlohmann/json.hpp>

// Reading members of a service answer the way the program reads JSON: names
// match exactly, a member read without a presence test must be there, and
// values convert between text, number and Boolean as a loose reader would.
// Failures are exceptions of the program's own tree.
namespace json {

using ojson = nlohmann::ordered_json;

bool has(const ojson& object, const char* name);
// The member; KeyNotFoundException when the object lacks it (or is no object).
const ojson& member(const ojson& object, const char* name);
// Element i of an array; OutOfBoundsException beyond the last one.
const ojson& element(const ojson& array, std::size_t index);

QString text(const ojson& value);  // strings as they are, numbers in decimal
// A text that is shown to the person (a name, a currency), as text() reads
// it but cut to kMaxShownChars characters: no one reads further, and every
// later paint would pay for the rest.
constexpr int kMaxShownChars = 1000;
QString shownText(const ojson& value);
// A value as one line of text: strings as they are, anything else written
// compactly; never longer than maxChars characters (cut on a character
// boundary).
QString shortText(const ojson& value, int maxChars);
qint64 integer(const ojson& value);  // numbers, numeric text, Booleans as 1/0
bool boolean(const ojson& value);    // Booleans, numbers (non-zero), "true"
// A pricing value: unlike integer(), only a JSON number is one, so that a
// stray text or null never turns into a price of 0. JSONException otherwise,
// naming the value (a list or a long text only in part).
double strictNumber(const ojson& value);

// A list answer: its "Count" and the array under a member. Only the entries
// both have are read; a count beyond the array reads what is there.
struct CountedList {
  qint64 count = 0;              // the answer's "Count"
  const ojson* array = nullptr;  // the member, when it is an array
  qint64 listed() const { return array ? qint64(array->size()) : 0; }
  qint64 take() const { return array ? qMax<qint64>(0, qMin(count, listed())) : 0; }
};
// KeyNotFoundException without a "Count".
CountedList countedList(const ojson& answer, const char* member);
// "<member> answer counts N but lists M" when the count exceeds the array,
// else empty.
QString countMismatch(const char* member, const CountedList& list);

// Why an answer cannot be a counted answer at all: empty when it is an object
// with a Count member.
QString countedAnswerProblem(const ojson& answer);

}  // namespace json
