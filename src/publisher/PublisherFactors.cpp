/*
 * Carries the pricing factors from typed texts to the service. A caller passes the texts through
 * readFields and gives the result to send, which builds the body, makes the call and logs the
 * outcome. No state is kept between calls, so factors obtained elsewhere can be sent in the same
 * way.
 */
#include "publisher/PublisherFactors.h"

#include <QDebug>

#include "platform/NumberText.h"
#include "publisher/UpdateOutcome.h"
#include "service/Requests.h"

namespace publisherfactors {

PublisherFactors readFields(const FieldTexts& t) {
  using NumberText::ValDecimalComma;
  PublisherFactors f;
  f.FactorP = ValDecimalComma(t.factorP);
  f.CostValue = ValDecimalComma(t.costValue);
  // The fallback repeats the default of PublisherFactors::CostUnit, so the two must change
  // together.
  f.CostUnit = t.costUnit.value_or(5);
  f.FixedCostValue = ValDecimalComma(t.fixedCostValue);
  f.PremiumFactor = ValDecimalComma(t.premiumFactor);
  f.CurrencyExchangeGBP = ValDecimalComma(t.exchangeGBP);
  f.CurrencyExchangeUSD = ValDecimalComma(t.exchangeUSD);
  f.CurrencyExchangeEUR = ValDecimalComma(t.exchangeEUR);
  return f;
}

nlohmann::ordered_json requestBody(const QString& apiKey, const PublisherFactors& f) {
  // nlohmann writes a double that holds a whole number as 300.0.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["APIKey"] = apiKey.toStdString();
  body["FactorP"] = f.FactorP;
  body["CurrencyExchangeGBP"] = f.CurrencyExchangeGBP;
  body["CurrencyExchangeEUR"] = f.CurrencyExchangeEUR;
  body["CurrencyExchangeUSD"] = f.CurrencyExchangeUSD;
  body["CostValue"] = f.CostValue;
  // CostUnit is a qint64, so 5 is written as 5, while a CostValue of 5 is written as 5.0.
  body["CostUnit"] = f.CostUnit;
  body["FixedCostValue"] = f.FixedCostValue;
  body["PremiumFactor"] = f.PremiumFactor;
  return body;
}

bool succeeded(const QString& answer) {
  return containsMarkerWord(answer, QStringLiteral("Success"));
}

void send(const QString& apiKey, int timeoutSeconds, const PublisherFactors& factors, const LogFn& log) {
  logUpdateOutcome(callService(Request::UpdateFactors, requestBody(apiKey, factors), log, {timeoutSeconds}),
                   log);
}

void reportSilentFailure() {
  qDebug().noquote() << QStringLiteral("UpdateFactors silently fails.");
}

}  // namespace publisherfactors
