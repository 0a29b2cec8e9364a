#pragma once
#include "catalogue/SelectedArtwork.h"

class W_Main;

// Copies a selected artwork's values into the main window's selected-artwork
// properties (see catalogue/SelectedArtwork.h), all but pvx_ImageAvailable,
// which only a search card's selection decides.
void writeSelectedArtwork(W_Main& w, const SelectedArtwork& s);
