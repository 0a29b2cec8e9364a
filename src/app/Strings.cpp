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
      {"Strings.Search", "Search"},
      {"Strings.Category", "Category"},
      {"Strings.Artist", "Artist"},
      {"Strings.Orientation", "Orientation"},
      {"Strings.Publishers", "Publishers"},
      {"Strings.All", "All"},
      {"Strings.Square", "Square"},
      {"Strings.Horizontal", "Horizontal"},
      {"Strings.Vertical", "Vertical"},
      {"Strings.itemsPerPage", "Items per page"},
      {"Strings.Submit", "Submit"},
      {"Strings.Favorites", "Favorites"},
      {"Strings.Show_", "Show"},
      {"Strings.AddNew", "Add New"},
      {"Strings.PrinterName", "Printer"},
      {"Strings.PaperName", "Paper"},
      {"Strings.Edge", "Edge"},
      {"Strings.Mirror", "Mirror"},
      {"Strings.SaveAs", "Save As"},
      {"Strings.EdgeNone", "None"},
      {"Strings.CustomColor", "Color"},
      {"Strings.PlacePVXorder", "Place PVX order"},
      {"Strings.Profile", "Profile"},
      {"Strings.White", "White"},
      {"Strings.userName", "User name"},
      {"Strings.passWord", "Password"},
      {"Strings.login", "Log in"},
      {"Strings.Price", "Price"},
      {"Strings.Quality", "Quality"},
      {"Strings.Proof", "Proof"},
      {"Strings.Import", "Import"},
      {"Strings.Delete", "Delete"},
      {"Strings.Output", "Output"},
      {"Strings.Rooms", "Rooms"},
      {"Strings.AdjustScale", "Adjust"},
      {"Strings.Art", "Art"},
      {"Strings.SelectRoom", "Select:"},
      {"Strings.Scale", "Scale"},
      {"Strings.Edit_", "Edit"},
      // Preferences page: pricing, rates and the System group.
      {"Strings.Remove_", "Remove"},
      {"Strings.PublisherName_", "Publisher Name"},
      {"Strings.Currency_", "Currency"},
      {"Strings.jobHold", "Print Immediately"},
      {"Strings.PSP", "Print Service Provider"},
      {"Strings.Open_", "Open"},
      {"Strings.Embedded", "Meta Tags"},
      {"Strings.ShowTags", "Check"},
      {"Strings.Title", "Title"},
      {"Strings.ArtThumbnails", "Thumbnails"},
      {"Strings.Units", "Units"},
      {"Strings.VAT", "% VAT"},
      {"Strings.EnterText", "Enter Text"},
      {"Strings.PrintDate", "Print Date"},
      {"Strings.printedBy", "Printed by"},
      {"Strings.Logo", "Logo"},
      {"Strings.ShowAll", "Show all"},
      {"Strings.System_", "System"},
      {"Strings.Metric", "Metric"},
      {"Strings.Imperial", "Imperial"},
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
