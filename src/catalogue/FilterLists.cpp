/*
 * Loads one of the two name filters, artists or categories, and logs the stages of the load. fetch
 * takes the request and wording from texts, sends the request and passes the answer to
 * readNameList; countMismatchLine then compares the announced count with the array. Nothing is
 * kept between calls, so the returned list belongs to the caller.
 */
#include "catalogue/FilterLists.h"

#include "platform/json/Read.h"
#include "service/Requests.h"

namespace filterlists {

// Both tables are built on the first call and live until the program ends, so a caller may hold on
// to the reference.
const Texts& texts(Kind kind) {
  // The double blank in the count phrases and the spelling of the
  // completion lines are the log's own.
  static const Texts artists{Request::Artists,
                             "Artists",
                             QStringLiteral("Artist init for publisher "),
                             QStringLiteral("Failed to find Artists"),
                             QStringLiteral(" artists in  this collection"),
                             QStringLiteral("PVX Artists init succesfully completed")};
  static const Texts categories{Request::Categories,
                                "Categories",
                                QStringLiteral("Category init for publisher "),
                                QStringLiteral("Failed to find Categories"),
                                QStringLiteral(" categories in  this collection"),
                                QStringLiteral("PVX Categories init succesfully completed")};
  return kind == Kind::Artists ? artists : categories;
}

NameList readNameList(const Json& answer, const char* member) {
  NameList list;
  const json::CountedList counted = json::countedList(answer, member);
  list.count = counted.count;
  list.hasList = counted.array != nullptr;
  list.listed = counted.listed();
  for (qint64 i = 0; i < counted.take(); ++i) list.names << json::text(counted.array->at(size_t(i)));
  return list;
}

QString countMismatchLine(Kind kind, const NameList& list) {
  // Only a count above the array's size is reported: count 5 with 3 elements gives a line, count 3
  // with 5 elements gives none.
  if (!list.hasList || list.count <= list.listed) return {};
  return QStringLiteral("%1 answer counts %2 but lists %3")
      .arg(QString::fromLatin1(texts(kind).member))
      .arg(list.count)
      .arg(list.listed);
}

std::optional<NameList> fetch(Kind kind, const QString& apiKey, qint64 publisher, const LogFn& log) {
  const Texts& t = texts(kind);
  // The publisher appears in the log line only; the request body is built from the API key alone.
  logLine(log, t.initLine + QString::number(publisher));
  const ServiceAnswer answer = callService(t.request, apiKeyBody(apiKey), log);
  if (!answer.markerFound) {
    logLine(log, t.markerFailure);
    return std::nullopt;
  }
  NameList list = readNameList(answer.json, t.member);
  logLine(log, QStringLiteral("There are ") + QString::number(list.count) + t.countPhrase);
  // An empty list is still a value, unlike the missing marker above, so callers can tell "no
  // names" from "no usable answer".
  if (list.count < 1) return list;
  if (const QString mismatch = countMismatchLine(kind, list); !mismatch.isEmpty()) logLine(log, mismatch);
  if (!list.hasList) return list;
  for (int i = 0; i < list.names.size(); ++i)
    logLine(log, kind == Kind::Artists ? QStringLiteral("Adding Artist ") + QString::number(i + 1) +
                                             QStringLiteral(": ") + list.names.at(i)
                                       : QStringLiteral("Adding Category ") + QString::number(list.count));
  return list;
}

}  // namespace filterlists
