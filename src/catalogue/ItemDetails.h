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
  NoMatch,     // no usable element names the key
  Found,
};

struct Answer {
  Outcome outcome = Outcome::Unreadable;
  qint64 total = 0;
  qint64 totalPages = 0;  // set from "Found" and "NoMatch" answers
  searchanswer::ArtworkEntry entry;
};

// Logs "No images match your query", "There are N images found", "Tags=..."
// and one line for an element that names the key but cannot be read.
Answer readAnswer(const ojson& answer, const Key& key, qint64 itemsPerPage, const LogFn& log);

}  // namespace itemdetails
