// The exchange rates of the publisher pricing group: the request on the
// window's URL connection and the handling of its answer.
#include <QThread>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/Guarded.h"
#include "printing/ExchangeRates.h"
#include "publisher/PublisherFactors.h"
#include "service/ServiceCall.h"

void W_Main::updateExchangeRates() {
  const bool publisherOrArtist = isArt || isPub;
  if (publisherOrArtist) {
    PVXgetPublisherDefaults();
    QThread::msleep(static_cast<unsigned long>(500 * serviceTimeScale()));
  }

  const QString url = exchangerates::requestUrl();
  if (!WebConnection) {
    App::debuglog(QStringLiteral("Exchange rates not requested: no connection"));
  } else if (url.isEmpty()) {
    App::debuglog(QStringLiteral("Exchange rates not requested: no address of the rate service"));
  } else {
    WebConnection->Send(QStringLiteral("GET"), url, 60);
  }

  // The factors go back only for the account whose defaults just loaded,
  // with those values; anything else would overwrite the stored pricing.
  if (!publisherOrArtist) return;
  if (!publisherDefaultsLoaded || publisherDefaultsKey != APIkey) {
    App::debuglog(
        QStringLiteral("Publisher factors not sent: no publisher defaults loaded for this account"));
    return;
  }
  guardedOr([this] { publisherfactors::send(APIkey, int(timeout), *publisherDefaultsLoaded, logFn()); },
            [](const QString&) { publisherfactors::reportSilentFailure(); });
}

void W_Main::WebConnection_ContentReceived(const QString&, int, const QByteArray& content) {
  // The status is not looked at: an error page is judged by its body.
  const exchangerates::Update update = exchangerates::readAnswer(content);
  if (!update.usable) {
    App::debuglog(update.problem);
    return;
  }
  if (update.euroBase) {
    if (TextField_EUR) TextField_EUR->setText(QStringLiteral("1.000"));
    if (update.date && Label_upDate)
      Label_upDate->setText(Strings::text(QStringLiteral("Strings.updated")) + QStringLiteral(" ") +
                            *update.date);
  }
  if (update.gbp && TextField_GBP) TextField_GBP->setText(exchangerates::rateText(*update.gbp));
  if (update.usd && TextField_USD) TextField_USD->setText(exchangerates::rateText(*update.usd));
}

void W_Main::WebConnection_Error(const QString&) {
  // No connection, no answer in time or a certificate that does not verify:
  // the fields keep their rates until the next start-up or login asks again.
}
