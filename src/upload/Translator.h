#pragma once
#include <QMap>
#include <QString>

// The client of the cloud translation service (TranslateText). The caller
// fills the inputs, calls Translate() and reads the outputs before the next
// call, which empties them first. One signed HTTPS POST per call.
class AWSTranslator {
 public:
  AWSTranslator();  // fills Languages; reads the provider's domain setting

  // Credential pair and region; copied in by the window when it opens.
  QString AWSAccessKeyId;
  QString AWSSecretAccessKey;
  QString AWSRegion = QStringLiteral("us-east-1");
  // Inputs of one call.
  QString SourceLanguageCode = QStringLiteral("en");
  QString TargetLanguageCode;
  QString SourceText;
  // Outputs of the last call. ErrorType is "-1".."-5" for a refused input,
  // the libcurl code as text when the exchange failed, "JSONException" for
  // an answer that is not a JSON object, else the service's "__type".
  QString TranslatedText;
  bool TranslationCut = false;  // the answer's text was longer than MaxTranslatedChars
  QString ErrorType;
  QString ErrorMessage;
  // English language name -> language code. A copy taken earlier keeps its
  // own entries when LanguagesLoad runs again.
  QMap<QString, QString> Languages;

  // The cloud provider's domain: the endpoint host is "translate." + region
  // + "." + Domain. Installation setting "translate/domain".
  QString Domain;
  // Of the last exchange: libcurl's code (102 completed) and the HTTP status.
  int TransportCode = 0;
  int HttpStatus = 0;

  void Translate();
  void LanguagesLoad();

  // "https://translate.<region>.<domain>/"
  static QString endpointUrl(const QString& region, const QString& domain);
  // The request body: the two codes and the text, compact, in that order.
  static QByteArray requestBody(const QString& source, const QString& target, const QString& text);
  // Fills the outputs from an answer body; false when it is neither blank
  // nor a JSON object (ErrorType "JSONException").
  bool readAnswer(const QByteArray& body);
  // ErrorType and ErrorMessage with the credential pair masked, for the log.
  QString errorForLog() const;

  // What is read of an answer: a keyword list is far shorter than either;
  // a bigger answer is refused as unreadable, a longer text cut.
  static constexpr qint64 MaxAnswerBytes = 1024 * 1024;
  static constexpr int MaxTranslatedChars = 20000;
  static constexpr int MaxErrorChars = 1000;

  static constexpr int ConnectTimeoutSeconds = 10;
  static constexpr int IdleTimeoutSeconds = 15;
};

namespace translation {
inline const char* const DomainKey = "translate/domain";
inline const char* const RegionKey = "translate/region";
inline const char* const AccessKeyIdKey = "translate/accessKeyId";
inline const char* const SecretAccessKeyKey = "translate/secretAccessKey";
}  // namespace translation
