#pragma once
#include <QString>
#include <QStringList>
#include <exception>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/LogFn.h"

// The one error policy of handlers that must survive a failure: run the body;
// a quit request passes on untouched; any other exception ends the body and
// is handed to onFailure with its text (empty when it has none), and false
// comes back. Nothing else in the program catches everything for this.
template <typename Body, typename OnFailure>
bool guardedOr(Body&& body, OnFailure&& onFailure) {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const QuitRequested&) {
    throw;
  } catch (const std::exception& e) {
    onFailure(QString::fromUtf8(e.what()));
  } catch (...) {  // the policy itself: no failure may end the program here
    onFailure(QString());
  }
  return false;
}

// The usual form: a failure writes the handler's failure lines to the log.
template <typename Body>
bool guarded(const LogFn& log, const QStringList& failureLines, Body&& body) {
  return guardedOr(std::forward<Body>(body), [&](const QString&) {
    for (const QString& line : failureLines) logLine(log, line);
  });
}
