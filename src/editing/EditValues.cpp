/*
 * Turns an artwork record into what the edit dialog displays. A caller checks that the record is
 * complete and belongs to the wanted artwork, then reads it into a SelectedArtwork. Tag arrays and
 * edition numbers are afterwards converted into field text and flags, and the row helpers link
 * pop-up texts to tag languages.
 */
#include "editing/EditValues.h"

#include <nlohmann/json.hpp>

#include "catalogue/ArtworkRecord.h"
#include "platform/json/Parse.h"
#include "service/ServiceCall.h"

namespace editvalues {

bool isFullRecord(const QString& record) {
  for (const char* label : {"CostValue:", "PrintLimit:", "LimitedEdition:", "ImageAvailable:"})
    if (!artworkrecord::lineValue(record, QLatin1String(label))) return false;
  return true;
}

bool recordIsOf(const QString& record, const QString& key) {
  const qsizetype cut = key.indexOf(QLatin1Char('_'));
  // Both sides of the first underscore must hold something: "12_345" has cut 2 and splits into
  // "12" and "345", while "_345" and "12_" match no record.
  if (cut < 1 || cut + 1 >= key.size()) return false;
  const auto publisher = artworkrecord::lineValue(record, QStringLiteral("Publisher:"));
  const auto image = artworkrecord::lineValue(record, QStringLiteral("ImageID:"));
  // With both lines present they decide alone; a mismatch does not fall through to the word
  // search.
  if (publisher && image) return *publisher == key.left(cut) && *image == key.mid(cut + 1);
  return containsMarkerWord(record, key);
}

SelectedArtwork artworkOfRecord(const QString& record, const QString& caption) {
  // Read as in an English interface: every language keeps its own tag array,
  // none is replaced by the display list of "Tags:".
  return selection::readRecord(record, caption, QStringLiteral("English"), true, LogFn());
}

TagLanguage tagLanguageOfRow(const QString& rowText) {
  for (const TagLanguageForms& f : tagLanguages())
    if (rowText.compare(QString::fromUtf8(f.interfaceName), Qt::CaseInsensitive) == 0) return f.language;
  return TagLanguage::English;
}

int firstTagRow(const QString& interfaceLanguage) {
  return tagLanguageOfRow(interfaceLanguage) == TagLanguage::English ? 0 : 1;
}

namespace {

// The old rewrite, for a text that is no JSON array.
QString withoutArraySyntax(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("[\""), QString());
  t.replace(QLatin1String("\"]"), QString());
  t.replace(QLatin1String("\",\""), QLatin1String(","));
  return t;
}

QString shownTag(const QString& tag, bool last, bool only) {
  // An empty last tag needs its quotes to stay visible: ["red",""] shows as red,"" and not as red
  // with a trailing comma.
  const bool quoted = tag.contains(QLatin1Char(',')) || tag.startsWith(QLatin1Char('"')) ||
                      (last && tag.isEmpty()) || (only && tag == QLatin1String("[]"));
  if (!quoted) return tag;
  QString doubled = tag;
  // Inner quotes are doubled before the outer pair is added, so the tag a,"b" becomes "a,""b""".
  doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

}  // namespace

QString tagsForDisplay(const QString& tagsJson) {
  const nlohmann::ordered_json parsed = json::parse(tagsJson.toUtf8());
  if (parsed.is_discarded() || !parsed.is_array()) return withoutArraySyntax(tagsJson);
  if (parsed.empty()) return QStringLiteral("[]");
  QStringList shown;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const nlohmann::ordered_json& element = parsed[i];
    // An element that is not a string is shown as its JSON text, so the number 5 shows as 5.
    const QString tag =
        QString::fromStdString(element.is_string() ? element.get<std::string>() : element.dump());
    shown << shownTag(tag, i + 1 == parsed.size(), parsed.size() == 1);
  }
  return shown.join(QLatin1Char(','));
}

Edition editionOf(qint64 printLimit, qint64 limitedEdition) {
  Edition e;
  if (limitedEdition < 0) return e;
  e.ticked = true;
  e.sizeText = QString::number(printLimit);
  e.remainingText = QString::number(limitedEdition);
  // Equal numbers mean that no print is sold: 50 of 50 stays open, 50 with 48 remaining is locked.
  e.enabled = printLimit == limitedEdition;
  return e;
}

}  // namespace editvalues
