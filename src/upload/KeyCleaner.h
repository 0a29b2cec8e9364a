#pragma once
#include <QString>

namespace uploadform {

// The artist text made safe as the first part of an artwork key ("artist/file"):
// backslashes and "&" become "_", every "/" goes. Nothing else changes.
QString cleanArtworkKeyPart(const QString& text);

}  // namespace uploadform
