#pragma once
#include <QString>
#include <QVector>
#include <optional>

// Fetches the latest-version file from cloud storage with one GET signed by
// AWS Signature Version 4. The caller hands over the key pair; bucket,
// region and storage endpoint are installation settings.
class VersionFileClient {
 public:
  QString AWSaccessKeyId;
  QString AWSSecretAccessKey;
  // Empty after a call that reached the transfer; "-1" / "-2" when the key
  // id / the secret was missing, "-3" when no storage address is set.
  QString ErrorType;
  QString ErrorMessage;
  // Of the last transfer: libcurl's code (102 completed) and the HTTP status.
  int TransportCode = 0;
  int HttpStatus = 0;

  // The answer's body as it arrived: no trimming, no decoding. Empty when a
  // setting is missing or nothing arrived.
  QString CheckVersion();

  // The GET's address: endpoint + "/" + bucket + "/version.txt".
  static QString fileUrl();
};

namespace versioncheck {

// Installation settings of the version file and the installer.
inline const char* const EndpointKey = "versionFile/endpoint";
inline const char* const BucketKey = "versionFile/bucket";
inline const char* const RegionKey = "versionFile/region";
inline const char* const AccessKeyIdKey = "versionFile/accessKeyId";
inline const char* const SecretAccessKeyKey = "versionFile/secretAccessKey";
inline const char* const DownloadUrlKey = "versionFile/downloadUrl";

// Time-outs of the version-file request, in seconds (scaled in tests).
constexpr int ConnectTimeoutSeconds = 10;
constexpr int IdleTimeoutSeconds = 15;

// The numbers of a version text ("1.0.31" gives 1, 0, 31), white space
// around it ignored; each part is its leading digits. No value when the
// text does not begin with a digit.
std::optional<QVector<qint64>> parseVersion(const QString& text);
// Part by part as numbers, missing parts counting 0: -1, 0 or 1.
int compareVersions(const QVector<qint64>& a, const QVector<qint64>& b);
// What a finished check means: the log line, and whether a newer version
// is published (the update offer is shown).
struct Verdict {
  QString logLine;
  bool newer = false;
};
// Judges the client's last check against the running version. Anything
// unusable (a missing setting, a failed or refused transfer, a file holding
// no version) gives a log line saying why and no offer.
Verdict judge(const VersionFileClient& client, const QString& published, const QString& running);

}  // namespace versioncheck
