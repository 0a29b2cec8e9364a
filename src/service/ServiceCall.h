#pragma once
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/LogFn.h"

// The one convention of every call to the service's REST interface: a
// synchronous HTTPS POST (HTTP/1.0) of a compact JSON object to a path under
// the API base, an idle time-out, a log line picked by the transport code,
// optional percent-decoding, an optional marker test and a JSON parse.
struct ServiceRequest {
  QString path;  // begins with "/"
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  int timeoutSeconds = 5;
  bool keepResponsive = false;
  // With keepResponsive: asked on each pass of the wait; false drops the
  // exchange (code 42), for a caller that a newer one replaced meanwhile.
  std::function<bool()> stillWanted{};
  bool acceptZero = false;  // accepted codes {0, 102} instead of {102}
  QString acceptedLog = QStringLiteral("OK");
  QString refusedPrefix;  // logged directly followed by the code
  bool decode = true;
  bool decodeAfterMarker = false;  // the print job request tests its marker first
  std::optional<QString> marker;   // tested ignoring letter case
  bool markerAsWord = false;       // the marker must stand as a word of its own
  bool parse = true;               // parse the answer as JSON once the marker is found
  // A longer answer is refused as unreadable: transport code 23, no text.
  qint64 maxAnswerBytes = kDefaultMaxAnswerBytes;
  static constexpr qint64 kDefaultMaxAnswerBytes = 1024 * 1024;
};

struct ServiceAnswer {
  int transportCode = 0;
  int httpStatus = 0;
  QString text;                 // the answer, decoded when asked
  bool markerFound = true;      // true when no marker was asked for
  nlohmann::ordered_json json;  // parsed when the marker was found (or none asked) and asked for
  bool accepted() const;        // transport code in the accepted set
  bool zeroAccepted = false;    // the request accepted code 0 as well
  bool tooLarge = false;        // the answer outgrew maxAnswerBytes and was dropped
};

// The body of a request that sends nothing but the API key.
nlohmann::ordered_json apiKeyBody(const QString& apiKey);

// Runs one call, writing its accepted or refused line to log. Throws
// JSONException when the answer (marker found or not asked) is not a JSON
// object. Requests of the program are rows of the table in Requests.h.
ServiceAnswer ServiceCall(const ServiceRequest& request, const LogFn& log);

// The service's API base address, from the installation settings.
QString serviceApiBase();

// Tests run the idle time-outs scaled down (1.0 in the program). The scale
// also applies to the connectivity probes and the version file.
void setServiceTimeScale(double factor);
double serviceTimeScale();
// seconds x the scale, in milliseconds (at least 1).
qint64 scaledTimeoutMs(double seconds);

// Every "%" followed by two hexadecimal digits becomes the byte they name;
// anything else ("+" included) stays. The result is read as UTF-8.
QString percentDecode(const QByteArray& text);
QString percentDecode(const QString& text);
// The marker test: a plain substring, letter case ignored.
bool containsMarker(const QString& answer, const QString& marker);
// The marker as a word: no letter, digit or "_" right before or after it, so
// "Unsuccessful" does not hold "Success". Letter case ignored.
bool containsMarkerWord(const QString& answer, const QString& marker);
// Parses an answer as a JSON object. With decode, an answer that already is
// JSON is parsed first and each text value decoded afterwards, so an encoded
// quote inside a value can never add or replace a member; an answer that is
// JSON only once decoded (sent wholly encoded) is decoded first. Throws
// JSONException when neither gives an object, and for any answer nested more
// than 64 arrays or objects deep.
nlohmann::ordered_json parseServiceAnswer(const QByteArray& answer, bool decode);
