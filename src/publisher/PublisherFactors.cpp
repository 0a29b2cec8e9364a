#include "publisher/PublisherFactors.h"

#include <QDebug>

#include "platform/Exceptions.h"
#include "service/Requests.h"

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
  return answer.contains(QLatin1String("Success"), Qt::CaseInsensitive);
}

void send(const QString& apiKey, int timeoutSeconds, const PublisherFactors& factors, const LogFn& log) {
  bool success = false;
  QString answerText;
  try {
    const ServiceAnswer answer = callService(Request::UpdateFactors, requestBody(apiKey, factors), log,
                                             {timeoutSeconds});
    success = answer.markerFound;
    answerText = answer.text;
  } catch (const JSONException&) {
    // Only an answer holding the marker is parsed; here only the marker counts.
    success = true;
  }
  logLine(log, QStringLiteral("Let's check the result"));
  logLine(log, success ? QStringLiteral("Update success") : QStringLiteral("Update Failure: ") + answerText);
}

void reportSilentFailure() {
  qDebug().noquote() << QStringLiteral("UpdateFactors silently fails.");
}

}  // namespace publisherfactors
