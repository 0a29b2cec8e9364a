#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The one convention of every call to the service's REST interface: a
// synchronous HTTPS POST (HTTP/1.0) of a compact JSON object to a path under
// the API base, an idle time-out, a log line picked by the transport code,
// optional percent-decoding, an optional marker test and a JSON parse.
struct ServiceRequest {
  QString path;                      // begins with "/"
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  int timeoutSeconds = 5;
  bool keepResponsive = false;
  bool acceptZero = false;           // accepted codes {0, 102} instead of {102}
  QString acceptedLog = QStringLiteral("OK");
  QString refusedPrefix;             // logged directly followed by the code
  bool decode = true;
  bool decodeAfterMarker = false;    // the print job request tests its marker first
  std::optional<QString> marker;     // tested ignoring letter case
};

struct ServiceAnswer {
  int transportCode = 0;
  int httpStatus = 0;
  QString text;                      // the answer, decoded when asked
  bool markerFound = true;           // true when no marker was asked for
  nlohmann::ordered_json json;       // parsed when the marker was found (or none asked)
  bool accepted() const;             // transport code in the accepted set
};

// Runs one call. Throws JSONException when the answer (marker found or not
// asked) is not a JSON object.
ServiceAnswer ServiceCall(const ServiceRequest& request);

// The service's API base address, from the installation settings.
QString serviceApiBase();

// Tests run the idle time-outs scaled down (1.0 in the program).
void setServiceTimeScale(double factor);
double serviceTimeScale();
