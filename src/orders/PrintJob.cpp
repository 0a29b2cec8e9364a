#include "orders/PrintJob.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"
#include "platform/TextCut.h"
#include "platform/json/Read.h"
#include "printing/PrintFields.h"
#include "service/ServiceCall.h"

namespace printjob {

namespace {
using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
  return text.toStdString();
}

// libcurl codes after which no byte of the request can have left: the
// transfer never started, the name was not found, nobody answered, or TLS
// refused the peer.
bool nothingSent(int code) {
  switch (code) {
    case 1:   // unsupported protocol
    case 2:   // the transfer could not be set up
    case 3:   // malformed address
    case 5:   // proxy name not found
    case 6:   // host name not found
    case 7:   // could not connect
    case 35:  // TLS handshake failed
    case 58:  // client certificate
    case 60:  // peer certificate not trusted
    case 77:  // CA bundle unreadable
    case 93:  // the client was asked again while it waited
      return true;
    default:
      return false;
  }
}
}  // namespace

ArtworkIds splitArtworkKey(const QString& key) {
  const qsizetype cut = key.indexOf(QLatin1Char('_'));
  const QString publisherPart = cut >= 0 ? key.left(cut) : QString();
  QString image = (cut >= 0 ? key.mid(cut + 1) : key).left(99);
  const qsizetype blank = image.indexOf(QLatin1Char(' '));
  if (blank >= 0) image = image.left(blank);
  // Cut toward zero; a part too large for a whole number is kept within range.
  const double number = std::trunc(NumberText::Val(publisherPart));
  const double bounded = qBound(-9.2e18, number, 9.2e18);
  return {QString::number(qint64(bounded)), image};
}

Sizes sizesOf(const Input& in) {
  const double factorMm = in.metric ? 10.0 : 25.4;
  const double width = printfields::number(in.widthText);
  const double height = printfields::number(in.heightText);
  Sizes s;
  s.frameWidthMm = width * factorMm;
  s.frameHeightMm = height * factorMm;
  s.printWidthCm = in.metric ? width : width * 2.54;
  s.edgeMm = printfields::number(in.edgeText) * factorMm;
  return s;
}

bool canBuild(const Input& in) {
  return in.naturalWidthCm > 0 && std::isfinite(in.naturalWidthCm);
}

double wireReal(double value) {
  return std::isfinite(value) ? value : 0.0;
}

Json body(const Input& in) {
  const Sizes s = sizesOf(in);
  const ArtworkIds ids = splitArtworkKey(in.artworkKey);
  Json b = Json::object();
  b["APIKey"] = utf8(in.apiKey);
  b["PublisherID"] = utf8(ids.publisherId);
  b["ImageID"] = utf8(ids.imageId);
  b["ServerID"] = utf8(in.serverId);
  b["QueueName"] = utf8(in.queueName);
  b["ProfileName"] = utf8(in.profileName);
  b["FrameWidth"] = wireReal(s.frameWidthMm);
  b["FrameHeight"] = wireReal(s.frameHeightMm);
  if (in.canvas) b["FitFill"] = "fill";
  b["ImageX"] = 0;
  b["ImageY"] = 0;
  // Both sides in centimetres, in either unit mode.
  b["ImageScale"] = wireReal(s.printWidthCm / in.naturalWidthCm);
  b["ImageRotation"] = 0;
  b["ImageMirror"] = "none";
  b["Quantity"] = 1;
  b["OuterBorder1Size"] = 0;
  b["OuterBorder2Size"] = 0;
  b["InnerBorder1Size"] = 0;
  b["InnerBorder2Size"] = 0;
  switch (in.edge) {
    case Edge::None:
      b["CanvasBorderSize"] = 0;
      b["CanvasBorderType"] = "mirror";
      break;
    case Edge::Mirror:
      b["CanvasBorderSize"] = wireReal(s.edgeMm);
      b["CanvasBorderType"] = "mirror";
      break;
    case Edge::White:
      b["CanvasBorderSize"] = wireReal(s.edgeMm);
      b["CanvasBorderType"] = "none";
      break;
    case Edge::Colour: {
      b["CanvasBorderSize"] = wireReal(s.edgeMm);
      b["CanvasBorderType"] = "colour";
      Json colour = Json::object();
      colour["r"] = qBound(0, in.edgeRed, 255);
      colour["g"] = qBound(0, in.edgeGreen, 255);
      colour["b"] = qBound(0, in.edgeBlue, 255);
      b["CanvasBorderColour"] = colour;
      break;
    }
  }
  b["CanvasCutLineType"] = "none";
  b["CropMarks"] = false;
  b["BoundaryMarks"] = true;
  b["JobNest"] = false;
  b["JobCut"] = true;
  b["JobLable"] = true;
  b["Notes"] = utf8(in.notes);
  b["OrderRef"] = utf8(in.orderRef);
  b["JobHold"] = in.jobHold;
  b["OuterLeftMargin"] = 0;
  b["OuterRightMargin"] = 0;
  b["OuterTopMargin"] = 0;
  b["OuterBottomMargin"] = 0;
  b["JobRotation"] = 0;
  b["JobMirror"] = "none";
  b["JobJustification"] = "left";
  b["JobShiftX"] = 0;
  b["JobShiftY"] = 0;
  b["Proof"] = in.proof;
  b["JobPriority"] = "high";
  b["ClientOrigin"] = "PVX app";
  return b;
}

