/*
 * Builds the address of the rates request and turns the answer into an Update. readAnswer checks
 * the base before the rates and gives up at the first problem, returning a refusal that carries
 * only its reason.
 */
#include "printing/ExchangeRates.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Exceptions.h"
#include "platform/InstallationSettings.h"
#include "platform/NumberText.h"
#include "platform/json/Read.h"
#include "service/ServiceCall.h"

namespace exchangerates {

using Json = nlohmann::ordered_json;

QString requestUrl() {
  return requestUrl(InstallationSettings::value(QStringLiteral("rates/url")));
}

// Trailing slashes go, so that the path joins with a single one.
QString requestUrl(const QString& serviceAddress) {
  QString base = serviceAddress.trimmed();
  if (base.isEmpty()) return {};
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QStringLiteral("/api/latest");
}

namespace {

Update refused(const QString& problem) {
  Update refusal;
  refusal.usable = false;
  refusal.problem = problem;
  return refusal;
}

// An empty result means no problem, which includes a currency that is absent; out then stays
// empty.
std::optional<QString> rateProblem(const Json& rates, const char* currency, std::optional<double>& out) {
  if (!rates.contains(currency)) return std::nullopt;
  const Json& v = rates.at(currency);
  // NaN stands in for anything that is no number, so the finite test below refuses the text "0.85"
  // as well. The test for zero or less would not catch NaN.
  const double rate = v.is_number() ? v.get<double>() : std::numeric_limits<double>::quiet_NaN();
  if (!std::isfinite(rate) || rate <= 0)
    return QStringLiteral("Exchange rates not updated: %1 rate is %2")
        .arg(QLatin1String(currency), QString::fromStdString(v.dump()));
  out = rate;
  return std::nullopt;
}

}  // namespace

Update readAnswer(const QByteArray& body) {
  if (percentDecode(body).trimmed().isEmpty()) return {};
  Json answer;
  try {
    // Read as every service answer is: an encoded quote never reshapes it.
    answer = parseServiceAnswer(body, true);
  } catch (const JSONException&) {
    return refused(QStringLiteral("Exchange rates not updated: the answer is not a JSON object"));
  }

  Update u;
  if (answer.contains("base")) {
    // Only a base that is present and differs is refused; without one the rates are still read,
    // but euroBase stays false.
    if (json::text(answer.at("base")).compare(QLatin1String("EUR"), Qt::CaseInsensitive) != 0)
      return refused(QStringLiteral("No euro base: not updating exchange rates"));
    u.euroBase = true;
    if (answer.contains("date")) u.date = json::text(answer.at("date"));
  }
  if (answer.contains("rates")) {
    const Json& rates = answer.at("rates");
    if (!rates.is_object())
      return refused(QStringLiteral("Exchange rates not updated: rates is not an object"));
    if (auto p = rateProblem(rates, "GBP", u.gbp)) return refused(*p);
    // A bad USD rate also discards a GBP rate already read, because refused() starts from a fresh
    // Update.
    if (auto p = rateProblem(rates, "USD", u.usd)) return refused(*p);
  }
  return u;
}

QString rateText(double rate) {
  return NumberText::Str(rate);
}

}  // namespace exchangerates
