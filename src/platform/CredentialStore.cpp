#include "platform/CredentialStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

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

std::optional<QString> CredentialStore::get(const QString& name) {
  const auto held = m_heldForRun.constFind(name);
  if (held != m_heldForRun.constEnd()) return *held;
  const Reply r = readSecret(name);
  switch (r.outcome) {
    case Outcome::Ok:
      m_unreadable.remove(name);
      return r.value;
    case Outcome::NotFound:
      m_unreadable.remove(name);
      return std::nullopt;
    case Outcome::Failed:
      break;
  }
  m_unreadable.insert(name);
  logFailure(QStringLiteral("read"), name, r.error);
  return std::nullopt;
}

bool CredentialStore::set(const QString& name, const QString& value) {
  const Reply r = writeSecret(name, value);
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
  const Reply r = deleteSecret(name);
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

// Runs one job to its end. QtKeychain only works asynchronously, so a local
// event loop waits for it; user input is held back meanwhile, timers still
// run. A job that outlives the wait deletes itself when it ends.
JobOutcome runJob(QKeychain::Job* job, int timeoutMs) {
  auto result = std::make_shared<JobOutcome>();
  QEventLoop loop;
  QPointer<QEventLoop> waiting(&loop);
  job->setAutoDelete(true);
  job->setInsecureFallback(false);  // never a plain-text file
  QObject::connect(job, &QKeychain::Job::finished, job, [result, waiting](QKeychain::Job* j) {
    result->finished = true;
    result->error = j->error();
    result->errorString = j->errorString();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) result->text = read->textData();
    if (waiting) waiting->quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  job->start();
  if (!result->finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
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
    r.error = o.errorString;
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
    r.error = o.errorString;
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
    r.error = o.errorString;
  return r;
}

// ---- In memory ----------------------------------------------------------------

CredentialStore::Reply InMemoryCredentialStore::readSecret(const QString& name) {
  ++calls;
  Reply r;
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
  if (failing) {
    r.error = QStringLiteral("store unavailable");
    return r;
  }
  r.outcome = secrets.remove(name) ? Outcome::Ok : Outcome::NotFound;
  return r;
}
