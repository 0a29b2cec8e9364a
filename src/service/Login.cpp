#include "service/Login.h"

namespace login {

QString urlComponentEncode(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

nlohmann::ordered_json requestBody(const QString& user, const QString& password) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["Username"] = urlComponentEncode(user).toStdString();
  body["Password"] = urlComponentEncode(password).toStdString();
  return body;
}

QString businessIdLabel(const QString& id) {
  return QStringLiteral("(ID:") + id + QLatin1Char(')');
}

QString pspBusinessLabel(const QString& companyName, const QString& businessName) {
  return companyName + QStringLiteral(" (PSP:") + businessName + QLatin1Char(')');
}

}  // namespace login
