/*
 * Turns shipping fields into the job's note text, and into a seven-line address file that can be
 * read back. addressFileText() and readAddressLines() share no field names, only the order of the
 * lines, so a change of order must be made in both and in the struct. Saving and loading wrap
 * these two with the file access.
 */
#include "orders/OrderNotes.h"

#include <QFile>

#include "platform/FileReplace.h"
#include "platform/SafeOpen.h"
#include "platform/TextCut.h"

namespace ordernotes {

namespace {
const QChar kLf(10);

QString oneLine(QString text) {
  // The pair goes first, so that CR LF becomes one blank and not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QChar(13), QChar(' '));
  text.replace(QChar(10), QChar(' '));
  return text;
}
}  // namespace

QString noteText(const Shipping& s, const QString& note, const QString& phoneLabel,
                 const QString& commentLabel) {
  return s.name + kLf + s.address1 + kLf + s.address2 + kLf + s.city + kLf + s.zip + QStringLiteral("   ") +
         s.state + kLf + kLf + phoneLabel + QStringLiteral(": ") + s.phone + kLf + kLf + commentLabel +
         QStringLiteral(": ") + note;
}

QString orderReference(const QString& userName, const QString& reference) {
  return userName + QStringLiteral(": ") + reference;
}

QByteArray addressFileText(const Shipping& s) {
  QByteArray out;
  // State comes before ZIP here, the other way round from noteText().
  for (const QString* field : {&s.name, &s.address1, &s.address2, &s.city, &s.state, &s.zip, &s.phone}) {
    out += oneLine(*field).toUtf8();
    out += '\n';
  }
  return out;
}

AddressLines readAddressLines(const QByteArray& text) {
  AddressLines lines;
  QString decoded = QString::fromUtf8(text);
  decoded.remove(QChar(0));  // NUL ends a text where the fields go
  size_t index = 0;
  QString current;
  auto take = [&] {
    // An empty line leaves its optional empty but still counts, so the lines after it keep their
    // fields.
    if (index < lines.size() && !current.isEmpty())
      lines[index] = textcut::toChars(current, kMaxAddressFieldChars);
    ++index;
    current.clear();
  };
  for (qsizetype i = 0; i < decoded.size() && index < lines.size(); ++i) {
    const QChar c = decoded.at(i);
    if (c == QChar(13) || c == QChar(10)) {
      take();
      // Steps over the LF of a CR LF pair, which would otherwise count as an empty line.
      if (c == QChar(13) && i + 1 < decoded.size() && decoded.at(i + 1) == QChar(10)) ++i;
    } else {
      current += c;
    }
  }
  // Takes a last line that has no line break.
  if (!current.isEmpty()) take();
  return lines;
}

bool saveAddressFile(const QString& path, const Shipping& s) {
  return filereplace::replaceWith(path, addressFileText(s), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

AddressLines loadAddressFile(const QString& path, QString* problem) {
  QFile file;
  if (!safeopen::openRegular(file, path, problem)) return {};
  // Seven lines of an address are far below this; a huge file is read in part.
  return readAddressLines(file.read(64 * 1024));
}

}  // namespace ordernotes
