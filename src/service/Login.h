#pragma once
#include <QString>
#include <nlohmann/json.hpp>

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

}  // namespace login
