#include "publisher/PublisherFactors.h"

#include "publisher/AnswerMarker.h"

namespace publisherfactors {

nlohmann::ordered_json requestBody(const QString& apiKey, const PublisherFactors& f) {
  // nlohmann writes a double that holds a whole number as 300.0.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["APIKey"] = apiKey.toStdString();
  body["FactorP"] = f.FactorP;
  body["CurrencyExchangeGBP"] = f.CurrencyExchangeGBP;
  body["CurrencyExchangeEUR"] = f.CurrencyExchangeEUR;
  body["CurrencyExchangeUSD"] = f.CurrencyExchangeUSD;
  body["CostValue"] = f.CostValue;
  body["CostUnit"] = f.CostUnit;
  body["FixedCostValue"] = f.FixedCostValue;
  body["PremiumFactor"] = f.PremiumFactor;
  return body;
}

bool succeeded(const QString& answer) {
  return answermarker::holdsWord(answer, QStringLiteral("Success"));
}

}  // namespace publisherfactors
