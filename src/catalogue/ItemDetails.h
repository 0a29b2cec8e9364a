#pragma once
#include <QString>
#include <nlohmann/json.hpp>

#include "catalogue/SearchAnswer.h"
#include "platform/LogFn.h"

// The record of one artwork asked of the service by its key, for a card of a
// favourites list and for callers that hold a key but no record. It goes to
// the search's address with the image identifier alone; the answer's element
// whose publisher and image identifiers both match the key is the artwork.
namespace itemdetails {

using ojson = nlohmann::ordered_json;

// An artwork key taken from a caller's text: a bare key ("12_345"), a key
// followed by "=" and more, or a card caption ("12_345  (Sunset)").
struct Key {
  QString publisher;    // before the first "_"; empty when there is none
  QString image;        // after it, at most 99 characters, up to the first "="
  QString key() const;  // "12_345"; the image alone when no publisher
};
// Only the text up to the first blank counts, so a caption gives its key.
Key keyOf(const QString& argument);

ojson requestBody(const QString& apiKey, const QString& imageId, const QString& locale, bool isPublisher);

enum class Outcome {
  Unreadable,  // no JSON object, or no "Count" / "Total"
  NoArtworks,  // "Count" below 1
  NoImages,    // counted, but no "Images" array: nothing to read, no failure
  NoMatch,     // no element names the key, or the one that does cannot be read
  Found,
};

struct Answer {
  Outcome outcome = Outcome::Unreadable;
  QString problem;  // why an Unreadable or NoMatch answer gives no record
  qint64 total = 0;
  qint64 totalPages = 0;  // set from "Found", "NoImages" and "NoMatch" answers
  searchanswer::ArtworkEntry entry;
};

// Logs "No images match your query", "There are N images found", and for
// the artwork found "Tags=...", "Pixels=3000x2000@300", "Width=...",
// "Height=..." and "Res=...".
Answer readAnswer(const ojson& answer, const Key& key, qint64 itemsPerPage, const LogFn& log);

// The short record a favourites card shows: "Reference: ", "ItemName: ",
// "Artist: ", "Category: ", "Pixels: 3000x2000@300dpi" and "Tags: red, blue",
// each ended by a line feed, then the artwork's key on a line of its own
// (no line feed after it), so a tag can never run into the key.
QString shortRecord(const searchanswer::ArtworkEntry& entry);

}  // namespace itemdetails
