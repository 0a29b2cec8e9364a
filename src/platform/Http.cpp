#include "platform/Http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>

#include "platform/BlockingWait.h"
#include "platform/InstallationSettings.h"
#include "platform/PendingEvents.h"
#include "platform/Quitting.h"
#include "platform/ScopeExit.h"

namespace {

using Clock = std::chrono::steady_clock;

std::once_flag g_curlInit;

}  // namespace

// The owner of the three libcurl handles of one exchange, whatever leaves
// the function (an exception from a nested event handler included).
struct Http::Handles {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  bool added = false;
  ~Handles() {
    if (multi && easy && added) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {

QByteArray trimmed(const char* data, size_t size) {
  return QByteArray(data, int(size)).trimmed();
}

}  // namespace

QByteArray HttpResult::header(const QByteArray& name) const {
  for (const auto& h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

// The state that libcurl's callbacks share with the wait loop.
struct Http::Transfer {
  CURL* easy = nullptr;
  HttpResult result;
  qint64 idleMs = 0;
  Clock::time_point deadline{};
  curl_off_t lastDl = 0;
  curl_off_t lastUl = 0;
  qint64 headerBytes = 0;
  qint64 lastHeaderBytes = 0;
  bool connected = false;
  bool tlsConnected = false;
  bool timedOut = false;
  bool cancelled = false;
  qint64 maxBody = -1;
  // The whole exchange's end, for a wait that a trickle must not stretch.
  bool bounded = false;
  Clock::time_point endBy{};
  std::atomic_bool* cancel = nullptr;
  // Set by the waiting side: the answer is no longer wanted.
  std::atomic_bool dropped{false};
  // On a worker, progress is published here for the waiting thread to report.
  bool publish = false;
  std::atomic<qint64> shown[4] = {};
  std::atomic<quint64> reports{0};
  QAbstractEventDispatcher* waiter = nullptr;
  Clock::time_point lastWake{};
  int pollMs = 50;  // the longest poll between passes
  std::exception_ptr error;
  const std::function<qint64(char*, qint64)>* read = nullptr;
  const std::function<bool()>* rewind = nullptr;
  const std::function<void(qint64, qint64, qint64, qint64)>* progress = nullptr;

  void rearm() {
    if (idleMs > 0) deadline = Clock::now() + std::chrono::milliseconds(idleMs);
  }
  bool expired() const {
    const auto now = Clock::now();
    return (idleMs > 0 && now >= deadline) || (bounded && now >= endBy);
  }
  bool stopAsked() const { return dropped.load() || (cancel && cancel->load()) || quitting::requested(); }

  // The latest numbers for the waiting thread, which is woken for them now
  // and then: it reports them from its own loop.
  void publishProgress(qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow) {
    const qint64 now[4] = {dlTotal, dlNow, ulTotal, ulNow};
    bool changed = false;
    for (int i = 0; i < 4; ++i)
      if (shown[i].exchange(now[i]) != now[i]) changed = true;
    if (!changed) return;
    reports.fetch_add(1);
    const auto at = Clock::now();
    if (waiter && at - lastWake >= std::chrono::milliseconds(15)) {
      lastWake = at;
      waiter->wakeUp();
    }
  }

  // Progress is any growth of what came in or went out, the opening of the
  // connection and the end of the TLS handshake.
  void noteProgress(curl_off_t dlnow, curl_off_t ulnow) {
    bool moved = false;
    if (dlnow > lastDl) lastDl = dlnow, moved = true;
    if (ulnow > lastUl) lastUl = ulnow, moved = true;
    if (headerBytes > lastHeaderBytes) lastHeaderBytes = headerBytes, moved = true;
    curl_off_t t = 0;
    if (!connected && curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &t) == CURLE_OK && t > 0)
      connected = moved = true;
    t = 0;
    if (!tlsConnected && curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &t) == CURLE_OK && t > 0)
      tlsConnected = moved = true;
    if (moved) rearm();
  }

  static size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    try {
      const qint64 n = qint64(size * count);
      if (self->maxBody >= 0 && self->result.body.size() + n > self->maxBody) {
        self->result.bodyTooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
      }
      self->result.body.append(data, qsizetype(n));
      return size * count;
    } catch (...) {  // libcurl callback: kept and rethrown after the transfer
      self->error = std::current_exception();
      return 0;  // libcurl ends the transfer with a write error
    }
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const size_t n = size * count;
    try {
      self->headerBytes += qint64(n);
      if (n >= 5 && qstrncmp(data, "HTTP/", 5) == 0) {
        // A new response (after an interim one): keep only the last.
        self->result.headers.clear();
        self->result.headerBlockComplete = false;
      } else if ((n == 2 && data[0] == '\r' && data[1] == '\n') ||
                 (n == 1 && (data[0] == '\n' || data[0] == '\r'))) {
        self->result.headerBlockComplete = true;
      } else {
        const char* colon = static_cast<const char*>(memchr(data, ':', n));
        if (colon) {
          const size_t nameLen = size_t(colon - data);
          self->result.headers.append({trimmed(data, nameLen), trimmed(colon + 1, n - nameLen - 1)});
        }
      }
      return n;
    } catch (...) {  // libcurl callback: kept and rethrown after the transfer
      self->error = std::current_exception();
      return 0;
    }
  }

  static size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    try {
      const qint64 got = (*self->read)(buffer, qint64(size * count));
      // A failed read ends the exchange at once: the far side would wait for the rest.
      if (got < 0) return CURL_READFUNC_ABORT;
      return size_t(got);
    } catch (...) {  // libcurl callback: kept and rethrown after the transfer
      self->error = std::current_exception();
      return CURL_READFUNC_ABORT;
    }
  }

