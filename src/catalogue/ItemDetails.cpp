/*
 * Looks up one artwork by its key and turns it into the text of a card. keyOf splits the caller's
 * text, requestBody builds the question from the image identifier, and readAnswer searches the
 * returned images for the element that carries both identifiers. shortRecord then formats the
 * entry that was found. The publisher is not part of the request, so it takes effect only when the
 * answer is matched.
 */
#include "catalogue/ItemDetails.h"

#include "catalogue/ArtworkRecord.h"
#include "catalogue/Paging.h"
#include "platform/json/Read.h"

namespace itemdetails {

QString Key::key() const {
  return publisher.isEmpty() ? image : publisher + QLatin1Char('_') + image;
}

Key keyOf(const QString& argument) {
  const qsizetype blank = argument.indexOf(QLatin1Char(' '));
  const QString text = blank < 0 ? argument : argument.left(blank);
  Key k;
  const qsizetype underscore = text.indexOf(QLatin1Char('_'));
  if (underscore >= 0) k.publisher = text.left(underscore);
  // Without an underscore the index is -1, so mid starts at 0 and the whole text becomes the
  // image. Only the first underscore splits: "12_34_5" gives publisher "12" and image "34_5".
  k.image = text.mid(underscore + 1, 99);
  const qsizetype equals = k.image.indexOf(QLatin1Char('='));
  if (equals >= 0) k.image.truncate(equals);
  return k;
}

ojson requestBody(const QString& apiKey, const QString& imageId, const QString& locale, bool isPublisher) {
  ojson body = ojson::object();
  body["APIKey"] = apiKey.toStdString();
  body["ImageID"] = imageId.toStdString();
  body["Locale"] = locale.toStdString();
  body["webClient"] = 1;
  body["AllImages"] = isPublisher;
  return body;
}

namespace {
bool names(const ojson& element, const Key& key) {
  if (!element.is_object()) return false;
  const auto p = element.find("PublisherID");
  const auto i = element.find("ImageID");
  // Both identifiers must be present and not null. A key without a publisher therefore matches
  // only an element whose PublisherID reads as empty text.
  if (p == element.end() || i == element.end() || p->is_null() || i->is_null()) return false;
  return json::text(*p) == key.publisher && json::text(*i) == key.image;
}
}  // namespace

Answer readAnswer(const ojson& answer, const Key& key, qint64 itemsPerPage, const LogFn& log) {
  Answer out;
  out.problem = json::countedAnswerProblem(answer);
  if (!out.problem.isEmpty()) return out;
  // Count is tested before Total, so an answer that reports no artworks needs no Total. The early
  // returns that set only a problem keep the default outcome, Unreadable.
  if (json::integer(answer.at("Count")) < 1) {
    logLine(log, QStringLiteral("No images match your query"));
    out.outcome = Outcome::NoArtworks;
    return out;
  }
  if (!json::has(answer, "Total")) {
    out.problem = QStringLiteral("the answer has no Total");
    return out;
  }
  out.total = json::integer(answer.at("Total"));
  out.totalPages = paging::totalPages(out.total, itemsPerPage);
  logLine(log, QStringLiteral("There are ") + QString::number(out.total) + QStringLiteral(" images found"));
  const auto images = answer.find("Images");
  if (images == answer.end() || !images->is_array()) {
    out.outcome = Outcome::NoImages;
    return out;
  }
  // NoMatch is assumed before the search and stays unless an element is both matched and read.
  out.outcome = Outcome::NoMatch;
  out.problem = QStringLiteral("no image of the answer is ") + key.key();
  for (const ojson& element : *images) {
    if (!names(element, key)) continue;
    QString problem;
    if (!searchanswer::readArtworkEntry(element, out.entry, &problem, searchanswer::Thumb::Optional)) {
      out.problem = QStringLiteral("image ") + key.key() + QStringLiteral(" cannot be read: ") + problem;
      // The search goes on after an unreadable match, since a later element with the same key may
      // still be readable; until then the problem names the failed read.
      continue;
    }
    const searchanswer::ArtworkEntry& e = out.entry;
    logLine(log, QStringLiteral("Tags=") + e.Tags);
    logLine(log, QStringLiteral("Pixels=") + QString::number(e.Width) + QLatin1Char('x') +
                     QString::number(e.Height) + QLatin1Char('@') + QString::number(e.DpiX));
    logLine(log, QStringLiteral("Width=") + QString::number(e.Width));
    logLine(log, QStringLiteral("Height=") + QString::number(e.Height));
    logLine(log, QStringLiteral("Res=") + QString::number(e.DpiX));
    out.outcome = Outcome::Found;
    out.problem.clear();
    return out;
  }
  return out;
}

QString shortRecord(const searchanswer::ArtworkEntry& e) {
  using artworkrecord::oneLine;
  const QString lf = QStringLiteral("\n");
  QString t;
  // Each text passes through oneLine because the record is divided by line feeds: a break inside a
  // name would shift the lines after it, the key on the last line included.
  t += QStringLiteral("Reference: ") + oneLine(e.Reference) + lf;
  t += QStringLiteral("ItemName: ") + oneLine(e.ItemName) + lf;
  t += QStringLiteral("Artist: ") + oneLine(e.Artist) + lf;
  t += QStringLiteral("Category: ") + oneLine(e.Category) + lf;
  t += QStringLiteral("Pixels: ") + QString::number(e.Width) + QLatin1Char('x') + QString::number(e.Height) +
       QLatin1Char('@') + QString::number(e.DpiX) + QStringLiteral("dpi") + lf;
  t += QStringLiteral("Tags: ") + oneLine(artworkrecord::cleanTags(e.Tags)) + lf;
  t += artworkrecord::artworkKey(oneLine(e.PublisherID), oneLine(e.ImageID));
  return t;
}

}  // namespace itemdetails
