/*
 * Checks, table by table, how numbers are turned into text and back while the process runs under a
 * locale that writes a decimal comma. Val() reads a number from the start of a text, Format()
 * writes one by a pattern, and Str() and ShortestPlain() write one without a pattern; several
 * tests feed the written text back to Val(). The currency symbol is the counterpart, as it has to
 * follow the locale. The environment variable must be set before the application object exists,
 * which is why a static initialiser does it.
 */
#include <QApplication>
#include <QtTest>
#include <cmath>
#include <limits>

#include "platform/LocaleInfo.h"
#include "platform/NumberText.h"
#include "support/TestEnv.h"

// The whole program runs in a German locale (decimal comma, euro), set before
// the application object reads it: numbers must not notice, the currency
// symbol must.
static const bool g_germanLocale = qputenv("LC_ALL", "de_DE.UTF-8");

using NumberText::Format;
using NumberText::Str;
using NumberText::Val;

class TestNumberText : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // False here means that the environment could not be changed, and the locale checks would then
    // mean nothing.
    QVERIFY(g_germanLocale);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The system locale comes from the environment and QLocale() from the default set above. Both
    // must use a comma, or the tests could pass without showing that numbers ignore the locale.
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
  }

  // Val() takes the longest number at the start of the text and ignores the rest. If no number can
  // be read there, the result is 0 and not an error.
  void leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // clang-format off
    QTest::newRow("empty")               << ""          << 0.0;
    QTest::newRow("letters")             << "abc"       << 0.0;
    QTest::newRow("unit after")          << "12.5cm"    << 12.5;
    QTest::newRow("negative")            << "-3"        << -3.0;
    QTest::newRow("plus")                << "+5"        << 5.0;
    QTest::newRow("no integer digits")   << ".8"        << 0.8;
    QTest::newRow("negative fraction")   << "-.5"       << -0.5;
    QTest::newRow("trailing point")      << "3."        << 3.0;
    QTest::newRow("point only")          << "."         << 0.0;
    QTest::newRow("sign only")           << "-"         << 0.0;
    // Blanks are skipped before the sign but not after it, so no digit follows the minus and the
    // result is 0.
    QTest::newRow("blank after sign")    << "- 5"       << 0.0;
    QTest::newRow("leading blanks")      << "  42"      << 42.0;
    QTest::newRow("leading tab")         << "\t7x"      << 7.0;
    QTest::newRow("leading zeros")       << "007"       << 7.0;
    // The comma is no decimal sign even in this locale: reading stops at it and gives 1.
    QTest::newRow("comma ends it")       << "1,5"       << 1.0;
    QTest::newRow("second point ends")   << "1.2.3"     << 1.2;
    QTest::newRow("blank ends it")       << "12 34"     << 12.0;
    QTest::newRow("exponent")            << "1e3"       << 1000.0;
    QTest::newRow("negative exponent")   << "1E-2"      << 0.01;
    // An "e" without digits after it does not belong to the number, so the 2 before it still
    // counts.
    QTest::newRow("exponent no digits")  << "2e"        << 2.0;
    QTest::newRow("exponent sign only")  << "2e+"       << 2.0;
    QTest::newRow("exponent then text")  << "2.5e2px"   << 250.0;
    // The digits after the prefix are read in its base: FF is 15 * 16 + 15 = 255, octal 17 is 8 +
    // 7 = 15, and binary 101 is 4 + 1 = 5.
    QTest::newRow("hexadecimal")         << "&hFF"      << 255.0;
    QTest::newRow("hexadecimal lower")   << "&h1f"      << 31.0;
    QTest::newRow("octal")               << "&o17"      << 15.0;
    QTest::newRow("binary")              << "&b101"     << 5.0;
    QTest::newRow("unknown radix")       << "&x1"       << 0.0;
    QTest::newRow("radix no digits")     << "&h"        << 0.0;
    // Reading takes the 0 and stops at the x; only the & prefixes change the base.
    QTest::newRow("C hex is not read")   << "0x1A"      << 0.0;
    // A value too large for a double becomes 0, not infinity, so callers always get a finite
    // number from such input.
    QTest::newRow("overflow")            << "1e999"     << 0.0;
    QTest::newRow("negative overflow")   << "-1e999"    << 0.0;
    QTest::newRow("underflow")           << "1e-400"    << 0.0;
    QTest::newRow("infinity word")       << "Infinity"  << 0.0;
    QTest::newRow("nan word")            << "nan"       << 0.0;
    // This is a decimal digit in Unicode, but only ASCII digits count.
    QTest::newRow("arabic-indic digit")  << "\u0663"    << 0.0;
    // The point is passed over with no decimals behind it, and the "j" ends the number.
    QTest::newRow("width tag digits")    << "420.jpg"   << 420.0;
    QTest::newRow("long fraction")       << "0.1234567890123" << 0.1234567890123;
    // clang-format on
  }
  void leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    const double v = Val(text);
    // Checked on its own so that an infinity or a NaN fails with a clear message.
    QVERIFY(std::isfinite(v));
    QCOMPARE(v, value);
  }

  // In a pattern, 0 stands for a digit that is always written and # for one written only when
  // needed. The number of places before the point is a minimum, while the places after it set the
  // rounding.
  void patterns_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    // Size fields: centimetres and inches.
    QTest::newRow("cm below 1")          << 0.8        << "####.0"    << ".8";
    // With only # before the point, a zero integer part is left out altogether.
    QTest::newRow("cm zero")             << 0.0        << "####.0"    << ".0";
    QTest::newRow("cm rounded")          << 12.34      << "####.0"    << "12.3";
    // 12.25 is exact in binary, so this is a true tie, and it goes away from zero to 12.3.
    QTest::newRow("cm tie away from 0")  << 12.25      << "####.0"    << "12.3";
    // Four places before the point do not cut a longer number: all six integer digits are written.
    QTest::newRow("cm more digits")      << 123456.78  << "####.0"    << "123456.8";
    QTest::newRow("cm negative")         << -2.5       << "####.0"    << "-2.5";
    // Once the value has rounded to zero the minus sign is dropped too.
    QTest::newRow("cm rounds to zero")   << -0.04      << "####.0"    << ".0";
    QTest::newRow("inch")                << 1.5        << "###.000"   << "1.500";
    QTest::newRow("inch below 1")        << 0.3937     << "###.000"   << ".394";
    // Money and factors.
    QTest::newRow("tie up")              << 0.125      << "###.00"    << ".13";
    // The double nearest to 2.675 lies slightly below it, so this is no tie and it rounds down,
    // unlike the exact 0.125 above.
    QTest::newRow("binary below tie")    << 2.675      << "###.00"    << "2.67";
    QTest::newRow("zero with 0")         << 0.0        << "0.00"      << "0.00";
    QTest::newRow("pi")                  << 3.14159    << "0.00"      << "3.14";
    // The comma in the pattern asks for groups of three, and the output uses a comma and a point
    // whatever the locale.
    QTest::newRow("grouped")             << 1234567.891 << "#,##0.00" << "1,234,567.89";
    QTest::newRow("grouped small")       << 0.5        << "#,##0.00"  << "0.50";
    QTest::newRow("grouped negative")    << -1234.5    << "#,##0.00"  << "-1,234.50";
    QTest::newRow("grouped three")       << 999.0      << "#,##0"     << "999";
    // The dollar sign is copied from the pattern; the locale's currency plays no part.
    QTest::newRow("currency literal")    << 1234.5     << "$#,##0.00" << "$1,234.50";
    QTest::newRow("eight decimals")      << 0.12345678 << "##.00000000" << ".12345678";
    // Whole numbers.
    QTest::newRow("width tag")           << 7.0        << "000"       << "007";
    QTest::newRow("width tag wide")      << 1234.0     << "000"       << "1234";
    QTest::newRow("width tag rounds")    << 420.4      << "000"       << "420";
    QTest::newRow("two digits")          << 5.0        << "00"        << "05";
    // A lone # has no digit that must be written, so zero gives an empty text.
    QTest::newRow("hash zero")           << 0.0        << "#"         << "";
    QTest::newRow("hash rounds")         << 7.6        << "#"         << "8";
    QTest::newRow("six hashes")          << 42.0       << "######"    << "42";
    QTest::newRow("zero pattern")        << 0.4        << "0"         << "0";
    // Rounding half to even would give 2 here; the tie goes away from zero instead.
    QTest::newRow("zero pattern tie")    << 2.5        << "0"         << "3";
    QTest::newRow("no decimals negative") << -7.0      << "###"       << "-7";
    // The JSON number form: at least one decimal, at most fifteen.
    QTest::newRow("json whole")          << 300.0      << "-0.0##############" << "300.0";
    QTest::newRow("json half")           << 2.5        << "-0.0##############" << "2.5";
    // The minus in this pattern adds no sign to positive values and no second one to negative
    // values.
    QTest::newRow("json negative")       << -0.1       << "-0.0##############" << "-0.1";
    QTest::newRow("json third")          << 1.0 / 3.0  << "-0.0##############" << "0.333333333333333";
    QTest::newRow("json large")          << 1e20       << "-0.0##############" << "100000000000000000000.0";
    // The first non-zero digit lies beyond the fifteenth decimal, so only the one required decimal
    // remains.
    QTest::newRow("json tiny")           << 1e-20      << "-0.0##############" << "0.0";
    // Percentages.
    QTest::newRow("percent")             << 0.456      << "-0%"       << "46%";
    // The percent sign multiplies by 100 before rounding: 0.456 becomes 45.6 and is written as
    // 46%.
    QTest::newRow("percent whole")       << 1.0        << "-0%"       << "100%";
    QTest::newRow("percent negative")    << -0.5       << "-0%"       << "-50%";
    // Signs, escapes, odd values.
    QTest::newRow("plus positive")       << 5.0        << "+0.0"      << "+5.0";
    QTest::newRow("plus negative")       << -5.0       << "+0.0"      << "-5.0";
    // The pattern is \#0 once C++ has read the literal: the backslash makes the # plain text, and
    // the 0 then writes the 12.
    QTest::newRow("escaped hash")        << 12.0       << "\\#0"      << "#12";
    QTest::newRow("empty pattern")       << 2.5        << ""          << "2.5";
    // NaN and infinities bypass the pattern and come out as words.
    QTest::newRow("not a number")        << nan        << "####.0"    << "nan";
    QTest::newRow("infinity")            << -inf       << "####.0"    << "-inf";
    // clang-format on
  }
  void patterns() {
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(Format(value, pattern), text);
  }

  // Every formatted size reads back to its rounded value.
  void formatThenVal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("readBack");
    // 0.84 is written as ".8", so Val() must accept a number without its leading zero.
    QTest::newRow("cm") << 0.84 << "####.0" << 0.8;
    QTest::newRow("inch") << 39.37008 << "###.000" << 39.370;
    QTest::newRow("json") << 1234.5678 << "-0.0##############" << 1234.5678;
  }
  void formatThenVal() {
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(double, readBack);
    QCOMPARE(Val(Format(value, pattern)), readBack);
  }

  void defaultText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 300.0 << "300";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("negative") << -2.5 << "-2.5";
    // Str() may switch to an exponent for large and small values, which ShortestPlain() below must
    // not do.
    QTest::newRow("large") << 1e20 << "1e+20";
    QTest::newRow("third") << 1.0 / 3.0 << "0.3333333333333333";
    QTest::newRow("small") << 1e-7 << "1e-07";
  }
  void defaultText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Str(value), text);
    // The text must also be readable by Val(), including the exponent forms "1e+20" and "1e-07".
    QCOMPARE(Val(Str(value)), value);
  }

  // The shortest digits that read back, laid out plainly, in the German
  // locale too: a point, never an exponent, at least the decimals asked for.
  void shortestPlain_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("no decimals asked") << 300.0 << 0 << "300";
    QTest::newRow("one decimal asked") << 300.0 << 1 << "300.0";
    QTest::newRow("three asked") << 2.5 << 3 << "2.500";
    // The count is a minimum and not a rounding: asked for 0 decimals, 406.4 keeps its 4, while
    // 2.5 with 3 is filled up to 2.500.
    QTest::newRow("more than asked") << 406.4 << 0 << "406.4";
    QTest::newRow("small") << 1e-7 << 1 << "0.0000001";
    QTest::newRow("large") << 1e20 << 1 << "100000000000000000000.0";
    QTest::newRow("digits then zeros") << 1.5e3 << 1 << "1500.0";
    QTest::newRow("negative") << -0.25 << 1 << "-0.25";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1 << "nan";
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << 1 << "-inf";
  }
  void shortestPlain() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(NumberText::ShortestPlain(value, decimals), text);
    // Val() reads the words "nan" and "-inf" as 0, so only finite values can make the round trip.
    if (std::isfinite(value)) QCOMPARE(Val(text), value);
  }

  void currencySymbol_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("germany") << "de_DE"
                             << "€";
    QTest::newRow("united states") << "en_US"
                                   << "$";
    QTest::newRow("united kingdom") << "en_GB"
                                    << "£";
    QTest::newRow("netherlands") << "nl_NL"
                                 << "€";
    QTest::newRow("C") << "C"
                       << "";
  }
  void currencySymbol() {
    QFETCH(QString, locale);
    QFETCH(QString, symbol);
    QCOMPARE(LocaleInfo::currencySymbol(QLocale(locale)), symbol);
  }

  // The current locale is the one the environment names, not the default
  // that code may have set.
  void currentLocaleSymbol() {
    // The default is deliberately set to a locale with another symbol; a euro in the next line can
    // then only come from the environment.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(LocaleInfo::currencySymbol(), QStringLiteral("€"));
    // Puts back the default from initTestCase(), which is shared by the whole process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
};

TESSIVO_TEST_MAIN(TestNumberText, QApplication)
#include "tst_numbertext.moc"
