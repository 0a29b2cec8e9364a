#include "platform/URLConnection.h"

URLConnection::URLConnection(QObject* window) : QObject(window) {}
URLConnection::~URLConnection() = default;

void URLConnection::Send(const QString& method, const QString& url, int timeoutSeconds) {
  Q_UNUSED(method);
  Q_UNUSED(timeoutSeconds);
  emit Error(QStringLiteral("no transport for ") + url);
}
