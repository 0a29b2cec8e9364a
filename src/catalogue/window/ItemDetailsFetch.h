#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "catalogue/ArtworkRecord.h"

class W_Main;

// W_Main::getItemDetails with its record handed back: the record when the
// service gave the artwork (and the window was updated as getItemDetails
// says), nothing otherwise. The showing of a favourites list uses it for
// the text of each card. stillWanted, when given, is asked once the answer
// is in: false leaves the window untouched, as for an answer that found nothing.
std::optional<artworkrecord::Record> fetchItemDetails(W_Main& w, const QString& argument,
                                                      const std::function<bool()>& stillWanted = {});
