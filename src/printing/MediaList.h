#pragma once
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/LogFn.h"
#include "platform/StringTable.h"

// The print media that the service offers this account: the request and the
// reading of its answer into the media table behind the media pop-up.
namespace medialist {

using Json = nlohmann::ordered_json;

// Columns of the media table.
enum Column { Profile = 0, Server = 1, MaxWidth = 2, WebName = 3, Queue = 4 };

struct Read {
  qint64 count = 0;      // the answer's "Count"
  bool hasList = false;  // "Medias" is an array
  qint64 listed = 0;     // its elements
  int stored = 0;        // rows 0..stored-1 of the table hold the offered media
};

// The answer's "Medias" list as both media answers give it: "Count" and the
// array. Logs the count and a count beyond the array, then runs each for
// the first min(Count, listed) entries with "Adding media" and its number.
// Throws KeyNotFoundException without a "Count".
Read walkMedias(const Json& answer, const LogFn& log, const std::function<void(const Json& medium)>& each);

// Reads "Count" and the first min(Count, listed) media into the table from
// row 0 on, growing it as needed, and logs as it goes. A medium without a
// server object or with an empty profile name is not offered. Throws on a
// missing member or a value of the wrong kind; rows written before stay.
Read readMedia(const Json& answer, StringTable& table, const LogFn& log);

}  // namespace medialist
