/*
 * Finds the text to show for a key by trying an added translation first, then Qt's translators for
 * the active language, then the built-in English. The English rows sit in one constant table, and
 * a hash built from it turns a key into its row number. Translations and the active language are
 * held in static objects inside functions, shared by the whole process, and the setters change
 * them in place. Each lookup reads them afresh, so a change shows in the next call, while texts
 * already handed out stay as they were.
 */
#include "app/Strings.h"

#include <QCoreApplication>
#include <utility>
#include <vector>

namespace {
// Key and English text, in the table's order. Kept as a plain list so that
// additions stay one line each.
const std::vector<std::pair<const char*, const char*>>& table() {
  // Constant once built, so the row numbers kept by indexOfKey stay right. Blanks at the start or
  // end of a text are part of it, as in "Are you sure you want to delete ", and go out unchanged.
  // Markers such as %1 and %2 go out unfilled too, so a reworded text must keep the markers its
  // callers fill in. Keys match exactly: "Strings.Open_" is found, "Strings.Open" is not.
  static const std::vector<std::pair<const char*, const char*>> t = {
      {"Strings.PrinterName", "Printer"},
      {"Strings.PaperName", "Paper"},
      {"Strings.WallArt", "Wall Art"},
      {"Strings.Import", "Import"},
      {"Strings.All", "All"},
      {"Strings.FileName", "File Name"},
      {"Strings.Delete", "Delete"},
      {"Strings.Edge", "Edge"},
      {"Strings.Mirror", "Mirror"},
      {"Strings.Output", "Output"},
      {"Strings.Rooms", "Rooms"},
      {"Strings.AdjustScale", "Adjust"},
      {"Strings.Art", "Art"},
      {"Strings.SaveAs", "Save As"},
      {"Strings.AreYouSure", "Are you sure you want to delete "},
      {"Strings.ImportOnly", "Please import a JPG, TIF or PNG file only"},
      {"Strings.ErrorSaving", "Error Saving File"},
      {"Strings.DefineKnownSize", "Define a known size by clicking the room Picture"},
      {"Strings.PleaseValidSize", "Please enter a valid size"},
      {"Strings.SelectRoom", "Select:"},
      {"Strings.Scale", "Scale"},
      {"Strings.Preferences", "Preferences"},
      {"Strings.Logo", "Logo"},
      {"Strings.EdgeNone", "None"},
      {"Strings.CustomColor", "Color"},
      {"Strings.EnterText", "Enter Text"},
      {"Strings.Favorites", "Favorites"},
      {"Strings.PVXorderPlaced",
       "The job has been ordered  in the cloud and will arrive at the printshop within 3 minutes"},
      {"Strings.Category", "Category"},
      {"Strings.Artist", "Artist"},
      {"Strings.Orientation", "Orientation"},
      {"Strings.PlacePVXorder", "Place PVX order"},
      {"Strings.Profile", "Profile"},
      {"Strings.White", "White"},
      {"Strings.Cancel", "Cancel"},
      {"Strings.itemsPerPage", "Items per page"},
      {"Strings.Page", "Page"},
      {"Strings.importCSV", "Import CSV"},
      {"Strings.processBatch", "Process List"},
      {"Strings.userName", "User name"},
      {"Strings.passWord", "Password"},
      {"Strings.login", "Log in"},
      {"Strings.Title", "Title"},
      {"Strings.Tags", "Keywords"},
      {"Strings.Publishers", "Publishers"},
      {"Strings.Search", "Search"},
      {"Strings.Square", "Square"},
      {"Strings.Horizontal", "Horizontal"},
      {"Strings.Vertical", "Vertical"},
      {"Strings.Submit", "Submit"},
      {"Strings.ChooseFirst", "Click on the left edge of an object with a known size, close to the wall"},
      {"Strings.ChooseSecond", "Click on the right side of the object, to set the scale."},
      {"Strings.ChooseSize", "Now enter the width of the object"},
      {"Strings.SelectColor", "Select a color"},
      {"Strings.Certificate", "Certificate of Authenticity"},
      {"Strings.printedBy", "Printed by"},
      {"Strings.PrintDate", "Print Date"},
      {"Strings.CertPayOff1",
       "This Certificate of Authenticity certifies that the associated print has been produced to the "
       "highest possible standards."},
      {"Strings.CertPayOff2",
       "Premium Printers, Ink, Media and Custom Profiling, enable the highest possible Print Quality."},
      {"Strings.CertPayOff3", " © Tessivo"},
      {"Strings.PrintSize", "Print Size"},
      {"Strings.PaperType", "Paper Type"},
      {"Strings.PrintMethod", "Print Method"},
      {"Strings.Edition", "Limited Edition"},
      {"Strings.Signature", "Signature/Stamp"},
      {"Strings.Comment", "Comment"},
      {"Strings.Price", "Price"},
      {"Strings.LangIso", "en"},
      {"Strings.CheckID", "Please enter a valid ID in Preferences"},
      {"Strings.PinCode", "PIN Code"},
      {"Strings.Offline", "It seems you are not connected to the internet. This application will now quit"},
      {"Strings.Incorrect", "Incorrect User/Password combination"},
      {"Strings.Selection", "Selection"},
      {"Strings.Quality", "Quality"},
      {"Strings.Proof", "Proof"},
      {"Strings.PleaseSelectCat", "Select Category"},
      {"Strings.Show_", "Show"},
      {"Strings.Default", "Default"},
      {"Strings.AddNew", "Add New"},
      {"Strings.Edit_", "Edit"},
      {"Strings.Automatic", "Automatic"},
      {"Strings.Manual", "Manual"},
      {"Strings.ShowTags", "Check"},
      {"Strings.Lingo", "English"},
      {"Strings.NoArtWorkFound", "No Artwork found"},
      {"Strings.ArtWorkFound", "Artwork (s) found"},
      {"Strings.ArtWorksFound", "Artworks found"},
      {"Strings.items_", "Items"},
      {"Strings.newFavorites", "Enter a new Favorites Name"},
      {"Strings.Batch", "Batch (CSV)"},
      {"Strings.Embedded", "Meta Tags"},
      {"Strings.ArtworkDeleted", "Artwork has been deleted"},
      {"Strings.CannotDelete", "Deletion not allowed. Either in order history or not published by you"},
      {"Strings.Reference", "Reference"},
      {"Strings.CostsValue", "Costs Value"},
      {"Strings.LimitedEdition", "Limited Edition"},
      {"Strings.of_", "of"},
      {"Strings.Remaining", "Remaining"},
      {"Strings.SquareMM", "Square mm"},
      {"Strings.SquareCM", "Square cm"},
      {"Strings.SquareInch", "Square Inch"},
      {"Strings.SquareFeet", "Square Feet"},
      {"Strings.SquareMeter", "Square Meter"},
      {"Strings.Visible_", "Visible"},
      {"Strings.ArtworkUpdated", "Artwork has been updated"},
      {"Strings.DoYouWantToRemove", "Do you want to remove this artwork from the published collection?"},
      {"Strings.onlyUnordered", "Only Artwork that has not been ordered can be deleted.\""},
      {"Strings.invalidFileFormat",
       "Invalid File Format: make only CSV with ; separation and header matching the table shown will work."},
      {"Strings.Thousand", " files selected. Only the first 1000 files will be uploaded"},
      {"Strings.onlyJpgAndTif", "Please only upload TIFF or JPEG pictures"},
      {"Strings.maxFav", "Maximum Number of 100 favorites reached; please delete a previous favorites first"},
      {"Strings.noPublishers", "No publishers found for this account"},
      {"Strings.Loading", "Loading"},
      {"Strings.Init", "Initializing"},
      {"Strings.DetectColors", "Detect Colors"},
      {"Strings.Red_", "Red"},
      {"Strings.Green_", "Green"},
      {"Strings.Blue_", "Blue"},
      {"Strings.Chartreuse_", "Chartreuse Green"},
      {"Strings.Orange_", "Orange"},
      {"Strings.SpringGreen_", "Spring Green"},
      {"Strings.Cyan_", "Cyan"},
      {"Strings.Magenta_", "Magenta"},
      {"Strings.Yellow_", "Yellow"},
      {"Strings.Azure_", "Azure"},
      {"Strings.Violet_", "Violet"},
      {"Strings.Rose_", "Violet"},
      {"Strings.Black_", "Black"},
      {"Strings.BlackAndWhite_", "Black and White"},
      {"Strings.PSP", "Print Service Provider"},
      {"Strings.System_", "System"},
      {"Strings.Open_", "Open"},
      {"Strings.ArtThumbnails", "Thumbnails"},
      {"Strings.Units", "Units"},
      {"Strings.Metric", "Metric"},
      {"Strings.Imperial", "Imperial"},
      {"Strings.Method_", "Method"},
      {"Strings.SelectFiles", "Select Files"},
      {"Strings.SelectFilesUpload", "Select Files for upload"},
      {"Strings.JpgTif", "(JPG or TIF only)"},
      {"Strings.enterKeys", "Enter keywords, separated by comma's"},
      {"Strings.SelectFile", "Select File"},
      {"Strings.NewNote", "Enter a note, which will be visible to the Print Service Provider."},
      {"Strings.orderReference", "Order Reference"},
      {"Strings.Remove_", "Remove"},
      {"Strings.EnterName", "Enter Paper Type name"},
      {"Strings.VAT", "% VAT"},
      {"Strings.TooSmall", "Too small"},
      {"Strings.TooWide", "Too wide"},
      {"Strings.TooTall", "Too tall"},
      {"Strings.NoMediaSelected", "No Media Selected"},
      {"Strings.ResolutionIssue", "Resolution too low"},
      {"Strings.Currency_", "Currency"},
      {"Strings.PublisherName_", "Publisher Name"},
      {"Strings.Business", "Business"},
      {"Strings.PleaseWait", "Please wait"},
      {"Strings.updated", "Last update"},
      {"Strings.updateAvailable", "There is a new version PVX available. Please download the new version."},
      {"Strings.yourVersion", "Your version:"},
      {"Strings.latestVersion", "Latest version:"},
      {"Strings.updateRequired", "Update Required"},
      {"Strings.Download_", "Download"},
      {"Strings.PinCodeRequired", "PIN Code required"},
      {"Strings.PinCodeEnter", "Please enter the 4 digit PIN code"},
      {"Strings.PinCodeInvalid", "Invalid PIN code, please try again"},
      {"Strings.PinCodeHint", "Enter a PIN code to restrict access to preferences tab"},
      {"Strings.EnterAName", "Enter a name"},
      {"Strings.EnterTitleArtwork", "Enter the Artwork Title"},
      {"Strings.invalidEdge", "Invalid canvas Edge"},
      {"Strings.shippingDetails", "Shipping Details:"},
      {"Strings.FullName", "Full Name"},
      {"Strings.Address1", "Address 1"},
      {"Strings.Address2", "Address 2"},
      {"Strings.City", "City"},
      {"Strings.State", "State/Provence/Region"},
      {"Strings.ZIP", "ZIP code"},
      {"Strings.SaveAsDefault", "Save As Default"},
      {"Strings.Phone", "Phone Number"},
      {"Strings.jobHold", "Print Immediately"},
      {"Strings.ProofText", "Proof Print (not for resale)"},
      {"Strings.ShowAll", "Show all"},
      {"Strings.PVXproofPlaced",
       "The proof print has been submitted and will arrive at the printshop within 3 minutes"},
      {"Strings.ErrorOrder", "Order not placed, please retry."},
      {"Strings.OneAtTheTime", "You cannot have more than one copy of PVX running on one computer!"},
      {"Strings.StopUpload", "Stop Upload"},
      {"Strings.UploadStopped", "Upload stopped: nothing was uploaded"},
      {"Strings.FilesUploaded", "%1 of %2 files were uploaded."},
      {"Strings.NotTranslated", "Keywords were not translated into: %1."},
      {"Strings.NotUploaded", "Not uploaded:"},
      {"Strings.ListCut", "The list has more than %1 rows: only the first %1 were read"},
      {"Strings.SearchNoAnswer", "The search failed: no answer from the service. Please try again."},
      {"Strings.SearchRefused",
       "The search failed: the service answered with an error (HTTP %1). Please try again."},
      {"Strings.SearchUnreadable",
       "The search failed: the service's answer could not be read. Please try again."},
      {"Strings.NotAvailable", " (not available)"},
      {"Strings.DetailsNotFetched", "The details of this artwork could not be fetched: "},
      {"Strings.CertificateNotOpened", "The certificate was saved as %1, but no viewer could open it."},
      {"Strings.NothingToSave", "There is no room picture to save yet: choose an artwork and a room first."},
      {"Strings.NoNetworkLibrary",
       "The program's network library (libcurl) is missing. This application will now quit"},
  };
  return t;
}

// Maps a key to its row in table(), so "Strings.PrinterName" gives 0 and "Strings.PaperName" gives
// 1. The lambda runs once, at the first call, and later calls share the finished hash, which saves
// english() and contains() a walk through the list.
const QHash<QString, int>& indexOfKey() {
  static const QHash<QString, int> index = [] {
    QHash<QString, int> h;
    const auto& t = table();
    // A key entered twice would end up with its later row, since insert replaces the value already
    // there, while keys() would still list it twice.
    for (int i = 0; i < int(t.size()); ++i) h.insert(QString::fromLatin1(t[size_t(i)].first), i);
    return h;
  }();
  return index;
}

// The outer key is the language, the inner one the text key. A static inside a function is made at
// the first call, so it can be used even while other files' globals are being set up. No lock
// guards it: a setter must not run while another thread looks up a text.
QHash<QString, QHash<QString, QString>>& translations() {
  static QHash<QString, QHash<QString, QString>> t;
  return t;
}

// Returned by reference so that setActiveLanguage can write to the one shared copy. It starts
// empty, and then a lookup that names no language works with the empty name itself.
QString& active() {
  static QString language;
  return language;
}

// The localised lookup: key, English text, language. A translation where the
// language has one, otherwise the English text as given.
QString lookup(const QString& key, const QString& englishText, const QString& language) {
  const QString lang = language.isEmpty() ? active() : language;
  // constFind leaves the hash as it is, where operator[] would add an empty table for an unknown
  // language.
  const auto perLanguage = translations().constFind(lang);
  if (perLanguage != translations().constEnd()) {
    // Finding the key is enough: an entry with an empty text is returned as empty and does not
    // fall through to English. A key absent from this table goes on to the steps below.
    const auto hit = perLanguage->constFind(key);
    if (hit != perLanguage->constEnd()) return *hit;
  }
  // The installed translators are not told which language was asked for, so using them for another
  // one could give a text in the wrong language. With "de" active and "fr" requested, a key
  // without a French entry goes straight to English.
  if (lang == active()) {
    // Qt's installed translators serve the active language.
    const QByteArray source = key.toUtf8();
    const QString translated = QCoreApplication::translate("Strings", source.constData());
    // translate hands its source text back when no translator has an entry, so getting the key
    // back means not found. Without this test the user would see "Strings.Search" in place of
    // "Search".
    if (translated != key) return translated;
  }
  return englishText;
}
}  // namespace

