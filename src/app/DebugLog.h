#pragma once
#include <QDateTime>
#include <QString>

// One line of the debug log: the short date, the time without leading zeros,
// " : " and the text, ended by CR LF.
QString DebugLogLine(const QDateTime& when, const QString& text);
// The short date of the user's locale.
QString shortDate(const QDate& date);
// Appends one line to PVXapp/PVXDebugLog.txt and returns once the line is
// in the file; never throws, never creates the folder, never waits on a pipe.
// Anything but a regular file at the path (a link, a pipe) is left alone and
// the line is lost.
void appendDebugLog(const QString& text);
// Removes the log for a fresh start; anything but a regular file at its path
// is left alone.
void removeDebugLog();
// The text of one log line: control characters other than line breaks and
// tabs are written "\x00"; longer texts keep their first kMaxLogLineChars
// characters and say how many more there were.
constexpr int kMaxLogLineChars = 4096;
QString escapedLogText(const QString& text);
QString boundedLogText(const QString& text);
QString debugLogPath();
