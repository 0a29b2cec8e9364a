#pragma once
#include "app/Strings.h"
#include "platform/PopupMenu.h"

// The five area units of a cost value, each row tagged with its unit code.
// The codes skip 4, so a row's index is never its code.
inline void addCostUnitRows(PopupMenu& menu) {
  static const struct {
    const char* key;
    int code;
  } units[] = {
      {"Strings.SquareMM", 1},    {"Strings.SquareCM", 2},   {"Strings.SquareInch", 3},
      {"Strings.SquareMeter", 5}, {"Strings.SquareFeet", 6},
  };
  for (const auto& u : units) menu.AddRow(Strings::text(QString::fromLatin1(u.key)), u.code);
}
