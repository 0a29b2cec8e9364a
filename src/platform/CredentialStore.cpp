#include "platform/CredentialStore.h"

#include <qt6keychain/keychain.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <mutex>

#include "platform/BlockingWait.h"
#include "platform/Quitting.h"
#include "platform/ScopeExit.h"

namespace {
LogFn& logSink() {
  static LogFn sink;
  return sink;
}

std::unique_ptr<CredentialStore>& slot() {
  static std::unique_ptr<CredentialStore> s = std::make_unique<KeychainCredentialStore>();
  return s;
}

void logFailure(const QString& what, const QString& name, const QString& error) {
  // The name and the backend's reason only: never the secret.
  logLine(logSink(), QStringLiteral("Credential store: could not %1 %2 (%3)").arg(what, name, error));
}
}  // namespace

CredentialStore& CredentialStore::current() {
  return *slot();
}

void CredentialStore::setLog(LogFn log) {
  logSink() = std::move(log);
}

std::unique_ptr<CredentialStore> CredentialStore::install(std::unique_ptr<CredentialStore> store) {
  std::swap(slot(), store);
  return store;
}

bool CredentialStore::waitForAnswer(const std::function<void(std::function<void()>)>& start, int timeoutMs) {
  auto answered = std::make_shared<bool>(false);
  QEventLoop loop;
  QPointer<QEventLoop> waiting(&loop);
  start([answered, waiting] {
    *answered = true;
    if (waiting) waiting->quit();
  });
  if (*answered) return true;
  // One of the waits that block the window: it paints and its close ends
  // the wait, the person's clicks and keys are dropped, a busy cursor shows.
  const BlockingWait still;
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // A window closed meanwhile waits no longer; the close's own save, asked
  // when the program is already on its way out, still gets its answer.
  if (!quitting::requested())
    if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance())
      QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock, &loop, [&loop] {
        if (quitting::requested()) loop.quit();
      });
  loop.exec();
  return *answered;
}

template <typename Ask>
CredentialStore::Reply CredentialStore::ask(Ask&& call) {
  if (m_gaveUp) {
    Reply r;
    r.error = QStringLiteral("the store gave no answer earlier this run");
    return r;
  }
  if (m_asking) {
    // Asked again from inside the wait for an answer (the window closed
    // meanwhile): that wait is not made longer.
    Reply r;
    r.error = QStringLiteral("the store is still answering an earlier question");
    return r;
  }
  m_asking = true;
  auto asked = onScopeExit([this] { m_asking = false; });
  Reply r = call();
  if (r.outcome == Outcome::NoAnswer) {
    m_gaveUp = true;
    r.outcome = Outcome::Failed;
    r.error += QStringLiteral("; not asked again this run");
  }
  return r;
}

std::optional<QString> CredentialStore::get(const QString& name) {
  const auto held = m_heldForRun.constFind(name);
  if (held != m_heldForRun.constEnd()) return *held;
  const Reply r = ask([&] { return readSecret(name); });
  switch (r.outcome) {
    case Outcome::Ok:
      m_unreadable.remove(name);
      return r.value;
    case Outcome::NotFound:
      m_unreadable.remove(name);
      return std::nullopt;
    case Outcome::Failed:
    case Outcome::NoAnswer:
      break;
  }
  m_unreadable.insert(name);
  logFailure(QStringLiteral("read"), name, r.error);
  return std::nullopt;
}

bool CredentialStore::set(const QString& name, const QString& value) {
  forgetReadAhead(name);
  // Refused once already: asking again would only wait (or prompt) again.
  const auto held = m_heldForRun.constFind(name);
  if (held != m_heldForRun.constEnd() && *held == value) return false;
  const Reply r = ask([&] { return writeSecret(name, value); });
  if (r.outcome == Outcome::Ok) {
    m_heldForRun.remove(name);
    m_unreadable.remove(name);
    return true;
  }
  m_heldForRun.insert(name, value);
  logFailure(QStringLiteral("store"), name, r.error + QStringLiteral("; kept for this run only"));
  return false;
}

