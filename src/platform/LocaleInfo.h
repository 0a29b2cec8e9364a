#pragma once
#include <QLocale>
#include <QString>

// Facts of the user's locale that the program asks for. Only the currency
// symbol is read; numbers never go through the locale (see NumberText).
namespace LocaleInfo {

// The currency symbol of the current locale, e.g. "€", "$" or "£"; empty
// when the locale has none (the C locale).
QString currencySymbol();
QString currencySymbol(const QLocale& locale);

}  // namespace LocaleInfo
