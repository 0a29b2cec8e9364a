#pragma once
#include <QDateTime>
#include <QString>

// One line of the debug log: the short date, the time without leading zeros,
// " : " and the text, ended by CR LF.
QString DebugLogLine(const QDateTime& when, const QString& text);
// The short date of the user's locale.
QString shortDate(const QDate& date);
// Appends one line to PVXapp/PVXDebugLog.txt; never throws, never creates the
// folder. The line is written on a thread of its own, in order: who reads or
// removes the file calls flushDebugLog() first.
void appendDebugLog(const QString& text);
// Returns once every line logged so far is in the file.
void flushDebugLog();
// The text of one log line: longer texts keep their first kMaxLogLineChars
// characters and say how many more there were.
constexpr int kMaxLogLineChars = 4096;
QString boundedLogText(const QString& text);
QString debugLogPath();
