/*
 * Turns the filter values of the search page into the JSON body of one request. imageSearchBody
 * adds the members in a fixed order, which ordered_json keeps; a publisher, artist or category row
 * below 1 adds no member at all, and orientationValue settles the same for the orientation by
 * answering an empty string.
 */
#include "catalogue/SearchRequest.h"

#include <QStringList>

#include "catalogue/Paging.h"

namespace searchrequest {

using ojson = nlohmann::ordered_json;

QString orientationValue(int row) {
  switch (row) {
    case 1:
      return QStringLiteral("square");
    case 2:
      return QStringLiteral("horizontal");
    case 3:
      return QStringLiteral("vertical");
    default:
      return {};
  }
}

ojson imageSearchBody(const Filters& f) {
  ojson body = ojson::object();
  body["APIKey"] = f.apiKey.toStdString();
  // Publisher identifiers travel as decimal text inside a one-element array.
  if (f.publisherRow >= 1) body["PublisherID"] = ojson::array({std::to_string(f.publisherId)});
  if (f.artistRow >= 1) body["Artist"] = ojson::array({f.artist.toStdString()});
  if (f.categoryRow >= 1) body["Category"] = ojson::array({f.category.toStdString()});
  body["Start"] = paging::searchStart(f.firstPage, f.pageMemory, f.itemsPerPage);
  body["Quantity"] = f.itemsPerPage;
  body["Locale"] = f.locale.toStdString();
  body["webClient"] = 1;
  body["AllImages"] = f.isPublisher && f.showAll;
  // Every piece between commas goes as typed, empty pieces included.
  ojson keywords = ojson::array();
  // An empty keyword still splits into one empty piece, so the array is never empty; "sea,,sky"
  // gives three pieces.
  for (const QString& piece : f.keyword.split(QLatin1Char(','), Qt::KeepEmptyParts))
    keywords.push_back(piece.toStdString());
  body["Keyword"] = keywords;
  const QString orientation = orientationValue(f.orientationRow);
  if (!orientation.isEmpty()) body["Orientation"] = ojson::array({orientation.toStdString()});
  return body;
}

}  // namespace searchrequest
