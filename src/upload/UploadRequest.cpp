/*
 * Turns the upload form's values into the JSON request and the service's JSON answer back into
 * plain structs. For each file, formOfFile and tagsOfFile pick the values that apply, entryFields
 * builds a fresh entry, addTagLists extends that same entry in place, and requestBody gathers the
 * entries. On the way back, readAnswer fills an Answer whose passes() bounds the loop over it,
 * answerForLog gives a loggable copy, and summary words the result. The functions keep no state
 * between calls apart from constant tables, and the JSON type keeps insertion order, so the order
 * of assignments is the order sent.
 */
#include "upload/UploadRequest.h"

#include <algorithm>

#include "platform/NumberText.h"
#include "platform/json/Parse.h"
#include "platform/json/Read.h"
#include "upload/ArtistCost.h"

namespace uploadrequest {

namespace {

std::string utf8(const QString& text) {
  return text.toStdString();
}

ojson stringArray(const QStringList& items) {
  ojson list = ojson::array();
  for (const QString& item : items) list.push_back(utf8(item));
  return list;
}

// Works in place and recurses through objects and arrays. The key match is exact in letter case,
// and a matching value is replaced whatever its type, so nothing nested under it remains.
void emptyUrls(ojson& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key() == "URL")
        it.value() = "";
      else
        emptyUrls(it.value());
    }
  } else if (value.is_array()) {
    for (auto& element : value) emptyUrls(element);
  }
}

}  // namespace

ojson entryFields(const FormValues& form, const QString& fileName) {
  ojson entry = ojson::object();
  // A typed title can name only one picture: with an uploadCount of 3 the ItemName is sent empty.
  const QString itemName = !form.itemTitle.isEmpty() && form.uploadCount == 1 ? form.itemTitle : QString();
  // The key uses the cleaned artist, while ArtistName below carries the artist as typed: "Ada" and
  // "x.jpg" give "Ada/x.jpg".
  entry["ImageKey"] = utf8(form.cleanedArtist + QLatin1Char('/') + fileName);
  if (form.mode != Automatic) {
    entry["ArtistName"] = utf8(form.artist);
    entry["ItemName"] = utf8(itemName);
  } else {
    entry["AutoTag"] = form.autoTag;
    entry["AutoExif"] = form.autoExif;
  }
  // Manual sends the two flags as well as the names, but after them; Automatic sends the flags
  // alone.
  if (form.mode == Manual) {
    entry["AutoTag"] = form.autoTag;
    entry["AutoExif"] = form.autoExif;
  }
  const bool custom = form.categoryRow.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
  entry["Category"] = utf8(custom ? form.customCategory : form.categoryRow);
  if (form.isArt) {
    // A comma typed in the cost is a decimal point, as in a batch list.
    entry["CostValue"] = uploadform::readCostValue(form.costValue);
    entry["CostUnit"] = NumberText::Val(form.costUnitTag);
  }
  // The row's values replace those set above. Assigning to a key that exists keeps its place in
  // the entry, so nothing is doubled. The cost is set here even when isArt is false.
  if (form.inBatchMode) {
    const BatchRow& row = form.row;
    entry["AutoExif"] = false;
    entry["AutoTag"] = false;
    entry["Category"] = utf8(row.category);
    entry["ArtistName"] = utf8(row.artist);
    entry["ItemName"] = utf8(row.title);
    entry["CostValue"] = uploadform::readCostValue(row.costValue);
    // A valid unit code stays as given (a price per mm² is not a price per m²);
    // anything else is square metres.
    entry["CostUnit"] = double(uploadform::batchCostUnit(row.units));
    // An empty cell leaves the member out altogether instead of sending a number for it.
    if (!row.limitedEdition.isEmpty()) entry["PrintLimit"] = NumberText::Val(row.limitedEdition);
  }
  return entry;
}

const QVector<TagLanguage>& tagLanguages() {
  static const QVector<TagLanguage> languages = {{"de", "Tags_de"}, {"nl", "Tags_nl"}, {"fr", "Tags_fr"},
                                                 {"en", "Tags_en"}, {"it", "Tags_it"}, {"es", "Tags_es"}};
  return languages;
}

