#pragma once
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/LogFn.h"

// The catalogue search's answer: its counts and the artworks of the page.
namespace searchanswer {

using ojson = nlohmann::ordered_json;

// One element of the answer's "Images", with the defaults of absent members.
struct ArtworkEntry {
  qint64 Width = 0, Height = 0, DpiX = 0;
  QString Category;
  QString Reference;
  QString ItemName;  // the Reference when the answer has none
  double CostValueSquareMilN = 0.0;
  qint64 PrintLimit = -1;
  qint64 LimitedEdition = -1;
  double PremiumFactor = 1.0;
  double CostFactorA = 1.0;
  qint64 CostUnit = 1;
  QString Artist;
  bool ImageAvailable = true;
  QString Tags;  // compact JSON text of the "Tags" array; empty when it is no array
  // Compact JSON text per tag language ("Tags_en" ... "Tags_fr"); "{}" when
  // the member is absent or null.
  QString Tags_en = QStringLiteral("{}"), Tags_nl = QStringLiteral("{}"), Tags_de = QStringLiteral("{}"),
          Tags_it = QStringLiteral("{}"), Tags_es = QStringLiteral("{}"), Tags_fr = QStringLiteral("{}");
  QString ImageID;
  QString PublisherID;
  QString ThumbPath;
  bool textsCut = false;  // a text or keyword list was longer than the limits below
};

// What is kept of an answer's texts: a name no person reads past a
// thousand characters, a keyword list of a hundred short keywords. Longer
// ones are cut (and logged) rather than slowing every later paint.
constexpr int kMaxNameChars = 1000;
constexpr int kMaxTags = 100;
constexpr int kMaxTagChars = 100;

// Reads one element. False, with the missing member named in *problem, when
// the element is no object or lacks Width, Height, DpiX, Reference, ImageID,
// PublisherID or (when asked for) ThumbPath.
enum class Thumb { Required, Optional };
bool readArtworkEntry(const ojson& element, ArtworkEntry& out, QString* problem = nullptr,
                      Thumb thumb = Thumb::Required);

enum class Outcome {
  NotSearchAnswer,  // no "Total" in the text, or not a JSON object
  NoArtworks,       // "Count" below 1
  Found,
};

struct Answer {
  Outcome outcome = Outcome::NotSearchAnswer;
  QString problem;  // why an answer is no search answer: "no Count", "no Total"
  qint64 count = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
  qint64 pageCardCount = 0;           // min(Count, items per page)
  bool hasImages = false;             // "Images" is an array
  std::vector<ArtworkEntry> entries;  // at most pageCardCount, unusable elements left out
};

// Reads a parsed search answer. Logs the answer's lines ("There are N images
// found", "Limiting to ...", "Showing ...", "Adding Image i", "Tags=..."), and
// one line per element that is left out.
Answer readSearchAnswer(const ojson& answer, qint64 itemsPerPage, const LogFn& log);
// The same from the answer's text: the marker "Total" (any letter case), then
// the parse; text that is no JSON object is NotSearchAnswer.
Answer readSearchAnswerText(const QByteArray& text, qint64 itemsPerPage, const LogFn& log);

// Why a search changed nothing on the page, told to the person in one
// message box: nothing came back, the service answered with an error status,
// or its answer could not be read as a search answer.
enum class Failure { None, NoAnswer, ServiceError, Unreadable };
Failure failureOf(bool transportAccepted, int httpStatus, bool readable);
// The message's words, from the interface texts; "refused" holds %1 for the
// HTTP status.
struct FailureTexts {
  QString noAnswer;
  QString refused;
  QString unreadable;
};
QString failureText(Failure failure, int httpStatus, const FailureTexts& texts);

// Label_ImagesFound after an answer with artworks: "5 Artwork (s) found" from
// 2 on, "1 Artworks found" below (the two keys' texts are handed in).
QString countLabel(qint64 total, const QString& severalText, const QString& fewText);

}  // namespace searchanswer
