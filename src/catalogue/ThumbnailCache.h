#pragma once
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/LogFn.h"

// The thumbnail cache: one JPEG per image identifier, "Thumb_<ImageID>.jpg",
// in the folder Thumbs of the per-user data folder. A thumbnail is fetched
// once over HTTPS and read from disk on every later search.
namespace thumbnails {

// Limits on what a thumbnail address may hand us.
constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
// A whole transfer, however steadily it trickles.
constexpr double kMaxTransferSeconds = 20.0;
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
// A cache file's picture, read through a descriptor opened without waiting:
// a pipe, device or folder in its place is no cached thumbnail (a null image,
// *regular false) and is never read.
QImage readCacheFile(const QString& path, bool* regular = nullptr);

class Cache {
 public:
  // dataFolder: the per-user data folder (PVXapp); Thumbs lies inside it.
  explicit Cache(QString dataFolder, double idleTimeoutSeconds = 5.0,
                 double transferTimeoutSeconds = kMaxTransferSeconds);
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
  // A download runs on a worker thread while this thread's events, the
  // person's input included, go on; the wait gives up (no picture) as soon
  // as giveUp answers true, checked whenever those events have run (a newer
  // search, quitting). Quitting ends the wait with QuitRequested.
  void setGiveUp(std::function<bool()> giveUp) { m_giveUp = std::move(giveUp); }
  // The cached thumbnail alone, never fetched: a null image when there is
  // none or it does not decode. Logs "Thumb folder created", then "Retrieving
  // local thumb" or "No Thumb exists anymore".
  QImage cached(const QString& imageId, const LogFn& log);

 private:
  // Makes the data folder and Thumbs when missing; the path of the
  // identifier's file, empty when it can have none.
  QString prepare(const QString& imageId, const LogFn& log);
  // Fetches, decodes and (when path is not empty) caches the picture aside.
  QImage download(const QString& address, const QString& path, const LogFn& log);
  QString m_dataFolder;
  qint64 m_idleMs;
  qint64 m_transferMs;
  std::function<bool()> m_giveUp;
  QFuture<QImage> m_ahead;
  QHash<QString, int> m_aheadIndex;
};

}  // namespace thumbnails
