#pragma once
#include <QString>
#include <nlohmann/json.hpp>

// The price of the configured print: the request body, the reading of the
// answer and the text of the price label.
namespace price {

using Json = nlohmann::ordered_json;

// The artwork key at the start of a caption "12_345  (Sunset)": the
// publisher before the first "_", the image up to the first blank after it
// (at most 99 characters). ok is false without a "_": no artwork to price.
struct ArtworkIds {
  bool ok = false;
  QString publisher, image;
};
ArtworkIds idsOfCaption(const QString& caption);

// APIKey, PublisherID, ImageID, ProfileName, FrameWidth, FrameHeight (mm,
// real numbers), the sizes read as every reader of the size fields reads them.
Json requestBody(const QString& apiKey, const ArtworkIds& ids, const QString& profile,
                 const QString& widthText, const QString& heightText, bool metric);

// The whole decoded answer is one of the service's refusal words (any case).
bool isRefusal(const QString& decodedAnswer);

struct Quote {
  double price = 0, royalty = 0, mediaCost = 0;
  QString currency;
  double total() const { return (price + royalty) + mediaCost; }
  // Every part and the total an amount from 0 to kMaxAmount: anything else
  // (1e308, which the VAT turns into infinity, a negative price) is no price.
  bool usable() const;
  // Far above any print; below it a double still holds every cent exactly.
  static constexpr double kMaxAmount = 1e12;
};
// Price, Royalty and MediaCost must be numbers and Currency present;
// throws JSONException or KeyNotFoundException otherwise.
Quote readQuote(const Json& answer);

// An amount as the label and the log show it: "#####.00" (0.5 is ".50").
QString amount(double value);

// "EUR 100.00", then, for a VAT rate other than 0, " + 21% VAT = EUR 121.00".
// The rate is read from its text as the size fields are ("21,5" is 21.5)
// and shown as the number used. vatSuffix is the texts table's "% VAT".
QString label(const Quote& q, const QString& vatText, const QString& vatSuffix);

}  // namespace price
