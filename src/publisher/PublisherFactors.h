#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/LogFn.h"

// The publisher's pricing factors as the service stores them.
struct PublisherFactors {
  double FactorP = 0;
  double CurrencyExchangeGBP = 0;
  double CurrencyExchangeEUR = 0;
  double CurrencyExchangeUSD = 0;
  double CostValue = 0;
  qint64 CostUnit = 5;  // square metre when none is chosen
  double FixedCostValue = 0;
  double PremiumFactor = 0;
};

namespace publisherfactors {

// The pricing group's fields as typed, and the tag of the chosen cost-unit
// row (none when the pop-up has no row chosen).
struct FieldTexts {
  QString factorP, costValue, fixedCostValue, premiumFactor;
  QString exchangeGBP, exchangeUSD, exchangeEUR;
  std::optional<qint64> costUnit;
};
// The factors the fields hold, every number read by the one rule of the
// program's cost and size fields: a decimal comma is a point ("12,5" is
// 12.5). No unit chosen: square metres.
PublisherFactors readFields(const FieldTexts& texts);

// The update's body, members in the service's order; every real number is
// written with a point and at least one decimal, the cost unit as a whole
// number.
nlohmann::ordered_json requestBody(const QString& apiKey, const PublisherFactors& factors);

// Whether the update's decoded answer reports success: "Success" as a word
// of its own, any case.
bool succeeded(const QString& answer);

}  // namespace publisherfactors

namespace publisherfactors {

// Sends the factors to the service and logs the outcome. Failures of the
// request itself are raised to the caller.
void send(const QString& apiKey, int timeoutSeconds, const PublisherFactors& factors, const LogFn& log);

// What a failing update leaves on the system debug output.
void reportSilentFailure();

}  // namespace publisherfactors
