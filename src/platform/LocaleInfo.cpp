/*
 * Reads the currency symbol through QLocale, from the system locale by default.
 */
#include "platform/LocaleInfo.h"

namespace LocaleInfo {

QString currencySymbol() {
  return currencySymbol(QLocale::system());
}

QString currencySymbol(const QLocale& locale) {
  return locale.currencySymbol(QLocale::CurrencySymbol);
}

}  // namespace LocaleInfo
