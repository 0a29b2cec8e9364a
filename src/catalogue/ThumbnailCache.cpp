#include "catalogue/ThumbnailCache.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>
#include <QUrl>
#include <atomic>
#include <memory>

#include "platform/Folders.h"
#include "platform/Http.h"
#include "platform/ImageFiles.h"

namespace thumbnails {

std::optional<QString> thumbFileName(const QString& imageId) {
  static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._-]{1,100}$"));
  if (!safe.match(imageId).hasMatch() || imageId == QLatin1String(".") || imageId == QLatin1String(".."))
    return std::nullopt;
  return QStringLiteral("Thumb_") + imageId + QStringLiteral(".jpg");
}

namespace {
ImageFiles::ReadOptions limits() {
  ImageFiles::ReadOptions o;
  o.maxPixels = qint64(kMaxSide) * kMaxSide;
  return o;
}
QImage withinLimits(const ImageFiles::ReadResult& r) {
  if (!r.ok() || r.image.width() > kMaxSide || r.image.height() > kMaxSide) return {};
  return r.image;
}
}  // namespace

QImage decodeLimited(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  return withinLimits(ImageFiles::decode(bytes, limits()));
}

QImage readLimited(const QString& path) { return withinLimits(ImageFiles::read(path, limits())); }

Cache::Cache(QString dataFolder, double idleTimeoutSeconds)
    : m_dataFolder(std::move(dataFolder)), m_idleMs(qMax<qint64>(1, qint64(idleTimeoutSeconds * 1000))) {}

Cache::~Cache() {
  // The workers read files only; a search that ends early waits for the ones running.
  m_ahead.cancel();
  m_ahead.waitForFinished();
}

void Cache::readAhead(const QStringList& imageIds) {
  m_ahead.cancel();
  m_ahead.waitForFinished();
  m_aheadIndex.clear();
  QStringList paths;
  for (const QString& id : imageIds) {
    const std::optional<QString> name = thumbFileName(id);
    if (!name || m_aheadIndex.contains(id)) continue;
    m_aheadIndex.insert(id, int(paths.size()));
    paths.append(folder() + QLatin1Char('/') + *name);
  }
  m_ahead = QtConcurrent::mapped(paths, [](const QString& path) {
    return QFileInfo::exists(path) ? readLimited(path) : QImage();
  });
}

QString Cache::folder() const { return m_dataFolder + QStringLiteral("/Thumbs"); }

QString Cache::prepare(const QString& imageId, const LogFn& log) {
  // The folders are checked for every artwork: one removed meanwhile comes back.
  if (!QFileInfo::exists(m_dataFolder)) Folders::makePrivateFolder(m_dataFolder);
  if (!QFileInfo::exists(folder())) {
    Folders::makePrivateFolder(folder());
    logLine(log, QStringLiteral("Thumb folder created"));
  }
  const std::optional<QString> name = thumbFileName(imageId);
  return name ? folder() + QLatin1Char('/') + *name : QString();
}

QImage Cache::cached(const QString& imageId, const LogFn& log) {
  const QString path = prepare(imageId, log);
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    logLine(log, QStringLiteral("Retrieving local thumb"));
    return readLimited(path);
  }
  logLine(log, QStringLiteral("No Thumb exists anymore"));
  return {};
}

QImage Cache::thumbnail(const QString& imageId, const QString& address, const LogFn& log) {
  const QString path = prepare(imageId, log);
  const bool named = !path.isEmpty();
  if (named && QFileInfo::exists(path)) {
    logLine(log, QStringLiteral("Retrieving local thumb"));
    QImage cached;
    const auto ahead = m_aheadIndex.constFind(imageId);
    if (ahead != m_aheadIndex.cend() && !m_ahead.isCanceled()) cached = m_ahead.resultAt(*ahead);
    // Read here when read ahead before the file was there, or not at all.
    if (cached.isNull()) cached = readLimited(path);
    if (!cached.isNull()) return cached;
    // A damaged file would hide the thumbnail on every search: fetch it again.
    QFile::remove(path);
    logLine(log, QStringLiteral("Local thumb unreadable, removed"));
  }
  logLine(log, QStringLiteral("Downloading Thumb"));
  bool complete = false;
  QImage picture = download(address, log, complete);
  if (picture.isNull() || !complete || !named) return picture;
  // Whatever format came, the cache holds JPEG; the writer replaces whole files only.
  ImageFiles::writeJpeg(picture, path, kJpegQuality);
  return picture;
}

QImage Cache::download(const QString& address, const LogFn& log, bool& complete) {
  complete = false;
  const QUrl url(address);
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
    logLine(log, QStringLiteral("Thumb address refused: not https"));
    return {};
  }
  Http http;
  http.setMethod("GET");
  http.setUrl(address);
  http.setIdleTimeoutMs(m_idleMs);
  auto cancel = std::make_shared<std::atomic_bool>(false);
  http.setCancelFlag(cancel);
  http.setProgressHandler([cancel](qint64 total, qint64 now, qint64, qint64) {
    if (now > kMaxBodyBytes || total > kMaxBodyBytes) *cancel = true;
  });
  const HttpResult result = http.perform();
  if (result.body.size() > kMaxBodyBytes) return {};
  // A cut-off body or an error page is no thumbnail.
  complete = result.completed() && result.httpStatus >= 200 && result.httpStatus < 300;
  if (!complete) return {};
  return decodeLimited(result.body);
}

}  // namespace thumbnails
