#include "app/Strings.h"

#include <QHash>
#include <utility>
#include <vector>

namespace {
const std::vector<std::pair<const char*, const char*>>& table() {
  static const std::vector<std::pair<const char*, const char*>> t = {
      {"Strings.OneAtTheTime", "You cannot have more than one copy of PVX running on one computer!"},
      {"Strings.Selection", "Selection"},
      {"Strings.WallArt", "Wall Art"},
      {"Strings.Preferences", "Preferences"},
      {"Strings.Default", "Default"},
      // Preferences page: business, PIN and upload form.
      {"Strings.FileName", "File Name"},
      {"Strings.Category", "Category"},
      {"Strings.Artist", "Artist"},
      {"Strings.importCSV", "Import CSV"},
      {"Strings.processBatch", "Process List"},
      {"Strings.login", "Log in"},
      {"Strings.Title", "Title"},
      {"Strings.Tags", "Keywords"},
      {"Strings.PinCode", "PIN Code"},
      {"Strings.Automatic", "Automatic"},
      {"Strings.Manual", "Manual"},
      {"Strings.Lingo", "English"},
      {"Strings.Batch", "Batch (CSV)"},
      {"Strings.CostsValue", "Costs Value"},
      {"Strings.LimitedEdition", "Limited Edition"},
      {"Strings.SquareMM", "Square mm"},
      {"Strings.SquareCM", "Square cm"},
      {"Strings.SquareInch", "Square Inch"},
      {"Strings.SquareFeet", "Square Feet"},
      {"Strings.SquareMeter", "Square Meter"},
      {"Strings.DetectColors", "Detect Colors"},
      {"Strings.Units", "Units"},
      {"Strings.Method_", "Method"},
      {"Strings.enterKeys", "Enter keywords, separated by comma's"},
      {"Strings.Business", "Business"},
      {"Strings.PinCodeHint", "Enter a PIN code to restrict access to preferences tab"},
      {"Strings.EnterAName", "Enter a name"},
      {"Strings.EnterTitleArtwork", "Enter the Artwork Title"},
  };
  return t;
}
}  // namespace

namespace Strings {
QString text(const QString& key) {
  for (const auto& [k, v] : table())
    if (key == QLatin1String(k)) return QString::fromUtf8(v);
  return QString();
}
bool contains(const QString& key) {
  for (const auto& entry : table())
    if (key == QLatin1String(entry.first)) return true;
  return false;
}
QStringList keys() {
  QStringList out;
  for (const auto& entry : table()) out << QString::fromLatin1(entry.first);
  return out;
}
}  // namespace Strings
