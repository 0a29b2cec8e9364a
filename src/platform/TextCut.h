#pragma once
#include <QString>

// Cutting texts to a length, as the limits on shown, logged and sent texts do.
namespace textcut {

// Text cut to at most maxChars characters without splitting a surrogate
// pair; a negative maxChars keeps it whole.
QString toChars(const QString& text, int maxChars);

}  // namespace textcut
