#pragma once
#include <QString>

// Numbers in texts, the same in every locale: a point is the one decimal
// separator, and the user's locale is never asked.
namespace NumberText {

// The leading number of a text, as the framework's Val reads it:
// - leading blanks (space, tab, line breaks) are skipped;
// - an optional sign, digits with at most one point, and an optional
//   exponent ("e" or "E", optional sign, at least one digit): "1e3" is 1000,
//   "2e" is 2;
// - "&h", "&o" and "&b" (any letter case) start a hexadecimal, octal or
//   binary whole number: "&hFF" is 255;
// - the number ends at the first character that cannot continue it, so a
//   comma ends it ("1,5" is 1);
// - a text without a number, the empty text included, reads as 0, and so
//   does a number too large for a double ("1e999"): callers never meet an
//   infinity or NaN.
double Val(const QString& text);

// A number the user typed where a decimal comma is common (sizes, costs): a
// comma not preceded by a point is read as the decimal point, then Val
// ("29,7" is 29.7, "1.5,2" is 1.5).
double ValDecimalComma(const QString& text);

// A number written by a fixed pattern, with a point as decimal separator:
// - "#" is a digit shown only where the value has one; "0" a digit always
//   shown. All integer digits are shown however few the pattern has, and a
//   value below 1 shows no integer digit unless the pattern has a "0" there:
//   Format(0.8, "####.0") is ".8".
// - after the ".", each "0" is a decimal always shown and each "#" one shown
//   only when it is not a trailing zero; the value is rounded to that many
//   decimals, half away from zero on the binary value ("-0.0###" gives
//   "300.0" for 300 and "2.5" for 2.5). A pattern with a "." always shows it.
// - "," in the integer part groups thousands with ",": "#,##0.00".
// - "%" anywhere multiplies by 100 and stands where it is written: "-0%".
// - a minus sign is shown for a negative value that does not round to 0: in
//   place of a "-" of the pattern, else in front. A "+" shows the sign of
//   every value. Any other character is copied as it stands.
// Not-a-number and infinities are written "nan", "inf" and "-inf".
QString Format(double value, const QString& pattern);

// The default text form of a number with no pattern: the shortest text that
// Val reads back as the same value ("300", "0.1", "1e+20").
QString Str(double value);

// The shortest decimal text that reads back as the same double, laid out in
// plain notation with a point: never an exponent, and at least minDecimals
// decimals (406.4, 0.0000001, 1000000000000000000000.0 with one). Negative
// zero is written as zero. Not-a-number and infinities as Format writes them.
QString ShortestPlain(double value, int minDecimals);

}  // namespace NumberText
