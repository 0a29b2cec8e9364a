#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/LogFn.h"
#include "service/Requests.h"

// The artist and category filters of the Selection page: the request and
// the reading of the service's name lists.
namespace filterlists {

using Json = nlohmann::ordered_json;

enum class Kind { Artists, Categories };

// The fixed texts of one list's load.
struct Texts {
  Request request;     // the service request that fetches the list
  const char* member;  // the list member, also the answer's marker
  QString initLine;    // followed by the publisher identifier
  QString markerFailure;
  QString countPhrase;  // follows the count
  QString completion;
};
const Texts& texts(Kind kind);

struct NameList {
  qint64 count = 0;      // the answer's "Count"
  bool hasList = false;  // the list member is an array
  qint64 listed = 0;     // elements in that array
  QStringList names;     // the first min(count, listed) elements, as text
};

// Reads "Count" and the list member. Throws KeyNotFoundException without a
// "Count".
NameList readNameList(const Json& answer, const char* member);

// The log line of a Count that promises more names than the list holds;
// empty when it does not.
QString countMismatchLine(Kind kind, const NameList& list);

// One load of a list for the publisher shown in the log: the request, and
// the answer read and logged (the count, a count beyond the list, each name
// taken). No value when the answer lacks the list's marker (logged too).
// Throws as the service call and readNameList do.
std::optional<NameList> fetch(Kind kind, const QString& apiKey, qint64 publisher, const LogFn& log);

}  // namespace filterlists
