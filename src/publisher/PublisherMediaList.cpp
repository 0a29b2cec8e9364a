/*
 * Copies the service's media list into a string table, one row for each medium that could be read,
 * and reports each stored name to the caller. walkMedias drives the loop, and the callback here
 * converts, stores and counts. Rows stay without gaps, so the nth reported name belongs to the nth
 * table row.
 */
#include "publisher/PublisherMediaList.h"

#include <array>

#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "platform/json/Read.h"

namespace publishermedia {

using namespace json;

Read readMedia(const Json& answer, StringTable& table, const LogFn& log,
               const std::function<void(const QString& name)>& listed) {
  int stored = 0;
  int seen = 0;
  Read read = medialist::walkMedias(answer, log, [&](const Json& medium) {
    // Counts media left out as well, so the log gives the position in the walk: if the second of
    // three fails, the log says 2 and the third goes to row 1.
    ++seen;
    // Every member is read before the row is written; one medium the
    // service sent wrong costs that row only.
    std::array<QString, 8> cells;
    try {
      cells = {
          text(member(medium, "MediaID")),
          text(member(medium, "MediaName")),
          NumberText::Str(strictNumber(member(medium, "CostValue"))),
          QString::number(integer(member(medium, "CostUnit"))),
          NumberText::Str(strictNumber(member(medium, "FixedCostValue"))),
          NumberText::Str(strictNumber(member(medium, "MediaFactor"))),
          boolean(member(medium, "Premium")) ? QStringLiteral("True") : QStringLiteral("False"),
          boolean(member(medium, "Available")) ? QStringLiteral("True") : QStringLiteral("False"),
      };
    } catch (const RuntimeException& e) {
      logLine(log, QStringLiteral("Medium %1 left out: %2").arg(seen).arg(QString::fromUtf8(e.what())));
      return;
    }
    const int row = stored;
    table.growTo(row);
    for (int c = 0; c < 8; ++c) table(row, c) = cells[c];
    ++stored;
    listed(cells[MediaName]);
  });
  // The callback returns nothing to the walk, so the number of rows really written is set here.
  read.stored = stored;
  return read;
}

}  // namespace publishermedia
