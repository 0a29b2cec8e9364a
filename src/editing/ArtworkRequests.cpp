/*
 * Builds and sends the update or removal of one artwork and turns the reply into text for the
 * user. The caption is first split into two identifiers, which go into a JSON body; the update's
 * body also carries the form's values, with the tag text cut into a list. Both requests then share
 * one path: the call, then a verdict read from the reply's text. No state is kept between calls.
 */
#include "editing/ArtworkRequests.h"

#include "catalogue/TagLanguage.h"
#include "editing/EditValues.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "service/Requests.h"
#include "upload/ArtistCost.h"

namespace artworkedit {

std::optional<ArtworkIds> idsOfCaption(const QString& caption) {
  if (caption.trimmed().isEmpty()) return std::nullopt;
  const qsizetype cut = caption.indexOf(QLatin1Char('_'));
  if (cut < 0) return std::nullopt;
  ArtworkIds ids;
  ids.publisherId = caption.left(cut);
  // For "12_345  (Sunset)" the cut is at 2, the rest is "345  (Sunset)" and its first blank at 3
  // leaves "345". Later underscores stay in the image part: "12_3_4" gives "12" and "3_4".
  const QString rest = caption.mid(cut + 1, 99);
  const qsizetype blank = rest.indexOf(QLatin1Char(' '));
  ids.imageId = blank < 0 ? rest : rest.left(blank);
  if (ids.publisherId.isEmpty() || ids.imageId.isEmpty()) return std::nullopt;
  return ids;
}

QStringList splitTags(const QString& text) {
  QString t = text;
  // Only one comma goes, so "a,," becomes "a," and yields two tags, "a" and an empty one.
  if (t.endsWith(QLatin1Char(','))) t.chop(1);
  // "[]" is how the dialog shows an artwork without tags: still none, not a tag "[]".
  if (t.isEmpty() || t == QLatin1String("[]")) return {};
  const QChar quote(QLatin1Char('"')), comma(QLatin1Char(','));
  QStringList tags;
  qsizetype at = 0;
  for (;;) {
    // After a final comma the position equals the length, so the bound is checked before the
    // character is read.
    if (at < t.size() && t.at(at) == quote) {
      QString tag;
      qsizetype i = at + 1;
      bool closed = false;
      while (i < t.size()) {
        if (t.at(i) == quote) {
          // A doubled quote adds one quote and reading goes on, so "red ""big""" in its outer
          // quotes becomes the tag red "big".
          if (i + 1 < t.size() && t.at(i + 1) == quote) {
            tag += quote;
            i += 2;
            continue;
          }
          closed = true;
          break;
        }
        tag += t.at(i++);
      }
      // Only a quoted piece that ends at a comma or the end is one; any
      // other piece starting with a quote is taken as it stands.
      if (closed && (i + 1 == t.size() || t.at(i + 1) == comma)) {
        tags << tag;
        if (i + 1 == t.size()) return tags;
        // The closing quote is at i and the comma at i + 1, so the next piece starts at i + 2.
        at = i + 2;
        continue;
      }
    }
    const qsizetype next = t.indexOf(comma, at);
    if (next < 0) {
      tags << t.mid(at);
      return tags;
    }
    tags << t.mid(at, next - at);
    at = next + 1;
  }
}

nlohmann::ordered_json updateBody(const QString& apiKey, const ArtworkIds& ids, const UpdateForm& form) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["APIKey"] = apiKey.toStdString();
  body["PublisherID"] = ids.publisherId.toStdString();
  body["ImageID"] = ids.imageId.toStdString();
  body["ImageAvailable"] = form.imageAvailable;
  body["Artist"] = form.artist.toStdString();
  body["Category"] = form.category.toStdString();
  body["Reference"] = form.reference.toStdString();
  body["ItemName"] = form.title.toStdString();
  body["CostValue"] = uploadform::readCostValue(form.costText);
  // The unit is a code and "no edition" a flag value: both go as whole numbers.
  body["CostUnit"] = qint64(form.costUnit);
  if (form.limitedEdition)
    body["PrintLimit"] = form.editionLocked ? double(form.editionSize) : NumberText::Val(form.editionText);
  else
    body["PrintLimit"] = -1;
  nlohmann::ordered_json tags = nlohmann::ordered_json::array();
  for (const QString& t : splitTags(form.tagsText)) tags.push_back(t.toStdString());
  // One update carries the tags of a single language, the one the row text names. An empty tag
  // text still sends that key, with an empty array.
  body[formsOf(editvalues::tagLanguageOfRow(form.tagRowText)).serviceKey] = tags;
  return body;
}

