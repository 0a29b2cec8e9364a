#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Exceptions.h"
#include "platform/JsonParse.h"

// A pricing value of a service answer: only a JSON number is one, so that a
// stray text or null never turns into a price of 0.
inline double answerNumber(const nlohmann::ordered_json& value) {
  if (value.is_number()) return value.get<double>();
  // Short values as written; a list or a long text only in part.
  const bool small =
      !value.is_structured() && !(value.is_string() && value.get_ref<const std::string&>().size() > 100);
  throw JSONException("not a number: " +
                      (small ? value.dump() : jsonparse::shortText(value, 100).toStdString()));
}
