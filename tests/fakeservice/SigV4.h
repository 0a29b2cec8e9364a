#pragma once
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fakeservice {

// A request as it came over the wire, for checking its signature.
struct SignedRequest {
  std::string method;
  std::string rawPath;   // as sent, still percent-encoded
  std::string rawQuery;  // after "?", as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct SigV4Verdict {
  bool ok = false;
  // Empty when ok; otherwise the service's error code, e.g.
  // "InvalidAccessKeyId", "SignatureDoesNotMatch", "RequestTimeTooSkewed".
  std::string error;
  std::string message;
  std::string accessKeyId;
};

// Checks an AWS Signature Version 4 header signature the way the cloud
// service does: credential scope, date, signed headers, canonical request,
// string to sign and signature. For "s3" the payload hash comes from the
// x-amz-content-sha256 header, which must match the body unless unsigned.
SigV4Verdict verifySigV4(const SignedRequest& request, const std::string& service, const std::string& region,
                         const std::function<std::optional<std::string>(const std::string&)>& secretFor,
                         std::time_t now);

std::string sha256Hex(const std::string& data);
std::string hmacSha256(const std::string& key, const std::string& data);  // raw bytes
std::string toHex(const std::string& bytes);
// AWS's URI encoding: unreserved characters stay, everything else %XX (upper case).
std::string awsUriEncode(const std::string& text, bool keepSlash);
std::string percentDecode(const std::string& text);

}  // namespace fakeservice
