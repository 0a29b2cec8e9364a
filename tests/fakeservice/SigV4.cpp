/*
 * Recomputes the AWS Signature Version 4 of a received request and compares it with the one in its
 * Authorization header. The text helpers bring header values, query and path into the canonical
 * form that client and server must build byte for byte alike; the digest helpers then hash and
 * sign that form. verifySigV4 ties them together: it parses the header, checks key, scope, date
 * and signed names, builds the canonical request and derives the signing key. Nothing is kept
 * between calls, as the secret lookup and the current time come in as arguments.
 */
#include "fakeservice/SigV4.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace fakeservice {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char of 0x80 and above may have.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// All-blank input must return early: both searches would give npos, and substr throws on a start
// beyond the end.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Header value as signed: trimmed, runs of blanks collapsed to one.
std::string canonicalValue(const std::string& v) {
  std::string out;
  // A blank is only remembered here and written just before the next visible character, so "a \t
  // b" becomes "a b".
  bool blank = false;
  for (char c : trim(v)) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Empty parts are kept, so n separators give n + 1 parts: "a//b" gives "a", "" and "b", and an
// empty string gives one empty part. The credential check for exactly five parts relies on this.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Decodes and encodes again, so that different spellings of one character sign alike: "b=2&a=%7e"
// becomes "a=~&b=2".
std::string canonicalQuery(const std::string& raw) {
  if (raw.empty()) return {};
  std::vector<std::pair<std::string, std::string>> params;
  for (const std::string& part : split(raw, '&')) {
    if (part.empty()) continue;
    // Without "=" the position is npos, the whole part becomes the name and the value stays empty:
    // "acl" is signed as "acl=".
    const auto eq = part.find('=');
    const std::string k = percentDecode(part.substr(0, eq));
    const std::string v = eq == std::string::npos ? std::string() : percentDecode(part.substr(eq + 1));
    params.emplace_back(awsUriEncode(k, false), awsUriEncode(v, false));
  }
  // Sorted after encoding, since the canonical order is that of the encoded text. Pairs compare by
  // name first, so a repeated name is ordered by its value.
  std::sort(params.begin(), params.end());
  std::string out;
  for (const auto& [k, v] : params) {
    if (!out.empty()) out += '&';
    out += k + "=" + v;
  }
  return out;
}

// The verdict's ok stays at its default of false. The key id is left empty by refusals that come
// before the credential is parsed.
SigV4Verdict refuse(const std::string& error, const std::string& message, const std::string& keyId = {}) {
  SigV4Verdict v;
  v.error = error;
  v.message = message;
  v.accessKeyId = keyId;
  return v;
}

// Takes only the 16-character form YYYYMMDDThhmmssZ. Failure is told through ok, because the
// returned 0 is also a real time, the epoch.
std::time_t parseAmzDate(const std::string& s, bool& ok) {
  ok = false;
  if (s.size() != 16 || s[8] != 'T' || s[15] != 'Z') return 0;
  std::tm tm{};
  auto num = [&](size_t pos, size_t len) { return std::atoi(s.substr(pos, len).c_str()); };
  // std::tm counts years from 1900 and months from 0, so year 2000 is stored as 100 and month "03"
  // as 2.
  tm.tm_year = num(0, 4) - 1900;
  tm.tm_mon = num(4, 2) - 1;
  tm.tm_mday = num(6, 2);
  tm.tm_hour = num(9, 2);
  tm.tm_min = num(11, 2);
  tm.tm_sec = num(13, 2);
  ok = true;
  // timegm reads the fields as UTC, which the trailing Z means; mktime would shift them by the
  // machine's time zone.
  return timegm(&tm);
}

}  // namespace

// High half first, in lower case: byte 0x0a gives "0a". The byte is unsigned so that the shift
// yields an index from 0 to 15.
std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The buffer fits the largest digest; len comes back as 32 for SHA-256, giving 64 hex digits.
std::string sha256Hex(const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  return toHex(std::string(reinterpret_cast<char*>(md), len));
}

// The result can contain zero bytes, so it is built with its length. Staying raw, it can serve as
// the key of the next step in the key derivation.
std::string hmacSha256(const std::string& key, const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), md, &len);
  return std::string(reinterpret_cast<char*>(md), len);
}

