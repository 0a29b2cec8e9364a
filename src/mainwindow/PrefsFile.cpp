/*
 * Turns preference values into positional text lines and back, and decides how each secret moves
 * between the file and the credential store. Saving runs from toLines() through write(); loading
 * runs from readLines() through splitLines() to fromLines(). For a secret, loadSecret() sets the
 * starting state, secretAction() compares it with the field at each save, and noteSecretSaved()
 * must then record the outcome, because the next comparison depends on it.
 */
#include "mainwindow/PrefsFile.h"

#include <QFile>
#include <cmath>
#include <limits>

#include "platform/FileReplace.h"
#include "platform/NumberText.h"
#include "platform/SafeOpen.h"

namespace PrefsFile {

namespace {
// Counts from 1, and a number past the end gives an empty string, so a short file still loads.
QString lineAt(const QStringList& lines, int number) {
  return number >= 1 && number <= lines.size() ? lines.at(number - 1) : QString();
}
}  // namespace

QStringList Record::toLines() const {
  QStringList lines;
  lines.reserve(LineCount);
  lines << header << userName << password << roomRow << printedBy << printDate << logoPath << pathLabel;
  for (const auto& [name, keys] : favourites) lines << name << keys;
  lines << units << vat << filterPublisher << filterArtist << roomRowCopy << pin;
  for (QString& line : lines) line = oneLine(line);
  Q_ASSERT(lines.size() == LineCount);
  return lines;
}

Record Record::fromLines(const QStringList& lines) {
  Record r;
  r.header = lineAt(lines, Header);
  r.userName = lineAt(lines, UserName);
  r.password = lineAt(lines, Password);
  r.roomRow = lineAt(lines, RoomRow);
  r.printedBy = lineAt(lines, PrintedBy);
  r.printDate = lineAt(lines, PrintDate);
  r.logoPath = lineAt(lines, LogoPath);
  r.pathLabel = lineAt(lines, PathLabel);
  for (int i = 0; i < FavouriteLists; ++i)
    r.favourites[size_t(i)] = {lineAt(lines, favouriteNameLine(i)), lineAt(lines, favouriteKeysLine(i))};
  r.units = lineAt(lines, Units);
  r.vat = lineAt(lines, Vat);
  r.filterPublisher = lineAt(lines, FilterPublisher);
  r.filterArtist = lineAt(lines, FilterArtist);
  r.roomRowCopy = lineAt(lines, RoomRowCopy);
  r.pin = lineAt(lines, Pin);
  return r;
}

// Compares the values as they would be written, so a value holding a line feed equals the same
// value with a blank there.
bool Record::operator==(const Record& o) const {
  return toLines() == o.toLines();
}

QString oneLine(const QString& value) {
  if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'))) return value;
  QString out = value;
  // The pair goes first; otherwise one CR LF would become two blanks.
  out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  out.replace(QLatin1Char('\r'), QLatin1Char(' '));
  out.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return out;
}

QStringList splitLines(const QString& text) {
  QStringList lines;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines << current;
      current.clear();
      // Steps over the LF of a CR LF, so "a\r\n\r\nb" gives "a", "" and "b" with no extra empty
      // lines.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
    } else {
      current += c;
    }
  }
  if (!current.isEmpty()) lines << current;
  return lines;
}

std::optional<QStringList> readLines(const QString& path, QString* problem) {
  QFile f;
  // Never waits: a pipe put in its place would hold the start-up for good.
  if (!safeopen::openRegular(f, path, problem)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  return splitLines(QString::fromUtf8(bytes));
}

bool write(const QString& path, const Record& record) {
  // The closing line feed keeps an empty last line: without it, splitLines() would return 215
  // lines whenever the PIN line is empty.
  const QByteArray bytes = (record.toLines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  // The file holds personal data: readable by its owner only, from its first byte.
  return filereplace::replaceWith(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

qint64 lineNumber(const QString& text) {
  const double value = std::trunc(NumberText::Val(text));
  // Casting a double beyond the range of the integer is undefined: clamp first.
  constexpr double limit = 9223372036854774784.0;  // largest double below 2^63
  // The limit is 2^63 - 1024, and the value at the limit itself already gives the maximum.
  if (value >= limit) return std::numeric_limits<qint64>::max();
  if (value <= -limit) return std::numeric_limits<qint64>::min();
  return qint64(value);
}

int unitsRowForCurrency(const QString& currencySymbol) {
  return currencySymbol == QStringLiteral("$") || currencySymbol == QStringLiteral("\u00A3") ? 1 : 0;
}

// Compares with '0' to '9' directly, so digits of other scripts are refused.
bool isPin(const QString& text) {
  if (text.size() != 4) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

SecretLoad loadSecret(bool pin, const QString& fileLine, const std::optional<QString>& stored) {
  SecretLoad out;
  // Kept even when unknown, since secretAction() chooses its comparison by it.
  out.secret.stored = stored;
  const bool storeHasOne = stored && !stored->isEmpty();
  const bool usableLine = !fileLine.isEmpty() && (!pin || isPin(fileLine));
  if (storeHasOne) {
    out.field = *stored;  // a damaged or older file never wins over the store
  } else if (usableLine) {
    out.field = fileLine;
    out.secret.fileLine = fileLine;
  } else if (pin) {
    // A PIN with no usable source empties its field, while a password leaves its field alone. A
    // malformed PIN line is not kept in fileLine either.
    out.field = QString();
  }
  return out;
}

SecretAction secretAction(const Secret& secret, const QString& field) {
  // With a known store the field is compared with the store, otherwise with the text last shown.
  // If the store holds "" and the file line gave "1234", the result is Store, which moves the
  // value over; if the store could not be read, the same field matches shown and the result is
  // Keep.
  if (secret.stored ? *secret.stored == field : field == secret.shown) return SecretAction::Keep;
  return field.isEmpty() ? SecretAction::Delete : SecretAction::Store;
}

void noteSecretSaved(Secret& secret, const QString& field, SecretAction action, bool ok) {
  if (action == SecretAction::Keep) {
    // In step with the store: a file line the field no longer holds goes.
    if (secret.stored) secret.fileLine.clear();
    return;
  }
  // Set even after a refusal, so the next save finds the same text in shown and does not try
  // again.
  secret.shown = field;
  if (ok) {
    secret.stored = field;
    secret.fileLine.clear();
  } else {
    // Marks the store's content as unknown and leaves fileLine in place, so the file goes on
    // carrying the old value.
    secret.stored.reset();
  }
}

}  // namespace PrefsFile
