#pragma once
#include <QColor>
#include <QString>
#include <optional>

#include "catalogue/SearchAnswer.h"

// The record text of one artwork as the search writes it: lines of a label
// and a value, each ended by a line feed. The first eight lines (down to the
// "#ID:" line) are what the card shows; the rest is data for the selection.
namespace artworkrecord {

// Publisher identifier, "_", image identifier: "12_345".
QString artworkKey(const QString& publisherId, const QString& imageId);
// "ID:12_345  (Sunset)".
QString cardLabel(const QString& key, const QString& itemName);
// A value from the service as it enters a record: line breaks become blanks,
// so no value can start a line of its own.
QString oneLine(const QString& value);
// The tag array's JSON text without brackets and quotes, ", " between tags.
QString cleanTags(const QString& tagsJson);

struct Record {
  QString label;    // the card's label
  QString display;  // the lines the card shows
  QString full;     // every line; kept per card and in Results
};
Record recordOf(const searchanswer::ArtworkEntry& entry);

// Card i (counted from 1) of a page: dark and lighter grey in turn.
QColor cardGrey(qint64 entryNumber);

// The value after a label that begins a line (letter case ignored), up to
// the line's end; nothing when no line begins with it.
std::optional<QString> lineValue(const QString& record, const QString& label);

}  // namespace artworkrecord
