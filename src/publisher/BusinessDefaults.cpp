/*
 * Builds the JSON request body from the caller's key and a fixed business number.
 */
#include "publisher/BusinessDefaults.h"

namespace businessdefaults {

nlohmann::ordered_json requestBody(const QString& apiKey) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["APIKey"] = apiKey.toStdString();
  body["BusinessID"] = "9";
  return body;
}

}  // namespace businessdefaults
