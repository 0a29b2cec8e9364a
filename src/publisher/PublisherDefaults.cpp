#include "publisher/PublisherDefaults.h"

#include <iterator>

#include "platform/NumberText.h"
#include "platform/json/Read.h"

namespace publisherdefaults {

using namespace json;

namespace {
// The cost units in the order of the cost-unit pop-up's rows, with the
// pattern of a cost value in that unit.
struct CostUnit {
  qint64 code;
  const char* pattern;
};
constexpr CostUnit kCostUnits[] = {
    {1, "##.000000"}, {2, "##.000"}, {3, "###.000"}, {5, "####.00"}, {6, "###.000"}};
}  // namespace

int costUnitRow(qint64 code) {
  for (int row = 0; row < int(std::size(kCostUnits)); ++row)
    if (kCostUnits[row].code == code) return row;
  return -1;
}

QString costValuePattern(qint64 code) {
  const int row = costUnitRow(code);
  return row < 0 ? QString() : QString::fromLatin1(kCostUnits[row].pattern);
}

// The platform formatter writes a point in every locale, so no comma needs
// turning into one.
QString twoDecimals(double value) {
  return NumberText::Format(value, QStringLiteral("###.00"));
}

std::optional<PublisherFactors> apply(const Json& answer, const Sink& sink) {
  PublisherFactors f;
  int found = 0;  // pricing values present
  auto numberField = [&](const char* name, Field field, double& out) {
    if (!has(answer, name)) return;
    out = strictNumber(answer.at(name));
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
    f.CostValue = strictNumber(answer.at("CostValue"));
    // Without a known unit the plain number, still with a point.
    sink.setText(
        Field::CostValue,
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
