/*
 * Fetches the published version text from cloud storage and decides whether it is newer than the
 * running program. CheckVersion builds the address from the settings, sends one signed GET and
 * leaves its outcome in the client's public fields. judge reads those fields, so it needs the same
 * client after that call. Only a completed transfer with status 200 gets as far as parsing and
 * comparing the numbers.
 */
#include "service/VersionFile.h"

#include <QDebug>
#include <QUrl>

#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "service/ServiceCall.h"

namespace {
// QChar::isDigit would also accept the digits of other scripts.
bool asciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
QString setting(const char* key) {
  return InstallationSettings::value(QString::fromLatin1(key)).trimmed();
}
}  // namespace

QString VersionFileClient::fileUrl() {
  QString endpoint = setting(versioncheck::EndpointKey);
  const QString bucket = setting(versioncheck::BucketKey);
  if (endpoint.isEmpty() || bucket.isEmpty()) return {};
  while (endpoint.endsWith(QLatin1Char('/'))) endpoint.chop(1);
  if (!endpoint.contains(QStringLiteral("://"))) endpoint.prepend(QStringLiteral("https://"));
  return endpoint + QLatin1Char('/') + bucket + QLatin1Char('/') +
         QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("version.txt")));
}

QString VersionFileClient::CheckVersion() {
  // Without this reset, judge would still see the error of an earlier call on the same client.
  ErrorType.clear();
  ErrorMessage.clear();
  TransportCode = 0;
  HttpStatus = 0;
  if (AWSaccessKeyId.isEmpty()) {
    ErrorType = QStringLiteral("-1");
    ErrorMessage = QStringLiteral("No AWSAccessKeyId was specified.");
    return {};
  }
  if (AWSSecretAccessKey.isEmpty()) {
    ErrorType = QStringLiteral("-2");
    ErrorMessage = QStringLiteral("No AWSSecretAccessKey was specified.");
    return {};
  }
  const QString url = fileUrl();
  if (url.isEmpty()) {
    ErrorType = QStringLiteral("-3");
    ErrorMessage = QStringLiteral("No version file address was specified.");
    return {};
  }
  QString region = setting(versioncheck::RegionKey);
  if (region.isEmpty()) region = QStringLiteral("us-east-1");

  // No verbose trace is kept: it would hold the signature and the key id.
  Http http;
  http.setMethod("GET");
  http.setUrl(url);
  http.setAwsSigV4(AWSaccessKeyId, AWSSecretAccessKey, region, QStringLiteral("s3"));
  http.setConnectTimeoutMs(scaledTimeoutMs(versioncheck::ConnectTimeoutSeconds));
  http.setIdleTimeoutMs(scaledTimeoutMs(versioncheck::IdleTimeoutSeconds));
  http.setMaxBodyBytes(1024 * 1024);  // a few lines; more is no version file
  const HttpResult result = http.perform();
  TransportCode = result.transportCode;
  HttpStatus = result.httpStatus;
  qDebug().noquote() << QStringLiteral("Result: %1").arg(result.completed() ? 0 : result.transportCode);
  // The body comes back whatever the HTTP status, so it can be an error page; judge checks
  // HttpStatus before it reads the text.
  return QString::fromUtf8(result.body);
}

namespace versioncheck {

std::optional<QVector<qint64>> parseVersion(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || !asciiDigit(t.at(0))) return std::nullopt;
  QVector<qint64> parts;
  for (const QString& part : t.split(QLatin1Char('.'))) {
    int end = 0;
    while (end < part.size() && asciiDigit(part.at(end)) && end < 18) ++end;
    // At most 18 digits are taken, which always fit a qint64. A part without leading digits counts
    // as 0, so "1..2-beta" gives 1, 0, 2.
    parts.append(part.left(end).toLongLong());
  }
  return parts;
}

int compareVersions(const QVector<qint64>& a, const QVector<qint64>& b) {
  const int n = int(std::max(a.size(), b.size()));
  for (int i = 0; i < n; ++i) {
    const qint64 x = i < a.size() ? a[i] : 0;
    const qint64 y = i < b.size() ? b[i] : 0;
    // The first differing part decides: 1.0.31 against 1.0.4 gives 1, because 31 > 4 as numbers,
    // though "31" sorts before "4" as text.
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

Verdict judge(const VersionFileClient& client, const QString& published, const QString& running) {
  // Tested first, because a call that stopped before the transfer leaves TransportCode at 0, which
  // the next test would report as a transfer error.
  if (!client.ErrorType.isEmpty()) return {QStringLiteral("Version check skipped: ") + client.ErrorMessage};
  if (client.TransportCode != HttpResult::Completed)
    return {QStringLiteral("Version file not fetched: error %1").arg(client.TransportCode)};
  if (client.HttpStatus != 200)
    return {QStringLiteral("Version file not fetched: HTTP %1").arg(client.HttpStatus)};
  const auto latest = parseVersion(published);
  if (!latest)
    return {published.trimmed().isEmpty() ? QStringLiteral("Version file empty")
                                          : QStringLiteral("Version file holds no version")};
  const auto mine = parseVersion(running);
  // A running version that can't be parsed also ends here, so it leads to no offer.
  if (!mine || compareVersions(*latest, *mine) <= 0) return {QStringLiteral("Latest version")};
  return {QStringLiteral("Not the latest version"), true};
}

}  // namespace versioncheck