std::optional<QString> jobTextOf(const Json& jobId) {
  if (!jobId.is_array()) return std::nullopt;
  QString text = QString::fromStdString(jobId.dump());
  const qsizetype open = text.indexOf(QStringLiteral("[\""));
  if (open >= 0) text.remove(open, 2);
  const qsizetype close = text.indexOf(QStringLiteral("\"]"));
  if (close >= 0) text.remove(close, 2);
  return text;
}

Answer readAnswer(int transportCode, int httpStatus, const QByteArray& raw) {
  Answer a;
  if (transportCode != 102) {
    a.outcome = nothingSent(transportCode) ? Outcome::NotPlaced : Outcome::Unknown;
    return a;
  }
  if (QString::fromUtf8(raw).contains(QStringLiteral("Invalid Request"), Qt::CaseInsensitive)) {
    a.refused = true;
    a.outcome = Outcome::NotPlaced;
    return a;
  }
  // A refusal by status is certain; a server failure may have come after the job was queued.
  if (httpStatus >= 400 && httpStatus < 500) {
    a.outcome = Outcome::NotPlaced;
    return a;
  }
  if (httpStatus < 200 || httpStatus > 299) {
    a.outcome = Outcome::Unknown;
    return a;
  }
  Json parsed;
  try {
    parsed = parseServiceAnswer(raw, true);
  } catch (const std::exception&) {
    a.outcome = Outcome::Unknown;
    return a;
  }
  if (!json::has(parsed, "Count") || !parsed.at("Count").is_number()) {
    a.outcome = Outcome::Unknown;
    return a;
  }
  a.count = int(std::clamp<qint64>(json::integer(parsed.at("Count")), 0, 1000));
  // A read answer that counts no job and names none: the job was not taken.
  if (a.count == 0) {
    const auto job = parsed.find("JobID");
    if (job == parsed.end() || job->is_null() || (job->is_array() && job->empty())) {
      a.outcome = Outcome::NotPlaced;
      return a;
    }
  }
  if (json::has(parsed, "JobID")) {
    const std::optional<QString> job = jobTextOf(parsed.at("JobID"));
    const bool namesJob = job && parsed.at("JobID").size() > 0;
    if (namesJob && a.count >= 1) {
      // No more jobs counted than the answer names.
      a.count = int(std::min<qint64>(a.count, qint64(parsed.at("JobID").size())));
      // A job number is short; a list of thousands is no name to show or log.
      a.jobText = textcut::toChars(*job, kMaxJobTextChars);
      a.outcome = Outcome::Placed;
      return a;
    }
  }
  a.outcome = Outcome::Unknown;
  return a;
}

}  // namespace printjob
