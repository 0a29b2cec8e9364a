/*
 * Runs two loopback listeners for tests: an HTTPS server on a thread pool and a hand-written
 * plain-HTTP probe with one thread per connection. A request is recorded first, then a fault is
 * looked up for its path, then a canned answer or the built-in logic makes the reply, and the
 * fault shapes how it is sent. Test threads and handler threads share the maps in Impl under one
 * mutex. Waiting handlers watch the stopping flag, so stop() can end them and join the threads.
 * URLs and settings carry the bound ports, so they are of use only after start().
 */
#include "fakeservice/FakeService.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fakeservice/Certificates.h"
#include "fakeservice/ServiceLogic.h"
#include "fakeservice/SigV4.h"

namespace fakeservice {

namespace {

std::string s(const QString& q) {
  return q.toStdString();
}
QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Each random byte becomes two hex digits, so 8 bytes give 16 characters and 20 bytes give 40. The
// key ids made from it have "AKIA" in front and come to 20 characters.
std::string randomText(size_t bytes, bool upper) {
  std::random_device rd;
  std::string raw;
  for (size_t i = 0; i < bytes; ++i) raw += char(rd() & 0xff);
  std::string hex = toHex(raw);
  if (upper)
    for (char& c : hex) c = char(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

const char* kErrorPage =
    "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>"
    "<body><h1>Internal Server Error</h1><p>The server encountered an internal error and was unable to "
    "complete your request.</p></body></html>\n";

// Plus signs turn into spaces before the percent decoding. The other order would also turn an
// encoded plus into a space: "a+b%2Bc" has to give "a b+c".
std::string formDecode(const std::string& text) {
  std::string plus = text;
  for (char& c : plus)
    if (c == '+') c = ' ';
  return percentDecode(plus);
}

// Splits at each '&' and then at the first '=' of a pair: "a=1&b&c=x=y" gives a=1, an empty b and
// c="x=y". Empty pairs are skipped, and a repeated name keeps its last value.
std::map<std::string, std::string> parseForm(const std::string& body) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  while (start <= body.size()) {
    size_t amp = body.find('&', start);
    if (amp == std::string::npos) amp = body.size();
    const std::string pair = body.substr(start, amp - start);
    const size_t eq = pair.find('=');
    if (!pair.empty())
      out[formDecode(pair.substr(0, eq))] = eq == std::string::npos ? "" : formDecode(pair.substr(eq + 1));
    start = amp + 1;
  }
  return out;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool startsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

std::string todayIso() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace

QString programVersion() {
  return QStringLiteral(TESSIVO_PROGRAM_VERSION);
}

// Reads a fault written as kind, kind*times or, for a trickle, trickle:interval*times.
// "Trickle:250*3" is lowered, loses "*3" as times = 3, and leaves "trickle:250" with intervalMs =
// 250. The count is cut off first so that the interval is a plain number. Text that does not fit
// returns false and leaves out as it was.
bool parseFault(const QString& text, Fault& out) {
  QString kind = text.trimmed().toLower();
  Fault f;
  const int star = kind.indexOf(QLatin1Char('*'));
  if (star >= 0) {
    bool ok = false;
    f.times = kind.mid(star + 1).toInt(&ok);
    if (!ok || f.times < 1) return false;
    kind = kind.left(star);
  }
  if (kind == QLatin1String("silence")) {
    f.kind = Fault::Kind::Silence;
  } else if (kind.startsWith(QLatin1String("trickle"))) {
    f.kind = Fault::Kind::Trickle;
    if (kind.startsWith(QLatin1String("trickle:"))) {
      bool ok = false;
      f.intervalMs = kind.mid(8).toInt(&ok);
      if (!ok || f.intervalMs < 0) return false;
    } else if (kind != QLatin1String("trickle")) {
      return false;
    }
  } else if (kind == QLatin1String("drop")) {
    f.kind = Fault::Kind::DropMidBody;
  } else if (kind == QLatin1String("error")) {
    f.kind = Fault::Kind::ErrorPage;
  } else if (kind == QLatin1String("close")) {
    f.kind = Fault::Kind::CloseAtOnce;
  } else if (kind == QLatin1String("hold")) {
    // The word hold stands for the kind that sends the headers and then waits for the client to
    // go, not for the kind that release() ends.
    f.kind = Fault::Kind::HoldAfterHeaders;
  } else {
    return false;
  }
  out = f;
  return true;
}

// The first match wins, whatever the case of the letters. An absent header and an empty one both
// give an empty array; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
  for (const auto& h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
  for (const auto& h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// ordered_json keeps the members in the order they were sent. A body that is no JSON makes parse
// throw, and so does the empty body recorded for a storage PUT or a probe request.
nlohmann::ordered_json RecordedRequest::json() const {
  return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd());
}

// Holds the state behind FakeService, including the threads. Those threads use a raw this, so an
// Impl may be destroyed only after stop() has joined them; the destructor of FakeService sees to
// that.
struct FakeService::Impl {
  struct Answer {
    int status = 200;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
  };

  Options options;
  ServiceLogic logic;
  std::unique_ptr<QTemporaryDir> certDir;
  RunCertificates certs;
  std::unique_ptr<httplib::SSLServer> https;
  std::thread httpsThread;
  int httpsPort = 0;

  int probeListen = -1;
  int probePort = 0;
  std::thread probeThread;
  std::mutex probeMutex;
  std::vector<std::thread> probeConnections;

  std::atomic_bool running{false};
  std::atomic_bool stopping{false};
  std::mutex stopMutex;
  std::condition_variable stopCv;

  // Guards the members from faults to versionText, which test threads change while handlers read
  // them. It is not recursive, so code that holds it must not call a method that takes it.
  mutable std::mutex mutex;
  std::map<std::string, Fault> faults;
  std::map<std::string, int> releases;  // per path: release() calls so far
  std::map<std::string, int> heldNow;   // per path: requests a hold keeps now
  int faultsCleared = 0;                // clearFaults() calls so far: each lets every held request go
  std::map<std::string, Answer> answers;
  std::vector<RecordedRequest> records;
  std::string versionText;
  std::string versionKeyId = "AKIA" + randomText(8, true);
  std::string versionSecret = randomText(20, false);
  std::string translateKeyId = "AKIA" + randomText(8, true);
  std::string translateSecret = randomText(20, false);

  explicit Impl(const Options& o)
      : options(o), logic(s(o.user), s(o.password), o.generatedArtworks), versionText(s(o.versionText)) {}

  std::string base() const { return "https://127.0.0.1:" + std::to_string(httpsPort); }
  std::string region() const { return s(options.region); }
  std::string bucket() const { return s(options.bucket); }

  // Waits up to ms; true when the service is stopping.
  bool pause(int ms) {
    // The predicate is tested under stopMutex, and stop() sets the flag under it too, so a wake-up
    // cannot slip in between the test and the wait.
    std::unique_lock<std::mutex> lock(stopMutex);
    return stopCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping.load(); });
  }

  // Blocks until the client closes its side or the service stops.
  void waitForClientGone(int fd) {
    while (!stopping) {
      pollfd p{fd, short(POLLIN | POLLRDHUP), 0};
      const int n = ::poll(&p, 1, 50);
      if (n < 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) return;
      if (p.revents & POLLIN) {
        // Peeks so that pending bytes stay unread; 0 means the client has closed. Unread data
        // makes poll return at once each time, and the pause keeps that from becoming a busy loop.
        char c;
        if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return;
        if (pause(50)) return;
      }
    }
  }

  // Blocks until the test releases a held request to the path (true), or
  // the client leaves or the service stops (false).
  bool waitForRelease(const std::string& path, int fd) {
    // The counters are noted on arrival and compared later, so earlier release() calls do not
    // count: with 2 on arrival, the request leaves at 3. Noting them and raising heldNow in one
    // locked step means that a release() made after held() has shown the request is sure to reach
    // it. One release() frees each request held on that path at that moment.
    int cleared = 0, released = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      cleared = faultsCleared;
      released = releases[path];
      ++heldNow[path];
    }
    const auto done = [&](bool answer) {
      std::lock_guard<std::mutex> lock(mutex);
      --heldNow[path];
      return answer;
    };
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (faultsCleared != cleared || releases[path] != released) {
          --heldNow[path];
          return true;
        }
      }
      if (fd >= 0) {
        pollfd p{fd, short(POLLRDHUP), 0};
        if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
          return done(false);
      }
      if (pause(5)) return done(false);
    }
  }

