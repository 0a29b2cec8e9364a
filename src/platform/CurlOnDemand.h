#pragma once
#include <QString>

// libcurl, opened on the first exchange (CurlOnDemand.cpp).
namespace curlondemand {

// Why no exchange can be made: libcurl cannot be loaded, or lacks a function
// the program calls. Empty once it is loaded. Opens it when not yet done.
QString problem();

// Opens this file in place of the system's libcurl; only before the first
// exchange. For tests of a missing library.
void setLibraryOverride(const QString& fileName);

}  // namespace curlondemand
