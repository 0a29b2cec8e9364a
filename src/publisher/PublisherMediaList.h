#pragma once
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/LogFn.h"
#include "platform/StringTable.h"
#include "printing/MediaList.h"

// The media that the signed-in publisher offers, with the publisher's own
// pricing per medium, behind the media pricing pop-up.
namespace publishermedia {

using Json = nlohmann::ordered_json;

// Columns of the publisher's media table.
enum Column {
  MediaID = 0,
  MediaName = 1,
  CostValue = 2,
  CostUnit = 3,
  FixedCostValue = 4,
  MediaFactor = 5,
  Premium = 6,
  Available = 7,
};

// The same list answer as the offered media; rows 0..stored-1 hold the media.
using Read = medialist::Read;

// Reads "Count" and the first min(Count, listed) media into the table from
// row 0 on, growing it as needed; each medium's row is written whole, then
// listed(name) runs for it. Logs as it goes. A medium with a missing member
// or a value of the wrong kind is left out with a log line; the others stay.
Read readMedia(const Json& answer, StringTable& table, const LogFn& log,
               const std::function<void(const QString& name)>& listed);

}  // namespace publishermedia
