/*
 * Picks the closing box's text key and completes the certificate on a copy, so the taken order
 * itself stays as it was.
 */
#include "orders/PlacedOrder.h"

namespace placedorder {

QString placedTextKey(bool proof) {
  return proof ? QStringLiteral("Strings.PVXproofPlaced") : QStringLiteral("Strings.PVXorderPlaced");
}

certificate::Content finished(const Taken& taken, const QString& jobText, const QString& longDate) {
  certificate::Content c = taken.certificate;
  c.latestJob = jobText;
  c.dateText = taken.printDate ? longDate : certificate::undatedLine();
  return c;
}

}  // namespace placedorder