// This order differs from tagLanguages() on purpose: it fixes where the keys stand in the entry,
// the other the order of translating and reporting.
const QStringList& tagKeyOrder() {
  static const QStringList keys = {QStringLiteral("Tags_de"), QStringLiteral("Tags_nl"),
                                   QStringLiteral("Tags_fr"), QStringLiteral("Tags_es"),
                                   QStringLiteral("Tags_it"), QStringLiteral("Tags_en")};
  return keys;
}

QString sourceLanguageCode(const QString& name) {
  // The French name is split in two literals because a hex escape takes every hex digit that
  // follows, and the "a" of "ais" is one.
  static const char* const rows[][2] = {{"Deutsch", "de"},
                                        {"Nederlands", "nl"},
                                        {"Fran\xc3\xa7"
                                         "ais",
                                         "fr"},
                                        {"Espa\xc3\xb1ol", "es"},
                                        {"Italiano", "it"}};
  for (const auto& row : rows)
    if (name.compare(QString::fromUtf8(row[0]), Qt::CaseInsensitive) == 0) return QString::fromLatin1(row[1]);
  return QStringLiteral("en");
}

// "Red, Sky" gives "red" and " sky", and two commas in a row give an empty piece.
QStringList sourceTags(const QString& tagText) {
  QStringList pieces = tagText.split(QLatin1Char(','));
  for (QString& piece : pieces) piece = piece.toLower();
  return pieces;
}

QStringList colourWords(const QString& colourKeywords) {
  if (colourKeywords.isEmpty()) return {};
  // The quoted, comma-joined words become a JSON array once bracketed, so the parser handles
  // commas and escapes inside a word.
  const std::string list = "[" + utf8(colourKeywords) + "]";
  const ojson parsed = json::parse(list);
  QStringList words;
  if (!parsed.is_discarded() && parsed.is_array()) {
    for (const auto& word : parsed)
      if (word.is_string()) words << QString::fromStdString(word.get<std::string>());
    return words;
  }
  // Not the expected form: keep it whole, as one word.
  return {colourKeywords};
}

QStringList translatedTags(const QString& translated, const QString& code) {
  // Splitting an empty text would give one empty keyword instead of none.
  if (translated.isEmpty()) return {};
  QString text = translated;
  // Only one space after each comma goes: "Rot,  Blau" with two spaces still gives " blau".
  text.replace(QStringLiteral(", "), QStringLiteral(","));
  if (code.compare(QLatin1String("de"), Qt::CaseInsensitive) == 0) text.remove(QLatin1Char('\\'));
  QStringList pieces = text.split(QLatin1Char(','));
  for (QString& piece : pieces) piece = piece.toLower();
  return pieces;
}

QStringList addTagLists(ojson& entry, const TagInput& input, const TranslateFn& translate, const LogFn& log) {
  QStringList untranslated;
  // Without keywords the entry gets no tag members, not even empty ones, and colour words are
  // dropped too.
  if (input.tagText.isEmpty()) return untranslated;
  ojson source = stringArray(sourceTags(input.tagText));
  // Colour words join the source list only; the text handed to translate is taken from the input,
  // not from this list.
  for (const QString& word : colourWords(input.colourKeywords)) source.push_back(utf8(word));

  // All six keys are created first, since the loop below fills them in another order and would
  // otherwise decide their places.
  for (const QString& key : tagKeyOrder()) entry[utf8(key)] = ojson::array();
  const QString sourceCode = sourceLanguageCode(input.interfaceLanguage);
  entry[utf8(QStringLiteral("Tags_") + sourceCode)] = source;

  logLine(log, QStringLiteral("Translations"));
  for (const TagLanguage& language : tagLanguages()) {
    const QString code = QString::fromLatin1(language.code);
    if (code.compare(sourceCode, Qt::CaseInsensitive) == 0) continue;
    const QString text = input.translationText ? input.translationText() : input.tagText;
    // translate must hold a callable, as it is called without a check; an empty std::function
    // throws.
    const Translation result = translate(code, text);
    QStringList tags;
    if (result.failure.isEmpty()) {
      tags = translatedTags(result.text, code);
    } else {
      // Keywords of another language would be catalogued as this language's.
      logLine(log, QStringLiteral("Translation to %1 failed: %2; no %1 keywords").arg(code, result.failure));
      untranslated << code;
    }
    entry[language.key] = stringArray(tags);
  }
  return untranslated;
}

