/*
 * Sends one text to the cloud translation service and sorts the outcome into a translation or an
 * error type and message. Translate() empties the outputs, checks the inputs, posts the signed
 * JSON request and hands a completed answer to readAnswer(), which fills the same output members.
 * Inputs, outputs and credentials are all members of the object, so a caller must set the inputs
 * first and read the outputs before calling again. An empty ErrorType afterwards means that no
 * error was found, even if the translation is empty.
 */
#include "upload/Translator.h"

#include <nlohmann/json.hpp>

#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "platform/TextCut.h"
#include "platform/json/Parse.h"
#include "platform/json/Read.h"
#include "platform/json/Write.h"
#include "service/ServiceCall.h"

namespace {

// A missing member and a null one both read as empty text, so callers cannot tell them apart.
QString memberText(const nlohmann::ordered_json& object, const char* name, int maxChars) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return {};
  return json::shortText(*it, maxChars);
}

}  // namespace

AWSTranslator::AWSTranslator() {
  LanguagesLoad();
  Domain = InstallationSettings::value(QString::fromLatin1(translation::DomainKey)).trimmed();
  // An absent or blank setting falls back to the standard domain, so the endpoint host is not left
  // without one.
  if (Domain.isEmpty()) Domain = QStringLiteral("amazonaws.com");
}

void AWSTranslator::LanguagesLoad() {
  // A new map: whoever holds the old one keeps it as it was.
  QMap<QString, QString> table;
  static const char* const rows[][2] = {
      {"Arabic", "ar"},
      {"Chinese (Simplified)", "zh"},
      {"Chinese (Traditional)", "zh-TW"},
      {"Czech", "cs"},
      {"Danish", "da"},
      {"Dutch", "nl"},
      {"English", "en"},
      {"Finnish", "fi"},
      {"French", "fr"},
      {"German", "de"},
      {"Hebrew", "he"},
      {"Indonesian", "id"},
      {"Italian", "it"},
      {"Japanese", "ja"},
      {"Korean", "ko"},
      {"Polish", "pl"},
      {"Portuguese", "pt"},
      {"Russian", "ru"},
      {"Spanish", "es"},
      {"Swedish", "sv"},
      {"Turkish", "tr"},
  };
  for (const auto& row : rows) table.insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
  Languages = table;
}

QString AWSTranslator::endpointUrl(const QString& region, const QString& domain) {
  return QStringLiteral("https://translate.") + region + QLatin1Char('.') + domain + QLatin1Char('/');
}

QByteArray AWSTranslator::requestBody(const QString& source, const QString& target, const QString& text) {
  // The ordered type keeps the members in the order they are added here.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["SourceLanguageCode"] = source.toStdString();
  body["TargetLanguageCode"] = target.toStdString();
  body["Text"] = text.toStdString();
  return json::dump(body);
}

bool AWSTranslator::readAnswer(const QByteArray& body) {
  if (body.trimmed().isEmpty()) return true;  // no answer: all three stay empty
  json::Failure failure = json::Failure::None;
  const auto answer = json::parse(body, &failure);
  if (answer.is_discarded() || !answer.is_object()) {
    ErrorType = QStringLiteral("JSONException");
    ErrorMessage = failure == json::Failure::TooDeep
                       ? QString::fromStdString(json::tooDeepMessage())
                       : QStringLiteral("The translation answer is not a JSON object");
    return false;
  }
  // Asks for one character more than is kept, as that extra one is the sign of a cut: a text of
  // 20,001 characters sets TranslationCut, one of exactly 20,000 does not.
  const QString translated = memberText(answer, "TranslatedText", MaxTranslatedChars + 1);
  TranslatedText = textcut::toChars(translated, MaxTranslatedChars);
  TranslationCut = translated.size() > MaxTranslatedChars;
  // An error answer is a JSON object too, so it ends in true with ErrorType filled. The return
  // value only tells whether the body could be read.
  ErrorType = memberText(answer, "__type", MaxErrorChars);
  ErrorMessage = memberText(answer, "Message", MaxErrorChars);
  return true;
}

