#include "service/Rights.h"

#include "platform/InstallationSettings.h"

namespace rights {

QString scriptUrl() {
  QString host = InstallationSettings::value(QString::fromLatin1(WebHostKey)).trimmed();
  while (host.endsWith(QLatin1Char('/'))) host.chop(1);
  if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
  return host + QString::fromLatin1(ScriptPath);
}

QByteArray formEncode(const QString& text) {
  return text.toUtf8().toPercentEncoding(" ").replace(' ', '+');
}

QByteArray requestBody(const QString& user, const QString& password) {
  return "cmdId=6&username=" + formEncode(user) + "&password=" + formEncode(password) + "&javascript=0";
}

Verdict judge(const QString& decodedAnswer) {
  if (decodedAnswer.contains(QLatin1String("databaseFail"), Qt::CaseInsensitive))
    return Verdict::DatabaseFail;
  if (decodedAnswer.compare(QLatin1String("W"), Qt::CaseInsensitive) == 0) return Verdict::Full;
  return Verdict::ReadOnly;
}

}  // namespace rights