  void record(RecordedRequest r) {
    std::lock_guard<std::mutex> lock(mutex);
    records.push_back(std::move(r));
  }

  // Uses up one application of the fault. With times = 2 the first call leaves 1 and the second
  // removes the entry; a value of zero or less is not counted down and lasts until it is cleared
  // or replaced. Looking up and counting down under one lock keeps two parallel requests from both
  // taking the last one.
  Fault takeFault(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = faults.find(key);
    if (it == faults.end()) return {};
    Fault f = it->second;
    if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
    return f;
  }

  std::optional<Answer> answerFor(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = answers.find(key);
    if (it == answers.end()) return std::nullopt;
    return it->second;
  }

  // ---- HTTPS ----

  static SignedRequest signedRequest(const httplib::Request& req) {
    // The signature covers the path and query as they were sent, so both come from the raw target
    // and not from the decoded req.path. "/a%20b?x=1" gives "/a%20b" and "x=1"; without a question
    // mark the query is empty.
    SignedRequest sr;
    sr.method = req.method;
    const auto qm = req.target.find('?');
    sr.rawPath = req.target.substr(0, qm);
    sr.rawQuery = qm == std::string::npos ? std::string() : req.target.substr(qm + 1);
    for (const auto& [k, v] : req.headers) sr.headers.emplace_back(k, v);
    sr.body = req.body;
    return sr;
  }