void AWSTranslator::Translate() {
  // Emptied before the input checks, so a refused call does not show the result of the one before.
  TranslatedText.clear();
  TranslationCut = false;
  ErrorType.clear();
  ErrorMessage.clear();
  TransportCode = 0;
  HttpStatus = 0;

  struct Check {
    bool failed;
    const char* type;
    const char* message;
  };
  // The first failed check is the one reported, so the order matters. Two empty language codes are
  // equal and give "-3", not "-4"; with source "en" and an empty target the result is "-5". The
  // language codes are compared without regard to letter case.
  const Check checks[] = {
      {AWSAccessKeyId.isEmpty(), "-1", "No AWSAccessKeyId was specified."},
      {AWSSecretAccessKey.isEmpty(), "-2", "No AWSSecretAccessKey was specified."},
      {SourceLanguageCode.compare(TargetLanguageCode, Qt::CaseInsensitive) == 0, "-3",
       "The SourceLanguageCode and TargetLanguageCode are the same."},
      {SourceLanguageCode.isEmpty(), "-4", "No SourceLanguageCode was specified."},
      {TargetLanguageCode.isEmpty(), "-5", "No TargetLanguageCode was specified."},
  };
  for (const Check& c : checks) {
    if (!c.failed) continue;
    ErrorType = QString::fromLatin1(c.type);
    ErrorMessage = QString::fromLatin1(c.message);
    return;
  }

  const QByteArray body = requestBody(SourceLanguageCode, TargetLanguageCode, SourceText);
  Http http;
  http.setMethod("POST");
  http.setUrl(endpointUrl(AWSRegion, Domain));
  http.setBody(body, "application/x-amz-json-1.1");
  http.setHeader("Content-Length", QByteArray::number(body.size()));
  http.setHeader("X-Amz-Target", "AWSShineFrontendService_20170701.TranslateText");
  // The signature names the same region as the endpoint host, so both must come from AWSRegion.
  http.setAwsSigV4(AWSAccessKeyId, AWSSecretAccessKey, AWSRegion, QStringLiteral("translate"));
  http.setConnectTimeoutMs(scaledTimeoutMs(ConnectTimeoutSeconds));
  http.setIdleTimeoutMs(scaledTimeoutMs(IdleTimeoutSeconds));
  http.setMaxBodyBytes(MaxAnswerBytes);
  const HttpResult result = http.perform();
  TransportCode = result.transportCode;
  HttpStatus = result.httpStatus;
  // Tested ahead of completed(), so an oversized answer is reported with its size limit and not as
  // a transport error.
  if (result.bodyTooLarge) {
    ErrorType = QStringLiteral("JSONException");
    ErrorMessage = QStringLiteral("The translation answer is larger than %1 bytes").arg(MaxAnswerBytes);
    return;
  }
  if (!result.completed()) {
    // A failed exchange is told apart from an empty translation.
    ErrorType = QString::number(result.transportCode);
    ErrorMessage = Http::errorText(result.transportCode);
    return;
  }
  readAnswer(result.body);
  // An error type from the answer itself takes precedence over the bare status. A 503 with a blank
  // body passes readAnswer() without an error and becomes "HTTP 503" here; any text that came with
  // such a status is dropped.
  if (ErrorType.isEmpty() && (HttpStatus < 200 || HttpStatus > 299)) {
    TranslatedText.clear();
    ErrorType = QStringLiteral("HTTP %1").arg(HttpStatus);
    ErrorMessage = QStringLiteral("The translation service refused the request");
  }
}

QString AWSTranslator::errorForLog() const {
  QString line = ErrorType + QLatin1Char(' ') + ErrorMessage;
  // Empty credentials are skipped because replacing an empty string would put the mask between all
  // the characters. The secret key goes first, so that it is masked whole even if it contains the
  // key id.
  for (const QString& secret : {AWSSecretAccessKey, AWSAccessKeyId})
    if (!secret.isEmpty()) line.replace(secret, QStringLiteral("***"));
  return line;
}
