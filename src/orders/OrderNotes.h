#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// What the notes dialog hands back to the order, and the default shipping
// address file it keeps between orders.
namespace ordernotes {

// The seven shipping fields, in the dialog's (and the file's) order.
struct Shipping {
  QString name, address1, address2, city, state, zip, phone;
};

// The "Notes" block of a job: name, both address lines, city, then ZIP and
// state on one line (three blanks between), the phone line and the comment
// line, separated by line feeds. Labels come from the texts table.
QString noteText(const Shipping& s, const QString& note, const QString& phoneLabel,
                 const QString& commentLabel);

// The "OrderRef" of a job: user name, ": ", order reference.
QString orderReference(const QString& userName, const QString& reference);

// The file's text: seven lines, each ending in a line feed. A line break
// inside a field becomes a blank, so every field keeps its own line.
QByteArray addressFileText(const Shipping& s);

// The file's lines for the seven fields; an empty optional where the line is
// empty or missing (that field keeps its text). Lines end at CR LF, LF or a
// lone CR; NUL characters are dropped and each field keeps at most
// kMaxAddressFieldChars characters. Lines past the seventh are never read.
constexpr int kMaxAddressFieldChars = 256;
using AddressLines = std::array<std::optional<QString>, 7>;
AddressLines readAddressLines(const QByteArray& text);

// Writes the file whole, readable by the user only; an older file stays as it
// was when writing fails. False on failure.
bool saveAddressFile(const QString& path, const Shipping& s);
// The file's lines; all empty, with *problem, when it is missing, unreadable
// or no regular file (safeopen::openRegular).
AddressLines loadAddressFile(const QString& path, QString* problem = nullptr);

}  // namespace ordernotes