  static int onSeek(void* user, curl_off_t offset, int origin) {
    auto* self = static_cast<Transfer*>(user);
    if (offset != 0 || origin != SEEK_SET || !self->rewind || !*self->rewind) return CURL_SEEKFUNC_CANTSEEK;
    try {
      return (*self->rewind)() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    } catch (...) {  // libcurl callback: kept and rethrown after the transfer
      self->error = std::current_exception();
      return CURL_SEEKFUNC_FAIL;
    }
  }

  static int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                        curl_off_t ulnow) {
    auto* self = static_cast<Transfer*>(user);
    try {
      self->noteProgress(dlnow, ulnow);
      if (self->publish)
        self->publishProgress(dltotal, dlnow, ultotal, ulnow);
      else if (self->progress && *self->progress)
        (*self->progress)(dltotal, dlnow, ultotal, ulnow);
    } catch (...) {  // libcurl callback: kept and rethrown after the transfer
      self->error = std::current_exception();
      return 1;
    }
    if (self->error) return 1;
    if (self->stopAsked()) {
      self->cancelled = true;
      return 1;
    }
    if (self->expired()) {
      self->timedOut = true;
      return 1;
    }
    return 0;
  }

  // A closed connection counts as progress too.
  static int onCloseSocket(void* user, curl_socket_t socket) {
    static_cast<Transfer*>(user)->rearm();
    return ::close(socket);
  }
};

namespace {
// TLS sessions, shared by every exchange of the process: a later exchange
// with the same server resumes the session instead of a full handshake
// (libcurl matches host, port and the verification settings). Connections
// themselves are not shared: each exchange still has its own.
struct SessionCache {
  CURLSH* share = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<SessionCache*>(user)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<SessionCache*>(user)->locks[data].unlock();
  }
};
SessionCache g_sessions;
}  // namespace

void Http::globalInit() {
  std::call_once(g_curlInit, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLSH* share = curl_share_init();
    if (!share) return;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &SessionCache::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &SessionCache::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, &g_sessions);
    if (curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK)
      g_sessions.share = share;
  });
}

