#pragma once
#include <QString>
#include <QStringList>
#include <array>

#include "catalogue/TagLanguage.h"
#include "platform/LogFn.h"

// The selected artwork: what a click on a card of the Selection page makes
// of that card's record. The selection handler copies these values into the
// main window's properties, which the Wall Art page, the favourites, the
// edit dialog, the order and the certificate read:
//
//   Label_SelectedPVX  caption      "12_345  (Sunset)"; "-" before any choice
//   Legend             record       the card's full record text
//   pvx_index                       the card's position in the list (and in Results)
//   pvx_ID             key          "12_345": publisher "_" image identifier
//   pvx_Title, pvx_Reference, pvx_Artist, pvx_Category
//   pvx_PrintLimit, pvx_LimitedEdition   as the record gives them (-1: none)
//   pvx_tags           tags         the "Tags:" list, with its leading blank
//   pvx_Tags_EN ... pvx_Tags_DE     each language's JSON tag array; the
//                                   interface language's field holds pvx_tags
//   pvx_ImageAvailable              false: the confirm button stays disabled
//   pvx_CostUnit, pvx_CostValue     the artist's cost and its area unit code
//   pvxpixW, pvxpixH                pixel size
//   WallArtWidth, WallArtHeight     natural print size at the artwork's own
//                                   resolution, ALWAYS in centimetres whatever
//                                   Metric says (inches: divide by 2.54); 0 when
//                                   the record gives no usable size
//   PreviewImage                    the card's picture
//
// When no record belongs to the chosen card the handler clears all of these
// (captions stay) and leaves confirm and Edit disabled.
struct SelectedArtwork {
  QString caption;
  QString key;
  QString title, reference, artist, category;
  qint64 printLimit = 0;
  qint64 limitedEdition = 0;
  QString tags;
  // By TagLanguage order: de, nl, fr, en, it, es.
  std::array<QString, 6> tagsByLanguage;
  bool imageAvailable = true;
  qint64 costUnit = 5;
  double costValue = 0.0;
  qint64 pixelWidth = 0, pixelHeight = 0;
  double resolution = 0.0;
  bool hasPrintSize = false;
  double widthCm = 0.0, heightCm = 0.0;

  QString& tagsOf(TagLanguage language) { return tagsByLanguage[size_t(language)]; }
  const QString& tagsOf(TagLanguage language) const { return tagsByLanguage[size_t(language)]; }
};

namespace selection {

// The caption of a card's label: from its 4th character, at most 99 long.
QString captionOfLabel(const QString& cardLabel);
// The artwork key in a caption: the text before "  (" ; the whole caption
// when it holds no " (" (a favourites card names the key alone).
QString keyOfCaption(const QString& caption);

// Reads a record into the selected-artwork values. interfaceLanguage is the
// texts table's "Lingo"; metric only chooses the unit of the logged size.
// Writes the log lines of a selection ("Pixels=", "Width=", "Height=", "Res=",
// "Costs: ...", "File Dimensions in mm: ..." or "... in inch: ...").
SelectedArtwork readRecord(const QString& record, const QString& caption, const QString& interfaceLanguage,
                           bool metric, const LogFn& log);

// Natural size in centimetres from pixels and dots per inch; false (and
// zeros) when the resolution or a pixel dimension is not positive.
bool naturalSizeCm(double pixelWidth, double pixelHeight, double dpi, double& widthCm, double& heightCm);

}  // namespace selection
