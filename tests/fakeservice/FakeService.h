#pragma once
// The fake outside servers for tests and the local demo: the print service's
// REST interface with a sample catalogue, thumbnails, the storage PUT, the
// signed version file and translation operation, the exchange rates, the
// rights script (all HTTPS on 127.0.0.1 with a CA made for the run) and a
// plain-HTTP probe listener. Faults on demand per path; every request recorded.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace fakeservice {

struct Fault {
  enum class Kind {
    None,
    Silence,           // accept the request, send nothing until the client leaves
    Trickle,           // the answer's body one byte every intervalMs
    DropMidBody,       // headers and half the body, then close
    ErrorPage,         // HTTP 500 with an HTML page
    CloseAtOnce,       // close the connection without a byte
    HoldAfterHeaders,  // send the header block, then nothing until the client leaves
    Hold,              // send nothing until release(), then the answer as usual
    HoldMidBody,       // a storage PUT: take half the body, then no more until release()
  };
  Kind kind = Kind::None;
  int intervalMs = 400;
  int times = 0;  // how many requests it hits; 0: every one until cleared

  static Fault silence() { return {Kind::Silence}; }
  static Fault trickle(int intervalMs) { return {Kind::Trickle, intervalMs}; }
  static Fault dropMidBody() { return {Kind::DropMidBody}; }
  static Fault errorPage() { return {Kind::ErrorPage}; }
  static Fault closeAtOnce() { return {Kind::CloseAtOnce}; }
  static Fault holdAfterHeaders() { return {Kind::HoldAfterHeaders}; }
  // A slow service the test decides about: the answer waits for release().
  static Fault hold() { return {Kind::Hold}; }
  // A transfer that is provably still going: the storage takes half the
  // body and then no more until release("/storage/"), then the rest.
  static Fault holdMidBody() { return {Kind::HoldMidBody}; }
  Fault onlyFor(int count) const {
    Fault f = *this;
    f.times = count;
    return f;
  }
};

// "silence", "trickle:400", "drop", "error", "close", "hold", optionally
// followed by "*N" to hit only the next N requests. False when unknown.
bool parseFault(const QString& text, Fault& out);

// Why the fake could not apply the fault to requests of the path (a path no
// request has, a hold the probe cannot keep); empty when it can.
QString faultProblem(const QString& path, const Fault& fault);

struct RecordedRequest {
  QString listener;  // "https" or "probe"
  QString method;
  QString path;    // percent-decoded, without the query
  QString target;  // as sent, query included
  QString version;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  QByteArray header(const QByteArray& name) const;  // any letter case; empty when missing
  bool hasHeader(const QByteArray& name) const;
  // The body as JSON with its members in the order sent; throws when it is not JSON.
  nlohmann::ordered_json json() const;
};

// The program's version, as the build names it.
QString programVersion();

struct Options {
  QString user = QStringLiteral("demo");
  QString password = QStringLiteral("demo-pass");
  quint16 port = 0;       // HTTPS; 0: any free port
  quint16 probePort = 0;  // plain HTTP; 0: any free port
  QString region = QStringLiteral("us-east-1");
  QString bucket = QStringLiteral("tessivo-releases");
  QString versionText = programVersion();  // the version file's text
  // Generated artworks after the twelve samples, for a catalogue that pages:
  // varied pixel sizes, resolutions and orientations, spread over the
  // publishers, artists and categories.
  int generatedArtworks = 0;
  // False: a storage PUT's body is counted as it streams and then dropped,
  // for transfers of gigabytes that the disk could not hold. Length and
  // signature are checked as usual; storedObjectSize has the count, and
  // storedObject and storedObjectPath have nothing.
  bool storageKeepsBodies = true;
};

class FakeService {
 public:
  explicit FakeService(Options options = {});
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  bool start(QString* error = nullptr);
  void stop();
  bool isRunning() const;

  QString baseUrl() const;   // https://127.0.0.1:<port>
  QString probeUrl() const;  // http://127.0.0.1:<probe port>/
  quint16 port() const;
  quint16 probePort() const;
  QString caBundlePath() const;
  // Writes the installation settings INI that points the program here.
  bool settingsIni(const QString& path) const;

  // Recorded requests to a path, oldest first. Requests to the probe
  // listener are kept under probePath(path).
  QList<RecordedRequest> requests(const QString& path) const;
  QList<RecordedRequest> allRequests() const;
  void clearRequests();
  static QString probePath(const QString& path = QStringLiteral("/")) {
    return QStringLiteral("probe:") + path;
  }

  // Throws std::invalid_argument for a fault the fake cannot apply there
  // (faultProblem): a fault that silently never fires would prove nothing.
  void setFault(const QString& path, const Fault& fault);
  void clearFault(const QString& path);
  // Some request of the program reaches the path here: one of the fake's
  // own paths (probe:/ paths included) or one given an answer of its own.
  bool answersPath(const QString& path) const;
  // Lets every request to the path that a hold() fault keeps now go on to
  // its answer (one whose client has left gets nothing); later ones are held
  // again while the fault lasts. clearFaults() lets every held request go.
  void release(const QString& path);
  // How many requests to the path a hold() fault keeps now.
  int held(const QString& path) const;
  void clearFaults();
  // Answers the path with this status and body instead of its own answer.
  void setAnswer(const QString& path, int status, const QByteArray& body, const QByteArray& contentType = {},
                 const QList<QPair<QByteArray, QByteArray>>& headers = {});
  void clearAnswer(const QString& path);
  void clearAnswers();

  // Adds an artwork to the catalogue for the rest of the run.
  void addArtwork(const QString& publisherId, const QString& imageId, const QString& itemName, long width,
                  long height, long dpi);
  // Replaces an artwork's tags in one tag language ("en", "de", ...); false
  // when the catalogue has no such artwork.
  bool setArtworkTags(const QString& publisherId, const QString& imageId, const QString& language,
                      const QStringList& tags);

  const Options& options() const;
  QString apiKey() const;  // the key the demo account's login hands out
  QString versionAccessKeyId() const;
  QString versionSecretAccessKey() const;
  QString translateAccessKeyId() const;
  QString translateSecretAccessKey() const;
  QString translateDomain() const;  // "localhost:<port>": hosts translate.<region>.localhost
  void setVersionText(const QString& text);
  // Bytes stored by a PUT to a signed storage address, by storage key
  // ("tessivo-vault/<publisher>/<image key>"), and the file that holds them.
  // Storage PUTs are recorded without their body. Faults and answers set for
  // a storage path, or for "/storage/" (any storage PUT), apply to it:
  // silence stalls once half the body is in, drop closes there, error
  // answers 500, close hangs up at once, trickle and holdAfterHeaders shape
  // the answer once the body is in, hold keeps it until release("/storage/"),
  // holdMidBody stops taking the body halfway until then; setAnswer refuses
  // with its status.
  std::optional<QByteArray> storedObject(const QString& key) const;
  std::optional<QString> storedObjectPath(const QString& key) const;
  // How many body bytes the last accepted PUT for the key brought.
  std::optional<qint64> storedObjectSize(const QString& key) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace fakeservice
