/*
 * Builds the rights query as a form POST and turns the script's plain-text answer into a yes or
 * no. query() joins the parts: scriptUrl() gives the address, requestBody() the encoded form,
 * judge() the verdict on the percent-decoded body. No state is kept between calls.
 */
#include "service/Rights.h"

#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "service/ServiceCall.h"

namespace rights {

QString scriptUrl() {
  QString host = InstallationSettings::value(QString::fromLatin1(WebHostKey)).trimmed();
  while (host.endsWith(QLatin1Char('/'))) host.chop(1);
  if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
  return host + QString::fromLatin1(ScriptPath);
}

QByteArray formEncode(const QString& text) {
  // The blank is exempted from percent-encoding and replaced last; a typed "+" is "%2B" by then,
  // so "a+b c" becomes "a%2Bb+c".
  return text.toUtf8().toPercentEncoding(" ").replace(' ', '+');
}

QByteArray requestBody(const QString& user, const QString& password) {
  return "cmdId=6&username=" + formEncode(user) + "&password=" + formEncode(password) + "&javascript=0";
}

Verdict judge(const QString& decodedAnswer) {
  // Found anywhere in the answer, whereas W must be the whole text: "w" is Full, an empty answer
  // ReadOnly.
  if (decodedAnswer.contains(QLatin1String("databaseFail"), Qt::CaseInsensitive))
    return Verdict::DatabaseFail;
  if (decodedAnswer.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0) return Verdict::Full;
  return Verdict::ReadOnly;
}

bool query(const QString& user, const QString& password, double timeoutSeconds, const LogFn& log) {
  logLine(log, QStringLiteral("PVX Rights check"));
  Http http;
  http.setMethod("POST");
  http.setUrl(scriptUrl());
  http.setHttpVersion(Http::Version::Http10);
  http.setHeader("Accept", "*/*");
  http.setHeader("Accept-Language", "en");
  http.setBody(requestBody(user, password), "application/x-www-form-urlencoded");
  http.setIdleTimeoutMs(scaledTimeoutMs(timeoutSeconds));
  http.setMaxBodyBytes(1024 * 1024);  // a short answer; a huge one is refused
  const HttpResult result = http.perform();
  if (result.transportCode == 0) logLine(log, QStringLiteral("OK"));
  const QString answer = percentDecode(result.body);
  logLine(log, QStringLiteral("Rights:") + answer);
  // The transport code picks a log line only; the verdict rests on the body.
  const Verdict verdict = judge(answer);
  if (verdict == Verdict::DatabaseFail) {
    logLine(log, QStringLiteral("Failed to retrieve rights"));
    return false;
  }
  logLine(log, QStringLiteral("PVX rights read"));
  logLine(log, verdict == Verdict::Full ? QStringLiteral("Full rights") : QStringLiteral("Read only"));
  return verdict == Verdict::Full;
}

}  // namespace rights
