#include "platform/CredentialStore.h"

#include <qt6keychain/keychain.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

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

namespace {
struct JobOutcome {
  bool finished = false;
  QKeychain::Error error = QKeychain::OtherError;
  QString errorString;
  QString text;
};

// Runs one job to its end. QtKeychain only works asynchronously: the window
// waits for it as for any answer that blocks it. A job that outlives the
// wait deletes itself when it ends.
JobOutcome runJob(QKeychain::Job* job, int timeoutMs) {
  auto result = std::make_shared<JobOutcome>();
  job->setAutoDelete(true);
  job->setInsecureFallback(false);  // never a plain-text file
  KeychainCredentialStore::waitForAnswer(
      [job, result](std::function<void()> answered) {
        QObject::connect(job, &QKeychain::Job::finished, job, [result, answered](QKeychain::Job* j) {
          result->finished = true;
          result->error = j->error();
          result->errorString = j->errorString();
          if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) result->text = read->textData();
          answered();
        });
        job->start();
      },
      timeoutMs);
  if (!result->finished) {
    JobOutcome timedOut;
    timedOut.errorString = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
    return timedOut;
  }
  return *result;
}
}  // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString& service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs) {}

namespace {
// No answer in time, or a question the user turned down (a prompt
// cancelled): asking again this run would only wait or prompt again.
bool noAnswer(const JobOutcome& o) {
  return !o.finished || o.error == QKeychain::AccessDeniedByUser || o.error == QKeychain::AccessDenied;
}
}  // namespace

CredentialStore::Reply KeychainCredentialStore::readSecret(const QString& name) {
  auto* job = new QKeychain::ReadPasswordJob(m_service);
  job->setKey(name);
  const JobOutcome o = runJob(job, m_timeoutMs);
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

CredentialStore::Reply KeychainCredentialStore::writeSecret(const QString& name, const QString& value) {
  auto* job = new QKeychain::WritePasswordJob(m_service);
  job->setKey(name);
  job->setTextData(value);
  const JobOutcome o = runJob(job, m_timeoutMs);
  Reply r;
  if (o.finished && o.error == QKeychain::NoError)
    r.outcome = Outcome::Ok;
  else
    r = {noAnswer(o) ? Outcome::NoAnswer : Outcome::Failed, QString(), o.errorString};
  return r;
}

CredentialStore::Reply KeychainCredentialStore::deleteSecret(const QString& name) {
  auto* job = new QKeychain::DeletePasswordJob(m_service);
  job->setKey(name);
  const JobOutcome o = runJob(job, m_timeoutMs);
  Reply r;
  if (o.finished && o.error == QKeychain::NoError)
    r.outcome = Outcome::Ok;
  else if (o.finished && o.error == QKeychain::EntryNotFound)
    r.outcome = Outcome::NotFound;
  else
    r = {noAnswer(o) ? Outcome::NoAnswer : Outcome::Failed, QString(), o.errorString};
  return r;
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
