#pragma once
#include <QString>

// The connectivity probe: a HEAD request over plain HTTP, answered when a
// response header block of any status arrives before the idle time-out. The
// time-out restarts with every byte that arrives, header bytes included.
namespace probe {

// Installation settings naming the two probe addresses.
inline const char* const StartupUrlKey = "probe/startupUrl";
inline const char* const LoginUrlKey = "probe/loginUrl";

// True when the header block arrived. An installation that names no probe
// address asks for no probe: the answer is then true without a request.
bool answered(const QString& url, qint64 timeoutMs);

}  // namespace probe
