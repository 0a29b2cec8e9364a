#pragma once
#include <QString>

#include "catalogue/SelectedArtwork.h"
#include "catalogue/TagLanguage.h"

// What the artwork edit dialog shows of the artwork it edits: the artwork
// comes from its full record (search or fetched details), never from fields
// another artwork may have left behind.
namespace editvalues {

// A record is full when it carries the data lines a search writes: cost,
// edition and availability. A favourites card may carry less.
bool isFullRecord(const QString& record);
// True when the record names the artwork of key ("12_345"): by its
// "Publisher:" and "ImageID:" lines, else by the key standing as a word of
// its own ("12_345" is not "12_3456").
bool recordIsOf(const QString& record, const QString& key);
// The artwork of a record, read as the selection reads a card's record,
// with each language's own tag array (JSON text). Nothing is logged.
SelectedArtwork artworkOfRecord(const QString& record, const QString& caption);

// The tag language a row text of the tag pop-up names, letter case ignored:
// "Deutsch" German ... any other text, "English" among them, English.
TagLanguage tagLanguageOfRow(const QString& rowText);
// The row the tag pop-up starts on: 1 when the interface language names one
// of the five other tag languages, else 0 ("English").
int firstTagRow(const QString& interfaceLanguage);
// A JSON tag array as the user edits it: the tags themselves, decoded,
// joined by "," (["red","blue"] reads red,blue; ["say \"hi\""] reads
// say "hi"). A tag that would not read back as itself is written in double
// quotes with its quotes doubled: one holding a comma ("salt, pepper"), one
// starting with a quote, an empty last tag, and a lone tag "[]". An empty
// array shows "[]". A text that is not a JSON array shows with its brackets
// and the quotes between tags taken away. artworkedit::splitTags reads the
// shown text back to the same tags.
QString tagsForDisplay(const QString& tagsJson);

// The limited-edition row for an artwork.
struct Edition {
  bool ticked = false;
  bool enabled = true;    // the box and both numbers
  QString sizeText;       // edition size
  QString remainingText;  // prints remaining
};
// No edition (remaining below 0) clears the row and leaves it open, so no
// earlier artwork's numbers or lock stay; an edition with prints sold is
// locked.
Edition editionOf(qint64 printLimit, qint64 limitedEdition);

}  // namespace editvalues