ojson requestBody(const QString& apiKey, const std::vector<ojson>& entries) {
  ojson body = ojson::object();
  body["APIKey"] = utf8(apiKey);
  // Created before the loop so that no entries still gives an empty array, not a missing member.
  body["ImageKeys"] = ojson::array();
  for (const ojson& entry : entries) body["ImageKeys"].push_back(entry);
  return body;
}

// With a count of 5, 3 entries and 4 files the result is 3; a count of -1 gives 0.
qint64 Answer::passes(qint64 files) const {
  return std::max<qint64>(0, std::min({count, qint64(entries.size()), files}));
}

Answer readAnswer(const ojson& answer) {
  Answer out;
  if (!answer.is_object()) {
    out.error = QStringLiteral("the answer is not a JSON object");
    return out;
  }
  if (!json::has(answer, "Count")) {
    out.error = QStringLiteral("the answer has no Count");
    return out;
  }
  out.count = json::integer(answer.at("Count"));
  if (json::has(answer, "ImageKeys") && answer.at("ImageKeys").is_array()) {
    for (const ojson& element : answer.at("ImageKeys")) {
      // An element that is not an object still adds a blank, unusable entry, so positions in the
      // list match those in the answer.
      AnswerEntry e;
      if (element.is_object()) {
        if (element.contains("ImageKey")) e.imageKey = json::text(element.at("ImageKey"));
        if (element.contains("Existing")) e.existing = json::boolean(element.at("Existing"));
        const auto url = element.find("URL");
        if (url != element.end() && url->is_string()) e.url = QString::fromStdString(url->get<std::string>());
        // An empty "URL" text counts as none.
        e.usable = !e.url.isEmpty();
      }
      out.entries.append(e);
    }
  }
  // A missing ImageKeys is no error: the answer is ok with no entries, and passes() gives 0.
  out.ok = true;
  return out;
}

QString answerForLog(const ojson& answer) {
  ojson copy = answer;
  emptyUrls(copy);
  return QString::fromStdString(copy.dump());
}

Summary summary(const QVector<FileOutcome>& outcomes, const SummaryTexts& texts,
                const QStringList& untranslated) {
  const auto sent =
      std::count_if(outcomes.begin(), outcomes.end(), [](const FileOutcome& o) { return o.sent; });
  Summary out;
  out.text = texts.uploaded.arg(sent).arg(outcomes.size());
  QStringList codes;
  // Walking the table instead of the list given sorts and removes repeats: "nl", "de", "nl"
  // becomes "de, nl".
  for (const TagLanguage& language : tagLanguages()) {
    const QString code = QString::fromLatin1(language.code);
    if (untranslated.contains(code, Qt::CaseInsensitive)) codes << code;
  }
  if (!codes.isEmpty())
    out.text += QLatin1Char('\n') + texts.untranslated.arg(codes.join(QStringLiteral(", ")));
  if (sent < outcomes.size()) {
    out.details = texts.notUploaded;
    for (const FileOutcome& o : outcomes) {
      if (o.sent) continue;
      // "a.tif is a JPEG picture" stands as it is for a.tif, while "No file to send" becomes
      // "a.tif: No file to send".
      const bool named = o.reason.startsWith(o.name + QLatin1Char(' '));
      out.details += QLatin1Char('\n') + (named ? o.reason : o.name + QStringLiteral(": ") + o.reason);
    }
  }
  return out;
}

FormValues formOfFile(const TakenForm& taken, int i) {
  FormValues f = taken.form;
  // value(i) gives a default row for an index outside the list, where at(i) would be out of
  // bounds.
  f.row = f.inBatchMode ? taken.rows.value(i) : BatchRow();
  return f;
}

QString tagsOfFile(const TakenForm& taken, int i) {
  return taken.form.inBatchMode ? taken.rows.value(i).tags : taken.tags;
}

}  // namespace uploadrequest
