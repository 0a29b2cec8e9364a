#pragma once
#include "upload/UploadForm.h"

class W_Main;

// The upload form's fields as the form's rules read them, from the window now.
uploadform::UploadFields uploadFieldsOf(const W_Main& w);

// Upload as a rule of the form sets it. While an upload or an import holds
// the form the button stays off; what the rule said is kept for the form's
// return.
void setUploadByRules(W_Main& w, bool enabled);

// Gives the form back once an upload or an import has ended: Upload, Process
// List, Import and the two pop-ups as the form's rules work them out now
// (listReady: the last import read a whole list).
void giveUploadFormBack(W_Main& w, bool listReady);
