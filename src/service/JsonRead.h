#pragma once
#include <QString>
#include <nlohmann/json.hpp>

// Reading members of a service answer the way the program reads JSON: names
// match exactly, a member read without a presence test must be there, and
// values convert between text, number and Boolean as a loose reader would.
// Failures are exceptions of the program's own tree.
namespace servicejson {

using ojson = nlohmann::ordered_json;

bool has(const ojson& object, const char* name);
// The member; KeyNotFoundException when the object lacks it (or is no object).
const ojson& member(const ojson& object, const char* name);
// Element i of an array; OutOfBoundsException beyond the last one.
const ojson& element(const ojson& array, std::size_t index);

QString text(const ojson& value);    // strings as they are, numbers in decimal
qint64 integer(const ojson& value);  // numbers, numeric text, Booleans as 1/0
bool boolean(const ojson& value);    // Booleans, numbers (non-zero), "true"

}  // namespace servicejson
