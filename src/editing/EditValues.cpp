#include "editing/EditValues.h"

#include "catalogue/ArtworkRecord.h"
#include "service/ServiceCall.h"

namespace editvalues {

bool isFullRecord(const QString& record) {
  for (const char* label : {"CostValue:", "PrintLimit:", "LimitedEdition:", "ImageAvailable:"})
    if (!artworkrecord::lineValue(record, QLatin1String(label))) return false;
  return true;
}

bool recordIsOf(const QString& record, const QString& key) {
  const qsizetype cut = key.indexOf(QLatin1Char('_'));
  if (cut < 1 || cut + 1 >= key.size()) return false;
  const auto publisher = artworkrecord::lineValue(record, QStringLiteral("Publisher:"));
  const auto image = artworkrecord::lineValue(record, QStringLiteral("ImageID:"));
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

QString tagsForDisplay(const QString& tagsJson) {
  QString t = tagsJson;
  t.replace(QLatin1String("[\""), QString());
  t.replace(QLatin1String("\"]"), QString());
  t.replace(QLatin1String("\",\""), QLatin1String(","));
  return t;
}

Edition editionOf(qint64 printLimit, qint64 limitedEdition) {
  Edition e;
  if (limitedEdition < 0) return e;
  e.ticked = true;
  e.sizeText = QString::number(printLimit);
  e.remainingText = QString::number(limitedEdition);
  e.enabled = printLimit == limitedEdition;
  return e;
}

}  // namespace editvalues
