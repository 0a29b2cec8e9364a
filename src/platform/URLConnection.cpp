#include "platform/URLConnection.h"

#include <curl/curl.h>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "platform/Http.h"

URLConnection::URLConnection(QObject* window) : QObject(window) {}

URLConnection::~URLConnection() {
  // Workers still waiting give up at once; wait for them, so none outlives us.
  for (const auto& cancel : m_cancels) cancel->store(true);
  for (auto* watcher : findChildren<QFutureWatcher<HttpResult>*>()) {
    watcher->disconnect(this);
    watcher->waitForFinished();
  }
}

void URLConnection::Send(const QString& method, const QString& url, int timeoutSeconds) {
  SendWithTimeoutMs(method, url, qint64(timeoutSeconds) * 1000);
}

void URLConnection::SendWithTimeoutMs(const QString& method, const QString& url, qint64 timeoutMs) {
  // Built here, on the caller's thread, where the installation settings are read.
  auto http = std::make_shared<Http>();
  http->setMethod(method.toUtf8());
  http->setUrl(url);
  http->setIdleTimeoutMs(timeoutMs);
  // Exchange rates and the like: a small answer; a huge one is refused.
  http->setMaxBodyBytes(kMaxAnswerBytes);
  auto cancel = std::make_shared<std::atomic_bool>(false);
  http->setCancelFlag(cancel);
  m_cancels.push_back(cancel);
  ++m_pending;

  auto* watcher = new QFutureWatcher<HttpResult>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, url, cancel] {
    const HttpResult result = watcher->result();
    watcher->deleteLater();
    --m_pending;
    m_cancels.erase(std::remove(m_cancels.begin(), m_cancels.end(), cancel), m_cancels.end());
    if (result.completed())
      emit ContentReceived(url, result.httpStatus, result.body);
    else
      emit Error(QStringLiteral("The request failed: %1 (%2)")
                     .arg(QString::fromUtf8(curl_easy_strerror(CURLcode(result.transportCode))))
                     .arg(result.transportCode));
  });
  watcher->setFuture(QtConcurrent::run([http] {
    try {
      return http->perform();
    } catch (...) {  // worker thread: nothing may leave it
      // Nothing may leave the worker; a failed exchange is reported as such.
      HttpResult failed;
      failed.transportCode = CURLE_FAILED_INIT;
      return failed;
    }
  }));
}