void Http::globalInitMeanwhile() {
  QFuture<void> opening = QtConcurrent::run(&Http::globalInit);
  Q_UNUSED(opening);
}

QString Http::errorText(int transportCode) {
  if (transportCode == HttpResult::Completed) return {};
  return QString::fromUtf8(curl_easy_strerror(CURLcode(transportCode)));
}

Http::Http() {
  globalInit();
  m_caBundle = InstallationSettings::value(QStringLiteral("tls/caBundle"));
}

Http::~Http() = default;

void Http::setHeader(const QByteArray& name, const QByteArray& value) {
  for (auto& h : m_headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
      h = {name, value};
      return;
    }
  }
  m_headers.append(qMakePair(name, value));
}

void Http::removeHeader(const QByteArray& name) {
  m_headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

void Http::setBody(const QByteArray& body, const QByteArray& contentType) {
  m_body = body;
  m_hasBody = true;
  m_sourceSize = -1;
  m_sourceRead = nullptr;
  m_sourceRewind = nullptr;
  if (!contentType.isEmpty()) setHeader("Content-Type", contentType);
}

void Http::setBodySource(qint64 size, std::function<qint64(char*, qint64)> read,
                         std::function<bool()> rewind) {
  m_body.clear();
  m_hasBody = false;
  m_sourceSize = size;
  m_sourceRead = std::move(read);
  m_sourceRewind = std::move(rewind);
}

void Http::setAwsSigV4(const QString& accessKeyId, const QString& secretAccessKey, const QString& region,
                       const QString& service) {
  m_awsKeyId = accessKeyId.toUtf8();
  m_awsSecret = secretAccessKey.toUtf8();
  m_awsService = service.toUtf8();
  m_awsSigV4 = "aws:amz:" + region.toUtf8() + ":" + m_awsService;
}

namespace {

bool onWindowThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread() && QAbstractEventDispatcher::instance();
}

}  // namespace

// Runs the transfer to its end on the calling thread: poll the connection
// and re-check the deadlines; `pass` runs between polls, false ends the
// exchange as no longer wanted.
void Http::drive(Handles& h, Transfer& t, int& code, bool& done, const std::function<bool()>& pass) {
  CURL* e = h.easy;
  for (;;) {
    int running = 0;
    curl_multi_perform(h.multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(h.multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
        code = int(msg->data.result);
        done = true;
      }
    }
    if (done || !running || t.error) break;
    if (t.stopAsked()) {
      t.cancelled = true;
      break;
    }
    if (t.expired()) {
      t.timedOut = true;
      break;
    }
    // Before the poll, so bytes that arrive meanwhile still show as a
    // ready socket below rather than being read unseen.
    if (!pass()) {
      t.cancelled = true;
      break;
    }
    int waitMs = t.pollMs;
    const auto now = Clock::now();
    auto until = [&](Clock::time_point at) {
      const qint64 left = std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count() + 1;
      if (left < waitMs) waitMs = int(std::max<qint64>(left, 1));
    };
    if (t.idleMs > 0) until(t.deadline);
    if (t.bounded) until(t.endBy);
    // A ready socket is progress: bytes came in (or could go out). This is
    // the one place that sees a header line arriving byte by byte; libcurl's
    // header, debug and progress callbacks report only whole lines or body
    // bytes. The waiting side's wake-up ends the poll at once.
    int ready = 0;
    curl_multi_poll(h.multi, nullptr, 0, waitMs, &ready);
    if (ready > 0) t.rearm();
  }
}

