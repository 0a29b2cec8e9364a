/*
 * Keeps every naming form of a tag language in one table, built on first use, which the two
 * lookups scan by enum value or by interface name.
 */
#include "catalogue/TagLanguage.h"

const std::array<TagLanguageForms, 6>& tagLanguages() {
  static const std::array<TagLanguageForms, 6> table = {{
      {TagLanguage::German, "de", "Deutsch", "Tags_de", "Tags_de:"},
      {TagLanguage::Dutch, "nl", "Nederlands", "Tags_nl", "Tags_nl:"},
      {TagLanguage::French, "fr", "Fran\u00e7ais", "Tags_fr", "Tags_fr:"},
      {TagLanguage::English, "en", "English", "Tags_en", "Tags_en:"},
      {TagLanguage::Italian, "it", "Italiano", "Tags_it", "Tags_it:"},
      {TagLanguage::Spanish, "es", "Espa\u00f1ol", "Tags_es", "Tags_es:"},
  }};
  return table;
}

const TagLanguageForms& formsOf(TagLanguage language) {
  for (const TagLanguageForms& f : tagLanguages())
    if (f.language == language) return f;
  // Index 3 is the English row, so the fallback depends on the table's order.
  return tagLanguages()[3];
}

TagLanguage tagLanguageFromInterfaceName(const QString& name) {
  // The match is case-sensitive: "deutsch" gives English.
  for (const TagLanguageForms& f : tagLanguages())
    if (name == QString::fromUtf8(f.interfaceName)) return f.language;
  return TagLanguage::English;
}
