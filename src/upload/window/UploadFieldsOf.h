#pragma once
#include "upload/UploadForm.h"

class W_Main;

// The upload form's fields as the form's rules read them, from the window now.
uploadform::UploadFields uploadFieldsOf(const W_Main& w);
