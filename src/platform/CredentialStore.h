#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/LogFn.h"

// The platform's protected storage of secrets (the service password, the
// settings PIN), one text per name. Nothing here ever writes a secret to a
// file of ours or to the log.
//
// When the backend fails, the value is kept in memory for the rest of the run
// and the failure is logged by name only; the same value is not offered to
// the backend again this run. A name whose stored value could not be read
// this run is not deleted by a later remove(): an empty field after a failed
// read says nothing about what the user wants. A backend that gave no answer
// in time, or whose question the user turned down, is asked nothing more
// this run: every later call fails at once.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The stored text, or nothing when the name holds none or the store failed.
  std::optional<QString> get(const QString& name);
  // Stores the text under the name, replacing what it held. False when the
  // backend refused: the value then lives in memory for this run only.
  bool set(const QString& name, const QString& value);
  // Deletes the name; a name that holds nothing is no failure.
  bool remove(const QString& name);
  // True when the last read of the name failed: what it holds is unknown.
  bool readFailed(const QString& name) const { return m_unreadable.contains(name); }
  // Starts reading the name now, off the calling thread, for a get() of it
  // that comes later: that get() takes this answer, waiting for it as it
  // would for its own, instead of asking again. A store that cannot read
  // ahead asks at the get() as always.
  virtual void readAhead(const QString& name) { Q_UNUSED(name); }

  static CredentialStore& current();
  // Replaces the current store; returns the previous one.
  static std::unique_ptr<CredentialStore> install(std::unique_ptr<CredentialStore> store);
  // Where failures of the store are logged (names and reasons only, never a
  // secret); the application hands in its debug log.
  static void setLog(LogFn log);

  // Waits for an answer that comes as an event: `start` is handed what to
  // call once it has come. On the window's thread this is one of the waits
  // that block the window (BlockingWait); at most timeoutMs, and less when
  // the window closes meanwhile. True when the answer came.
  static bool waitForAnswer(const std::function<void(std::function<void()>)>& start, int timeoutMs);

 protected:
  // NoAnswer: no answer in time, or the user turned the question down.
  enum class Outcome { Ok, NotFound, Failed, NoAnswer };
  struct Reply {
    Outcome outcome = Outcome::Failed;
    QString value;  // the secret, for a read that found one
    QString error;  // the backend's reason, never containing the secret
  };
  virtual Reply readSecret(const QString& name) = 0;
  virtual Reply writeSecret(const QString& name, const QString& value) = 0;
  virtual Reply deleteSecret(const QString& name) = 0;
  // A set() or remove() of the name is coming: an answer read ahead for it
  // would be out of date.
  virtual void forgetReadAhead(const QString& name) { Q_UNUSED(name); }

 private:
  // Values the backend refused, by name; an empty optional: deleted this run.
  QHash<QString, std::optional<QString>> m_heldForRun;
  QSet<QString> m_unreadable;
  bool m_gaveUp = false;  // the backend gave no answer once: not asked again
  bool m_asking = false;  // a question waits for its answer now
  // The backend's reply, or a failure without asking when it gave up.
  template <typename Ask>
  Reply ask(Ask&& call);
};

struct KeyringAnswer;  // one keyring job's answer, written on the keyring's own thread

// The desktop's keyring through QtKeychain, under the service "Tessivo".
class KeychainCredentialStore : public CredentialStore {
 public:
  void readAhead(const QString& name) override;
  // True when the keyring's answer for the name, read ahead, waits to be
  // taken by a get().
  bool hasAnswerReadAhead(const QString& name) const;

  // A keyring that asks the user something (a first-run "create a keyring"
  // prompt, an unlock) holds the program no longer than the time-out; the
  // prompt may stay up, and what it stores later is read at the next start.
  static constexpr int DefaultTimeoutMs = 5000;
  explicit KeychainCredentialStore(const QString& service = QStringLiteral("Tessivo"),
                                   int timeoutMs = DefaultTimeoutMs);

 protected:
  Reply readSecret(const QString& name) override;
  Reply writeSecret(const QString& name, const QString& value) override;
  Reply deleteSecret(const QString& name) override;
  void forgetReadAhead(const QString& name) override;

 private:
  std::shared_ptr<KeyringAnswer> startRead(const QString& name) const;
  // Waits for the job's answer; the reply for it, or for none in time.
  Reply replyOf(KeyringAnswer& answer) const;

  QString m_service;
  int m_timeoutMs;
  QHash<QString, std::shared_ptr<KeyringAnswer>> m_ahead;  // reads begun ahead, by name
};

// Secrets in a plain map, for tests. failing makes every backend call fail,
// as an unavailable keyring would.
class InMemoryCredentialStore : public CredentialStore {
 public:
  QHash<QString, QString> secrets;
  bool failing = false;
  bool unanswered = false;  // every call ends as a keyring that never answers
  int calls = 0;
  // A slow keyring: while set, every call waits for release() as the window
  // waits for the desktop's keyring, at most timeoutMs (then: no answer).
  bool holding = false;
  int timeoutMs = KeychainCredentialStore::DefaultTimeoutMs;
  std::atomic_int waiting{0};  // calls waiting now; read from any thread
  void release();

 protected:
  Reply readSecret(const QString& name) override;
  Reply writeSecret(const QString& name, const QString& value) override;
  Reply deleteSecret(const QString& name) override;

 private:
  bool answersInTime();
  std::function<void()> m_release;
};
