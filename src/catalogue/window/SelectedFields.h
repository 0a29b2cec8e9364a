#pragma once
#include "catalogue/SelectedArtwork.h"

class W_Main;

// Copies a selected artwork's values into the main window's selected-artwork
// properties (see catalogue/SelectedArtwork.h), all but pvx_ImageAvailable,
// which only a search card's selection decides.
void writeSelectedArtwork(W_Main& w, const SelectedArtwork& s);

// A new list of cards is coming: the record text, the caption, the large
// preview and the buttons that act on a selection go.
void clearShownSelection(W_Main& w);
