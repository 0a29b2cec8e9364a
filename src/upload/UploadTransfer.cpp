#include "upload/UploadTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Http.h"
#include "platform/ImageFiles.h"
#include "platform/NumberText.h"
#include "platform/SafeOpen.h"

namespace {
// libcurl's codes for the failures we detect ourselves.
constexpr qint64 UnsupportedProtocol = 1;
constexpr qint64 HttpReturnedError = 22;
constexpr qint64 ReadError = 26;
}  // namespace

// Reads the file ahead on a thread of its own, a few blocks at most, so that
// a slow disk never holds up the transfer. take() and rewind() are called
// from the transfer's thread (a worker beside the window's); the blocks
// pass between the two under the lock.
class UploadCURL::ReadAhead {
 public:
  explicit ReadAhead(QFile& file) : m_file(file) { start(); }
  ~ReadAhead() { stop(); }

  // Bytes copied; 0 at the end; Http::ReadLater when none are ready yet;
  // -1 when reading failed.
  qint64 take(char* out, qint64 max) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_blocks.empty()) return m_failed ? -1 : m_end ? 0 : Http::ReadLater;
    const QByteArray& front = m_blocks.front();
    const qint64 n = std::min<qint64>(max, front.size() - m_offset);
    std::memcpy(out, front.constData() + m_offset, size_t(n));
    m_offset += n;
    if (m_offset == front.size()) {
      m_blocks.pop_front();
      m_offset = 0;
      m_wake.notify_all();
    }
    return n;
  }

  bool rewind() {
    stop();
    const bool ok = m_file.seek(0);
    start();
    return ok;
  }

 private:
  static constexpr qint64 BlockSize = 1 << 20;
  static constexpr size_t MaxBlocks = 8;

  void start() {
    m_blocks.clear();
    m_offset = 0;
    m_end = m_failed = m_stopping = false;
    m_thread = std::thread([this] { run(); });
  }
  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }
  void run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stopping || m_blocks.size() < MaxBlocks; });
        if (m_stopping) return;
      }
      QByteArray block(BlockSize, Qt::Uninitialized);
      const qint64 got = m_file.read(block.data(), BlockSize);
      std::lock_guard<std::mutex> lock(m_mutex);
      if (got <= 0) {
        (got < 0 ? m_failed : m_end) = true;
        return;
      }
      block.truncate(int(got));
      m_blocks.push_back(std::move(block));
    }
  }

  QFile& m_file;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<QByteArray> m_blocks;
  qint64 m_offset = 0;
  bool m_end = false;
  bool m_failed = false;
  bool m_stopping = false;
};

UploadCURL::UploadCURL() = default;
UploadCURL::~UploadCURL() = default;

QString uploadContentType(const QString& path) {
  // The kind by the first bytes; whether the rest holds a picture is the decoder's word.
  // A pipe is no picture, and opening it must not wait for a writer.
  const int fd = safeopen::openRegular(path, nullptr);
  QFile file;
  if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    if (fd >= 0) ::close(fd);
    return {};
  }
  const ImageFiles::Format kind = ImageFiles::sniff(file.read(16));
  if (kind == ImageFiles::Format::Jpeg) return QStringLiteral("image/jpeg");
  if (kind == ImageFiles::Format::Tiff) return QStringLiteral("image/tiff");
  return {};
}

UploadFileCheck checkUploadFile(const QString& path, const QString& fileName) {
  UploadFileCheck check;
  check.found = uploadContentType(path);
  if (check.found.isEmpty()) return check;
  const QFileInfo info(fileName.isEmpty() ? path : fileName);
  const QString name = info.fileName(), suffix = info.suffix().toLower();
  const bool namedJpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
  const bool namedTiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
  check.contentType = namedJpeg   ? QStringLiteral("image/jpeg")
                      : namedTiff ? QStringLiteral("image/tiff")
                                  : check.found;
  if (check.contentType != check.found) {
    const bool tiff = check.found == QLatin1String("image/tiff");
    check.refusal = QStringLiteral("%1 is a %2 picture named .%3; rename it to .%4")
                        .arg(name, tiff ? QStringLiteral("TIFF") : QStringLiteral("JPEG"), info.suffix(),
                             tiff ? QStringLiteral("tif") : QStringLiteral("jpg"));
    return check;
  }
  // The whole picture is decoded, a few rows at a time and at the smallest
  // size the decoders offer, whatever its size: a cut or damaged file fails
  // here rather than at the storage or in the catalogue.
  const ImageFiles::HeaderResult picture = ImageFiles::checkWhole(path);
  if (!picture.ok())
    check.refusal = QStringLiteral("%1 cannot be read as a picture: %2").arg(name, picture.reason);
  return check;
}

