#pragma once
#include <QByteArray>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The one way the program parses JSON that comes from outside (the service,
// the translation service, exchange rates, lists inside answers). Every walk
// over a parsed value (copying, decoding, writing it out) goes down one call
// per level, so a value nested deeper than kMaxDepth is refused while it is
// read: a few hundred kilobytes of brackets would otherwise end the program
// on its stack.
namespace json {

using ojson = nlohmann::ordered_json;

constexpr int kMaxDepth = 64;

enum class Failure { None, Malformed, TooDeep };

// The parsed value, or a discarded one when the text is malformed or nested
// deeper than kMaxDepth arrays and objects; why, in *failure when given.
ojson parse(std::string_view text, Failure* failure = nullptr);
ojson parse(const QByteArray& text, Failure* failure = nullptr);

// "JSON parse error: nested deeper than 64 levels"
std::string tooDeepMessage();

}  // namespace json