  // Checks run in a fixed order: signature, operation header, body shape, language pair. The first
  // that fails decides the error, so a request with a bad signature gets 403 whatever its body
  // holds.
  Reply translate(const httplib::Request& req) {
    auto error = [](int status, const std::string& type, const std::string& message) {
      Reply r;
      r.status = status;
      r.contentType = "application/x-amz-json-1.1";
      r.body = ojson{{"__type", type}, {"Message", message}}.dump();
      return r;
    };
    const SigV4Verdict verdict = verifySigV4(
        signedRequest(req), "translate", region(),
        [&](const std::string& id) -> std::optional<std::string> {
          if (id == translateKeyId) return translateSecret;
          return std::nullopt;
        },
        std::time(nullptr));
    // An unknown key id has a different error name in this service than in S3, hence the mapping
    // of that one code; other codes pass unchanged.
    if (!verdict.ok)
      return error(403, verdict.error == "InvalidAccessKeyId" ? "UnrecognizedClientException" : verdict.error,
                   verdict.message);
    if (req.get_header_value("X-Amz-Target") != "AWSShineFrontendService_20170701.TranslateText")
      return error(400, "UnknownOperationException", "Unknown operation");
    const ojson body = ojson::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("SourceLanguageCode") ||
        !body.contains("TargetLanguageCode") || !body.contains("Text") || !body["Text"].is_string())
      return error(400, "ValidationException", "Invalid request body");
    static const std::vector<std::string> supported = {"ar", "zh", "zh-TW", "cs", "da", "nl", "en",
                                                       "fi", "fr", "de",    "he", "id", "it", "ja",
                                                       "ko", "pl", "pt",    "ru", "es", "sv", "tr"};
    const std::string from = body.value("SourceLanguageCode", std::string());
    const std::string to = body.value("TargetLanguageCode", std::string());
    auto known = [&](const std::string& c) {
      return std::find(supported.begin(), supported.end(), c) != supported.end();
    };
    if (!known(from) || !known(to) || from == to)
      return error(400, "UnsupportedLanguagePairException",
                   "Unsupported language pair: " + from + " to " + to);
    ojson answer;
    answer["SourceLanguageCode"] = from;
    answer["TargetLanguageCode"] = to;
    answer["TranslatedText"] = ServiceLogic::translateTags(body["Text"].get<std::string>(), from, to);
    Reply r;
    r.contentType = "application/x-amz-json-1.1";
    r.body = answer.dump();
    return r;
  }

  Reply versionFile(const httplib::Request& req) {
    const SigV4Verdict verdict = verifySigV4(
        signedRequest(req), "s3", region(),
        [&](const std::string& id) -> std::optional<std::string> {
          if (id == versionKeyId) return versionSecret;
          return std::nullopt;
        },
        std::time(nullptr));
    Reply r;
    if (!verdict.ok) {
      r.status = 403;
      r.contentType = "application/xml";
      r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + verdict.error +
               "</Code><Message>" + verdict.message + "</Message></Error>";
      return r;
    }
    std::lock_guard<std::mutex> lock(mutex);
    r.contentType = "text/plain";
    r.body = versionText;
    return r;
  }

  Reply rates() {
    ojson answer;
    answer["amount"] = 1.0;
    answer["base"] = "EUR";
    answer["date"] = todayIso();
    answer["rates"] = ojson{{"CHF", 0.95}, {"GBP", 0.86}, {"JPY", 161.7}, {"USD", 1.11}};
    Reply r;
    r.body = answer.dump();
    return r;
  }

  // Picks the reply by path and method, first match first. Canned answers lead, so a test can
  // replace a built-in path, even one that would otherwise demand a signature. HEAD counts as GET
  // for the readable resources. An exception from here becomes a 500 answer in handleHttps().
  Reply route(const httplib::Request& req) {
    const std::string& path = req.path;
    if (auto answer = answerFor(path)) {
      Reply r;
      r.status = answer->status;
      r.body = answer->body;
      r.contentType = answer->contentType.empty() ? "text/plain" : answer->contentType;
      r.headers = answer->headers;
      return r;
    }
    const bool get = req.method == "GET" || req.method == "HEAD";
    if (req.method == "POST" && path == "/" && req.has_header("X-Amz-Target")) return translate(req);
    if (get && path == "/api/latest") return rates();
    if (get && path == "/" + bucket() + "/version.txt") return versionFile(req);
    if (get && path == "/" + bucket() + "/setupPVX.exe") {
      Reply r;
      r.contentType = "application/octet-stream";
      r.body = "MZ Tessivo demo installer";
      return r;
    }
    if (get && startsWith(path, "/thumbs/") && endsWith(path, ".jpg")) {
      // 8 is the length of "/thumbs/" and 12 adds that of ".jpg": "/thumbs/ab12.jpg" has 16
      // characters and gives "ab12". Prefix and suffix cannot overlap, so the path has at least 12
      // characters here. An unknown id falls through to the 404 at the end.
      const std::string id = path.substr(8, path.size() - 12);
      if (auto jpeg = logic.thumbnail(id)) {
        Reply r;
        r.contentType = "image/jpeg";
        r.body = *jpeg;
        return r;
      }
    }
    if (req.method == "POST" && path == "/app/client/QOR-Interface.php") {
      const auto form = parseForm(req.body);
      auto field = [&](const char* n) {
        auto it = form.find(n);
        return it == form.end() ? std::string() : it->second;
      };
      if (field("cmdId") != "6") return Reply{400, "Unknown command", "text/plain", {}};
      return logic.rights(field("username"), field("password"));
    }
    if (req.method == "POST" && ServiceLogic::isServicePath(path)) return logic.handle(path, req.body);
    return Reply{404, ojson{{"Message", "Not found"}}.dump(), "application/json", {}};
  }

  // An HTTPS request as received; the body only when it was read whole.
  void recordHttps(const httplib::Request& req, bool withBody) {
    RecordedRequest r;
    r.listener = QStringLiteral("https");
    r.method = q(req.method);
    r.path = q(req.path);
    r.target = q(req.target);
    r.version = q(req.version);
    for (const auto& [k, v] : req.headers)
      r.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
    if (withBody) r.body = QByteArray::fromStdString(req.body);
    record(std::move(r));
  }

  // Records first, so requests that a fault cuts off still show up in requests(). A Hold then
  // waits before route() runs, so the reply reflects the state at release and not at arrival.
  void handleHttps(const httplib::Request& req, httplib::Response& res) {
    recordHttps(req, true);

    const Fault fault = takeFault(req.path);
    const int fd = req.ssl ? SSL_get_fd(req.ssl) : -1;
    if (fault.kind == Fault::Kind::Hold && !waitForRelease(req.path, fd)) {
      // shutdown() ends the connection both ways but leaves the descriptor open, because the HTTP
      // library owns it and closes it.
      if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
      res.set_header("Connection", "close");
      return;
    }
    if (fault.kind == Fault::Kind::Silence || fault.kind == Fault::Kind::CloseAtOnce) {
      // Silence keeps the connection open until the client gives up; CloseAtOnce ends it straight
      // away. Neither gets as far as route(), so the request changes nothing in the service logic.
      if (fault.kind == Fault::Kind::Silence && fd >= 0) waitForClientGone(fd);
      if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
      res.set_header("Connection", "close");
      return;
    }

    Reply reply;
    try {
      reply = route(req);
    } catch (const std::exception& e) {
      reply = Reply{500, std::string("fake service failure: ") + e.what(), "text/plain", {}};
    }
    // Replaces the reply after route() has run, so the request has had its effect although the
    // client sees a 500.
    if (fault.kind == Fault::Kind::ErrorPage) reply = Reply{500, kErrorPage, "text/html; charset=utf-8", {}};

    sendReply(res, std::move(reply), fault, fd);
  }

  // The answer as the fault shapes it: trickled, cut, or held after its headers.
  void sendReply(httplib::Response& res, Reply reply, const Fault& fault, int fd) {
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k.c_str(), v);
    // Shared ownership, because the providers below run after this method has returned.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    switch (fault.kind) {
      case Fault::Kind::Trickle: {
        const int interval = fault.intervalMs;
        if (body->empty()) {
          // Nothing to trickle (a storage PUT's answer): it comes one step late.
          pause(interval);
          res.set_content(std::string(), reply.contentType);
          break;
        }
        // Each call waits and then sends a single byte, so a 20-byte body at 100 ms takes about 2
        // seconds. The full length is announced up front, and the headers are not slowed. A stop()
        // ends the pause and with it the transfer.
        res.set_content_provider(body->size(), reply.contentType,
                                 [this, body, interval](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (pause(interval)) return false;
                                   return sink.write(body->data() + offset, 1);
                                 });
        break;
      }
      case Fault::Kind::DropMidBody:
        // Announces the whole length but sends half, so the client can tell that the body is cut:
        // 10 bytes announced, 5 sent. A one-byte body has a half of 0 and sends nothing.
        res.set_content_provider(body->size(), reply.contentType,
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                   const size_t half = body->size() / 2;
                                   if (offset < half) sink.write(body->data(), half);
                                   return false;  // the connection is closed here
                                 });
        break;
      case Fault::Kind::HoldAfterHeaders:
        // At least one byte is announced, so that even an empty reply leaves the client waiting
        // for a body.
        res.set_content_provider(std::max<size_t>(body->size(), 1), reply.contentType,
                                 [this, fd](size_t, size_t, httplib::DataSink&) {
                                   if (fd >= 0) waitForClientGone(fd);
                                   return false;
                                 });
        break;
      default:
        res.set_content(*body, reply.contentType);
        break;
    }
  }

  // ---- storage PUT: the body streams to a file, never whole into memory ----

  std::unique_ptr<QTemporaryDir> storageDir;
  std::atomic<long> storageSerial{0};

  // A fault set for the exact object goes first; "/storage/" stands for an upload to any object.
  // The one on the prefix is used up only when the exact path had none.
  Fault storageFault(const std::string& path) {
    const Fault f = takeFault(path);
    return f.kind != Fault::Kind::None ? f : takeFault("/storage/");
  }
  std::optional<Answer> storageAnswer(const std::string& path) {
    auto a = answerFor(path);
    return a ? a : answerFor("/storage/");
  }

  // Takes an upload in stages: record it without the body, pick fault and reply, stream the body
  // to disk, then store or refuse. A reply chosen before the body is read means that the object is
  // not stored; while it is empty, storageStored() will give the answer once the transfer has
  // succeeded.
  void handleStoragePut(const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& reader) {
    recordHttps(req, false);

    const Fault fault = storageFault(req.path);
    const int fd = req.ssl ? SSL_get_fd(req.ssl) : -1;
    auto hangUp = [&] {
      if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
      res.set_header("Connection", "close");
    };
    if (fault.kind == Fault::Kind::CloseAtOnce) return hangUp();

    std::optional<Reply> reply;
    if (auto a = storageAnswer(req.path)) {
      reply = Reply{a->status, a->body, a->contentType.empty() ? "text/plain" : a->contentType, a->headers};
    } else {
      reply = logic.storageRefusal(req.path.substr(9), req.get_param_value("X-Amz-Signature"),
                                   req.get_param_value("X-Amz-Date"), req.get_param_value("Content-Type"),
                                   req.get_header_value("Content-Type"));
    }

    // Stall or drop once half the announced body has come in.
    const bool cut = fault.kind == Fault::Kind::Silence || fault.kind == Fault::Kind::DropMidBody;
    const long long announced = std::atoll(req.get_header_value("Content-Length").c_str());
    const std::string file = options.storageKeepsBodies
                                 ? s(storageDir->filePath(QStringLiteral("object-%1").arg(++storageSerial)))
                                 : std::string();
    std::FILE* out = reply || file.empty() ? nullptr : std::fopen(file.c_str(), "wb");
    long long received = 0;
    bool wasCut = false;
    bool holdPending = fault.kind == Fault::Kind::HoldMidBody;
    const bool complete = reader([&](const char* data, size_t length) {
      size_t take = length;
      // Ends exactly at half. With 1000 bytes announced, 400 received and 300 arriving, 700 passes
      // 500, so 100 more are taken and the transfer stops.
      if (cut && received + (long long)length >= announced / 2) {
        take = size_t(std::max<long long>(0, announced / 2 - received));
        wasCut = true;
      }
      if (out && take > 0 && std::fwrite(data, 1, take, out) != take) return false;
      received += (long long)take;
      // Taking no more of the body stops the sender once the socket's buffers are full.
      if (holdPending && received >= announced / 2) {
        // Cleared first so that the hold happens once and the chunks after the release run
        // through. Whatever the object, it waits under the one key "/storage/".
        holdPending = false;
        if (!waitForRelease("/storage/", fd)) return false;
      }
      return !wasCut;
    });
    if (out) std::fclose(out);
    auto dropFile = [&] {
      if (!file.empty()) std::remove(file.c_str());
    };
    if (wasCut) {
      dropFile();
      if (fault.kind == Fault::Kind::Silence && fd >= 0) waitForClientGone(fd);
      return hangUp();
    }
    // The byte count matters just for an upload that is to be stored; a refused one needs only a
    // reader that ended well.
    if (!complete || (!reply && received != announced)) {
      dropFile();
      return hangUp();
    }
    // A held transfer has its whole body in; its answer waits for release("/storage/").
    if (fault.kind == Fault::Kind::Hold && !waitForRelease("/storage/", fd)) {
      dropFile();
      return hangUp();
    }
    if (fault.kind == Fault::Kind::ErrorPage) reply = Reply{500, kErrorPage, "text/html; charset=utf-8", {}};
    // An ErrorPage fault has filled reply by now, so the object is not registered although its
    // body came in whole.
    if (!reply) reply = logic.storageStored(req.path.substr(9), file, received);
    // The body is all in: a trickle or a hold shapes the answer as on any path.
    sendReply(res, std::move(*reply), fault, fd);
  }

  // ---- plain-HTTP probe listener ----

  bool startProbe(QString* error) {
    probeListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probeListen < 0) {
      if (error) *error = QStringLiteral("probe socket failed");
      return false;
    }
    const int one = 1;
    ::setsockopt(probeListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(options.probePort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(probeListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(probeListen, 16) != 0) {
      if (error) *error = QStringLiteral("probe listener could not bind port %1").arg(options.probePort);
      ::close(probeListen);
      probeListen = -1;
      return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(probeListen, reinterpret_cast<sockaddr*>(&addr), &len);
    probePort = ntohs(addr.sin_port);
    // Polls in 50 ms steps instead of blocking in accept, so the loop soon notices the stopping
    // flag.
    probeThread = std::thread([this] {
      while (!stopping) {
        pollfd p{probeListen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
        const int fd = ::accept4(probeListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(probeMutex);
        probeConnections.emplace_back([this, fd] {
          serveProbe(fd);
          ::close(fd);
        });
      }
    });
    return true;
  }

  // send() may take just part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client
  // into an error return, at which the rest is dropped.
  void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
  }

  // Speaks just enough HTTP for one request per connection: reads the head, records it, applies
  // the fault and answers by hand. A head that is not complete within 5 seconds, or that grows
  // past 65536 bytes, ends the connection unrecorded. The caller closes the socket, so each return
  // here can leave it open.
  void serveProbe(int fd) {
    std::string head;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (head.find("\r\n\r\n") == std::string::npos && head.find("\n\n") == std::string::npos) {
      if (stopping || std::chrono::steady_clock::now() > until || head.size() > 65536) return;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      head.append(buf, size_t(n));
    }
    RecordedRequest r;
    r.listener = QStringLiteral("probe");
    const QList<QByteArray> lines = QByteArray::fromStdString(head).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    r.method = QString::fromLatin1(requestLine.value(0));
    r.target = QString::fromLatin1(requestLine.value(1));
    r.version = QString::fromLatin1(requestLine.value(2));
    const QString rawPath = r.target.section(QLatin1Char('?'), 0, 0);
    // The path is kept decoded and without its query: for "/a%20b?x=1" the target stays as sent
    // and the path becomes "/a b".
    r.path = q(percentDecode(s(rawPath)));
    for (int i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      if (line.isEmpty()) break;
      const int colon = line.indexOf(':');
      if (colon > 0) r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const std::string key = s(FakeService::probePath(r.path));
    const bool headOnly = r.method == QLatin1String("HEAD");
    record(r);

    const Fault fault = takeFault(key);
    if (fault.kind == Fault::Kind::CloseAtOnce) return;
    if (fault.kind == Fault::Kind::Silence) {
      waitForClientGone(fd);
      return;
    }
    Answer answer{200, "<!DOCTYPE html>\n<html><body><p>Tessivo probe</p></body></html>\n", "text/html", {}};
    if (auto a = answerFor(key)) answer = *a;
    if (fault.kind == Fault::Kind::ErrorPage) answer = Answer{500, kErrorPage, "text/html", {}};
    std::string headers = "HTTP/1.0 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
    headers +=
        "Content-Type: " + (answer.contentType.empty() ? std::string("text/plain") : answer.contentType) +
        "\r\n";
    headers += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    for (const auto& [k, v] : answer.headers) headers += k + ": " + v + "\r\n";
    headers += "Connection: close\r\n\r\n";
    const std::string whole = headers + (headOnly ? std::string() : answer.body);
    switch (fault.kind) {
      case Fault::Kind::Trickle:
        // Status line and headers trickle here too, whereas the HTTPS side slows just the body.
        for (char c : whole) {
          if (pause(fault.intervalMs)) return;
          sendAll(fd, std::string(1, c));
        }
        break;
      case Fault::Kind::DropMidBody:
        sendAll(fd, whole.substr(0, whole.size() / 2));
        break;
      case Fault::Kind::HoldAfterHeaders:
        sendAll(fd, headers);
        waitForClientGone(fd);
        break;
      default:
        sendAll(fd, whole);
        break;
    }
  }
};

FakeService::FakeService(Options options) : d(std::make_unique<Impl>(options)) {}

FakeService::~FakeService() {
  stop();
}

// Brings the parts up in the order they need each other: certificates, TLS server, handlers, HTTPS
// port, base URL, server thread, probe. A call while running does nothing and returns true. On
// failure the result is false and error, if given, holds the reason.
bool FakeService::start(QString* error) {
  if (d->running) return true;
  // A client that leaves mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  d->stopping = false;
  d->certDir = std::make_unique<QTemporaryDir>();
  if (!d->certDir->isValid()) {
    if (error) *error = QStringLiteral("no temporary folder for the certificates");
    return false;
  }
  const std::string region = d->region();
  try {
    d->certs = makeRunCertificates(s(d->certDir->path()),
                                   "DNS:translate." + region + ".localhost,DNS:s3." + region + ".localhost");
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }

  d->https =
      std::make_unique<httplib::SSLServer>(d->certs.serverCertPath.c_str(), d->certs.serverKeyPath.c_str());
  if (!d->https->is_valid()) {
    if (error) *error = QStringLiteral("TLS server set-up failed");
    return false;
  }
  // A held, silent or trickled request occupies its worker for as long as it lasts; 32 threads
  // leave room for others meanwhile.
  d->https->new_task_queue = [] { return new httplib::ThreadPool(32); };
  d->https->set_keep_alive_timeout(1);
  d->https->set_tcp_nodelay(true);
  d->storageDir = std::make_unique<QTemporaryDir>();
  if (!d->storageDir->isValid()) {
    if (error) *error = QStringLiteral("no temporary folder for the storage");
    return false;
  }
  // httplib tries content-reader handlers for a PUT before the plain ones, so uploads stream and
  // do not reach the catch-all below.
  d->https->Put("/storage/.*",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { d->handleStoragePut(req, res, reader); });
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->handleHttps(req, res); };
  d->https->Get(".*", handler);
  d->https->Post(".*", handler);
  d->https->Put(".*", handler);
  d->https->Delete(".*", handler);
  d->https->Patch(".*", handler);
  d->https->Options(".*", handler);
  // Binding comes before the listening thread starts, so a port in use is reported here and the
  // number is known for the base URL.
  if (d->options.port) {
    if (!d->https->bind_to_port("127.0.0.1", d->options.port)) {
      if (error) *error = QStringLiteral("could not bind port %1").arg(d->options.port);
      return false;
    }
    d->httpsPort = d->options.port;
  } else {
    d->httpsPort = d->https->bind_to_any_port("127.0.0.1");
    if (d->httpsPort <= 0) {
      if (error) *error = QStringLiteral("could not bind a port");
      return false;
    }
  }
  d->logic.setBaseUrl(d->base());
  d->httpsThread = std::thread([this] { d->https->listen_after_bind(); });
  for (int i = 0; i < 200 && !d->https->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // The HTTPS thread is already running, so this failure has to go through stop(), where the
  // earlier ones could simply return.
  if (!d->startProbe(error)) {
    stop();
    return false;
  }
  d->running = true;
  return true;
}

// Undoes start() in an order that matters. The flag and the notification come first, because held
// handlers would otherwise keep the server's threads from ending. The probe socket and the folders
// go last, once no thread uses them. A repeated call finds nothing left to join. Records, faults
// and answers are kept.
void FakeService::stop() {
  {
    std::lock_guard<std::mutex> lock(d->stopMutex);
    d->stopping = true;
  }
  d->stopCv.notify_all();
  if (d->https) d->https->stop();
  if (d->httpsThread.joinable()) d->httpsThread.join();
  d->https.reset();
  // Joined before the connections, as this thread is the one that adds to their list.
  if (d->probeThread.joinable()) d->probeThread.join();
  {
    std::lock_guard<std::mutex> lock(d->probeMutex);
    for (auto& t : d->probeConnections)
      if (t.joinable()) t.join();
    d->probeConnections.clear();
  }
  if (d->probeListen >= 0) ::close(d->probeListen);
  d->probeListen = -1;
  d->running = false;
  d->certDir.reset();
  d->storageDir.reset();
}

bool FakeService::isRunning() const {
  return d->running;
}
QString FakeService::baseUrl() const {
  return q(d->base());
}
QString FakeService::probeUrl() const {
  return QStringLiteral("http://127.0.0.1:%1/").arg(d->probePort);
}
quint16 FakeService::port() const {
  return quint16(d->httpsPort);
}
quint16 FakeService::probePort() const {
  return quint16(d->probePort);
}
QString FakeService::caBundlePath() const {
  return q(d->certs.caPath);
}
const Options& FakeService::options() const {
  return d->options;
}
QString FakeService::apiKey() const {
  return q(d->logic.apiKey());
}
void FakeService::addArtwork(const QString& publisherId, const QString& imageId, const QString& itemName,
                             long width, long height, long dpi) {
  d->logic.addArtwork(s(publisherId), s(imageId), s(itemName), width, height, dpi);
}
bool FakeService::setArtworkTags(const QString& publisherId, const QString& imageId, const QString& language,
                                 const QStringList& tags) {
  std::vector<std::string> list;
  for (const QString& t : tags) list.push_back(s(t));
  return d->logic.setArtworkTags(s(publisherId), s(imageId), s(language), list);
}
QString FakeService::versionAccessKeyId() const {
  return q(d->versionKeyId);
}
QString FakeService::versionSecretAccessKey() const {
  return q(d->versionSecret);
}
QString FakeService::translateAccessKeyId() const {
  return q(d->translateKeyId);
}
QString FakeService::translateSecretAccessKey() const {
  return q(d->translateSecret);
}
QString FakeService::translateDomain() const {
  return QStringLiteral("localhost:%1").arg(d->httpsPort);
}

void FakeService::setVersionText(const QString& text) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->versionText = s(text);
}

std::optional<QByteArray> FakeService::storedObject(const QString& key) const {
  if (auto o = d->logic.storedObject(s(key))) return QByteArray::fromStdString(*o);
  return std::nullopt;
}

std::optional<qint64> FakeService::storedObjectSize(const QString& key) const {
  if (auto n = d->logic.storedObjectSize(s(key))) return qint64(*n);
  return std::nullopt;
}

// An object stored without its body has an empty path and counts as having none.
std::optional<QString> FakeService::storedObjectPath(const QString& key) const {
  if (auto p = d->logic.storedObjectPath(s(key)); p && !p->empty()) return q(*p);
  return std::nullopt;
}

// Writes a client configuration that points at this run, so it belongs after start(), which sets
// the ports and the certificate path. An earlier file at the path is removed first.
bool FakeService::settingsIni(const QString& path) const {
  QFile::remove(path);
  {
    // The key pairs go into a file that is the user's only from the start.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  QSettings ini(path, QSettings::IniFormat);
  const QString base = baseUrl();
  ini.setValue(QStringLiteral("service/apiBase"), base);
  ini.setValue(QStringLiteral("service/webHost"), base);
  ini.setValue(QStringLiteral("probe/startupUrl"), probeUrl());
  ini.setValue(QStringLiteral("probe/loginUrl"), probeUrl());
  ini.setValue(QStringLiteral("rates/url"), base);
  ini.setValue(QStringLiteral("versionFile/endpoint"), base);
  ini.setValue(QStringLiteral("versionFile/bucket"), d->options.bucket);
  ini.setValue(QStringLiteral("versionFile/region"), d->options.region);
  ini.setValue(QStringLiteral("versionFile/accessKeyId"), versionAccessKeyId());
  ini.setValue(QStringLiteral("versionFile/secretAccessKey"), versionSecretAccessKey());
  ini.setValue(QStringLiteral("versionFile/downloadUrl"), base + "/" + d->options.bucket + "/setupPVX.exe");
  ini.setValue(QStringLiteral("translate/domain"), translateDomain());
  ini.setValue(QStringLiteral("translate/region"), d->options.region);
  ini.setValue(QStringLiteral("translate/accessKeyId"), translateAccessKeyId());
  ini.setValue(QStringLiteral("translate/secretAccessKey"), translateSecretAccessKey());
  ini.setValue(QStringLiteral("tls/caBundle"), caBundlePath());
  // Writes now instead of at destruction, so that status() can report a failure. The write may put
  // a new file in place of the first, hence the permissions are set again.
  ini.sync();
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return ini.status() == QSettings::NoError;
}

// Requests are matched by the same keys as faults: the decoded path without its query on HTTPS,
// the probePath() form on the probe. The list holds copies in the order they were recorded.
QList<RecordedRequest> FakeService::requests(const QString& path) const {
  std::lock_guard<std::mutex> lock(d->mutex);
  QList<RecordedRequest> out;
  for (const RecordedRequest& r : d->records) {
    const QString key = r.listener == QLatin1String("probe") ? probePath(r.path) : r.path;
    if (key == path) out.append(r);
  }
  return out;
}

QList<RecordedRequest> FakeService::allRequests() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return QList<RecordedRequest>(d->records.begin(), d->records.end());
}

void FakeService::clearRequests() {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->records.clear();
}

// Returns the reason why a fault would find no request to act on, or an empty string.
// "/api/latest?x=1" is refused because lookups use the path without its query, and "probe:/" is
// tested as "/" once its prefix of 6 characters is cut.
QString faultProblem(const QString& path, const Fault& fault) {
  const bool probe = path.startsWith(QStringLiteral("probe:"));
  const QString requestPath = probe ? path.mid(6) : path;
  if (!requestPath.startsWith(QLatin1Char('/')))
    return QStringLiteral("no request has the path \"%1\": paths start with / (probe:/ on the probe)")
        .arg(path);
  if (requestPath.contains(QLatin1Char('?')))
    return QStringLiteral("no request has the path \"%1\": a fault matches the path without its query")
        .arg(path);
  if (probe && fault.kind == Fault::Kind::Hold)
    return QStringLiteral("the probe cannot hold an answer until release()");
  if (fault.kind == Fault::Kind::HoldMidBody && !requestPath.startsWith(QLatin1String("/storage/")))
    return QStringLiteral("only a storage PUT has a body to hold halfway");
  return {};
}

// Replaces an earlier fault on the path together with what was left of its count. Kind None
// removes the entry and skips the checks; another kind that cannot apply throws
// std::invalid_argument before anything changes. Requests already waiting have taken their fault
// and are not affected.
void FakeService::setFault(const QString& path, const Fault& fault) {
  if (fault.kind != Fault::Kind::None) {
    const QString problem = faultProblem(path, fault);
    if (!problem.isEmpty()) throw std::invalid_argument("fault not applicable: " + s(problem));
  }
  std::lock_guard<std::mutex> lock(d->mutex);
  if (fault.kind == Fault::Kind::None)
    d->faults.erase(s(path));
  else
    d->faults[s(path)] = fault;
}

// Tells whether the service has an answer of its own for the path. The list repeats the paths
// tested in route(), so the two have to change together. It goes by path alone: a wrong method or
// an unknown thumbnail id can still end in a 404.
bool FakeService::answersPath(const QString& path) const {
  const std::string p = s(path);
  // The settings name the probe listener's root, for both probes.
  if (path == probePath()) return true;
  const std::string bucket = d->bucket();
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->answers.count(p)) return true;
  }
  return ServiceLogic::isServicePath(p) || p == "/" || p == "/api/latest" ||
         p == "/" + bucket + "/version.txt" || p == "/" + bucket + "/setupPVX.exe" ||
         p == "/app/client/QOR-Interface.php" || startsWith(p, "/storage/") ||
         (startsWith(p, "/thumbs/") && endsWith(p, ".jpg"));
}

