#include "platform/json/Write.h"

#include <cmath>

#include "platform/NumberText.h"

namespace json {

namespace {
constexpr qsizetype kMaxDecimals = 15;
}  // namespace

QString realText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("null");
  const QString shortest = NumberText::ShortestPlain(value, 1);
  const qsizetype point = shortest.indexOf(QLatin1Char('.'));
  if (shortest.size() - point - 1 <= kMaxDecimals) return shortest;
  // Only values below 100 have more decimals than that: the fixed pattern
  // rounds them to the fifteenth and drops the zeros it leaves.
  return NumberText::Format(value, QStringLiteral("-0.0##############"));
}

namespace {

void write(const nlohmann::ordered_json& v, std::string& out) {
  switch (v.type()) {
    case nlohmann::ordered_json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        out += nlohmann::ordered_json(it.key()).dump();
        out += ':';
        write(it.value(), out);
      }
      out += '}';
      break;
    }
    case nlohmann::ordered_json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : v) {
        if (!first) out += ',';
        first = false;
        write(element, out);
      }
      out += ']';
      break;
    }
    case nlohmann::ordered_json::value_t::number_float:
      out += realText(v.get<double>()).toStdString();
      break;
    default:
      // Texts (escaped), whole numbers, booleans and null as the JSON writer gives them.
      out += v.dump();
      break;
  }
}

}  // namespace

QByteArray dump(const nlohmann::ordered_json& value) {
  std::string out;
  write(value, out);
  return QByteArray::fromStdString(out);
}

}  // namespace json