HttpResult Http::perform() {
  if (m_busy) {
    // A handler that ran inside our own wait asked this object again.
    HttpResult r;
    r.transportCode = CURLE_RECURSIVE_API_CALL;
    return r;
  }
  m_busy = true;
  auto busyReset = onScopeExit([this] { m_busy = false; });

  // libcurl reads the body in place while we wait: a handler running inside
  // the wait may replace m_body, so the transfer keeps its own reference.
  const QByteArray body = m_body;
  // The same for the callbacks: the worker reads them while handlers run here.
  const auto read = m_sourceRead;
  const auto rewind = m_sourceRewind;
  const auto progress = m_progress;
  const auto stillWanted = m_stillWanted;
  const auto cancel = m_cancel;

  // The transfer state outlives the handles: closing a cached connection
  // during clean-up still calls back into it.
  Transfer t;
  Handles h;
  h.easy = curl_easy_init();
  h.multi = curl_multi_init();
  HttpResult failed;
  if (!h.easy || !h.multi) {
    failed.transportCode = CURLE_FAILED_INIT;
    return failed;
  }

  t.easy = h.easy;
  t.idleMs = m_idleMs;
  t.cancel = cancel.get();
  t.maxBody = m_maxBody;
  t.read = &read;
  t.rewind = &rewind;
  t.progress = &progress;

  CURL* e = h.easy;
  const QByteArray url = m_url.toUtf8();
  curl_easy_setopt(e, CURLOPT_URL, url.constData());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  const char* protocols = m_plainHttp ? "http,https" : "https";
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, m_followRedirects ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, m_pathAsIs ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (g_sessions.share) curl_easy_setopt(e, CURLOPT_SHARE, g_sessions.share);
  const QByteArray caBundle = m_caBundle.toUtf8();
  if (!caBundle.isEmpty()) curl_easy_setopt(e, CURLOPT_CAINFO, caBundle.constData());
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  if (m_connectMs > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectMs));
  if (m_version == Version::Http10)
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
  else if (m_version == Version::Http11)
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));

  // Method and body.
  if (m_hasBody) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.constData());
    if (m_method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
  } else if (read) {
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::onRead);
    curl_easy_setopt(e, CURLOPT_READDATA, &t);
    curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
    curl_easy_setopt(e, CURLOPT_SEEKDATA, &t);
    if (m_uploadBuffer > 0) curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, long(m_uploadBuffer));
    if (m_method == "POST") {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_sourceSize));
    } else {
      curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_sourceSize));
      if (m_method != "PUT") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
    }
  } else if (m_method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (m_method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (m_method == "POST") {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
  }

  // Headers. No "Expect: 100-continue" pause before a body, except on
  // signed requests: libcurl would sign the removed header it never sends.
  QList<QPair<QByteArray, QByteArray>> headers = m_headers;
  auto hasHeader = [&](const QByteArray& name) {
    for (const auto& x : headers)
      if (x.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  if (!hasHeader("Expect") && m_awsSigV4.isEmpty())
    headers.append(qMakePair(QByteArray("Expect"), QByteArray()));
  if (!m_awsSigV4.isEmpty()) {
    if (m_awsService == "s3" && !hasHeader("x-amz-content-sha256")) {
      const QByteArray hash = m_sourceRead
                                  ? QByteArray("UNSIGNED-PAYLOAD")
                                  : QCryptographicHash::hash(m_body, QCryptographicHash::Sha256).toHex();
      headers.append(qMakePair(QByteArray("x-amz-content-sha256"), hash));
    }
    curl_easy_setopt(e, CURLOPT_AWS_SIGV4, m_awsSigV4.constData());
    curl_easy_setopt(e, CURLOPT_USERNAME, m_awsKeyId.constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_awsSecret.constData());
  }
  for (const auto& x : headers) {
    // "Name;" sends a header without a value; "Expect:" keeps libcurl's own out.
    const bool expect = x.first.compare("Expect", Qt::CaseInsensitive) == 0;
    const QByteArray line =
        x.second.isEmpty() ? (expect ? x.first + ":" : x.first + ";") : x.first + ": " + x.second;
    curl_slist* next = curl_slist_append(h.headers, line.constData());
    if (!next) {
      failed.transportCode = CURLE_OUT_OF_MEMORY;
      return failed;
    }
    h.headers = next;
  }
  if (h.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, h.headers);

  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Transfer::onCloseSocket);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &t);

  if (curl_multi_add_handle(h.multi, e) != CURLM_OK) {
    failed.transportCode = CURLE_FAILED_INIT;
    return failed;
  }
  h.added = true;

  // On the window's thread the transfer runs on a worker level with it,
  // while this thread waits in an event loop: whatever runs meanwhile (a
  // nested wait, a modal box, a dialog) leaves the transfer flowing. The
  // progress handler and stillWanted stay on this thread, asked whenever
  // the loop, or a loop nested in it, has run what was pending.
  t.rearm();
  const bool windowThread = onWindowThread();
  const bool blocking = windowThread && !m_keepResponsive;
  // A blocking exchange begun when the program is already on its way out
  // ends at once (code 42), as on any other thread: nobody takes its answer.
  const bool aside = windowThread && !(blocking && quitting::requested());
  const qint64 totalMs = m_totalMs > 0 ? m_totalMs : blocking ? 3 * m_idleMs : 0;
  if (totalMs > 0) {
    t.bounded = true;
    t.endBy = Clock::now() + std::chrono::milliseconds(totalMs);
  }
  int code = CURLE_OK;
  bool done = false;
  if (!aside) {
    if (m_keepResponsive) t.pollMs = 10;
    drive(h, t, code, done, [&] {
      // Another thread's own events, when it asked for them.
      if (m_keepResponsive) pendingevents::runAll();
      return !(stillWanted && !stillWanted());
    });
  } else {
    t.publish = true;
    t.waiter = QAbstractEventDispatcher::instance();
    std::exception_ptr passFailure;
    quint64 reported = 0;
    bool inPass = false;
    auto report = [&] {
      const quint64 now = t.reports.load();
      if (now == reported || !progress) return;
      reported = now;
      progress(t.shown[0].load(), t.shown[1].load(), t.shown[2].load(), t.shown[3].load());
    };
    auto drop = [&] {
      t.dropped = true;
      curl_multi_wakeup(h.multi);
    };
    auto eachPass = [&] {
      if (inPass || t.dropped.load()) return;
      inPass = true;
      auto leave = onScopeExit([&] { inPass = false; });
      try {
        report();
        if (stillWanted && !stillWanted()) drop();
      } catch (...) {  // a caller's callback: carried out of perform() after the transfer
        passFailure = std::current_exception();
        drop();
      }
      if (quitting::requested()) drop();
    };
    std::optional<BlockingWait> still;
    if (blocking) still.emplace();
    runAside([&] { drive(h, t, code, done, [] { return true; }); }, eachPass);
    if (passFailure) std::rethrow_exception(passFailure);
    // The window closed meanwhile: nothing after the caller's wait runs.
    quitting::leaveIfRequested();
    if (!t.error && !t.dropped.load()) report();
  }

  HttpResult result = std::move(t.result);
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  result.httpStatus = int(status);
  if (t.timedOut)
    result.transportCode = CURLE_OPERATION_TIMEDOUT;
  else if (t.cancelled)
    result.transportCode = CURLE_ABORTED_BY_CALLBACK;
  else if (done && code == int(CURLE_OK))
    result.transportCode = HttpResult::Completed;
  else
    result.transportCode = done ? code : int(CURLE_RECV_ERROR);

  if (t.error) std::rethrow_exception(t.error);
  return result;
}

HttpResult Http::head(const QString& url, qint64 timeoutMs) {
  Http http;
  http.setMethod("HEAD");
  http.setUrl(url);
  http.setPlainHttpAllowed(true);
  http.setHttpVersion(Version::Http10);
  http.setHeader("Accept", "*/*");
  http.setHeader("Accept-Language", "en");
  http.setIdleTimeoutMs(timeoutMs);
  http.setKeepResponsive(true);
  return http.perform();
}
