#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

// An asynchronous HTTP(S) connection: Send starts the request and returns at
// once; ContentReceived or Error arrives later on the user-interface thread.
// Each request runs on a worker thread with its own libcurl handle, with the
// same TLS rules as every other exchange (the peer and host are verified).
// Several requests may be under way at once; each answer is delivered.
class URLConnection : public QObject {
  Q_OBJECT
 public:
  explicit URLConnection(QObject* window = nullptr);
  ~URLConnection() override;
  // The time-out counts seconds without progress.
  void Send(const QString& method, const QString& url, int timeoutSeconds = 60);
  // The same with the time-out in milliseconds, for tests.
  void SendWithTimeoutMs(const QString& method, const QString& url, qint64 timeoutMs);
  bool IsBusy() const { return m_pending > 0; }
  // A longer answer ends the exchange as failed (libcurl code 23).
  static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
 signals:
  void ContentReceived(const QString& url, int httpStatus, const QByteArray& content);
  void Error(const QString& message);

 private:
  int m_pending = 0;
  // Raised when the connection goes, so workers give up at once.
  std::vector<std::shared_ptr<std::atomic_bool>> m_cancels;
};