nlohmann::ordered_json removeBody(const QString& apiKey, const ArtworkIds& ids) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["APIKey"] = apiKey.toStdString();
  body["PublisherID"] = ids.publisherId.toStdString();
  body["ImageID"] = ids.imageId.toStdString();
  return body;
}

Verdict judgeAnswer(const QString& answer) {
  Verdict v;
  const QString decoded = percentDecode(answer);
  // Set before parsing, so each early return below leaves the outcome Unexpected with the whole
  // decoded text.
  v.message = decoded;
  if (decoded.contains(QLatin1Char('}'))) {
    try {
      // Parsed before its texts are decoded, so an encoded quote stays text.
      const nlohmann::ordered_json json = parseServiceAnswer(answer.toUtf8(), true);
      // On a value that is not an object, find returns end(), so an array leaves here as well.
      const auto it = json.find("Message");
      if (it == json.end() || !it->is_string()) return v;
      v.message = QString::fromStdString(it->get<std::string>());
    } catch (const JSONException&) {
      return v;
    }
  }
  // The whole message must match: "Success! Done" is not a success.
  auto is = [&](const char* word) {
    return v.message.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0;
  };
  if (is("Success!"))
    v.outcome = Outcome::Success;
  else if (is("Forbidden"))
    v.outcome = Outcome::Forbidden;
  else if (is("\"Unathorized\"") || is("Unathorized") || is("Unauthorised") || is("Unauthrorized"))
    v.outcome = Outcome::Refused;
  return v;
}

QString verdictText(const Verdict& verdict, const QString& successText, const QString& refusedText) {
  switch (verdict.outcome) {
    case Outcome::Success:
      return successText;
    case Outcome::Forbidden:
      return QStringLiteral("Invalid URL request");
    case Outcome::Refused:
      return refusedText;
    case Outcome::Unexpected:
      break;
  }
  return QStringLiteral("Unexpected result: ") + verdict.message;
}

namespace {
Verdict send(Request request, const nlohmann::ordered_json& body, int timeoutSeconds, const LogFn& log) {
  CallOptions options;
  options.sessionTimeoutSeconds = timeoutSeconds;
  const ServiceAnswer answer = callService(request, body, log, options);
  logLine(log, QStringLiteral("Let's check the result"));
  // The verdict rests on the text alone; one that matches none of the known words is Unexpected.
  return judgeAnswer(answer.text);
}
}  // namespace

Verdict sendUpdate(const QString& apiKey, const QString& caption, const ArtworkIds& ids,
                   const UpdateForm& form, int timeoutSeconds, const LogFn& log) {
  logLine(log, QStringLiteral("About to Update ") + caption);
  logLine(log, QStringLiteral("Publisher=") + ids.publisherId);
  logLine(log, QStringLiteral("ID=") + ids.imageId);
  const nlohmann::ordered_json body = updateBody(apiKey, ids, form);
  // Reading a missing key from a const JSON object is undefined, so this relies on updateBody
  // setting CostValue for every form.
  logLine(log, QStringLiteral(">>>CostsValue=") + NumberText::Str(body["CostValue"].get<double>()));
  logLine(log, QStringLiteral(">>>Setting CostUnit to ") + QString::number(form.costUnit));
  return send(Request::VaultUpdate, body, timeoutSeconds, log);
}

Verdict sendRemove(const QString& apiKey, const QString& caption, const ArtworkIds& ids, int timeoutSeconds,
                   const LogFn& log) {
  // The caption is only logged; the artwork removed is the one the identifiers name.
  logLine(log, QStringLiteral("About to delete") + caption);
  logLine(log, QStringLiteral("Publisher=") + ids.publisherId);
  logLine(log, QStringLiteral("ItemName=") + ids.imageId);
  return send(Request::VaultRemove, removeBody(apiKey, ids), timeoutSeconds, log);
}

}  // namespace artworkedit
