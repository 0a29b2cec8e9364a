#pragma once
#include <QString>
#include <nlohmann/json.hpp>

// The body of the catalogue search ("/pvx/images"), built from what the
// Selection page shows. A filter whose pop-up stands on row 0 ("All") or on
// no row is left out.
namespace searchrequest {

struct Filters {
  QString apiKey;
  int publisherRow = -1;
  qint64 publisherId = 0;  // the selected publisher row's tag
  int artistRow = -1;
  QString artist;
  int categoryRow = -1;
  QString category;
  qint64 firstPage = 1;
  qint64 pageMemory = 0;
  qint64 itemsPerPage = 25;
  QString locale = QStringLiteral("en");
  bool isPublisher = false;
  bool showAll = false;  // the Preferences page's all-images box
  QString keyword;
  int orientationRow = 0;
};

// "square", "horizontal", "vertical" for rows 1 to 3; empty for any other row.
QString orientationValue(int row);

nlohmann::ordered_json imageSearchBody(const Filters& f);

}  // namespace searchrequest