// Works on bytes, so a space becomes "%20" and a two-byte UTF-8 character two escapes. Paths keep
// their slashes; in query names and values a slash becomes "%2F".
std::string awsUriEncode(const std::string& text, bool keepSlash) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/')) {
      out += char(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// An incomplete or non-hex escape is copied as it stands, such as "%2" at the end of the text or
// "%zz". A "+" is not turned into a space.
std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The first failing check decides the error code, so the order matters to callers: an unknown key
// is reported before a wrong scope, that before a bad date, and the signature comes last.
SigV4Verdict verifySigV4(const SignedRequest& request, const std::string& service, const std::string& region,
                         const std::function<std::optional<std::string>(const std::string&)>& secretFor,
                         std::time_t now) {
  // The name must be given in lower case. A repeated header is joined with commas in request
  // order; an absent one gives nullopt, unlike one that is present but empty.
  auto header = [&](const std::string& name) -> std::optional<std::string> {
    std::optional<std::string> found;
    for (const auto& [k, v] : request.headers) {
      if (lower(k) != name) continue;
      found = found ? *found + "," + canonicalValue(v) : canonicalValue(v);
    }
    return found;
  };

  const auto auth = header("authorization");
  const std::string algorithm = "AWS4-HMAC-SHA256";
  if (!auth) return refuse("MissingAuthenticationToken", "Request is missing Authentication Token");
  if (auth->compare(0, algorithm.size(), algorithm) != 0)
    return refuse("IncompleteSignature", "Unsupported signature algorithm");

  // Each part is cut at its first "=" only. A field that is missing reads as an empty string
  // through operator[] and is caught by the check below.
  std::map<std::string, std::string> fields;
  for (const std::string& part : split(auth->substr(algorithm.size()), ',')) {
    const std::string p = trim(part);
    const auto eq = p.find('=');
    if (eq != std::string::npos) fields[p.substr(0, eq)] = p.substr(eq + 1);
  }
  const auto credential = split(fields["Credential"], '/');
  if (credential.size() != 5 || fields["SignedHeaders"].empty() || fields["Signature"].empty())
    return refuse("IncompleteSignature", "Authorization header is incomplete");
  const std::string& keyId = credential[0];
  const std::string& scopeDate = credential[1];
  const auto secret = secretFor(keyId);
  if (!secret)
    return refuse("InvalidAccessKeyId", "The AWS Access Key Id you provided does not exist", keyId);
  if (credential[2] != region || credential[3] != service || credential[4] != "aws4_request")
    return refuse("SignatureDoesNotMatch", "Credential scope does not match", keyId);

  const auto amzDate = header("x-amz-date");
  bool dateOk = false;
  // With no date header dateOk stays false, and the condition below stops there before it
  // dereferences amzDate.
  const std::time_t when = amzDate ? parseAmzDate(*amzDate, dateOk) : 0;
  if (!dateOk || amzDate->substr(0, 8) != scopeDate)
    return refuse("SignatureDoesNotMatch", "Date header missing or not matching the scope", keyId);
  // Counts in both directions: 900 seconds early or late still passes, 901 does not.
  if (std::llabs(static_cast<long long>(now - when)) > 15 * 60)
    return refuse("RequestTimeTooSkewed",
                  "The difference between the request time and the current time is too large", keyId);

  const auto signedNames = split(fields["SignedHeaders"], ';');
  auto isSigned = [&](const std::string& n) {
    return std::find(signedNames.begin(), signedNames.end(), n) != signedNames.end();
  };
  if (!isSigned("host") || !isSigned("x-amz-date"))
    return refuse("SignatureDoesNotMatch", "Host and date must be signed", keyId);

  // Other services sign the hash of the body itself; for S3 this value serves only for the
  // comparison and is then replaced by the declared one.
  std::string payloadHash = sha256Hex(request.body);
  if (service == "s3") {
    const auto declared = header("x-amz-content-sha256");
    if (!declared || !isSigned("x-amz-content-sha256"))
      return refuse("InvalidRequest", "Missing required header for this request: x-amz-content-sha256",
                    keyId);
    if (*declared != "UNSIGNED-PAYLOAD" && *declared != payloadHash)
      return refuse("XAmzContentSHA256Mismatch", "The provided 'x-amz-content-sha256' header does not match",
                    keyId);
    // What was declared is what was signed, so the literal "UNSIGNED-PAYLOAD" goes into the
    // canonical request too.
    payloadHash = *declared;
  }

  // Follows the order of SignedHeaders, not that of the request, because the client hashed its
  // headers in that order.
  std::string canonicalHeaders;
  for (const std::string& name : signedNames) {
    const auto value = header(name);
    if (!value) return refuse("SignatureDoesNotMatch", "A signed header is missing: [" + name + "]", keyId);
    canonicalHeaders += name + ":" + *value + "\n";
  }
  // S3 signs the path as sent; other services encode it once more.
  const std::string path = request.rawPath.empty() ? "/" : request.rawPath;
  // A raw path "/a%20b" stays so for S3 and becomes "/a%2520b" for another service.
  const std::string canonicalUri = service == "s3" ? path : awsUriEncode(path, true);
  const std::string canonicalRequest = request.method + "\n" + canonicalUri + "\n" +
                                       canonicalQuery(request.rawQuery) + "\n" + canonicalHeaders + "\n" +
                                       fields["SignedHeaders"] + "\n" + payloadHash;
  const std::string scope = scopeDate + "/" + region + "/" + service + "/aws4_request";
  const std::string stringToSign =
      algorithm + "\n" + *amzDate + "\n" + scope + "\n" + sha256Hex(canonicalRequest);
  // Each result is the key of the next step, which binds the signing key to date, region and
  // service. Changing the order or using hex in between would give another key.
  std::string key = hmacSha256("AWS4" + *secret, scopeDate);
  key = hmacSha256(key, region);
  key = hmacSha256(key, service);
  key = hmacSha256(key, "aws4_request");
  const std::string expected = toHex(hmacSha256(key, stringToSign));
  const std::string& given = fields["Signature"];
  // The lengths are compared first because CRYPTO_memcmp reads expected.size() bytes from both
  // sides; its running time does not depend on where they differ.
  if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0)
    return refuse("SignatureDoesNotMatch",
                  "The request signature we calculated does not match the signature you provided", keyId);
  SigV4Verdict ok;
  ok.ok = true;
  ok.accessKeyId = keyId;
  return ok;
}

}  // namespace fakeservice
