/*
 * Turns one search entry into lines of label and value, and reads a value back out of such text by
 * its label. recordOf passes the service's text fields through oneLine before they go in, because
 * lineValue takes every line feed as the end of a line. Publisher and image are cleaned before the
 * key is joined from them, so the label and the separate lines for both agree.
 */
#include "catalogue/ArtworkRecord.h"

#include <QStringList>

#include "platform/NumberText.h"

namespace artworkrecord {

using searchanswer::ArtworkEntry;

QString artworkKey(const QString& publisherId, const QString& imageId) {
  return publisherId + QLatin1Char('_') + imageId;
}

QString cardLabel(const QString& key, const QString& itemName) {
  return QStringLiteral("ID:") + key + QStringLiteral("  (") + itemName + QLatin1Char(')');
}

QString oneLine(const QString& value) {
  QString out = value;
  // The pair goes first, or one break made of two characters would become two blanks.
  out.replace(QLatin1String("\r\n"), QLatin1String(" "));
  for (QChar c :
       {QChar(u'\n'), QChar(u'\r'), QChar(0x0B), QChar(0x0C), QChar(0x85), QChar(0x2028), QChar(0x2029)})
    out.replace(c, QLatin1Char(' '));
  return out;
}

// Works on plain characters and does not parse JSON: ["sea","sky"] becomes sea, sky. Brackets and
// quotes inside a tag go too, and a comma inside a tag gains a blank.
QString cleanTags(const QString& tagsJson) {
  QString t = tagsJson;
  t.remove(QLatin1Char('['));
  t.remove(QLatin1Char(']'));
  t.remove(QLatin1Char('"'));
  t.replace(QLatin1String(","), QLatin1String(", "));
  return t;
}

Record recordOf(const ArtworkEntry& e) {
  const QString name = oneLine(e.ItemName);
  const QString publisher = oneLine(e.PublisherID);
  const QString image = oneLine(e.ImageID);
  const QString key = artworkKey(publisher, image);
  const QString lf = QStringLiteral("\n");
  Record r;
  r.label = cardLabel(key, name);
  QString& t = r.display;
  t.reserve(512);
  t += QStringLiteral("ItemName: ") + name + lf;
  t += QStringLiteral("Reference: ") + oneLine(e.Reference) + lf;
  // A negative count leaves the line out, so display then has seven lines instead of eight; zero
  // still writes it.
  if (e.LimitedEdition >= 0)
    t += QStringLiteral("Limited Edition:") + QString::number(e.PrintLimit) + QStringLiteral(" of ") +
         QString::number(e.LimitedEdition) + QStringLiteral(" Remaining") + lf;
  t += QStringLiteral("Artist: ") + oneLine(e.Artist) + lf;
  t += QStringLiteral("Category: ") + oneLine(e.Category) + lf;
  t += QStringLiteral("Pixels: ") + QString::number(e.Width) + QLatin1Char('x') + QString::number(e.Height) +
       QLatin1Char('@') + QString::number(e.DpiX) + QStringLiteral("dpi") + lf;
  t += QStringLiteral("Tags: ") + oneLine(cleanTags(e.Tags)) + lf;
  t += QStringLiteral("#") + r.label + lf;

  QString& f = r.full;
  // Starts as a copy of display, so a line added above appears in both texts and one added below
  // in full alone.
  f = r.display;
  f += QStringLiteral("CostValue:") + NumberText::Str(e.CostValueSquareMilN) + lf;
  f += QStringLiteral("PrintLimit:") + QString::number(e.PrintLimit) + lf;
  f += QStringLiteral("LimitedEdition:") + QString::number(e.LimitedEdition) + lf;
  f += QStringLiteral("PremiumFactor:") + NumberText::Str(e.PremiumFactor) + lf;
  f += QStringLiteral("CostFactorA:") + NumberText::Str(e.CostFactorA) + lf;
  f += QStringLiteral("Publisher:") + publisher + lf;
  f += QStringLiteral("ImageID:") + image + lf;
  f += QStringLiteral("CostUnit:") + QString::number(e.CostUnit) + lf;
  f += QStringLiteral("Tags_en:") + oneLine(e.Tags_en) + lf;
  f += QStringLiteral("Tags_de:") + oneLine(e.Tags_de) + lf;
  f += QStringLiteral("Tags_nl:") + oneLine(e.Tags_nl) + lf;
  f += QStringLiteral("Tags_it:") + oneLine(e.Tags_it) + lf;
  f += QStringLiteral("Tags_es:") + oneLine(e.Tags_es) + lf;
  f += QStringLiteral("Tags_fr:") + oneLine(e.Tags_fr) + lf;
  f += QStringLiteral("ImageAvailable:") +
       (e.ImageAvailable ? QStringLiteral("True") : QStringLiteral("False")) + lf;
  return r;
}

QColor cardGrey(qint64 entryNumber) {
  // With no saturation the hue has no effect. Odd cards get brightness 0.2, even ones 0.3.
  return QColor::fromHsvF(0.5f, 0.0f, entryNumber % 2 != 0 ? 0.2f : 0.3f);
}

std::optional<QString> lineValue(const QString& record, const QString& label) {
  qsizetype start = 0;
  while (start <= record.size()) {
    qsizetype end = record.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = record.size();
    const QStringView line = QStringView(record).mid(start, end - start);
    // The first matching line wins and nothing is trimmed: "#id:" can give "12_345  (Sunset)",
    // while "ItemName:" gives " Sunset" with its leading blank.
    if (line.startsWith(label, Qt::CaseInsensitive)) return line.mid(label.size()).toString();
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace artworkrecord
