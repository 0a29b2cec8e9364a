#pragma once
// The transfer of one artwork file to its signed storage address: an HTTPS
// PUT whose body is pulled from the file piece by piece, with progress.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

#include "platform/LogFn.h"

// The content type of a file by its bytes: "image/jpeg", "image/tiff", or
// empty for anything else (PNG included).
QString uploadContentType(const QString& path);

// Whether a file can be sent, and with which type. The storage signed the
// type the file's name implies, so that is the type sent; a picture whose
// content is of the other kind, or that does not decode whole, is refused
// before its transfer.
struct UploadFileCheck {
  QString found;        // by the first bytes, empty for no JPEG or TIFF
  QString contentType;  // what the name implies (the content's type for other names)
  QString refusal;      // when not empty, the file is not sent and this says why
};
// fileName: the name the file goes by when `path` names an opened file
// ("/proc/self/fd/7"); empty: the path's own.
UploadFileCheck checkUploadFile(const QString& path, const QString& fileName = QString());

class UploadCURL {
 public:
  // Set before Perform().
  QString OptionURL;
  std::unique_ptr<QFile> stream;  // opened for reading by openStream()
  qint64 OptionInFileSize = 0;
  QByteArray ContentType = "image/jpeg";
  LogFn log;                                // progress lines
  std::function<void(double percent)> bar;  // the progress bar's value
  qint64 connectTimeoutMs = 15000;
  qint64 idleTimeoutMs = 60000;
  bool keepResponsive = true;  // let pending events run during the transfer

  // Opens a regular file read-only (never waiting on a pipe) and takes its
  // length as the body size.
  bool openStream(const QString& path);
  // The same from a file already opened and checked (a batch row's file,
  // opened in its pinned folder); the descriptor is taken over, also when
  // false is returned (the reason in *why).
  bool openStream(int fd, QString* why);

  // Runs the PUT. 0 when the storage took the file (a 2xx answer); 22 when
  // it answered with another status; else libcurl's code. Only https
  // addresses are used and redirects are not followed.
  qint64 Perform();
  QString LasterrorMessage;
  int HttpStatus = 0;

  // The body's events, as the transfer raises them. Event_Read reads the
  // file where the transfer asks, straight into its buffer; it and
  // Event_RestartRead run on the transfer's own thread (a worker beside the
  // window's during Perform()), Event_Progress on the caller's.
  bool Event_RestartRead();                       // back to the first byte; false
  qint64 Event_Read(char* buffer, qint64 count);  // next bytes, 0 at the end
  bool Event_Progress(qint64 downloadTotal, qint64 downloaded, qint64 uploadTotal, qint64 uploaded);

  // "Uploading 25% 500 of 2000" / "Uploading...0 of 0".
  static QString progressLine(qint64 downloadTotal, qint64 downloaded, qint64 uploadTotal, qint64 uploaded);

 private:
  bool m_logged = false;
  qint64 m_lastStep = 0;
  qint64 m_lastTotal = 0;
};
