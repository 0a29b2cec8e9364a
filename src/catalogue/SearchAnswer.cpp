/*
 * Turns the service's search answer into entries that are bounded in size, and works out what to
 * tell the person when that fails. readSearchAnswerText checks and parses the raw text,
 * readSearchAnswer reads the totals and walks the images, and readArtworkEntry reads one of them.
 * A broken image costs only its own entry, while an answer without usable totals is rejected as a
 * whole. failureOf and failureText separately rank and word the failures of a call.
 */
#include "catalogue/SearchAnswer.h"

#include <algorithm>

#include "catalogue/Paging.h"
#include "platform/TextCut.h"
#include "platform/json/Parse.h"
#include "platform/json/Read.h"
#include "service/ServiceCall.h"

namespace searchanswer {

namespace {

double real(const ojson& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_string()) {
    bool ok = false;
    const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
    return ok ? d : 0.0;
  }
  return 0.0;
}

// A present member that is null counts as absent.
const ojson* optional(const ojson& o, const char* name) {
  const auto it = o.find(name);
  if (it == o.end() || it->is_null()) return nullptr;
  return &*it;
}

// A text member as far as a person can use it; *cut tells that some was left.
QString boundedText(const ojson& v, bool* cut) {
  // Texts are cut while they are converted; other values read as always.
  const QString t = v.is_string() ? json::shortText(v, kMaxNameChars + 1) : json::text(v);
  // One character more than the limit was asked for, which is enough to tell a text that just fits
  // from one that has to be cut.
  if (t.size() <= kMaxNameChars) return t;
  *cut = true;
  return textcut::toChars(t, kMaxNameChars);
}

// A keyword list as compact JSON: at most kMaxTags keywords of at most
// kMaxTagChars characters; a list that is no array and too long to show is
// dropped.
QString boundedTags(const ojson& v, bool* cut) {
  if (!v.is_array()) {
    const QString t = QString::fromStdString(v.dump());
    if (t.size() <= kMaxTags * kMaxTagChars) return t;
    *cut = true;
    return QStringLiteral("{}");
  }
  ojson tags = ojson::array();
  for (const ojson& tag : v) {
    // Tested before adding, so a list of exactly kMaxTags keywords counts as complete and only a
    // further one marks it as cut.
    if (tags.size() == size_t(kMaxTags)) {
      *cut = true;
      break;
    }
    const QString t = json::shortText(tag, kMaxTagChars + 1);
    if (t.size() > kMaxTagChars) *cut = true;
    // A short keyword that is not a string keeps its JSON type, so 7 stays a number; one that is
    // too long can only be kept as a cut string.
    if (tag.is_string() || t.size() > kMaxTagChars)
      tags.push_back(textcut::toChars(t, kMaxTagChars).toStdString());
    else
      tags.push_back(tag);
  }
  return QString::fromStdString(tags.dump());
}

}  // namespace

// Returns false with a left as it was when a required member is missing or null. Once the required
// members are confirmed, the at() calls below cannot fail for want of a name. Optional members
// that are absent keep the defaults of ArtworkEntry.
bool readArtworkEntry(const ojson& e, ArtworkEntry& a, QString* problem, Thumb thumb) {
  if (!e.is_object()) {
    if (problem) *problem = QStringLiteral("not an object");
    return false;
  }
  for (const char* required :
       {"Width", "Height", "DpiX", "Reference", "ImageID", "PublisherID", "ThumbPath"}) {
    if (thumb == Thumb::Optional && qstrcmp(required, "ThumbPath") == 0) continue;
    if (!optional(e, required)) {
      if (problem) *problem = QStringLiteral("no ") + QString::fromLatin1(required);
      return false;
    }
  }
  // Clears whatever an earlier read left behind, so that absent optional members do not show
  // another artwork's values.
  a = ArtworkEntry();
  bool cut = false;
  a.Width = json::integer(e.at("Width"));
  a.Height = json::integer(e.at("Height"));
  a.DpiX = json::integer(e.at("DpiX"));
  if (auto v = optional(e, "Category")) a.Category = boundedText(*v, &cut);
  a.Reference = boundedText(e.at("Reference"), &cut);
  // The reference stands in for a missing or null ItemName; an ItemName that is present but empty
  // replaces it.
  a.ItemName = a.Reference;
  if (auto v = optional(e, "ItemName")) a.ItemName = boundedText(*v, &cut);
  if (auto v = optional(e, "CostValueSquareMilN")) a.CostValueSquareMilN = real(*v);
  if (auto v = optional(e, "PrintLimit")) a.PrintLimit = json::integer(*v);
  if (auto v = optional(e, "LimitedEdition")) a.LimitedEdition = json::integer(*v);
  if (auto v = optional(e, "PremiumFactor")) a.PremiumFactor = real(*v);
  if (auto v = optional(e, "CostFactorA")) a.CostFactorA = real(*v);
  if (auto v = optional(e, "CostUnit")) a.CostUnit = json::integer(*v);
  if (auto v = optional(e, "Artist")) a.Artist = boundedText(*v, &cut);
  if (auto v = optional(e, "ImageAvailable")) a.ImageAvailable = json::boolean(*v);
  // Here a value that is no array is ignored, whereas the language lists below keep it as compact
  // JSON if it is short enough.
  if (auto v = optional(e, "Tags"); v && v->is_array()) a.Tags = boundedTags(*v, &cut);
  const std::pair<const char*, QString*> langs[] = {{"Tags_en", &a.Tags_en}, {"Tags_nl", &a.Tags_nl},
                                                    {"Tags_de", &a.Tags_de}, {"Tags_it", &a.Tags_it},
                                                    {"Tags_es", &a.Tags_es}, {"Tags_fr", &a.Tags_fr}};
  for (const auto& [key, field] : langs)
    if (auto v = optional(e, key)) *field = boundedTags(*v, &cut);
  a.ImageID = boundedText(e.at("ImageID"), &cut);
  a.PublisherID = boundedText(e.at("PublisherID"), &cut);
  // Read as optional although searches require it, because the caller may have passed
  // Thumb::Optional.
  if (auto v = optional(e, "ThumbPath")) a.ThumbPath = boundedText(*v, &cut);
  a.textsCut = cut;
  return true;
}

