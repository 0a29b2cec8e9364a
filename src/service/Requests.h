#pragma once
#include <QString>
#include <nlohmann/json.hpp>

#include "platform/LogFn.h"
#include "service/ServiceCall.h"

// Every request the program sends to the service, one row each: where it
// goes, how long it may stay silent, what the log says and which marker an
// answer must hold. A new request is a new row here, a body builder and an
// answer reader beside the subsystem that sends it.
enum class Request {
  Login,
  Publishers,
  Artists,
  Categories,
  Medias,
  PublisherDefaults,
  UpdateFactors,
  PublisherMedias,
  BusinessDefaults,
  MediaUpdate,
  MediaAdd,
  MediaRemove,
  ImageSearch,
  Upload,
  VaultUpdate,
  VaultRemove,
  Price,
  PrintJob,
};

struct RequestRow {
  Request id;
  const char* path;
  int timeoutSeconds;         // 0: the session's time-out (the window's `timeout`)
  const char* acceptedLog;    // logged when the exchange completed ("": nothing)
  const char* refusedPrefix;  // logged followed by the transport code otherwise
  const char* marker;         // nullptr: none asked for
  bool acceptZero = false;
  bool markerAsWord = false;  // "Unsuccessful" is no "Success"
  bool parseAnswer = true;    // false: only the marker and the text count
  bool decode = true;         // false: the answer is used as it came
};

const RequestRow& requestRow(Request id);

// The largest answer read from the image search; other answers stop at
// ServiceRequest::kDefaultMaxAnswerBytes.
constexpr qint64 kMaxSearchAnswerBytes = 64 * 1024 * 1024;
// The upload's answer gives every file a signed storage address (1-2 KB with
// a temporary security token, more for long names written as \u escapes),
// so its limit grows by this much per file of the request.
constexpr qint64 kUploadAnswerBytesPerFile = 16 * 1024;
qint64 uploadAnswerLimit(qint64 files);

struct CallOptions {
  int sessionTimeoutSeconds = 5;
  bool keepResponsive = false;
  std::function<bool()> stillWanted{};  // see ServiceRequest::stillWanted
};

// The call of a row with a body. Throws JSONException as ServiceCall does.
ServiceRequest serviceRequest(Request id, const nlohmann::ordered_json& body,
                              const CallOptions& options = {});
ServiceAnswer callService(Request id, const nlohmann::ordered_json& body, const LogFn& log,
                          const CallOptions& options = {});
