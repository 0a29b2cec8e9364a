/*
 * Treats a blank address as answered; otherwise the completed header block alone decides.
 */
#include "service/Probe.h"

#include "platform/Http.h"

namespace probe {

bool answered(const QString& url, qint64 timeoutMs) {
  if (url.trimmed().isEmpty()) return true;
  return Http::head(url, timeoutMs).headerBlockComplete;
}

}  // namespace probe
