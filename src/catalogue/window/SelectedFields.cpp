/*
 * Copies a chosen artwork's values into the main window and, when a new card list is coming,
 * blanks what the window shows of the last choice. Clearing leaves the copied values alone, so
 * they still describe the last artwork written.
 */
#include "catalogue/window/SelectedFields.h"

#include "mainwindow/W_Main.h"

void writeSelectedArtwork(W_Main& w, const SelectedArtwork& s) {
  w.pvx_Title = s.title;
  w.pvx_Reference = s.reference;
  w.pvx_PrintLimit = s.printLimit;
  w.pvx_LimitedEdition = s.limitedEdition;
  w.pvx_tags = s.tags;
  w.pvx_Tags_EN = s.tagsOf(TagLanguage::English);
  w.pvx_Tags_NL = s.tagsOf(TagLanguage::Dutch);
  w.pvx_Tags_ES = s.tagsOf(TagLanguage::Spanish);
  w.pvx_Tags_FR = s.tagsOf(TagLanguage::French);
  w.pvx_Tags_IT = s.tagsOf(TagLanguage::Italian);
  w.pvx_Tags_DE = s.tagsOf(TagLanguage::German);
  w.pvx_Artist = s.artist;
  w.pvx_ID = s.key;
  w.pvx_Category = s.category;
  w.pvx_CostUnit = s.costUnit;
  w.pvx_CostValue = s.costValue;
  w.pvxpixW = s.pixelWidth;
  w.pvxpixH = s.pixelHeight;
  // Always centimetres, whatever the units shown.
  w.WallArtWidth = s.widthCm;
  w.WallArtHeight = s.heightCm;
}

void clearShownSelection(W_Main& w) {
  // The card click handler raises this counter too, so a number kept from before the clearing no
  // longer matches.
  ++w.selectionRun;
  w.TextArea1->SetText(QString());
  w.Label_SelectedPVX->setText(QString());
  w.PushButton_confirmPVXselection->setVisible(false);
  w.PushButton_AddFav->setEnabled(false);
  w.PushButton_DelFav->setEnabled(false);
  // While this is null, the canvas paints CertLogoImage, if there is one.
  w.PreviewImage = QImage();
  w.Canvas_LargePreview->Backdrop = QImage();
  w.Canvas_LargePreview->update();
}
