/*
 * Turns a caption and the size fields into the JSON of a price request, and the answer's numbers
 * into the label text. idsOfCaption comes first: requestBody copies publisher and image without
 * looking at ok, so the caller has to test it. readQuote checks only that the numbers are numbers;
 * their range is judged by usable, which label does not call.
 */
#include "printing/Price.h"

#include <cmath>

#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "platform/json/Read.h"
#include "printing/PrintFields.h"

namespace price {

ArtworkIds idsOfCaption(const QString& caption) {
  ArtworkIds ids;
  const int underscore = caption.indexOf(QLatin1Char('_'));
  if (underscore < 0) return ids;
  ids.ok = true;
  ids.publisher = caption.left(underscore);
  const QString rest = caption.mid(underscore + 1, 99);
  const int blank = rest.indexOf(QLatin1Char(' '));
  // "12_345  (Sunset)" leaves "345  (Sunset)" with its blank at 3, so the image is "345". Without
  // a blank (-1), or with one right after the underscore (0), the whole rest is kept.
  ids.image = blank >= 1 ? rest.left(blank) : rest;
  return ids;
}

Json requestBody(const QString& apiKey, const ArtworkIds& ids, const QString& profile,
                 const QString& widthText, const QString& heightText, bool metric) {
  Json body = Json::object();
  body["APIKey"] = apiKey.toStdString();
  body["PublisherID"] = ids.publisher.toStdString();
  body["ImageID"] = ids.image.toStdString();
  body["ProfileName"] = profile.toStdString();
  // Doubles: nlohmann writes 297 as 297.0.
  body["FrameWidth"] = printfields::millimetres(widthText, metric);
  body["FrameHeight"] = printfields::millimetres(heightText, metric);
  return body;
}

bool isRefusal(const QString& decodedAnswer) {
  // The entire text has to match, so a longer message holding one of these words does not count.
  // The first entry includes its quotation marks.
  for (const char* word : {"\"Unathorized\"", "Unauthorized", "Unathorised", "Unauthorised"})
    if (decodedAnswer.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
  return false;
}

namespace {
double number(const Json& answer, const char* name) {
  const Json& value = json::member(answer, name);
  // Integers and reals both pass; a number sent as a string throws.
  if (value.is_number()) return value.get<double>();
  throw JSONException(std::string("not a number: ") + name);
}
}  // namespace

bool Quote::usable() const {
  // The total is tested besides its parts because parts within the limit can exceed it together:
  // three times 4e11 is 1.2e12.
  for (const double v : {price, royalty, mediaCost, total()})
    if (!std::isfinite(v) || v < 0 || v > kMaxAmount) return false;
  return true;
}

Quote readQuote(const Json& answer) {
  Quote q;
  q.price = number(answer, "Price");
  q.royalty = number(answer, "Royalty");
  q.mediaCost = number(answer, "MediaCost");
  q.currency = json::shownText(json::member(answer, "Currency"));
  return q;
}

QString amount(double value) {
  return NumberText::Format(value, QStringLiteral("#####.00"));
}

QString label(const Quote& q, const QString& vatText, const QString& vatSuffix) {
  const double total = q.total();
  QString text = q.currency + QLatin1Char(' ') + amount(total);
  const double vat = printfields::number(vatText);
  if (vat == 0) return text;
  text += QStringLiteral(" + ") + NumberText::Str(vat) + vatSuffix + QStringLiteral(" = ") + q.currency +
          QLatin1Char(' ') + amount(vat / 100 * total + total);
  return text;
}

}  // namespace price
