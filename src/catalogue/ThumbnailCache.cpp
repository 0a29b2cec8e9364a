#include "catalogue/ThumbnailCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentMap>
#include <atomic>
#include <chrono>
#include <memory>

#include "platform/Folders.h"
#include "platform/Http.h"
#include "platform/ImageFiles.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"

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

QImage readLimited(const QString& path) {
  return withinLimits(ImageFiles::read(path, limits()));
}

QImage readCacheFile(const QString& path, bool* regular) {
  if (regular) *regular = false;
  // Opened without waiting: a pipe with no writer would hold the open itself.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  auto closeFd = onScopeExit([fd] { ::close(fd); });
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (regular) *regular = true;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
  return decodeLimited(file.readAll());
}

Cache::Cache(QString dataFolder, double idleTimeoutSeconds, double transferTimeoutSeconds)
    : m_dataFolder(std::move(dataFolder)),
      m_idleMs(qMax<qint64>(1, qint64(idleTimeoutSeconds * 1000))),
      m_transferMs(qMax<qint64>(1, qint64(transferTimeoutSeconds * 1000))) {}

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
  m_ahead = QtConcurrent::mapped(paths, [](const QString& path) { return readCacheFile(path); });
}

QString Cache::folder() const {
  return m_dataFolder + QStringLiteral("/Thumbs");
}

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
  bool regular = false;
  const QImage picture = path.isEmpty() ? QImage() : readCacheFile(path, &regular);
  if (regular) {
    logLine(log, QStringLiteral("Retrieving local thumb"));
    return picture;
  }
  logLine(log, QStringLiteral("No Thumb exists anymore"));
  return {};
}

QImage Cache::thumbnail(const QString& imageId, const QString& address, const LogFn& log) {
  const QString path = prepare(imageId, log);
  const bool named = !path.isEmpty();
  QImage cached;
  bool regular = false;
  const auto ahead = m_aheadIndex.constFind(imageId);
  if (named && ahead != m_aheadIndex.cend() && !m_ahead.isCanceled()) {
    cached = m_ahead.resultAt(*ahead);
    regular = !cached.isNull();
  }
  // Read here when read ahead before the file was there, or not at all.
  if (named && cached.isNull()) cached = readCacheFile(path, &regular);
  if (regular) {
    logLine(log, QStringLiteral("Retrieving local thumb"));
    if (!cached.isNull()) return cached;
    // A damaged file would hide the thumbnail on every search: fetch it again.
    QFile::remove(path);
    logLine(log, QStringLiteral("Local thumb unreadable, removed"));
  }
  logLine(log, QStringLiteral("Downloading Thumb"));
  return download(address, named ? path : QString(), log);
}

QImage Cache::download(const QString& address, const QString& path, const LogFn& log) {
  const QUrl url(address);
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
    logLine(log, QStringLiteral("Thumb address refused: not https"));
    return {};
  }
  auto http = std::make_shared<Http>();
  http->setMethod("GET");
  http->setUrl(address);
  http->setIdleTimeoutMs(m_idleMs);
  http->setMaxBodyBytes(kMaxBodyBytes);
  auto cancel = std::make_shared<std::atomic_bool>(false);
  http->setCancelFlag(cancel);
  // However steadily it trickles, a transfer ends at its deadline; libcurl
  // asks for progress at least once a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_transferMs);
  http->setProgressHandler([cancel, deadline](qint64, qint64, qint64, qint64) {
    if (std::chrono::steady_clock::now() > deadline) *cancel = true;
  });
  // The transfer, the decoding and the saving run aside; a slow host holds
  // this picture back, never the window. Giving up ends the transfer.
  bool gaveUp = false;
  const QImage picture = runAside(
      [http, path] {
        const HttpResult result = http->perform();
        // A cut-off body, an error page or an oversized answer is no thumbnail.
        if (!result.completed() || result.httpStatus < 200 || result.httpStatus > 299) return QImage();
        QImage picture = decodeLimited(result.body);
        // Whatever format came, the cache holds JPEG; the writer replaces whole files only.
        if (!picture.isNull() && !path.isEmpty()) ImageFiles::writeJpeg(picture, path, kJpegQuality);
        return picture;
      },
      [this, &gaveUp, &cancel] {
        if (gaveUp || !m_giveUp || !m_giveUp()) return;
        gaveUp = true;
        *cancel = true;
      });
  return gaveUp ? QImage() : picture;
}

}  // namespace thumbnails
