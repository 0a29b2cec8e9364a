/*
 * Builds the JSON bodies of the media requests from a form already read, and passes one of them on
 * to the service. The update and the addition settle the cost unit before they fill the body, so a
 * form without one ends in an exception and nothing is sent. The caller of send must pair each
 * body with its own Request value, since send does not compare them.
 */
#include "publisher/MediaRequests.h"

#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "publisher/UpdateOutcome.h"

namespace mediarequests {

namespace {
qint64 chosenUnit(const FormInput& form) {
  if (!form.costUnit) throw OutOfBoundsException("no cost unit is chosen");
  return *form.costUnit;
}
}  // namespace

Json updateBody(const QString& apiKey, const FormInput& form) {
  // The one rule of cost and size fields: a decimal comma is a point.
  const auto Val = NumberText::ValDecimalComma;
  const qint64 unit = chosenUnit(form);
  Json body = Json::object();
  body["APIKey"] = apiKey.toStdString();
  body["MediaID"] = form.idText.toStdString();
  body["MediaName"] = form.chosenName.toStdString();
  body["MediaFactor"] = Val(form.factorText);
  body["Premium"] = form.premium;
  body["CostValue"] = Val(form.costText);
  body["CostUnit"] = unit;
  body["FixedCostValue"] = Val(form.fixedCostText);
  body["Available"] = form.available;
  return body;
}

Json addBody(const QString& apiKey, const FormInput& form) {
  const auto Val = NumberText::ValDecimalComma;
  const qint64 unit = chosenUnit(form);
  Json body = Json::object();
  body["APIKey"] = apiKey.toStdString();
  // The field that gives MediaID in an update holds the new name here; chosenName is left aside.
  body["MediaName"] = form.idText.toStdString();
  // A typed "1,5" goes out as the string "1,5", while updateBody sends the number 1.5.
  body["MediaFactor"] = form.factorText.toStdString();
  body["PremiumFactor"] = form.premium;
  body["CostValue"] = Val(form.costText);
  body["CostUnit"] = unit;
  body["FixedCostValue"] = Val(form.fixedCostText);
  body["Available"] = true;
  return body;
}

Json removeBody(const QString& apiKey, const QString& mediaId) {
  Json body = Json::object();
  body["APIKey"] = apiKey.toStdString();
  body["MediaID"] = mediaId.toStdString();
  return body;
}

void send(Request request, const Json& body, const LogFn& log, const CallOptions& options) {
  // If callService throws, no outcome line is logged.
  logUpdateOutcome(callService(request, body, log, options), log);
}

}  // namespace mediarequests
