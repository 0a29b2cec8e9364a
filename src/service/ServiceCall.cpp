/*
 * Carries a ServiceRequest to a ServiceAnswer: ServiceCall() posts the JSON body, logs the
 * outcome, then refuses, skips or reads what came back. Reading means an optional marker test on
 * the text and a parse of the raw bytes by parseServiceAnswer(), which leans on percentDecode()
 * and decodeValues(). The one piece of shared state is the time scale, which scaledTimeoutMs()
 * applies to each time-out it computes.
 */
#include "service/ServiceCall.h"

#include <cmath>

#include "platform/Exceptions.h"
#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "platform/json/Parse.h"
#include "platform/json/Write.h"

namespace {
double g_timeScale = 1.0;

// Decodes the text values (not the names) of a parsed answer in place.
void decodeValues(nlohmann::ordered_json& value) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    // The text is a reference into value itself; this works because the decoded copy is finished
    // before the assignment replaces it. Numbers, booleans and null are left alone.
    if (s.find('%') != std::string::npos) value = percentDecode(QByteArray::fromStdString(s)).toStdString();
  } else if (value.is_structured()) {
    for (auto& child : value) decodeValues(child);
  }
}

// Parses without throwing on malformed text (a discarded value then), but
// throws JSONException for an answer nested deeper than the one limit.
nlohmann::ordered_json parseBounded(const std::string& text) {
  json::Failure failure = json::Failure::None;
  nlohmann::ordered_json parsed = json::parse(text, &failure);
  // Too deep is told apart from malformed, because only malformed text may get a second try in
  // decoded form.
  if (failure == json::Failure::TooDeep) throw JSONException(json::tooDeepMessage());
  return parsed;
}

bool hexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
}  // namespace

bool ServiceAnswer::accepted() const {
  return transportCode == HttpResult::Completed || (zeroAccepted && transportCode == 0);
}

QString serviceApiBase() {
  return InstallationSettings::value(QStringLiteral("service/apiBase"));
}

void setServiceTimeScale(double factor) {
  // Zero and negative factors fall back to 1.0, and so does NaN, for which the comparison is
  // false.
  g_timeScale = factor > 0 ? factor : 1.0;
}
double serviceTimeScale() {
  return g_timeScale;
}

qint64 scaledTimeoutMs(double seconds) {
  // 5 seconds at scale 0.01 give 50 ms; 0 seconds give 1 ms, so the result is never zero or
  // negative.
  return std::max<qint64>(1, qint64(std::llround(seconds * 1000.0 * g_timeScale)));
}

QString percentDecode(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text, so a trailing "%4" stays as it is. A decoded byte is
    // not looked at again: "%2541" gives "%41", not "A".
    if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) && hexDigit(text[i + 2])) {
      out.append(char(QByteArray::fromHex(text.mid(i + 1, 2)).at(0)));
      i += 2;
    } else {
      out.append(c);
    }
  }
  // UTF-8 is read only once the bytes are joined, as "%C3%A9" is one character in two bytes.
  return QString::fromUtf8(out);
}

QString percentDecode(const QString& text) {
  return percentDecode(text.toUtf8());
}

bool containsMarker(const QString& answer, const QString& marker) {
  return answer.contains(marker, Qt::CaseInsensitive);
}

bool containsMarkerWord(const QString& answer, const QString& marker) {
  if (marker.isEmpty()) return false;
  auto wordCharacter = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  // Goes on after a hit inside a longer word: in "Unsuccessful, Success" the hit at 2 is rejected
  // because "n" precedes it, and the one at 14 counts.
  for (qsizetype at = answer.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0;
       at = answer.indexOf(marker, at + 1, Qt::CaseInsensitive)) {
    const qsizetype end = at + marker.size();
    const bool startsWord = at == 0 || !wordCharacter(answer.at(at - 1));
    const bool endsWord = end >= answer.size() || !wordCharacter(answer.at(end));
    if (startsWord && endsWord) return true;
  }
  return false;
}