bool UploadCURL::openStream(const QString& path) {
  return openStream(safeopen::openRegular(path, nullptr), nullptr);
}

bool UploadCURL::openStream(int fd, QString* why) {
  if (fd < 0) {
    if (why && why->isEmpty()) *why = QStringLiteral("The file cannot be opened");
    return false;
  }
  struct stat st {};
  auto file = std::make_unique<QFile>();
  if (::fstat(fd, &st) != 0 || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (why) *why = QStringLiteral("The file cannot be opened");
    return false;
  }
  OptionInFileSize = qint64(st.st_size);
  stream = std::move(file);
  return true;
}

bool UploadCURL::Event_RestartRead() {
  if (m_ahead)
    m_ahead->rewind();
  else if (stream)
    stream->seek(0);
  return false;
}

qint64 UploadCURL::Event_Read(char* buffer, qint64 count) {
  if (m_ahead) return m_ahead->take(buffer, count);
  if (!stream) return -1;
  return stream->read(buffer, count);
}

QString UploadCURL::progressLine(qint64 downloadTotal, qint64 downloaded, qint64 uploadTotal,
                                 qint64 uploaded) {
  if (uploadTotal != 0)
    return QStringLiteral("Uploading ") + NumberText::Format(double(uploaded) / double(uploadTotal), "-0%") +
           QLatin1Char(' ') + QString::number(uploaded) + QStringLiteral(" of ") +
           QString::number(uploadTotal);
  return QStringLiteral("Uploading...") + QString::number(downloaded) + QStringLiteral(" of ") +
         QString::number(downloadTotal);
}

bool UploadCURL::Event_Progress(qint64 downloadTotal, qint64 downloaded, qint64 uploadTotal,
                                qint64 uploaded) {
  // libcurl reports many times a second: one line per whole percent is
  // enough for the log and keeps a large file from writing thousands.
  const qint64 step =
      uploadTotal != 0 ? qRound64(double(uploaded) * 100.0 / double(uploadTotal)) : -1 - downloaded;
  if (log && (step != m_lastStep || uploadTotal != m_lastTotal || !m_logged)) {
    m_lastStep = step;
    m_lastTotal = uploadTotal;
    m_logged = true;
    log(progressLine(downloadTotal, downloaded, uploadTotal, uploaded));
  }
  if (bar) bar(uploadTotal != 0 ? double(uploaded) * 100.0 / double(uploadTotal) : 0.0);
  return false;
}

qint64 UploadCURL::Perform() {
  LasterrorMessage.clear();
  HttpStatus = 0;
  m_logged = false;
  const QUrl url(OptionURL);
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
    LasterrorMessage = QStringLiteral("Only https storage addresses are used");
    return UnsupportedProtocol;
  }
  if (!stream) {
    LasterrorMessage = QStringLiteral("No file to send");
    return ReadError;
  }

  // Written where the transfer runs, read here once it is done.
  std::atomic_bool readFailed{false};
  Http http;
  http.setMethod("PUT");
  http.setUrl(OptionURL);
  // An artist "." or ".." makes a key with a dot segment; the storage signed it as it stands.
  http.setPathAsIs(true);
  http.setHeader("Content-Type", ContentType);
  http.setBodySource(
      OptionInFileSize,
      [this, &readFailed](char* buffer, qint64 max) {
        const qint64 got = Event_Read(buffer, max);
        if (got < 0 && got != Http::ReadLater) readFailed = true;
        return got;
      },
      [this] {
        Event_RestartRead();
        return true;
      });
  http.setProgressHandler([this](qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow) {
    Event_Progress(dlTotal, dlNow, ulTotal, ulNow);
  });
  http.setConnectTimeoutMs(connectTimeoutMs);
  http.setIdleTimeoutMs(idleTimeoutMs);
  http.setKeepResponsive(keepResponsive);
  // Each file's bar starts empty, however short its transfer: the progress
  // reaches the window between passes of its loop, and a small file can be
  // sent before the first.
  if (bar) bar(0.0);
  m_ahead = std::make_unique<ReadAhead>(*stream);
  struct Release {
    std::unique_ptr<ReadAhead>& ahead;
    ~Release() { ahead.reset(); }
  } release{m_ahead};
  const HttpResult result = http.perform();
  HttpStatus = result.httpStatus;
  if (readFailed) {
    LasterrorMessage = QStringLiteral("Reading the file failed");
    return ReadError;
  }
  if (!result.completed()) {
    LasterrorMessage = Http::errorText(result.transportCode);
    return result.transportCode;
  }
  if (HttpStatus < 200 || HttpStatus > 299) {
    // The storage refused the file: as libcurl words it when asked to fail.
    LasterrorMessage = QStringLiteral("The requested URL returned error: %1").arg(HttpStatus);
    return HttpReturnedError;
  }
  return 0;
}
