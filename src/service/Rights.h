#pragma once
#include <QByteArray>
#include <QString>

#include "platform/LogFn.h"

// The rights query of the service's web script: form data in, plain text out.
namespace rights {

inline const char* const WebHostKey = "service/webHost";
inline const char* const ScriptPath = "/app/client/QOR-Interface.php";

// The script's address on the web host of the installation settings
// ("https://" is put in front of a host given without a scheme).
QString scriptUrl();

// Form encoding of one name or value: letters, digits and "-._~" stay, a
// blank becomes "+", every other byte "%" and two hex digits.
QByteArray formEncode(const QString& text);
// cmdId=6&username=...&password=...&javascript=0
QByteArray requestBody(const QString& user, const QString& password);

enum class Verdict { DatabaseFail, Full, ReadOnly };
// Judges the decoded answer as a whole, letter case ignored.
Verdict judge(const QString& decodedAnswer);

// Asks the script for the account's rights and logs each step; true for
// full rights only.
bool query(const QString& user, const QString& password, double timeoutSeconds, const LogFn& log);

}  // namespace rights
