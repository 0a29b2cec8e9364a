#pragma once
#include <QObject>
#include <QString>

// An asynchronous HTTP(S) connection: Send starts the request and returns at
// once; ContentReceived or Error arrives later on the user-interface thread.
class URLConnection : public QObject {
  Q_OBJECT
public:
  explicit URLConnection(QObject* window = nullptr);
  ~URLConnection() override;
  void Send(const QString& method, const QString& url, int timeoutSeconds = 60);
  bool IsBusy() const { return m_busy; }
signals:
  void ContentReceived(const QString& url, int httpStatus, const QByteArray& content);
  void Error(const QString& message);
private:
  bool m_busy = false;
};
