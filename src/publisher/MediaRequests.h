#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/LogFn.h"
#include "service/Requests.h"

// The three requests that keep the publisher's media at the service:
// update a medium, add one, remove one. Bodies are built from the media
// form's contents as read; the answers are judged by a marker word.
namespace mediarequests {

using Json = nlohmann::ordered_json;

// The media form as a request reads it.
struct FormInput {
  QString idText;                  // the identifier field: a medium's ID, or a new medium's name
  QString chosenName;              // text of the chosen row of the media pop-up
  QString factorText;              // media factor as typed
  bool premium = false;            // premium check box
  QString costText;                // cost value as typed
  std::optional<qint64> costUnit;  // tag of the chosen cost-unit row; none when no row is chosen
  QString fixedCostText;           // fixed cost value as typed
  bool available = false;          // available check box
};

// The update's body: the shown medium's identifier and the chosen row's name,
// the numbers read by the locale-free parse, a decimal comma as a point.
// Throws OutOfBoundsException when no cost unit is chosen, before anything is
// sent.
Json updateBody(const QString& apiKey, const FormInput& form);

// The addition's body: the identifier field's text is the new name, the
// factor travels as typed (a JSON string), the costs are read as the update
// reads them, the premium flag goes under "PremiumFactor", and a new medium
// is always available. Throws OutOfBoundsException when no cost unit is
// chosen.
Json addBody(const QString& apiKey, const FormInput& form);

// The removal's body: the identifier field's text, unchanged.
Json removeBody(const QString& apiKey, const QString& mediaId);

// Sends one of the three (Request::MediaUpdate, MediaAdd, MediaRemove) and
// logs its outcome: the transport line, "Let's check the result", then
// "Update success" when the answer holds the request's marker as a word, else
// "Update Failure: " and the decoded answer. A failure of the call raises.
void send(Request request, const Json& body, const LogFn& log, const CallOptions& options);

}  // namespace mediarequests
