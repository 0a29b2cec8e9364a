#pragma once
#include "platform/LogFn.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// The platform's protected storage of secrets (the service password, the
// settings PIN), one text per name. Nothing here ever writes a secret to a
// file of ours or to the log.
//
// When the backend fails, the value is kept in memory for the rest of the run
// and the failure is logged by name only. A name whose stored value could not
// be read this run is not deleted by a later remove(): an empty field after a
// failed read says nothing about what the user wants.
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

  static CredentialStore& current();
  // Replaces the current store; returns the previous one.
  static std::unique_ptr<CredentialStore> install(std::unique_ptr<CredentialStore> store);
  // Where failures of the store are logged (names and reasons only, never a
  // secret); the application hands in its debug log.
  static void setLog(LogFn log);

 protected:
  enum class Outcome { Ok, NotFound, Failed };
  struct Reply {
    Outcome outcome = Outcome::Failed;
    QString value;  // the secret, for a read that found one
    QString error;  // the backend's reason, never containing the secret
  };
  virtual Reply readSecret(const QString& name) = 0;
  virtual Reply writeSecret(const QString& name, const QString& value) = 0;
  virtual Reply deleteSecret(const QString& name) = 0;

 private:
  // Values the backend refused, by name; an empty optional: deleted this run.
  QHash<QString, std::optional<QString>> m_heldForRun;
  QSet<QString> m_unreadable;
};

// The desktop's keyring through QtKeychain, under the service "Tessivo".
class KeychainCredentialStore : public CredentialStore {
 public:
  explicit KeychainCredentialStore(const QString& service = QStringLiteral("Tessivo"), int timeoutMs = 60000);

 protected:
  Reply readSecret(const QString& name) override;
  Reply writeSecret(const QString& name, const QString& value) override;
  Reply deleteSecret(const QString& name) override;

 private:
  QString m_service;
  int m_timeoutMs;
};

// Secrets in a plain map, for tests. failing makes every backend call fail,
// as an unavailable keyring would.
class InMemoryCredentialStore : public CredentialStore {
 public:
  QHash<QString, QString> secrets;
  bool failing = false;
  int calls = 0;

 protected:
  Reply readSecret(const QString& name) override;
  Reply writeSecret(const QString& name, const QString& value) override;
  Reply deleteSecret(const QString& name) override;
};
