#pragma once
#include <QString>
#include <array>

// The six languages the service keeps an artwork's tags in, and every form
// under which the program names one of them.
enum class TagLanguage { German, Dutch, French, English, Italian, Spanish };

struct TagLanguageForms {
  TagLanguage language;
  const char* code;           // "de"
  const char* interfaceName;  // the texts table's "Lingo" while it is the interface language
  const char* serviceKey;     // "Tags_de", in answers and requests
  const char* recordLabel;    // "Tags_de:", a line of an artwork's record text
};

// In the order German, Dutch, French, English, Italian, Spanish.
const std::array<TagLanguageForms, 6>& tagLanguages();
const TagLanguageForms& formsOf(TagLanguage language);

// The language whose interface name is exactly this text; English for any
// other text, the empty one included.
TagLanguage tagLanguageFromInterfaceName(const QString& name);
