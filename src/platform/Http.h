#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// The outcome of one exchange.
struct HttpResult {
  // 102 when the exchange completed (whatever the HTTP status), otherwise
  // libcurl's error code: 28 for our idle time-out, 60 for a certificate that
  // does not verify, 7 for a refused connection, 18 for a body cut short...
  int transportCode = 0;
  int httpStatus = 0;
  QByteArray body;  // everything that arrived, also after a failure
  // The header lines of the last response, in the order received.
  QList<QPair<QByteArray, QByteArray>> headers;
  // True once the empty line that ends a response's header block arrived.
  bool headerBlockComplete = false;
  // The body outgrew the exchange's limit; the transfer ended there (code 23).
  bool bodyTooLarge = false;

  static constexpr int Completed = 102;
  bool completed() const { return transportCode == Completed; }
  QByteArray header(const QByteArray& name) const;  // first match, any letter case
};

// One synchronous HTTP(S) exchange over libcurl. Configure, then perform();
// the object can perform again with the same settings.
//
// TLS always verifies the peer and the host name; the CA bundle is the
// installation setting "tls/caBundle" when set, else the system's. Only https
// is allowed unless plain HTTP is the job (setPlainHttpAllowed). Redirects are
// not followed unless asked. No proxy is used. Nothing here logs anything.
// The constructor reads the installation settings: make the object on the
// user-interface thread; perform() may then run on another thread.
class Http {
 public:
  enum class Version { Default, Http10, Http11 };

  Http();
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  void setMethod(const QByteArray& method) { m_method = method.toUpper(); }
  void setUrl(const QString& url) { m_url = url; }
  // Replaces a header of the same name (any letter case); an empty value
  // sends the header without a value.
  void setHeader(const QByteArray& name, const QByteArray& value);
  void removeHeader(const QByteArray& name);
  // A body held in memory; the content type, when given, becomes Content-Type.
  void setBody(const QByteArray& body, const QByteArray& contentType = {});
  // A body pulled piece by piece (file uploads): read(buffer, max) returns
  // the bytes written, 0 at the end, or a negative number for a failed read,
  // which ends the exchange at once; rewind() goes back to the first byte. Both run on the transfer's thread,
  // a worker when the caller is the window's thread. Exceptions from either are carried out of perform().
  void setBodySource(qint64 size, std::function<qint64(char*, qint64)> read,
                     std::function<bool()> rewind = {});
  // The size of libcurl's upload buffer, the most a body source is asked
  // for at once (libcurl keeps it between 16 KiB and 2 MiB); 0: libcurl's own.
  void setUploadBufferSize(qint64 bytes) { m_uploadBuffer = bytes; }
  // Called on the caller's thread while the exchange runs, with the latest
  // numbers: download total and now, upload total and now.
  void setProgressHandler(std::function<void(qint64, qint64, qint64, qint64)> handler) {
    m_progress = std::move(handler);
  }

