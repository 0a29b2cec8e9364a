/*
 * Keeps a process-wide list of file formats and turns filter texts such as "image/jpeg;image/png"
 * into file name checks and Qt dialog filters. A filter carries only names, so a type has to be in
 * the list before offers() or dialogFilter() can resolve it; converting a type to text puts it
 * there, and the three picture types seed the list.
 */
#include "app/FileTypes.h"

#include <QFileInfo>
#include <QList>

namespace {

const FileType& jpeg();
const FileType& tiff();
const FileType& png();

// Types known to the dialogs by name, in the order they were registered. The
// picture types are there before anyone asks, whether or not the start-up has
// registered them yet.
QList<FileType>& registry() {
  // Holds copies: a later registration under the same name changes the list entry, not the shared
  // record jpeg() and its siblings return.
  static QList<FileType> types{jpeg(), tiff(), png()};
  return types;
}

const FileType& jpeg() {
  static const FileType t{QStringLiteral("image/jpeg"), QStringLiteral(".jfif;.jpe;.jpeg;.jpg"),
                          QStringLiteral("JPEG"), QStringLiteral("prvw"), QStringLiteral("public.jpeg")};
  return t;
}

const FileType& tiff() {
  static const FileType t{QStringLiteral("image/x-tiff"), QStringLiteral(".tif;.tiff"),
                          QStringLiteral("TIFF"), QStringLiteral("ogle"), QString()};
  return t;
}

const FileType& png() {
  static const FileType t{QStringLiteral("image/png"), QStringLiteral(".png"), QStringLiteral("PNGf"),
                          QStringLiteral("ogle"), QStringLiteral("public.png")};
  return t;
}

}  // namespace

QString FileType::text() const {
  FileTypes::registerType(*this);
  return Name;
}

QStringList FileType::extensionList() const {
  QStringList out;
  for (QString e : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // Trimmed before the points are stripped, so " .JPG" gives "jpg"; a part of points alone is
    // dropped.
    e = e.trimmed();
    while (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
    if (!e.isEmpty()) out << e.toLower();
  }
  return out;
}

bool FileType::matches(const QString& fileName) const {
  // The folder part goes first, so a point in "a.b/photo" is not taken for an extension. "photo."
  // yields an empty extension, which the list never holds.
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  return extensionList().contains(name.mid(dot + 1).toLower());
}

namespace FileTypes1 {

const FileType& Jpeg() {
  return jpeg();
}
const FileType& ImageXTiff() {
  return tiff();
}
const FileType& Png() {
  return png();
}

QString All() {
  return QStringLiteral("image/jpeg;image/x-tiff;image/png");
}

void _Initialize() {
  for (const FileType* t : {&jpeg(), &tiff(), &png()}) (void)t->text();
}

}  // namespace FileTypes1

namespace FileTypes {

namespace {
// Repeats because one pass can leave a pair: ";;;" becomes ";;", then ";".
QString joined(QString text) {
  while (text.contains(QStringLiteral(";;"))) text.replace(QStringLiteral(";;"), QStringLiteral(";"));
  return text;
}
}  // namespace

QString join(const FileType& left, const FileType& right) {
  // Taken in its own statement so that left registers before right; the operands of + have no
  // fixed order.
  const QString l = left.text();
  return joined(l + QLatin1Char(';') + right.text());
}

QString join(const QString& filter, const FileType& right) {
  return joined(filter + QLatin1Char(';') + right.text());
}

void registerType(const FileType& type) {
  QList<FileType>& all = registry();
  for (FileType& known : all)
    if (known.Name == type.Name) {
      known = type;
      return;
    }
  all.append(type);
}

std::optional<FileType> registered(const QString& name) {
  for (const FileType& known : registry())
    if (known.Name == name) return known;
  return std::nullopt;
}

namespace {
// Keeps the filter's order and silently drops names that are not registered.
QList<FileType> named(const QString& filter) {
  QList<FileType> out;
  for (const QString& name : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (const std::optional<FileType> t = registered(name.trimmed())) out << *t;
  return out;
}
}  // namespace

bool offers(const QString& filter, const QString& fileName) {
  for (const FileType& t : named(filter))
    if (t.matches(fileName)) return true;
  return false;
}

QString dialogFilter(const QString& filter) {
  QStringList names, patterns;
  for (const FileType& t : named(filter)) {
    names << t.Name;
    for (const QString& e : t.extensionList()) {
      // The check avoids doubles when two types share an extension or it has no letters.
      // "image/png" ends as "image/png (*.png *.PNG)".
      for (const QString& p : {QStringLiteral("*.") + e, QStringLiteral("*.") + e.toUpper()})
        if (!patterns.contains(p)) patterns << p;
    }
  }
  if (patterns.isEmpty()) return QString();
  return names.join(QStringLiteral(", ")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
         QLatin1Char(')');
}

}  // namespace FileTypes