bool CredentialStore::remove(const QString& name) {
  forgetReadAhead(name);
  if (m_unreadable.contains(name)) {
    // What the store holds was never seen this run; keep it.
    m_heldForRun.insert(name, std::nullopt);
    logLine(logSink(), QStringLiteral("Credential store: %1 kept, it could not be read this run").arg(name));
    return false;
  }
  const auto held = m_heldForRun.constFind(name);
  if (held != m_heldForRun.constEnd() && !*held) return false;  // refused once already
  const Reply r = ask([&] { return deleteSecret(name); });
  if (r.outcome == Outcome::Ok || r.outcome == Outcome::NotFound) {
    m_heldForRun.remove(name);
    return true;
  }
  m_heldForRun.insert(name, std::nullopt);
  logFailure(QStringLiteral("delete"), name, r.error);
  return false;
}

// ---- QtKeychain ---------------------------------------------------------------

struct KeyringOutcome {
  bool finished = false;
  QKeychain::Error error = QKeychain::OtherError;
  QString errorString;
  QString text;
};

namespace {
// QtKeychain runs one job at a time for the whole process, through a queue
// that lives on the thread of the first job and answers only through that
// thread's event loop. Every job of ours runs on this one thread of its own:
// a job begun ahead of need goes on while the window's thread is busy, and
// every job meets the same queue on the same thread. The thread lives until
// the process ends; a job the keyring never answers stays with it.
class KeyringThread {
 public:
  static void post(std::function<void()> work) {
    static KeyringThread keyring;
    QMetaObject::invokeMethod(keyring.m_context, std::move(work), Qt::QueuedConnection);
  }

 private:
  KeyringThread() {
    m_thread.setObjectName(QStringLiteral("keyring"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
  }
  ~KeyringThread() {
    m_thread.quit();
    m_thread.wait();
    delete m_context;
  }
  QThread m_thread;
  QObject* m_context = new QObject;
};
}  // namespace

// One job's answer, shared by the keyring thread, which writes it, and the
// thread that waits for it.
struct KeyringAnswer {
  std::mutex lock;
  bool done = false;
  KeyringOutcome outcome;
  std::function<void()> notify;  // the waiting thread's, while it waits
};

namespace {
// Starts the job on the keyring thread. A job that outlives the wait for it
// deletes itself when it ends.
template <typename Make>
std::shared_ptr<KeyringAnswer> startJob(Make make) {
  auto answer = std::make_shared<KeyringAnswer>();
  KeyringThread::post([answer, make] {
    QKeychain::Job* job = make();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never a plain-text file
    QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* j) {
      KeyringOutcome o;
      o.finished = true;
      o.error = j->error();
      o.errorString = j->errorString();
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) o.text = read->textData();
      const std::lock_guard held(answer->lock);
      answer->outcome = o;
      answer->done = true;
      // Under the lock: the waiting thread drops it under the same lock.
      if (answer->notify) answer->notify();
    });
    job->start();
  });
  return answer;
}

// Waits for the job's answer as for any answer that blocks the window.
KeyringOutcome awaitAnswer(KeyringAnswer& answer, int timeoutMs) {
  QObject here;  // the keyring thread's word reaches this thread through it
  const bool came = CredentialStore::waitForAnswer(
      [&answer, &here](std::function<void()> answered) {
        std::unique_lock held(answer.lock);
        if (answer.done) {
          held.unlock();
          answered();
          return;
        }
        answer.notify = [&here, answered] {
          QMetaObject::invokeMethod(&here, answered, Qt::QueuedConnection);
        };
      },
      timeoutMs);
  const std::lock_guard held(answer.lock);
  answer.notify = nullptr;
  if (came && answer.done) return answer.outcome;
  KeyringOutcome timedOut;
  timedOut.errorString = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
  return timedOut;
}

// No answer in time, or a question the user turned down (a prompt
// cancelled): asking again this run would only wait or prompt again.
bool noAnswer(const KeyringOutcome& o) {
  return !o.finished || o.error == QKeychain::AccessDeniedByUser || o.error == QKeychain::AccessDenied;
}
}  // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString& service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs) {}

