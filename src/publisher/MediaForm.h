#pragma once
#include <QString>
#include <optional>

#include "platform/StringTable.h"

// What the media pricing form shows for the row chosen in the publisher's
// media pop-up: a stored medium (it can be updated or removed) or the last
// row, which starts a new medium (it can be added).
namespace mediaform {

enum class Mode { Existing, New };

// Everything the form's controls take for one choice. Optional members leave
// their control as it is.
struct View {
  Mode mode = Mode::New;
  QString idCaption;  // caption of the identifier field
  bool idReadOnly = false;
  QString idCue;  // grey hint of the empty identifier field
  QString idText;
  QString costValue;
  QString fixedCostValue;
  std::optional<int> costUnitRow;  // row of the cost-unit pop-up to choose
  QString factor;
  std::optional<bool> premium;
  std::optional<bool> available;
  bool updateEnabled = false;
  bool addEnabled = false;
  bool removeEnabled = false;
  QString logLine;  // written to the debug log when not empty
};

// The form for a new medium; cue is the hint of the empty name field. The
// check boxes keep what they show.
View newMedium(const QString& cue);

// The form for the medium in row `row` of the publisher's media table.
View existingMedium(const StringTable& media, int row);

// The form for a choice in the media pop-up of rowCount rows, whose last row
// starts a new medium whatever its text. Nothing for no row, or for a row
// that the table does not hold.
std::optional<View> forChoice(int index, int rowCount, const StringTable& media, const QString& cue);

// The cost-unit pop-up's row for a stored unit code as text ("1", "2", "3",
// "5", "6"); nothing for any other text.
std::optional<int> costUnitRow(const QString& storedCode);

// A stored cost shown with the precision of its unit, so a small price per
// square millimetre keeps its digits, but with no more decimals than the
// value needs (two at least), so the narrow field has room for its whole
// number; a cost with no known unit shows every digit it has.
QString costText(const QString& storedCost, const QString& storedCode);

// A stored fixed cost: an amount of money, two decimals.
QString fixedCostText(const QString& storedCost);

}  // namespace mediaform
