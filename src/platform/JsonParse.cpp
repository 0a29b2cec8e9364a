#include "platform/JsonParse.h"

namespace jsonparse {

namespace {
struct TooDeep {};
}  // namespace

ojson parse(std::string_view text, Failure* failure) {
  const ojson::parser_callback_t refuseDeep = [](int depth, ojson::parse_event_t event, ojson&) {
    if ((event == ojson::parse_event_t::object_start || event == ojson::parse_event_t::array_start) &&
        depth >= kMaxDepth)
      throw TooDeep{};
    return true;
  };
  Failure why = Failure::None;
  ojson value;
  try {
    value = ojson::parse(text.begin(), text.end(), refuseDeep, false);
    if (value.is_discarded()) why = Failure::Malformed;
  } catch (const TooDeep&) {
    value = ojson(ojson::value_t::discarded);
    why = Failure::TooDeep;
  }
  if (failure) *failure = why;
  return value;
}

ojson parse(const QByteArray& text, Failure* failure) {
  return parse(std::string_view(text.constData(), size_t(text.size())), failure);
}

std::string tooDeepMessage() {
  return "JSON parse error: nested deeper than " + std::to_string(kMaxDepth) + " levels";
}

QString cut(const QString& text, int maxChars) {
  if (maxChars < 0 || text.size() <= maxChars) return text;
  qsizetype n = maxChars;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

QString shortText(const ojson& value, int maxChars) {
  if (value.is_null()) return {};
  // Parsed values are never deeper than kMaxDepth, so writing one out is
  // bounded by its size, which the answer's size limit bounds in turn.
  const std::string dumped = value.is_string() ? std::string() : value.dump();
  const std::string& s = value.is_string() ? value.get_ref<const std::string&>() : dumped;
  // Four bytes per character at most: no need to convert more than that.
  const size_t bytes = std::min(s.size(), size_t(std::max(0, maxChars)) * 4 + 4);
  return cut(QString::fromUtf8(s.data(), qsizetype(bytes)), maxChars);
}

}  // namespace jsonparse
