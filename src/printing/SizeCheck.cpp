/*
 * Decides from one PrintState snapshot whether the print can be ordered and hands everything back
 * in a Verdict, touching no control itself. check gets the limit from sizelimits, fills in a
 * missing height, rounds canvas sides to the grid, then tests the sides and the resolution. The
 * range tests use the sides before rounding; the rounded texts serve only the test against zero.
 * The button leaves Keep only while the media panel is visible.
 */
#include "printing/SizeCheck.h"

#include <cmath>

#include "platform/NumberText.h"
#include "printing/PrintFields.h"
#include "printing/SizeLimits.h"

namespace sizecheck {

namespace {
QString str(double v) {
  return NumberText::Str(v);
}
}  // namespace

bool isCanvasName(const QString& mediaName) {
  return mediaName.contains(QStringLiteral("canvas"), Qt::CaseInsensitive);
}

double Rounding::rounded() const {
  return up ? lower + step : lower;
}

Rounding canvasRound(double side, bool metric) {
  const double step = metric ? 5.0 : 1.0;
  Rounding r;
  r.step = step;
  // In centimetres 47.6 has the lower value 45 and the remainder 2.6, above 2.5, so it rounds up
  // to 50. Exactly 47.5 stays at 45, and a side of 2 ends as 0.
  r.lower = std::trunc(side / step) * step;
  r.remainder = side - r.lower;
  r.up = r.remainder > step / 2;
  return r;
}

QString reasonKey(Reason r) {
  switch (r) {
    case Reason::TooWide:
      return QStringLiteral("Strings.TooWide");
    case Reason::TooSmall:
      return QStringLiteral("Strings.TooSmall");
    case Reason::TooTall:
      return QStringLiteral("Strings.TooTall");
    case Reason::ResolutionIssue:
      return QStringLiteral("Strings.ResolutionIssue");
    case Reason::NoMediaSelected:
      return QStringLiteral("Strings.NoMediaSelected");
    case Reason::None:
      break;
  }
  return {};
}

Verdict check(const PrintState& s, const LogFn& log) {
  Verdict v;
  v.maxPrintSize = s.MaxPrintSize;
  v.isCanvas = s.isCanvas;
  // maxPrintSize and isCanvas were copied from the snapshot above, so on this early return a
  // caller that stores them changes nothing.
  if (!s.hasPicture()) {
    if (s.panelVisible) v.button = Button::Disable;
    return v;
  }
  v.ran = true;
  logLine(log, QStringLiteral("MaxPrintSize=") + s.MaxPrintSize);
  if (v.maxPrintSize.isEmpty()) v.maxPrintSize = QStringLiteral("400");

  // The snapshot is const, so the filled-in "400" travels to limit in a copy.
  PrintState limited = s;
  limited.MaxPrintSize = v.maxPrintSize;
  const sizelimits::Limit limit = sizelimits::limit(limited);
  if (limit.mediaWins)
    logLine(log, QStringLiteral("PVX new max =") + str(limit.media) + QStringLiteral(" (Media Max)"));

  const double w = printfields::number(s.widthText);
  double h = printfields::number(s.heightText);
  // With 3000 x 2000 pixels and a width of 60 the missing height becomes 2000 / 3000 * 60 = 40.
  // Only h changes, not the field's text: off canvas shownHeight below is still 0 and refuses the
  // print, while a canvas gets the rounded height as its new text.
  if (h == 0) {
    logLine(log, QStringLiteral("HEIGHT ZERO"));
    // No pixel width, no aspect: the height stays 0 and fails below.
    h = s.pvxpixW > 0 ? double(s.pvxpixH) / double(s.pvxpixW) * w : 0.0;
    // A width near the largest double can make it overflow: read it as 0 too.
    if (!std::isfinite(h)) h = 0.0;
  }

  // Worked out afresh from the chosen medium; the flag in the snapshot counts only when there is
  // no picture.
  v.isCanvas = s.mediaChosen() && isCanvasName(s.mediaName);
  logLine(log, v.isCanvas ? QStringLiteral("It's a canvas") : QStringLiteral("Not a canvas"));

  if (v.isCanvas) {
    v.rounded = true;
    logLine(log, QStringLiteral("Wide=") + str(w));
    logLine(log, QStringLiteral("High=") + str(h));
    // A side within the limit is never rounded up past it: the next check
    // would refuse the size the program wrote itself.
    auto withinLimit = [&](double side) {
      Rounding r = canvasRound(side, s.Metric);
      // With a limit of 48, a side of 47.6 would become 50, so it drops to 45 instead. The
      // remainder stays 2.6, measured from the lower value either way.
      if (r.up && side <= limit.value && r.rounded() > limit.value) r.up = false;
      return r;
    };
    const Rounding rw = withinLimit(w);
    const Rounding rh = withinLimit(h);
    v.remainderX = rw.remainder;
    v.remainderY = rh.remainder;
    if (s.Metric) {
      logLine(log, (rw.up ? QStringLiteral("netw=") : QStringLiteral("netw =")) + str(rw.rounded()));
      logLine(log, QStringLiteral("High=") + str(h));
      logLine(log, QStringLiteral("Remainder=") + str(rh.remainder));
      logLine(log, (rh.up ? QStringLiteral("neth=") : QStringLiteral("neth =")) + str(rh.rounded()));
    }
    v.widthText = str(rw.rounded());
    v.heightText = str(rh.rounded());
    logLine(log, QStringLiteral("Rounded=") + v.widthText + QStringLiteral(" x ") + v.heightText);
    if (s.Metric)
      logLine(log,
              QStringLiteral("Height set to ") + v.heightText + QStringLiteral(" on PVXchecksize line 111 "));
  }

  // The order sends the sides as the fields show them: a side shown as 0
  // is no print, whatever the aspect made of it for the checks below.
  const double shownWidth = v.rounded ? printfields::number(v.widthText) : w;
  const double shownHeight =
      v.rounded ? printfields::number(v.heightText) : printfields::number(s.heightText);

  if (s.panelVisible) {
    // A square sets neither flag, so all four range tests below run for it. A landscape artwork
    // has only its height held to the limit and only its width to the smallest side; portrait is
    // the reverse.
    const bool landscape = s.picture.width() > s.picture.height();
    const bool portrait = s.picture.height() > s.picture.width();
    const double smallest = sizelimits::smallestSide(s.Metric);
    // Each failure overwrites the reason, so the last one is reported, while the two range flags
    // keep every field that failed.
    auto fail = [&](Reason r, const QString& line, bool& inRange) {
      v.reason = r;
      inRange = false;
      if (!line.isEmpty()) logLine(log, line);
    };
    if (!landscape && w > limit.value) fail(Reason::TooWide, QStringLiteral("Too wide"), v.widthInRange);
    if (!portrait && w < smallest) fail(Reason::TooSmall, QStringLiteral("Too small"), v.widthInRange);
    if (!portrait && h > limit.value) fail(Reason::TooTall, QStringLiteral("Too tall"), v.heightInRange);
    if (!landscape && h < smallest) fail(Reason::TooSmall, QStringLiteral("Too small"), v.heightInRange);
    // Refused without a line of its own: the log has one per limit check.
    if (!(shownWidth > 0)) fail(Reason::TooSmall, QString(), v.widthInRange);
    // For a landscape artwork the smallest-side test skips the height, so a height of 0 is caught
    // only here; the line above does the same for a portrait's width.
    if (!(shownHeight > 0)) fail(Reason::TooSmall, QString(), v.heightInRange);
  }

  // Measured on the width as typed, even when a canvas width has just been rounded.
  v.resolution = quality::outputResolution(s.pvxpixW, s.widthText, s.Metric);
  const bool resolutionOk = quality::accepted(v.resolution);
  // Replaces a size reason found above, and is set with the panel hidden too, although the button
  // is then kept.
  if (!resolutionOk) v.reason = Reason::ResolutionIssue;

  if (s.panelVisible) {
    if (v.widthInRange && v.heightInRange && resolutionOk) {
      // The medium is asked for last, so NoMediaSelected appears only once sizes and resolution
      // have passed.
      if (!s.mediaChosen()) {
        v.reason = Reason::NoMediaSelected;
        v.button = Button::Disable;
      } else {
        logLine(log, QStringLiteral("Enabled by PVXchecksize Paint due to media and valid sizes"));
        v.button = Button::Enable;
      }
    } else {
      v.button = Button::Disable;
      logLine(log, QStringLiteral("Disabled by PVXchecksize  due to out of range"));
    }
  }
  logLine(log, QStringLiteral("CR fired by PVXcheckSize"));
  return v;
}

}  // namespace sizecheck
