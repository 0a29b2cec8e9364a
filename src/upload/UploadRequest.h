#pragma once
// The upload request's values: one entry per file (descriptive fields and tag
// lists in six languages), the request body, the reading of the answer, the
// answer as it may be logged, and the closing report. Everything is built
// with the JSON library, so a quote or bracket in any text stays text.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/LogFn.h"

namespace uploadrequest {

using ojson = nlohmann::ordered_json;

// Rows of the upload mode pop-up.
enum Mode : int { Automatic = 0, Manual = 1, Batch = 2 };

// The cells of one batch list row that the request reads.
struct BatchRow {
  QString title;           // column 1
  QString category;        // column 2
  QString artist;          // column 3
  QString tags;            // column 4
  QString costValue;       // column 5
  QString units;           // column 6
  QString limitedEdition;  // column 7
};

// What the upload form shows while one file is registered.
struct FormValues {
  int mode = Automatic;
  QString artist;         // the artist field as typed
  QString cleanedArtist;  // the same through the window's key cleaner
  QString itemTitle;
  qint64 uploadCount = 0;
  bool autoTag = false;
  bool autoExif = false;
  QString categoryRow;  // text of the selected category row, empty for none
  QString customCategory;
  bool isArt = false;
  QString costValue;    // the artist's cost field
  QString costUnitTag;  // the selected unit row's tag, as text
  bool inBatchMode = false;
  BatchRow row;  // read only in a batch run
};

// The upload form as an upload takes it before its first wait: the person
// may edit the form and the list while the upload runs, and no file of it
// is registered with values read after the start.
struct TakenForm {
  FormValues form;          // the form's fields; row unused
  QVector<BatchRow> rows;   // a batch: one row per file, in file order
  QString tags;             // the keywords of an upload started from the dialog
  bool autoColour = false;  // colour keywords are added
};

// The values file i is registered with: the form's, and in a batch the
// file's own row (an empty row past the list's end).
FormValues formOfFile(const TakenForm& taken, int i);
// The keywords file i carries: its row's in a batch, else the upload's own.
QString tagsOfFile(const TakenForm& taken, int i);

// The descriptive members of one file's entry, in the order they are first set.
ojson entryFields(const FormValues& form, const QString& fileName);

// The six tag languages: code and entry key, in the order of translation.
struct TagLanguage {
  const char* code;
  const char* key;
};
const QVector<TagLanguage>& tagLanguages();
// The keys in the order an entry first receives them.
const QStringList& tagKeyOrder();
// The tag language of the interface language's name ("Deutsch" gives "de");
// "en" for any name not in the table. Letter case ignored.
QString sourceLanguageCode(const QString& interfaceLanguageName);

// The keywords as typed: cut at every comma, nothing trimmed, lower case.
QStringList sourceTags(const QString& tagText);
// The colour words of the colour detection (each in double quotes, joined
// by commas), as they are: not lower-cased.
QStringList colourWords(const QString& colourKeywords);
// A translation: ", " becomes ",", cut at commas, lower case; no piece for
// the empty text. German lists lose every backslash. Every keyword of the
// translation is kept, however many the person typed.
QStringList translatedTags(const QString& translated, const QString& code);

// One translation: the text in the target language, or a failure line.
struct Translation {
  QString text;
  QString failure;  // empty when the translation came back
};
using TranslateFn = std::function<Translation(const QString& target, const QString& text)>;

struct TagInput {
  QString tagText;                           // the file's keywords
  QString interfaceLanguage;                 // the name of the interface language
  QString colourKeywords;                    // empty when colour detection is off or found none
  std::function<QString()> translationText;  // the text sent for translation, read anew per call
};

// Adds the six tag lists to the entry: the source language's from the
// keywords (and colour words), the others translated. A failed translation
// leaves that language's list empty (never the keywords of another
// language), logged. Nothing is added when the keywords are empty. Logs
// "Translations". Returns the codes of the languages not translated, in the
// order of translation.
QStringList addTagLists(ojson& entry, const TagInput& input, const TranslateFn& translate, const LogFn& log);

// {"APIKey": key, "ImageKeys": [entries]}.
ojson requestBody(const QString& apiKey, const std::vector<ojson>& entries);

// One entry of the answer.
struct AnswerEntry {
  QString imageKey;
  QString url;  // empty when the entry has none
  bool existing = false;
  bool usable = false;  // an object with a text "URL"
};

struct Answer {
  bool ok = false;
  QString error;     // why the answer could not be read
  qint64 count = 0;  // as the answer says
  QVector<AnswerEntry> entries;
  // Entries to process for this many chosen files: the count, bounded by
  // the entries listed and the files; never below 0.
  qint64 passes(qint64 files) const;
};
Answer readAnswer(const ojson& answer);

// The answer for the debug log: every "URL" member's value emptied,
// anywhere in the document.
QString answerForLog(const ojson& answer);

// How one chosen file fared.
struct FileOutcome {
  QString name;
  bool sent = false;
  QString reason;  // why it was not sent
};
// The closing report: a short text ("2 of 3 files were uploaded." and, when
// keywords of some languages could not be translated (codes as addTagLists
// gives them, any order, repeats allowed), "Keywords were not translated
// into: de, nl." with each code once, in the order of translation), and
// the details, one line per file not sent ("Not uploaded:" first), which
// can be a thousand lines long. A reason that names its file already is
// not preceded by the name again.
struct Summary {
  QString text;
  QString details;  // empty when every file was sent
};
// The report's words, from the interface texts: "%1 of %2 files were
// uploaded.", "Keywords were not translated into: %1." and "Not uploaded:".
struct SummaryTexts {
  QString uploaded;
  QString untranslated;
  QString notUploaded;
};
Summary summary(const QVector<FileOutcome>& outcomes, const SummaryTexts& texts,
                const QStringList& untranslated = {});

}  // namespace uploadrequest
