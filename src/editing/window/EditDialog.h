#pragma once
#include <QWidget>

#include "catalogue/SelectedArtwork.h"
#include "platform/Controls.h"
#include "platform/PopupMenu.h"

// The artwork edit dialog. One at a time: instance() returns the open one,
// hidden or shown, or builds a new one, hidden. Hiding keeps it with what its
// fields and pop-ups hold; only the main window's closing closes it.
//
// It edits the artwork it was shown for (showFor): the fields are filled
// then and on no activation, so what the user typed stays until OK, Cancel
// or the next showing; picking another tag language refills only the tags.
// OK sends that artwork's values; the main window's selection may have moved
// on meanwhile.
class Window_Edit : public QWidget {
  Q_OBJECT
 public:
  static Window_Edit& instance();
  // The open dialog, or nullptr.
  static Window_Edit* existing();
  ~Window_Edit() override;

  // Closes the dialog; the next instance() builds a new one.
  void Close();
  // Takes the artwork, shows the dialog and fills it.
  void showFor(const SelectedArtwork& artwork);
  // The artwork the dialog edits; empty caption before the first showing.
  const SelectedArtwork& artwork() const { return m_artwork; }

  // ---- Controls, in building order ----------------------------------------
  PushButton* PushButton_DeleteImage = nullptr;
  PushButton* PushButton_Cancel = nullptr;
  PushButton* PushButton_OK = nullptr;
  TextField* TextField_Artist = nullptr;
  Label* Label_Artist = nullptr;
  CheckBox* CheckBox_ImageAvailable = nullptr;
  Label* Label_Category = nullptr;
  TextField* TextField_Category = nullptr;
  Label* Label_Category1 = nullptr;
  TextField* TextField_Ref = nullptr;
  TextField* TextField_CostValue = nullptr;
  TextField* TextField_PrintLimit1 = nullptr;
  Label* Label_Category2 = nullptr;
  Label* Label_Category4 = nullptr;
  TextField* TextField_MaxPrintSize = nullptr;
  PopupMenu* PopupMenu_Tags = nullptr;
  TextArea* TextArea_Tags = nullptr;
  Label* Label_CostUnit = nullptr;
  TextField* TextField_Title = nullptr;
  Label* Label_Title = nullptr;
  CheckBox* CheckBox_LimitedEdition = nullptr;
  Label* Label_of = nullptr;
  TextField* TextField_PrintLimit2 = nullptr;
  Label* Label_Remain = nullptr;
  PopupMenu* PopupMenu_CostUnit = nullptr;
  Label* Label_LimtedE = nullptr;
  Label* Label_Visable = nullptr;

  // ---- Handlers --------------------------------------------------------------
  void PushButton_DeleteImage_Action();
  void PushButton_Cancel_Action();
  void PushButton_OK_Action();
  void PopupMenu_Tags_Open();
  void PopupMenu_Tags_Change();
  void CheckBox_LimitedEdition_Action();
  void PopupMenu_CostUnit_Open();
  void PopupMenu_CostUnit_Change();
  // Each time the dialog becomes the active window: picks the tag language
  // while none is picked; never touches what the user typed.
  void Event_Activate();

  // Fills every field from the artwork (the tag language picked first).
  void showValues();
  // Fills only the tags, in the language of the tag pop-up's row.
  void showTags();
  // Sends the fields as the artwork's new details.
  void pvx_Update();

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit Window_Edit(QWidget* parent);
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void chooseTagRowIfNone();
  int costUnitCode() const;

  // Delete and OK each send a request and then search; until that search
  // ends both are off, and a press of either does nothing (the table's
  // ArtworkUpdate and ArtworkRemoval).
  void holdButtons(bool held);

  SelectedArtwork m_artwork;
  bool m_closing = false;
  static Window_Edit* s_instance;
};
