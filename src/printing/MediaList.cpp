#include "printing/MediaList.h"

#include "service/JsonRead.h"

namespace medialist {

using namespace servicejson;

Read readMedia(const Json& answer, StringTable& table, const Log& log) {
  Read read;
  const CountedList list = countedList(answer, "Medias");
  read.count = list.count;
  log(QStringLiteral("There are ") + QString::number(read.count) + QStringLiteral(" media types"));
  if (!list.array) return read;
  read.hasList = true;
  read.listed = list.listed();
  if (const QString mismatch = countMismatch("Medias", list); !mismatch.isEmpty()) log(mismatch);

  for (qint64 i = 0; i < list.take(); ++i) {
    log(QStringLiteral("Adding media ") + QString::number(i + 1));
    const Json& medium = list.array->at(size_t(i));
    const QString webName = text(member(medium, "WebName"));
    log(QStringLiteral("WebName=") + webName);
    const QString profile = text(member(medium, "ProfileName"));
    const Json& server = member(medium, "Server");
    if (!server.is_object() || profile.isEmpty()) continue;
    const QString serverId = text(member(server, "ServerID"));
    const QString queue = text(member(server, "QueueName"));
    const qint64 maxWidth = integer(member(server, "MaxWidth"));
    const int row = read.stored;
    table.growTo(row);
    table(row, Profile) = profile;
    table(row, Server) = serverId;
    table(row, MaxWidth) = QString::number(maxWidth);
    table(row, WebName) = webName;
    table(row, Queue) = queue;
    ++read.stored;
  }
  return read;
}

}  // namespace medialist
