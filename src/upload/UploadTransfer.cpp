#include "upload/UploadTransfer.h"

#include <QUrl>

#include "platform/Http.h"
#include "platform/ImageFiles.h"
#include "platform/NumberText.h"

namespace {
// libcurl's codes for the failures we detect ourselves.
constexpr qint64 UnsupportedProtocol = 1;
constexpr qint64 HttpReturnedError = 22;
constexpr qint64 ReadError = 26;
}  // namespace

QString uploadContentType(const QString& path) {
  // The header is enough to tell the format; the picture is not decoded.
  const ImageFiles::HeaderResult header = ImageFiles::readHeader(path);
  if (!header.ok()) return {};
  if (header.format == ImageFiles::Format::Jpeg) return QStringLiteral("image/jpeg");
  if (header.format == ImageFiles::Format::Tiff) return QStringLiteral("image/tiff");
  return {};
}

bool UploadCURL::openStream(const QString& path) {
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) return false;
  OptionInFileSize = file->size();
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

QString UploadCURL::progressLine(qint64 downloadTotal, qint64 downloaded, qint64 uploadTotal, qint64 uploaded) {
  if (uploadTotal != 0)
    return QStringLiteral("Uploading ") + NumberText::Format(double(uploaded) / double(uploadTotal), "-0%") +
           QLatin1Char(' ') + QString::number(uploaded) + QStringLiteral(" of ") + QString::number(uploadTotal);
  return QStringLiteral("Uploading...") + QString::number(downloaded) + QStringLiteral(" of ") +
         QString::number(downloadTotal);
}

bool UploadCURL::Event_Progress(qint64 downloadTotal, qint64 downloaded, qint64 uploadTotal, qint64 uploaded) {
  const QString line = progressLine(downloadTotal, downloaded, uploadTotal, uploaded);
  // libcurl reports many times a second: one line per whole percent is
  // enough for the log and keeps a large file from writing thousands.
  const QString step = uploadTotal != 0 ? line.section(QLatin1Char(' '), 0, 1) : line;
  if (log && step != m_lastLine) {
    m_lastLine = step;
    log(line);
  }
  if (bar) bar(uploadTotal != 0 ? double(uploaded) * 100.0 / double(uploadTotal) : 0.0);
  return false;
}

qint64 UploadCURL::Perform() {
  LasterrorMessage.clear();
  HttpStatus = 0;
  m_lastLine.clear();
  const QUrl url(OptionURL);
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
    LasterrorMessage = QStringLiteral("Only https storage addresses are used");
    return UnsupportedProtocol;
  }
  if (!stream) {
    LasterrorMessage = QStringLiteral("No file to send");
    return ReadError;
  }

  bool readFailed = false;
  Http http;
  http.setMethod("PUT");
  http.setUrl(OptionURL);
  http.setHeader("Content-Type", ContentType);
  http.setBodySource(
      OptionInFileSize,
      [this, &readFailed](char* buffer, qint64 max) {
        const qint64 got = Event_Read(buffer, max);
        if (got < 0) readFailed = true;
        return got;
      },
      [this] {
        Event_RestartRead();
        return stream->pos() == 0;
      });
  http.setProgressHandler([this](qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow) {
    Event_Progress(dlTotal, dlNow, ulTotal, ulNow);
  });
  http.setConnectTimeoutMs(connectTimeoutMs);
  http.setIdleTimeoutMs(idleTimeoutMs);
  http.setKeepResponsive(keepResponsive);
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
