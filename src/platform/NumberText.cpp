/*
 * Turns text into doubles and doubles into text without consulting the user's locale. Reading
 * copies the leading number into an ASCII buffer and converts that with std::from_chars; the
 * decimal-comma variant first rewrites one comma and then takes the same path. Pattern output
 * parses the pattern into literal text around a digit body, rounds the magnitude, trims or pads
 * its digits, and settles the sign last. The two pattern-free writers start from the shortest
 * digits that read back as the same value. Calls share no state.
 */
#include "platform/NumberText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace NumberText {

namespace {

// ASCII digits only: QChar::isDigit also accepts other scripts' digits, which the cast to char in
// Val would mangle.
bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// 99 lies above every base used here, so any other character ends the number, as does a digit too
// large for the base.
int digitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'z') return u - 'a' + 10;
  if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
  return 99;
}

// "&h1F", "&o17", "&b101": whole numbers in another base.
double radixNumber(const QString& text, int i, int base) {
  // A double cannot wrap around on long input; it loses low digits instead, and an infinity
  // becomes 0. "&h1F" goes 1, then 1 * 16 + 15 = 31.
  double value = 0;
  for (; i < text.size(); ++i) {
    const int d = digitValue(text[i]);
    if (d >= base) break;
    value = value * base + d;
  }
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace

double ValDecimalComma(const QString& text) {
  QString t = text;
  const qsizetype comma = t.indexOf(QLatin1Char(','));
  // Only the first comma changes, and it is never taken as a thousands separator: "1,234.5"
  // becomes "1.234.5", which Val reads as 1.234.
  if (comma >= 0 && !t.left(comma).contains(QLatin1Char('.'))) t[comma] = QLatin1Char('.');
  return Val(t);
}

double Val(const QString& text) {
  int i = 0;
  const int n = int(text.size());
  while (i < n && isBlank(text[i])) ++i;

  if (i + 1 < n && text[i] == QLatin1Char('&')) {
    const QChar r = text[i + 1].toLower();
    if (r == QLatin1Char('h')) return radixNumber(text, i + 2, 16);
    if (r == QLatin1Char('o')) return radixNumber(text, i + 2, 8);
    if (r == QLatin1Char('b')) return radixNumber(text, i + 2, 2);
    return 0;
  }

  // Copy out the longest leading number as plain ASCII.
  std::string number;
  // The sign stays out of the buffer because std::from_chars refuses a leading plus.
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "." read
  // as 0.
  int digits = 0;
  while (i < n && isDigit(text[i])) {
    number += char(text[i].unicode());
    ++digits;
    ++i;
  }
  if (i < n && text[i] == QLatin1Char('.')) {
    number += '.';
    ++i;
    while (i < n && isDigit(text[i])) {
      number += char(text[i].unicode());
      ++digits;
      ++i;
    }
  }
  if (digits == 0) return 0;
  if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    // The exponent is gathered apart and joined only once it has a digit, so "2e+" still reads as
    // 2.
    int j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) {
      exponent += char(text[j].unicode());
      ++j;
    }
    const int firstDigit = j;
    while (j < n && isDigit(text[j])) {
      exponent += char(text[j].unicode());
      ++j;
    }
    if (j > firstDigit) number += exponent;
  }

  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

namespace {

// For "#,##0.0#": minInt 1, grouping and point set, minFrac 1, maxFrac 2. An integer "#" leaves no
// count, since integer digits are never cut. Without a body the whole pattern sits in prefix.
struct Pattern {
  QString prefix, suffix;  // literal text, with the sign place marked
  int minInt = 0;
  bool grouping = false;
  bool point = false;
  int minFrac = 0, maxFrac = 0;
  bool percent = false;
  bool hasBody = false;
};

bool isBodyChar(QChar c) {
  return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Sign places are kept as U+0001 (minus only) and U+0002 (plus or minus).
constexpr char16_t kMinusPlace = 1;
constexpr char16_t kSignPlace = 2;

// signPlaced carries over from prefix to suffix, so only the first unescaped sign becomes a place
// and later ones are copied. A backslash makes the next character plain text, so an escaped "%"
// does not scale the value.
QString literal(const QString& part, Pattern& p, bool& signPlaced) {
  QString out;
  for (int i = 0; i < part.size(); ++i) {
    const QChar c = part[i];
    if (c == QLatin1Char('\\') && i + 1 < part.size()) {
      out += part[++i];
    } else if (c == QLatin1Char('%')) {
      p.percent = true;
      out += c;
    } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !signPlaced) {
      signPlaced = true;
      out += QChar(c == QLatin1Char('-') ? kMinusPlace : kSignPlace);
    } else {
      out += c;
    }
  }
  return out;
}

Pattern parse(const QString& pattern) {
  Pattern p;
  // The number body: the first run of "#0,." holding a digit place, outside
  // escapes.
  int start = -1, end = -1;
  for (int i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == QLatin1Char('\\')) {
      ++i;
      continue;
    }
    if (!isBodyChar(pattern[i])) continue;
    int j = i;
    bool digitPlace = false;
    while (j < pattern.size() && isBodyChar(pattern[j])) {
      digitPlace = digitPlace || pattern[j] == QLatin1Char('#') || pattern[j] == QLatin1Char('0');
      ++j;
    }
    if (digitPlace) {
      start = i;
      end = j;
      break;
    }
    // A run of only points and commas stays literal: in "No. 0" the point belongs to the prefix.
    // The loop's own increment then moves past the run.
    i = j - 1;
  }
  bool signPlaced = false;
  if (start < 0) {
    p.prefix = literal(pattern, p, signPlaced);
    return p;
  }
  p.hasBody = true;
  p.prefix = literal(pattern.left(start), p, signPlaced);
  // Digit places after the body are plain text: "0 x 0" writes 5 as "5 x 0".
  p.suffix = literal(pattern.mid(end), p, signPlaced);
  bool inFraction = false;
  for (int i = start; i < end; ++i) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('.')) {
      // A second point is dropped, as is a comma after the first one; neither reaches the output.
      if (inFraction) continue;
      inFraction = true;
      p.point = true;
    } else if (c == QLatin1Char(',')) {
      if (!inFraction) p.grouping = true;
    } else if (!inFraction) {
      if (c == QLatin1Char('0')) ++p.minInt;
    } else {
      ++p.maxFrac;
      if (c == QLatin1Char('0')) p.minFrac = p.maxFrac;  // a "0" after a "#" keeps those before it
    }
  }
  return p;
}