// Affects later requests only; one that is held already goes on waiting for release() or
// clearFaults().
void FakeService::clearFault(const QString& path) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->faults.erase(s(path));
}

// Counts the requests waiting right now, so a test can poll it until its request is held and only
// then call release().
int FakeService::held(const QString& path) const {
  std::lock_guard<std::mutex> lock(d->mutex);
  const auto it = d->heldNow.find(s(path));
  return it == d->heldNow.end() ? 0 : it->second;
}

// Raises a counter and sets no flag: waiting requests compare it with the value they noted on
// arrival, so a later request is held afresh if the fault still stands.
void FakeService::release(const QString& path) {
  std::lock_guard<std::mutex> lock(d->mutex);
  ++d->releases[s(path)];
}

// Clearing the map alone would leave held requests waiting, so the counter goes up as well and
// frees those on each path.
void FakeService::clearFaults() {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->faults.clear();
  ++d->faultsCleared;
}

// The answer is built before the lock is taken and then replaces an earlier one for the path. An
// answer for "/storage/" applies to uploads of any object that has none of its own.
void FakeService::setAnswer(const QString& path, int status, const QByteArray& body,
                            const QByteArray& contentType,
                            const QList<QPair<QByteArray, QByteArray>>& headers) {
  Impl::Answer a;
  a.status = status;
  a.body = body.toStdString();
  a.contentType = contentType.toStdString();
  for (const auto& h : headers) a.headers.emplace_back(h.first.toStdString(), h.second.toStdString());
  std::lock_guard<std::mutex> lock(d->mutex);
  d->answers[s(path)] = a;
}

void FakeService::clearAnswer(const QString& path) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->answers.erase(s(path));
}

void FakeService::clearAnswers() {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->answers.clear();
}

}  // namespace fakeservice