  // Seconds without progress after which the exchange is given up; 0 never.
  // Every byte received (a header line still incomplete included), every
  // growth of what went out, every connect and close re-arms it.
  void setIdleTimeout(int seconds) { m_idleMs = seconds > 0 ? qint64(seconds) * 1000 : 0; }
  // The same in milliseconds, so tests need not wait whole seconds.
  void setIdleTimeoutMs(qint64 ms) { m_idleMs = ms > 0 ? ms : 0; }
  qint64 idleTimeoutMs() const { return m_idleMs; }
  // Longest wait for the connection to open (name look-up and TLS
  // included); 0 leaves it to the idle time-out.
  void setConnectTimeoutMs(qint64 ms) { m_connectMs = ms > 0 ? ms : 0; }
  // Bytes of the answer body taken at most; one more ends the exchange with
  // libcurl's write error (23) and bodyTooLarge. Below 0: no limit.
  void setMaxBodyBytes(qint64 bytes) { m_maxBody = bytes; }
  // Started on the window's thread, the transfer runs on a worker while the
  // window's thread waits in an event loop, so the transfer keeps flowing
  // whatever runs meanwhile (a nested wait, a modal box). Responsive, the
  // person's input is taken as it comes: what would start the same exchange
  // again is the caller's to guard. Otherwise the wait blocks the window
  // (BlockingWait): it paints and its timers run, but clicks and keys are
  // dropped, and the exchange ends on total time too (setTotalTimeoutMs).
  // When the program is on its way out meanwhile (quitting::requested) the
  // exchange is dropped and QuitRequested thrown; a blocking one begun after
  // that ends at once (code 42). On another thread the
  // transfer runs inline; responsive, that thread's events run on each pass.
  void setKeepResponsive(bool on) { m_keepResponsive = on; }
  // Asked on the caller's thread whenever its loop ran what was pending:
  // false ends the exchange (code 42), as for a search that a newer one
  // replaced meanwhile. The progress handler runs there as well.
  void setStillWanted(std::function<bool()> stillWanted) { m_stillWanted = std::move(stillWanted); }
  void setHttpVersion(Version v) { m_version = v; }
  void setPlainHttpAllowed(bool on) { m_plainHttp = on; }
  void setFollowRedirects(bool on) { m_followRedirects = on; }
  // The path goes out as given, "." and ".." segments included: a signed
  // address's signature covers the path exactly as it was signed.
  void setPathAsIs(bool on) { m_pathAsIs = on; }
  // Overrides the installation's CA bundle; empty: the system's store.
  void setCaBundle(const QString& path) { m_caBundle = path; }
  // Signs the request with AWS Signature Version 4 for the region and
  // service. For "s3" the payload hash header that the service requires is
  // added and signed.
  void setAwsSigV4(const QString& accessKeyId, const QString& secretAccessKey, const QString& region,
                   const QString& service);
  // The longest the whole exchange may take, however the bytes trickle
  // (code 28 as for the idle time-out); 0: none. A wait that blocks the
  // window has three times its idle time-out unless set here.
  void setTotalTimeoutMs(qint64 ms) { m_totalMs = ms > 0 ? ms : 0; }
  // Another thread may set the flag to end the exchange early (code 42).
  void setCancelFlag(std::shared_ptr<std::atomic_bool> flag) { m_cancel = std::move(flag); }

  HttpResult perform();

  // A header-only request for the connectivity probe: HEAD over plain HTTP or
  // HTTPS, HTTP/1.0, no redirects, events kept running while it waits.
  static HttpResult head(const QString& url, qint64 timeoutMs);

  // Runs libcurl's global set-up once for the whole process.
  static void globalInit();
  // The same on a worker, for a caller about to wait anyway: libcurl and
  // its libraries open there instead of in the first exchange. Opening
  // libraries holds the loader's lock, so this is for a moment when the
  // calling thread opens none itself.
  static void globalInitMeanwhile();
  // libcurl's text for a transport code; empty for a completed exchange.
  static QString errorText(int transportCode);

 private:
  struct Transfer;
  struct Handles;
  static void drive(Handles& h, Transfer& t, int& code, bool& done, const std::function<bool()>& pass);

  QByteArray m_method = "GET";
  QString m_url;
  QList<QPair<QByteArray, QByteArray>> m_headers;
  QByteArray m_body;
  bool m_hasBody = false;
  qint64 m_sourceSize = -1;
  std::function<qint64(char*, qint64)> m_sourceRead;
  std::function<bool()> m_sourceRewind;
  std::function<void(qint64, qint64, qint64, qint64)> m_progress;
  qint64 m_idleMs = 0;
  qint64 m_connectMs = 0;
  qint64 m_totalMs = 0;
  qint64 m_maxBody = -1;
  qint64 m_uploadBuffer = 0;
  bool m_keepResponsive = false;
  Version m_version = Version::Default;
  bool m_plainHttp = false;
  bool m_followRedirects = false;
  bool m_pathAsIs = false;
  QString m_caBundle;
  QByteArray m_awsKeyId, m_awsSecret, m_awsSigV4;
  QByteArray m_awsService;
  std::shared_ptr<std::atomic_bool> m_cancel;
  std::function<bool()> m_stillWanted;
  bool m_busy = false;
};