std::shared_ptr<KeyringAnswer> KeychainCredentialStore::startRead(const QString& name) const {
  return startJob([service = m_service, name] {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(name);
    return job;
  });
}

CredentialStore::Reply KeychainCredentialStore::replyOf(KeyringAnswer& answer) const {
  const KeyringOutcome o = awaitAnswer(answer, m_timeoutMs);
  Reply r;
  if (o.finished && o.error == QKeychain::NoError) {
    r.outcome = Outcome::Ok;
    r.value = o.text;
  } else if (o.finished && o.error == QKeychain::EntryNotFound) {
    r.outcome = Outcome::NotFound;
  } else {
    r = {noAnswer(o) ? Outcome::NoAnswer : Outcome::Failed, QString(), o.errorString};
  }
  return r;
}

void KeychainCredentialStore::readAhead(const QString& name) {
  if (!m_ahead.contains(name)) m_ahead.insert(name, startRead(name));
}

void KeychainCredentialStore::forgetReadAhead(const QString& name) {
  m_ahead.remove(name);
}

bool KeychainCredentialStore::hasAnswerReadAhead(const QString& name) const {
  const std::shared_ptr<KeyringAnswer> answer = m_ahead.value(name);
  if (!answer) return false;
  const std::lock_guard held(answer->lock);
  return answer->done;
}

CredentialStore::Reply KeychainCredentialStore::readSecret(const QString& name) {
  // A read begun ahead is waited for as a read of its own, and for less
  // when it began long enough before; it answers one get() only.
  const std::shared_ptr<KeyringAnswer> ahead = m_ahead.take(name);
  return replyOf(ahead ? *ahead : *startRead(name));
}

CredentialStore::Reply KeychainCredentialStore::writeSecret(const QString& name, const QString& value) {
  return replyOf(*startJob([service = m_service, name, value] {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(name);
    job->setTextData(value);
    return job;
  }));
}

CredentialStore::Reply KeychainCredentialStore::deleteSecret(const QString& name) {
  return replyOf(*startJob([service = m_service, name] {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(name);
    return job;
  }));
}

// ---- In memory ----------------------------------------------------------------

bool InMemoryCredentialStore::answersInTime() {
  if (!holding) return true;
  ++waiting;
  auto done = onScopeExit([this] { --waiting; });
  return waitForAnswer([this](std::function<void()> answered) { m_release = std::move(answered); },
                       timeoutMs);
}

void InMemoryCredentialStore::release() {
  holding = false;
  if (auto answer = std::exchange(m_release, {})) answer();
}

CredentialStore::Reply InMemoryCredentialStore::readSecret(const QString& name) {
  ++calls;
  Reply r;
  if (unanswered || !answersInTime()) {
    r.outcome = Outcome::NoAnswer;
    r.error = QStringLiteral("no answer");
    return r;
  }
  if (failing) {
    r.error = QStringLiteral("store unavailable");
    return r;
  }
  const auto it = secrets.constFind(name);
  if (it == secrets.constEnd()) {
    r.outcome = Outcome::NotFound;
  } else {
    r.outcome = Outcome::Ok;
    r.value = *it;
  }
  return r;
}

CredentialStore::Reply InMemoryCredentialStore::writeSecret(const QString& name, const QString& value) {
  ++calls;
  Reply r;
  if (unanswered || !answersInTime()) {
    r.outcome = Outcome::NoAnswer;
    r.error = QStringLiteral("no answer");
    return r;
  }
  if (failing) {
    r.error = QStringLiteral("store unavailable");
    return r;
  }
  secrets.insert(name, value);
  r.outcome = Outcome::Ok;
  return r;
}

CredentialStore::Reply InMemoryCredentialStore::deleteSecret(const QString& name) {
  ++calls;
  Reply r;
  if (unanswered || !answersInTime()) {
    r.outcome = Outcome::NoAnswer;
    r.error = QStringLiteral("no answer");
    return r;
  }
  if (failing) {
    r.error = QStringLiteral("store unavailable");
    return r;
  }
  r.outcome = secrets.remove(name) ? Outcome::Ok : Outcome::NotFound;
  return r;
}