namespace Strings {
QString english(const QString& key) {
  const auto it = indexOfKey().constFind(key);
  if (it == indexOfKey().constEnd()) return QString();
  return QString::fromUtf8(table()[size_t(*it)].second);
}

QString text(const QString& key, const QString& language) {
  // The English table decides which keys exist: a key found only in a translation gives a null
  // text, not that translation. Past this test english() finds its row, so lookup has a real text
  // to fall back on.
  if (!contains(key)) return QString();
  return lookup(key, english(key), language);
}

bool contains(const QString& key) {
  return indexOfKey().contains(key);
}

// Walks the table and not the hash, because QHash keeps no order. The list is made anew at each
// call, so a caller may change its copy.
QStringList keys() {
  QStringList out;
  for (const auto& entry : table()) out << QString::fromLatin1(entry.first);
  return out;
}

// Replaces the language's whole table and merges nothing. Passing "Strings.Search" for "de" and
// then, in a second call, only "Strings.Page" leaves "de" with the second alone. To add one text,
// pass the full set again. Keys outside the English table are stored, but text() does not return
// them.
void setTranslation(const QString& language, const QHash<QString, QString>& texts) {
  translations().insert(language, texts);
}

// A language without a table is no error: nothing happens. The active language stays set even if
// its own table goes, and its lookups then rest on Qt's translators and the English text.
void removeTranslation(const QString& language) {
  translations().remove(language);
}

// Takes any name unchecked. It must be spelled exactly as it was given to setTranslation, since
// "de" and "DE" are different keys. No Qt translator is installed or removed here, so the caller
// has to switch that along with the name, or the old translator goes on answering.
void setActiveLanguage(const QString& language) {
  active() = language;
}

QString activeLanguage() {
  return active();
}
}  // namespace Strings
