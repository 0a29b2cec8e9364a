/*
 * Walks the media list of a service answer and stores the usable entries as table rows. walkMedias
 * handles the count, the logging and the bounds, and hands each entry to a callback; readMedia
 * supplies the one that fills the table.
 */
#include "printing/MediaList.h"

#include "platform/json/Read.h"

namespace medialist {

using namespace json;

Read walkMedias(const Json& answer, const LogFn& log, const std::function<void(const Json& medium)>& each) {
  Read read;
  const CountedList list = countedList(answer, "Medias");
  read.count = list.count;
  logLine(log, QStringLiteral("There are ") + QString::number(read.count) + QStringLiteral(" media types"));
  if (!list.array) return read;
  read.hasList = true;
  read.listed = list.listed();
  if (const QString mismatch = countMismatch("Medias", list); !mismatch.isEmpty()) logLine(log, mismatch);
  // With 5 counted and 3 listed, 3 entries are visited; a negative count visits none.
  for (qint64 i = 0; i < list.take(); ++i) {
    logLine(log, QStringLiteral("Adding media ") + QString::number(i + 1));
    each(list.array->at(size_t(i)));
  }
  return read;
}

Read readMedia(const Json& answer, StringTable& table, const LogFn& log) {
  int stored = 0;
  Read read = walkMedias(answer, log, [&](const Json& medium) {
    const QString webName = shownText(member(medium, "WebName"));
    logLine(log, QStringLiteral("WebName=") + webName);
    const QString profile = text(member(medium, "ProfileName"));
    const Json& server = member(medium, "Server");
    if (!server.is_object() || profile.isEmpty()) return;
    // Everything is read before the table is touched, so a missing member throws without leaving a
    // half-filled row.
    const QString serverId = text(member(server, "ServerID"));
    const QString queue = text(member(server, "QueueName"));
    const qint64 maxWidth = integer(member(server, "MaxWidth"));
    // Rows follow the stored entries, not the list position: if the second of three is skipped,
    // the third goes to row 1.
    const int row = stored;
    table.growTo(row);
    table(row, Profile) = profile;
    table(row, Server) = serverId;
    table(row, MaxWidth) = QString::number(maxWidth);
    table(row, WebName) = webName;
    table(row, Queue) = queue;
    ++stored;
  });
  read.stored = stored;
  return read;
}

}  // namespace medialist
