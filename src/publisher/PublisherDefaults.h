#pragma once
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "publisher/PublisherFactors.h"

// The publisher's stored defaults, shown in the publisher pricing group.
namespace publisherdefaults {

using Json = nlohmann::ordered_json;

// The controls that the answer writes.
enum class Field {
  PublisherID,
  PublisherName,
  CostValue,
  FixedCostValue,
  PremiumFactor,
  FactorP,
  CurrencyCode,
  CurrencyExchangeGBP,
  CurrencyExchangeUSD,
  CurrencyExchangeEUR,
};

// Where the answer goes. Either call may throw (a control that is not
// there); the members applied before stay applied.
struct Sink {
  std::function<void(Field, const QString&)> setText;
  std::function<void(int row)> selectCostUnitRow;
};

// The row of the cost-unit pop-up for a cost unit code (rows 0..4 for 1, 2,
// 3, 5, 6), -1 for any other code.
int costUnitRow(qint64 code);
// The cost value's pattern for a code; empty for an unknown code.
QString costValuePattern(qint64 code);
// A number as the rate and factor fields show it: "###.00".
QString twoDecimals(double value);

// Applies the members present, in the order of the pricing group. Returns
// the pricing values when the answer held every one of them (a known cost
// unit included), so that they can be sent back unchanged. Throws on a
// value of the wrong kind; what was applied before stays.
std::optional<PublisherFactors> apply(const Json& answer, const Sink& sink);

}  // namespace publisherdefaults