// A comma goes in where a multiple of three digits remains: "1234567" gets one before the 2 and
// one before the 5.
QString group(const QString& digits) {
  QString out;
  const int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += digits[i];
  }
  return out;
}

QString placeSign(QString text, bool negative) {
  QString out;
  for (const QChar c : text) {
    if (c.unicode() == kMinusPlace) {
      if (negative) out += QLatin1Char('-');
    } else if (c.unicode() == kSignPlace) {
      out += negative ? QLatin1Char('-') : QLatin1Char('+');
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

QString Format(double value, const QString& pattern) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  if (pattern.isEmpty()) return Str(value);
  const Pattern p = parse(pattern);
  const bool hadSignPlace = p.prefix.contains(QChar(kMinusPlace)) || p.prefix.contains(QChar(kSignPlace)) ||
                            p.suffix.contains(QChar(kMinusPlace)) || p.suffix.contains(QChar(kSignPlace));
  // With no digit place the value itself is not written; it only decides the sign.
  if (!p.hasBody) return placeSign(p.prefix, value < 0);

  const double scaled = std::fabs(p.percent ? value * 100.0 : value);
  // QString::number is locale-free and rounds half away from zero.
  const QString fixed = QString::number(scaled, 'f', p.maxFrac);
  const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
  QString whole = dot < 0 ? fixed : fixed.left(dot);
  // Decimals are rounded to maxFrac, then zeros are trimmed down to minFrac: 2.5 by "0.0##" goes
  // from "500" to "5".
  QString fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
  while (fraction.size() > p.minFrac && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);

  // Tested on the rounded digits, so that -0.04 by "0.0" gives "0.0" without a minus.
  bool zero = true;
  for (const QChar c : whole + fraction)
    if (c != QLatin1Char('0')) zero = false;
  const bool negative = value < 0 && !zero;

  // A pattern without an integer "0" drops the lone zero, so 0 by "#" gives an empty text.
  if (whole == QLatin1String("0") && p.minInt == 0) whole.clear();
  while (whole.size() < p.minInt) whole.prepend(QLatin1Char('0'));
  // Grouping follows the padding so that added zeros are grouped too: 5 by "0,000" gives "0,005".
  if (p.grouping) whole = group(whole);

  QString number = whole;
  if (p.point) number += QLatin1Char('.') + fraction;
  QString text = placeSign(p.prefix, negative) + number + placeSign(p.suffix, negative);
  // The fallback minus precedes the prefix as well: -5 by "$0" gives "-$5".
  if (negative && !hadSignPlace) text.prepend(QLatin1Char('-'));
  return text;
}

QString ShortestPlain(double value, int minDecimals) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  // The shortest round-trip digits come as d.ddde±x; only their layout changes.
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  if (error != std::errc()) return QStringLiteral("nan");
  const std::string_view text(buffer, size_t(end - buffer));
  const size_t e = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  const std::string_view exponentText = text.substr(e + 1);
  // std::from_chars takes a minus but no plus, so the plus is stepped over.
  const char* from = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
  std::from_chars(from, exponentText.data() + exponentText.size(), exponent);

  // 406.4 arrives as "4.064e+02": digits "4064", point 3, hence "406" and "4". For 0.0012, digits
  // "12" and point -2 put two zeros ahead of the digits in the fraction.
  const int point = exponent + 1;  // digits before the point
  const int n = int(digits.size());
  std::string whole, fraction;
  if (point <= 0) {
    whole = "0";
    fraction = std::string(size_t(-point), '0') + digits;
  } else if (point >= n) {
    whole = digits + std::string(size_t(point - n), '0');
  } else {
    whole = digits.substr(0, size_t(point));
    fraction = digits.substr(size_t(point));
  }
  // Only pads, never cuts digits; a negative minDecimals counts as 0.
  if (fraction.size() < size_t(std::max(minDecimals, 0))) fraction.resize(size_t(minDecimals), '0');
  std::string out = value < 0 ? "-" : "";
  out += whole;
  if (!fraction.empty()) out += '.' + fraction;
  return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString Str(double value) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  // QString::number ignores the locale, and Val can read the exponent form it may choose.
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace NumberText
