#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The euro exchange rates of the publisher pricing group, from the public
// exchange-rate service.
namespace exchangerates {

// The request's address: the service's address from the installation
// settings followed by "/api/latest"; empty when the setting is missing.
QString requestUrl();
QString requestUrl(const QString& serviceAddress);

// What one answer changes. An answer that is not usable changes nothing.
struct Update {
  bool usable = true;
  QString problem;              // the log line of an answer that is not usable
  bool euroBase = false;        // "base" is EUR: the euro field shows "1.000"
  std::optional<QString> date;  // with a euro base only
  std::optional<double> gbp, usd;
};

// Reads a body as every service answer is read (percent escapes resolved);
// an empty body or one of blanks is an empty answer. Not usable: a body that
// is not a JSON object, a base other than the euro, a "rates" that is not an object, a
// GBP or USD rate that is not a finite positive number.
Update readAnswer(const QByteArray& body);

// The text of a rate field.
QString rateText(double rate);

}  // namespace exchangerates
