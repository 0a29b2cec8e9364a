/*
 * Builds the login request body and turns the service's answers into plain values, keeping nothing
 * between calls. readAccount throws at the first missing member the account needs, whereas
 * readPublishers keeps the entries read before a bad one and hands the exception back in its
 * result. Optional members are tested with has before member reads them, because member throws on
 * a missing name.
 */
#include "service/Login.h"

#include "platform/Exceptions.h"
#include "platform/json/Read.h"

namespace login {

// Encoding works on UTF-8 bytes, so "a é" becomes "a%20%C3%A9"; the result is pure ASCII, which
// makes the Latin-1 conversion lossless.
QString urlComponentEncode(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

nlohmann::ordered_json requestBody(const QString& user, const QString& password) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["Username"] = urlComponentEncode(user).toStdString();
  body["Password"] = urlComponentEncode(password).toStdString();
  return body;
}

QString businessIdLabel(const QString& id) {
  return QStringLiteral("(ID:") + id + QLatin1Char(')');
}

QString pspBusinessLabel(const QString& companyName, const QString& businessName) {
  return companyName + QStringLiteral(" (PSP:") + businessName + QLatin1Char(')');
}

Account readAccount(const nlohmann::ordered_json& a) {
  using namespace json;
  Account account;
  account.isPublisher = has(a, "IsPublisher") && boolean(member(a, "IsPublisher"));
  account.isArtist = has(a, "IsArtist") && boolean(member(a, "IsArtist"));
  account.isPSP = has(a, "IsPSP") && boolean(member(a, "IsPSP"));
  account.isCS = has(a, "IsCS") && boolean(member(a, "IsCS"));
  account.companyName = has(a, "CompanyName") ? text(member(a, "CompanyName")) : QString();
  // A CS account may lack its business: the label then stays unset, which differs from an empty
  // text. For the others a missing member throws.
  if (account.isCS) {
    if (has(a, "BusinessName")) account.businessLabel = text(member(a, "BusinessName"));
    if (has(a, "BusinessID")) account.businessIdText = businessIdLabel(text(member(a, "BusinessID")));
  } else {
    account.businessLabel = pspBusinessLabel(account.companyName, text(member(a, "BusinessName")));
    account.businessIdText = businessIdLabel(text(member(a, "BusinessID")));
  }
  if (has(a, "CurrencyCode")) {
    account.currencyCode = text(member(a, "CurrencyCode"));
    account.currencySymbol = text(member(a, "CurrencySymbol"));
  }
  account.apiKey = text(member(a, "APIKey"));
  return account;
}

PublisherList readPublishers(const nlohmann::ordered_json& answer, const LogFn& log) {
  using namespace json;
  PublisherList out;
  const CountedList list = countedList(answer, "Publishers");
  out.count = list.count;
  out.listed = list.array != nullptr;
  logLine(log, QStringLiteral("There are %1 publishers linked to this APIkey").arg(out.count));
  // The count is logged before this return, so an empty answer still leaves a trace.
  if (out.count < 1 || !list.array) return out;
  if (const QString mismatch = countMismatch("Publishers", list); !mismatch.isEmpty()) logLine(log, mismatch);
  try {
    for (qint64 i = 0; i < list.take(); ++i) {
      // The log names the count on every line, as it always has.
      logLine(log, QStringLiteral("Adding Publisher %1").arg(out.count));
      const auto& entry = list.array->at(std::size_t(i));
      Publisher p;
      p.id = integer(member(entry, "ID"));
      p.name = text(member(entry, "Name"));
      logLine(log, QStringLiteral("Found Publisher%1 %2").arg(p.id).arg(p.name));
      // Appended only after both members were read, so a failing entry leaves no half-filled
      // publisher in the list.
      out.publishers << p;
    }
  } catch (const RuntimeException&) {
    out.failure = std::current_exception();
  }
  return out;
}

}  // namespace login
