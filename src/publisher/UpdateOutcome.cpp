/*
 * Writes two log lines for an answered update request, choosing the second by markerFound alone.
 */
#include "publisher/UpdateOutcome.h"

void logUpdateOutcome(const ServiceAnswer& answer, const LogFn& log) {
  logLine(log, QStringLiteral("Let's check the result"));
  logLine(log, answer.markerFound ? QStringLiteral("Update success")
                                  : QStringLiteral("Update Failure: ") + answer.text);
}
