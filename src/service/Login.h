#pragma once
#include <QString>
#include <QVector>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/LogFn.h"

// The pieces of the login that need no window: the request body and the
// texts of the business labels.
namespace login {

// Percent-encoding of a URL component: letters, digits and "-._~" stay,
// every other byte of the UTF-8 form becomes "%" and two capital hex digits.
QString urlComponentEncode(const QString& text);

// {"Username": encoded user, "Password": encoded password}, in this order.
nlohmann::ordered_json requestBody(const QString& user, const QString& password);

// "(ID:" + id + ")"
QString businessIdLabel(const QString& id);
// company + " (PSP:" + business + ")"
QString pspBusinessLabel(const QString& companyName, const QString& businessName);

// What a login answer holding the key says of the account. Reading it
// writes nothing, so a bad answer leaves no half-written session.
struct Account {
  bool isPublisher = false;
  bool isArtist = false;
  bool isPSP = false;
  bool isCS = false;
  QString companyName;
  std::optional<QString> businessLabel;   // Label_Business
  std::optional<QString> businessIdText;  // Label_Business2
  std::optional<QString> currencyCode, currencySymbol;
  QString apiKey;
};
// Throws KeyNotFoundException when a member the account's kind needs is
// missing (the business of a non-CS account, the key, a currency symbol
// beside its code).
Account readAccount(const nlohmann::ordered_json& answer);

struct Publisher {
  qint64 id = 0;
  QString name;
};
struct PublisherList {
  qint64 count = 0;               // the answer's "Count"
  bool listed = false;            // "Publishers" is an array
  QVector<Publisher> publishers;  // the first min(Count, listed) entries
  // An entry that could not be read ends the list: the ones before it are
  // listed (they are shown), then the failure is raised by the caller.
  std::exception_ptr failure;
};
// Reads the publisher answer and logs its count and each publisher found.
// Throws KeyNotFoundException without a "Count".
PublisherList readPublishers(const nlohmann::ordered_json& answer, const LogFn& log);

}  // namespace login
