#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "catalogue/ArtworkRecord.h"

class W_Main;

// What a fetched record is for: the artwork the window has chosen (its
// fields and Legend are written, as getItemDetails does), or only a card of
// a favourites list (the chosen artwork stays as it is).
enum class DetailsUse { SelectedArtwork, Card };

// W_Main::getItemDetails with its record handed back: the record when the
// service gave the artwork, nothing otherwise. Its display is the short
// record a favourites card shows; its full record is appended to Results.
// stillWanted, when given, is asked once the answer is in: false leaves the
// window untouched, as for an answer that found nothing.
std::optional<artworkrecord::Record> fetchItemDetails(W_Main& w, const QString& argument,
                                                      const std::function<bool()>& stillWanted = {},
                                                      DetailsUse use = DetailsUse::SelectedArtwork);

// A still-wanted check for a fetch about the chosen artwork: true while no
// other card was chosen and no search or favourites list started since it
// was made.
std::function<bool()> whileSelectionStands(const W_Main& w);