nlohmann::ordered_json parseServiceAnswer(const QByteArray& answer, bool decode) {
  const std::string raw = answer.toStdString();
  nlohmann::ordered_json parsed = parseBounded(raw);
  if (!parsed.is_discarded()) {
    // Valid JSON that is no object, such as [1], fails here and is not tried again in decoded
    // form.
    if (!parsed.is_object()) throw JSONException("JSON answer is not an object");
    if (decode) decodeValues(parsed);
    return parsed;
  }
  if (decode) {
    // Decoding the whole text has decoded its values too, so decodeValues() must not run on them a
    // second time.
    parsed = parseBounded(percentDecode(answer).toStdString());
    if (!parsed.is_discarded() && parsed.is_object()) return parsed;
  }
  throw JSONException(answer.isEmpty() ? "JSON parse error: empty answer" : "JSON parse error");
}

ServiceAnswer ServiceCall(const ServiceRequest& request, const LogFn& log) {
  Http http;
  http.setMethod("POST");
  http.setUrl(serviceApiBase() + request.path);
  http.setHttpVersion(Http::Version::Http10);
  http.setHeader("Accept", "*/*");
  http.setHeader("Accept-Language", "en");
  http.setBody(json::dump(request.body), "application/json");
  http.setHeader("content-type", "application/json");
  http.setIdleTimeoutMs(scaledTimeoutMs(request.timeoutSeconds));
  http.setKeepResponsive(request.keepResponsive);
  http.setStillWanted(request.stillWanted);
  http.setMaxBodyBytes(request.maxAnswerBytes);
  const HttpResult result = http.perform();

  ServiceAnswer answer;
  answer.zeroAccepted = request.acceptZero;
  answer.transportCode = result.transportCode;
  answer.httpStatus = result.httpStatus;
  // Ended because its caller no longer wanted it (a newer search took its
  // place): nothing failed, so no error line.
  const bool replaced = !answer.accepted() && request.stillWanted && !request.stillWanted();
  const QString line =
      replaced ? QStringLiteral("Request %1 ended unanswered: replaced by a newer one").arg(request.path)
      : answer.accepted() ? request.acceptedLog
                          : request.refusedPrefix + QString::number(answer.transportCode);
  if (!line.isEmpty()) logLine(log, line);
  if (result.bodyTooLarge) {
    // Nothing of it is read: a cut answer could look whole to a reader.
    answer.tooLarge = true;
    // A marker that was asked for is reported missing, so a caller that tests markerFound stops
    // before it reads json, which stays unset.
    answer.markerFound = !request.marker;
    logLine(log, QStringLiteral("Answer of %1 larger than %2 bytes: refused as unreadable")
                     .arg(request.path)
                     .arg(request.maxAnswerBytes));
    return answer;
  }

  // An exchange that did not complete is no answer, whatever part of one
  // arrived: nothing of it is tested or parsed.
  if (!result.completed()) {
    answer.markerFound = !request.marker;
    if (!result.body.isEmpty() && !replaced)
      logLine(log, QStringLiteral("Answer of %1 cut short: not read").arg(request.path));
    // As for no answer: without a marker, the parse of nothing fails.
    if (!request.marker && request.parse) answer.json = parseServiceAnswer({}, request.decode);
    return answer;
  }

  const bool decodeFirst = request.decode && !request.decodeAfterMarker;
  answer.text = decodeFirst ? percentDecode(result.body) : QString::fromUtf8(result.body);
  if (request.marker)
    answer.markerFound = request.markerAsWord ? containsMarkerWord(answer.text, *request.marker)
                                              : containsMarker(answer.text, *request.marker);
  if (request.decode && request.decodeAfterMarker) answer.text = percentDecode(result.body);
  // The parse takes the raw bytes, not answer.text: parseServiceAnswer() needs the encoded form to
  // keep decoded quotes out of the structure.
  if (answer.markerFound && request.parse) answer.json = parseServiceAnswer(result.body, request.decode);
  return answer;
}

nlohmann::ordered_json apiKeyBody(const QString& apiKey) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["APIKey"] = apiKey.toStdString();
  return body;
}
