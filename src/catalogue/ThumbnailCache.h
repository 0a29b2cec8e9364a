#pragma once
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QString>
#include <optional>

#include "platform/LogFn.h"

// The thumbnail cache: one JPEG per image identifier, "Thumb_<ImageID>.jpg",
// in the folder Thumbs of the per-user data folder. A thumbnail is fetched
// once over HTTPS and read from disk on every later search.
namespace thumbnails {

// Limits on what a thumbnail address may hand us.
constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
constexpr int kMaxSide = 4096;
constexpr int kJpegQuality = 90;

// "Thumb_<id>.jpg" when the identifier is a plain safe file name (letters,
// digits, ".", "_", "-", at most 100 long, not "." or ".."); nothing otherwise,
// and such an artwork is shown but never cached.
std::optional<QString> thumbFileName(const QString& imageId);

// A JPEG, PNG or TIFF picture from bytes, or a null image for bytes that are
// no such picture or larger than kMaxSide on a side.
QImage decodeLimited(const QByteArray& bytes);
// The same from a file.
QImage readLimited(const QString& path);

class Cache {
public:
  // dataFolder: the per-user data folder (PVXapp); Thumbs lies inside it.
  explicit Cache(QString dataFolder, double idleTimeoutSeconds = 5.0);
  ~Cache();
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;
  QString folder() const;

  // Starts decoding the cached files of these identifiers on worker threads,
  // so that thumbnail() finds them ready; it logs and checks as without.
  void readAhead(const QStringList& imageIds);

  // The thumbnail of one artwork: the cached file when it decodes, else a
  // fresh download of the https address (a cached file that no longer
  // decodes is deleted first). Only a complete 2xx answer that decodes is
  // saved, as JPEG, whatever format it came in. A null image when there is
  // none. Logs "Thumb folder created", "Retrieving local thumb" or
  // "Downloading Thumb" as it goes.
  QImage thumbnail(const QString& imageId, const QString& address, const LogFn& log);
  // The cached thumbnail alone, never fetched: a null image when there is
  // none or it does not decode. Logs "Thumb folder created", then "Retrieving
  // local thumb" or "No Thumb exists anymore".
  QImage cached(const QString& imageId, const LogFn& log);

private:
  // Makes the data folder and Thumbs when missing; the path of the
  // identifier's file, empty when it can have none.
  QString prepare(const QString& imageId, const LogFn& log);
  QImage download(const QString& address, const LogFn& log, bool& complete);
  QString m_dataFolder;
  qint64 m_idleMs;
  QFuture<QImage> m_ahead;
  QHash<QString, int> m_aheadIndex;
};

}  // namespace thumbnails
