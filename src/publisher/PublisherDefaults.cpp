#include "publisher/PublisherDefaults.h"

#include "platform/NumberText.h"
#include "publisher/AnswerNumber.h"
#include "service/JsonRead.h"

namespace publisherdefaults {

using namespace servicejson;

Json requestBody(const QString& apiKey) {
  Json body = Json::object();
  body["APIKey"] = apiKey.toStdString();
  return body;
}

int costUnitRow(qint64 code) {
  switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return -1;
  }
}

QString costValuePattern(qint64 code) {
  switch (code) {
    case 1: return QStringLiteral("##.000000");
    case 2: return QStringLiteral("##.000");
    case 3: return QStringLiteral("###.000");
    case 5: return QStringLiteral("####.00");
    case 6: return QStringLiteral("###.000");
    default: return {};
  }
}

QString twoDecimals(double value) {
  // The formatter writes a point; a comma would only come from a locale.
  QString s = NumberText::Format(value, QStringLiteral("###.00"));
  const int comma = s.indexOf(QLatin1Char(','));
  if (comma >= 0) s[comma] = QLatin1Char('.');
  return s;
}

std::optional<PublisherFactors> apply(const Json& answer, const Sink& sink) {
  PublisherFactors f;
  int found = 0;  // pricing values present
  auto numberField = [&](const char* name, Field field, double& out) {
    if (!has(answer, name)) return;
    out = answerNumber(answer.at(name));
    sink.setText(field, twoDecimals(out));
    ++found;
  };

  if (has(answer, "PublisherID")) sink.setText(Field::PublisherID, text(answer.at("PublisherID")));
  if (has(answer, "PublisherName")) sink.setText(Field::PublisherName, text(answer.at("PublisherName")));

  QString pattern;
  bool unitKnown = false;
  if (has(answer, "CostUnit")) {
    const qint64 code = integer(answer.at("CostUnit"));
    const int row = costUnitRow(code);
    if (row >= 0) {
      sink.selectCostUnitRow(row);
      pattern = costValuePattern(code);
      f.CostUnit = code;
      unitKnown = true;
    }
  }
  if (has(answer, "CostValue")) {
    f.CostValue = answerNumber(answer.at("CostValue"));
    // Without a known unit the plain number, still with a point.
    sink.setText(Field::CostValue,
                 NumberText::Format(f.CostValue, pattern.isEmpty() ? QStringLiteral("0.0##############") : pattern));
    ++found;
  }
  numberField("FixedCostValue", Field::FixedCostValue, f.FixedCostValue);
  numberField("PremiumFactor", Field::PremiumFactor, f.PremiumFactor);
  numberField("FactorP", Field::FactorP, f.FactorP);
  if (has(answer, "CurrencyCode")) sink.setText(Field::CurrencyCode, text(answer.at("CurrencyCode")));
  numberField("CurrencyExchangeGBP", Field::CurrencyExchangeGBP, f.CurrencyExchangeGBP);
  numberField("CurrencyExchangeUSD", Field::CurrencyExchangeUSD, f.CurrencyExchangeUSD);
  numberField("CurrencyExchangeEUR", Field::CurrencyExchangeEUR, f.CurrencyExchangeEUR);

  if (!unitKnown || found != 7) return std::nullopt;
  return f;
}

}  // namespace publisherdefaults
