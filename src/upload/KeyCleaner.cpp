/*
 * Cleans an artist text so that it adds no slash of its own to a key.
 */
#include "upload/KeyCleaner.h"

namespace uploadform {

QString cleanArtworkKeyPart(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\\'), QLatin1Char('_'));
  out.replace(QLatin1Char('&'), QLatin1Char('_'));
  out.remove(QLatin1Char('/'));
  return out;
}

}  // namespace uploadform
