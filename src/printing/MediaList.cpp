#include "printing/MediaList.h"

#include "service/JsonRead.h"

namespace medialist {

using namespace servicejson;

Read readMedia(const Json& answer, StringTable& table, const Log& log) {
  Read read;
  read.count = integer(member(answer, "Count"));
  log(QStringLiteral("There are ") + QString::number(read.count) + QStringLiteral(" media types"));
  if (!has(answer, "Medias") || !answer.at("Medias").is_array()) return read;
  const Json& medias = answer.at("Medias");
  read.hasList = true;
  read.listed = qint64(medias.size());
  if (read.count > read.listed)
    log(QStringLiteral("Medias answer counts %1 but lists %2").arg(read.count).arg(read.listed));

  const qint64 take = qMin(read.count, read.listed);
  for (qint64 i = 0; i < take; ++i) {
    log(QStringLiteral("Adding media ") + QString::number(i + 1));
    const Json& medium = medias.at(size_t(i));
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
