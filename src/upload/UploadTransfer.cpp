#include "upload/UploadTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QUrl>
#include <atomic>

#include "platform/Http.h"
#include "platform/ImageFiles.h"
#include "platform/NumberText.h"
#include "platform/SafeOpen.h"

namespace {
// libcurl's codes for the failures we detect ourselves.
constexpr qint64 UnsupportedProtocol = 1;
constexpr qint64 HttpReturnedError = 22;
constexpr qint64 ReadError = 26;
// libcurl's upload buffer, filled by one read of the file each time: eight
// times fewer reads than libcurl's 64 KiB; on loopback TLS 64 KiB, 512 KiB
// and 2 MiB sent at the same speed (bench_upload).
constexpr qint64 UploadBufferBytes = 512 * 1024;
}  // namespace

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
  // Read in libcurl's own pieces, straight into its buffer.
  if (::fstat(fd, &st) != 0 ||
      !file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (why) *why = QStringLiteral("The file cannot be opened");
    return false;
  }
  OptionInFileSize = qint64(st.st_size);
  // Read once from start to end: the system reads ahead of us.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  stream = std::move(file);
  return true;
}

bool UploadCURL::Event_RestartRead() {
  if (stream) stream->seek(0);
  return false;
}

qint64 UploadCURL::Event_Read(char* buffer, qint64 count) {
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

  // Written where the transfer runs, read here once it is done. A file that
  // ends before the length announced (shortened meanwhile) is a failed read
  // too: the storage would wait for the rest.
  std::atomic_bool readFailed{false}, endedEarly{false};
  std::atomic<qint64> readSoFar{0};
  Http http;
  http.setMethod("PUT");
  http.setUrl(OptionURL);
  // An artist "." or ".." makes a key with a dot segment; the storage signed it as it stands.
  http.setPathAsIs(true);
  http.setHeader("Content-Type", ContentType);
  http.setBodySource(
      OptionInFileSize,
      [this, &readFailed, &endedEarly, &readSoFar](char* buffer, qint64 max) {
        const qint64 got = Event_Read(buffer, max);
        endedEarly = got == 0 && readSoFar < OptionInFileSize;
        if (got < 0 || endedEarly) {
          readFailed = true;
          return qint64(-1);
        }
        readSoFar += got;
        return got;
      },
      [this, &readSoFar] {
        Event_RestartRead();
        readSoFar = 0;
        return true;
      });
  http.setProgressHandler([this](qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow) {
    Event_Progress(dlTotal, dlNow, ulTotal, ulNow);
  });
  http.setUploadBufferSize(UploadBufferBytes);
  http.setConnectTimeoutMs(connectTimeoutMs);
  http.setIdleTimeoutMs(idleTimeoutMs);
  http.setKeepResponsive(keepResponsive);
  // Each file's bar starts empty, however short its transfer: the progress
  // reaches the window between passes of its loop, and a small file can be
  // sent before the first.
  if (bar) bar(0.0);
  const HttpResult result = http.perform();
  HttpStatus = result.httpStatus;
  if (readFailed) {
    LasterrorMessage = QStringLiteral("Reading the file failed");
    if (endedEarly)
      LasterrorMessage +=
          QStringLiteral(": it ended after %1 of its %2 bytes").arg(readSoFar.load()).arg(OptionInFileSize);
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
