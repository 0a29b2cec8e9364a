#pragma once
class W_Main;

// Puts the media pricing form into its new-medium state: after a media list
// load that chose no medium.
void showNewMediumForm(W_Main& w);
