#pragma once
#include <QString>
#include <nlohmann/json.hpp>

namespace businessdefaults {

// The business whose defaults are asked for is fixed: "9", as a text.
nlohmann::ordered_json requestBody(const QString& apiKey);

}  // namespace businessdefaults
