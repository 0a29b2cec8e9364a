#pragma once
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/LogFn.h"

// The two requests of a published artwork: its update with the edit
// dialog's values, and its removal. Both name the artwork by the caption of
// the selection ("12_345  (Sunset)" or a bare "12_345") and answer with a
// message the user is shown.
namespace artworkedit {

struct ArtworkIds {
  QString publisherId;  // before the first "_"
  QString imageId;      // after it (at most 99 characters), up to the first blank
};
// Nothing for a caption that names no artwork: blank, without "_", or with
// an empty identifier on either side. Such a caption is never sent.
std::optional<ArtworkIds> idsOfCaption(const QString& caption);

// The tag text as typed: one trailing comma dropped, then split at every
// comma, each piece as it stands (blanks and line breaks included). A piece
// written in double quotes up to the next comma or the end is one tag,
// commas included, with "" read as one quote: how the dialog shows a tag
// that holds a comma. An empty text, or "[]" as an artwork without tags is
// shown, is an empty list.
QStringList splitTags(const QString& text);

// The dialog's values as the update reads them.
struct UpdateForm {
  bool imageAvailable = true;
  QString artist, category, reference, title;
  QString costText;  // in the unit of costUnit; a decimal comma counts
  int costUnit = 1;
  bool limitedEdition = false;
  // An edition with prints sold cannot change: its size is sent as stored.
  bool editionLocked = false;
  qint64 editionSize = -1;
  QString editionText;  // the number the user may change (prints remaining)
  QString tagsText;
  QString tagRowText;  // names the language the tags are sent in
};

// Members in the order the service reads them. The cost and a ticked
// edition's limit are reals ("CostValue":12.0, "PrintLimit":50.0); the unit
// code and the -1 of no edition are whole numbers ("CostUnit":5, "PrintLimit":-1).
nlohmann::ordered_json updateBody(const QString& apiKey, const ArtworkIds& ids, const UpdateForm& form);
nlohmann::ordered_json removeBody(const QString& apiKey, const ArtworkIds& ids);

enum class Outcome { Success, Forbidden, Refused, Unexpected };
struct Verdict {
  Outcome outcome = Outcome::Unexpected;
  QString message;  // the answer's "Message", or the whole decoded answer
};
// The answer as received: percent-decoded; when it holds "}", the "Message"
// text of the JSON object it must be; an answer with "}" that is no object
// with a text "Message" is unexpected, with the whole decoded answer.
// Compared ignoring case: "Success!", "Forbidden", then the service's four
// spellings of its refusal ("Unauthorized" is none of them).
Verdict judgeAnswer(const QString& answer);
// What the user is shown for a verdict; successText and refusedText come
// from the texts table.
QString verdictText(const Verdict& verdict, const QString& successText, const QString& refusedText);

// The update and the removal: log lines, the request, the verdict. The
// timeout is the session's, in seconds.
Verdict sendUpdate(const QString& apiKey, const QString& caption, const ArtworkIds& ids,
                   const UpdateForm& form, int timeoutSeconds, const LogFn& log);
Verdict sendRemove(const QString& apiKey, const QString& caption, const ArtworkIds& ids, int timeoutSeconds,
                   const LogFn& log);

}  // namespace artworkedit