Answer readSearchAnswer(const ojson& answer, qint64 itemsPerPage, const LogFn& log) {
  Answer out;
  out.problem = json::countedAnswerProblem(answer);
  if (!out.problem.isEmpty()) return out;
  out.count = json::integer(answer.at("Count"));
  // An empty result is settled before Total is looked at, so it does not become a problem when
  // Total is absent.
  if (out.count < 1) {
    logLine(log, QStringLiteral("No images match your query"));
    out.outcome = Outcome::NoArtworks;
    return out;
  }
  if (!json::has(answer, "Total")) {
    out.problem = QStringLiteral("the answer has no Total");
    return out;
  }
  out.outcome = Outcome::Found;
  out.total = json::integer(answer.at("Total"));
  out.totalPages = paging::totalPages(out.total, itemsPerPage);
  logLine(log, QStringLiteral("There are ") + QString::number(out.total) + QStringLiteral(" images found"));
  if (itemsPerPage < out.total)
    logLine(log, QStringLiteral("Limiting to ") + QString::number(itemsPerPage) +
                     QStringLiteral(" items page page"));
  logLine(log,
          QStringLiteral("Showing ") + QString::number(itemsPerPage) + QStringLiteral(" items per page"));

  // The number of cards the page should have, not of entries read. Count 40 with 25 per page and
  // 20 images gives 25 here, 20 turns of the loop and a mismatch line in the log.
  out.pageCardCount = std::min(out.count, itemsPerPage);
  const ojson* images = optional(answer, "Images");
  out.hasImages = images && images->is_array();
  if (!out.hasImages) return out;
  // A count beyond the array reads the elements that are there.
  const qint64 n = std::min<qint64>(out.pageCardCount, qint64(images->size()));
  if (n < out.pageCardCount)
    logLine(
        log,
        QStringLiteral("Images answer counts %1 but lists %2").arg(out.pageCardCount).arg(images->size()));
  // A negative page size makes n negative; unclamped, it would turn into a huge size_t.
  out.entries.reserve(size_t(std::max<qint64>(0, n)));
  for (qint64 i = 0; i < n; ++i) {
    logLine(log, QStringLiteral("Adding Image ") + QString::number(i + 1));
    ArtworkEntry entry;
    QString problem;
    if (!readArtworkEntry((*images)[size_t(i)], entry, &problem)) {
      logLine(log, QStringLiteral("Image %1 left out: %2").arg(i + 1).arg(problem));
      // The entry is skipped but pageCardCount stays, so entries can hold fewer elements than that
      // count.
      continue;
    }
    if (entry.textsCut)
      logLine(log, QStringLiteral("Image %1: texts cut to %2 characters, keywords to %3 of %4")
                       .arg(i + 1)
                       .arg(kMaxNameChars)
                       .arg(kMaxTags)
                       .arg(kMaxTagChars));
    logLine(log, QStringLiteral("Tags=") + entry.Tags);
    out.entries.push_back(std::move(entry));
  }
  return out;
}

Answer readSearchAnswerText(const QByteArray& text, qint64 itemsPerPage, const LogFn& log) {
  // The text is searched for the marker first, so an answer without it is never parsed. This and
  // the parse failure below both return a default Answer, with no problem text.
  if (!containsMarker(QString::fromUtf8(text), QStringLiteral("Total"))) return {};
  const ojson parsed = json::parse(text);
  if (parsed.is_discarded() || !parsed.is_object()) return {};
  return readSearchAnswer(parsed, itemsPerPage, log);
}

// The order ranks the causes: without an answer the status means nothing, and a status outside 200
// to 299 outweighs a readable body. So 404 with valid JSON is a ServiceError, and 200 with a
// broken body is Unreadable.
Failure failureOf(bool transportAccepted, int httpStatus, bool readable) {
  if (!transportAccepted) return Failure::NoAnswer;
  if (httpStatus < 200 || httpStatus > 299) return Failure::ServiceError;
  return readable ? Failure::None : Failure::Unreadable;
}

QString failureText(Failure failure, int httpStatus, const FailureTexts& texts) {
  switch (failure) {
    case Failure::None:
      return QString();
    case Failure::NoAnswer:
      return texts.noAnswer;
    case Failure::ServiceError:
      // The refused text needs a %1 for the status. arg works on a copy, so the caller's texts
      // stay reusable.
      return QString(texts.refused).arg(httpStatus);
    case Failure::Unreadable:
      break;
  }
  // Placed after the switch so that every path returns a text, even for a value outside the
  // enumeration.
  return texts.unreadable;
}

QString countLabel(qint64 total, const QString& severalText, const QString& fewText) {
  // Both 0 and 1 take fewText; severalText starts at 2.
  return QString::number(total) + QStringLiteral(" ") + (total >= 2 ? severalText : fewText);
}

}  // namespace searchanswer
