#pragma once
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The print job: the body the order sends to the service and the reading of
// its answer. Plain values in, JSON and outcomes out; the window fills the
// values from its controls.
namespace printjob {

// The canvas edge rows of the edge pop-up, in their order.
enum class Edge { None = 0, Mirror = 1, White = 2, Colour = 3 };

// Everything the body is made of, as the window holds it when the order
// starts (sizes as typed) and after the notes dialog (notes, reference).
struct Input {
  QString apiKey;
  QString artworkKey;  // "publisher_image"
  QString serverId;    // the chosen medium's server, as text
  QString queueName;
  QString profileName;
  QString widthText;  // print size fields, in the current unit
  QString heightText;
  bool metric = true;
  bool canvas = false;
  double naturalWidthCm = 0;  // the artwork's natural width, always centimetres
  Edge edge = Edge::None;
  QString edgeText;  // the edge width as typed, in the current unit
  int edgeRed = 255, edgeGreen = 255, edgeBlue = 255;
  QString notes;
  QString orderRef;
  bool jobHold = true;
  bool proof = false;
};

// The artwork key split at its first "_": the publisher part read as a whole
// number (0 when it is none), the image part as it stands, at most 99
// characters and only up to a blank.
struct ArtworkIds {
  QString publisherId;
  QString imageId;
};
ArtworkIds splitArtworkKey(const QString& key);

// Sizes in the units the body carries. A comma in a field is a decimal point.
struct Sizes {
  double frameWidthMm = 0;
  double frameHeightMm = 0;
  double printWidthCm = 0;
  double edgeMm = 0;
};
Sizes sizesOf(const Input& in);

// Why no body can be made: a scale needs a natural width.
bool canBuild(const Input& in);

// The body, members in the order the service expects. Real numbers go as
// the wire writer writes them, always with a point (30 mm is 30.0). Call
// only when canBuild() holds.
nlohmann::ordered_json body(const Input& in);

// A real number as the body holds it: 0 for one without a finite value.
double wireReal(double value);

// What became of a sent job.
enum class Outcome {
  Placed,     // the service took it and named the job
  NotPlaced,  // refused, or never reached the service
  Unknown,    // it may have been placed: the answer can't tell
  Cancelled,  // the user cancelled before anything was sent
};

struct Answer {
  Outcome outcome = Outcome::Unknown;
  // The job text when the answer names a job ("J1234"; several jobs keep
  // their inner separators). Empty optional: keep the last job text.
  std::optional<QString> jobText;
  int count = 0;         // how often the job text is logged ("Found ...")
  bool refused = false;  // the answer holds "Invalid Request"
};

// Reads an answer of the service. transportCode is the HTTP layer's code
// (102: an answer came), httpStatus the answer's status, raw the body as it
// came. A transport failure before anything was sent is NotPlaced.
// A placed job's text is cut to kMaxJobTextChars characters: job numbers
// are short, and the text is logged once per counted job.
constexpr int kMaxJobTextChars = 100;
Answer readAnswer(int transportCode, int httpStatus, const QByteArray& raw);

// The job text of a "JobID" value: its compact JSON less the first `["` and
// the first `"]`. Empty optional for anything but an array.
std::optional<QString> jobTextOf(const nlohmann::ordered_json& jobId);

}  // namespace printjob
