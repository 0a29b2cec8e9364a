// The upload form's modes, manual fields, category and the artist's cost:
// each handler reads the controls, asks the form's rules and writes back.
#include <QTimer>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "mainwindow/layout/CostUnits.h"
#include "upload/ArtistCost.h"
#include "upload/UploadForm.h"
#include "upload/window/UploadFieldsOf.h"

using namespace uploadform;

UploadFields uploadFieldsOf(const W_Main& w) {
  UploadFields f;
  f.mode = w.PopupMenu_Upload->SelectedRowIndex();
  f.title = w.TextField_Uitem->text();
  f.artist = w.TextField_Uartist->text();
  f.keywords = w.TextArea_TagsManual->Text();
  f.categoryIndex = w.PopupMenu_Ucategory->SelectedRowIndex();
  f.categoryText = w.PopupMenu_Ucategory->SelectedRowText();
  f.customCategory = w.TextField_uCustomCat->text();
  return f;
}

namespace {
UploadFields fieldsOf(const W_Main& w) {
  return uploadFieldsOf(w);
}

// The last row of the category pop-up is the Custom row.
bool customRowSelected(const PopupMenu& categories) {
  const int i = categories.SelectedRowIndex();
  return i >= 0 && i == categories.RowCount() - 1;
}

}  // namespace

void setUploadByRules(W_Main& w, bool enabled) {
  w.uploadByRules = enabled;
  if (!waitactions::refused(waitactions::Work::Upload)) w.PushButton_upload->setEnabled(enabled);
}

void giveUploadFormBack(W_Main& w, bool listReady) {
  const ReleasedStates r = releasedStates(uploadFieldsOf(w), listReady, w.uploadByRules);
  w.uploadByRules = r.upload;
  w.PushButton_upload->setEnabled(r.upload);
  w.PushButton_processTags->setEnabled(r.processList);
  w.PushButton_Import->setEnabled(r.import);
  w.PopupMenu_Upload->setEnabled(r.mode);
  w.PopupMenu_Ucategory->setEnabled(r.category);
}

void W_Main::PopupMenu_Upload_Open() {
  PopupMenu_Upload->RemoveAllRows();
  PopupMenu_Upload->AddRow(Strings::text(QStringLiteral("Strings.Automatic")));
  PopupMenu_Upload->AddRow(Strings::text(QStringLiteral("Strings.Manual")));
  PopupMenu_Upload->AddRow(Strings::text(QStringLiteral("Strings.Batch")));
  // Raises Change, which arranges the form for the Automatic mode.
  PopupMenu_Upload->SetSelectedRowIndex(0);
}

void W_Main::PopupMenu_Upload_Change() {
  const int mode = PopupMenu_Upload->SelectedRowIndex();
  for (const ControlChange& c :
       modeChanges(mode, customRowSelected(*PopupMenu_Ucategory), !TextField_uCustomCat->isHidden())) {
    auto* widget = qobject_cast<QWidget*>(_ControlByName(c.control));
    if (!widget) continue;
    switch (c.what) {
      case ControlChange::Visible:
        widget->setVisible(c.value);
        break;
      case ControlChange::Enabled:
        widget->setEnabled(c.value);
        break;
      case ControlChange::Checked:
        static_cast<CheckBox*>(widget)->SetValue(c.value);
        break;
    }
  }
  if (mode != kManual) return;
  // An artist uploads under the company name; others type the artist.
  if (isArt) {
    TextField_Uartist->setReadOnly(true);
    TextField_Uartist->setText(subCompanyName);
  } else {
    TextField_Uartist->setReadOnly(false);
  }
  setUploadByRules(*this, manualUploadReady(fieldsOf(*this)));
}

// One body for the title and the artist field.
void W_Main::TextField_Uitem_TextChange() {
  if (PopupMenu_Upload->SelectedRowIndex() != kManual) return;
  setUploadByRules(*this, manualUploadReady(fieldsOf(*this)));
}

void W_Main::TextField_Uartist_TextChange() {
  TextField_Uitem_TextChange();
}

void W_Main::TextArea_TagsManual_TextChange() {
  Label_EnterKeys->setVisible(TextArea_TagsManual->Text().isEmpty());
  TextField_Uitem_TextChange();
}

void W_Main::PopupMenu_Ucategory_Open() {
  PopupMenu_Ucategory->RemoveAllRows();
}

void W_Main::PopupMenu_Ucategory_Change() {
  const CategoryGate gate = categoryGate(fieldsOf(*this));
  TextField_uCustomCat->setVisible(gate.customFieldVisible);
  setUploadByRules(*this, gate.uploadEnabled);
  GroupBox_manual->setEnabled(gate.manualGroupEnabled);
}

void W_Main::PopupMenu_CostUnitArtist_Open() {
  PopupMenu_CostUnitArtist->RemoveAllRows();
  addCostUnitRows(*PopupMenu_CostUnitArtist);
  PopupMenu_CostUnitArtist->SetSelectedRowIndex(3);  // Square Meter, code 5
}

void W_Main::checkCostUnit() {
  int count = 0;
  const AreaUnitBound* units = areaUnitBounds(&count);
  QStringList names;
  for (int i = 0; i < count; ++i) names << Strings::text(QString::fromLatin1(units[i].textKey));
  const auto replacement = costValueReplacement(PopupMenu_CostUnitArtist->SelectedRowText(),
                                                TextField_CostValueArtist->text(), names);
  if (replacement) TextField_CostValueArtist->setText(*replacement);
}

void W_Main::TextField_CostValueArtist_LostFocus() {
  checkCostUnit();
}

// The unit's bound is held by the same check as leaving the value field.
void W_Main::PopupMenu_CostUnitArtist_Change() {
  TextField_CostValueArtist_LostFocus();
}

bool W_Main::TextField_CostValueArtist_KeyDown(const QString& key) {
  // Return moves on to the keywords and checks the value on the way (the
  // check is idempotent, so the focus change running it too does no harm).
  if (!key.isEmpty() && key.at(0).unicode() == 13) {
    TextArea_TagsManual->setFocus(Qt::TabFocusReason);
    checkCostUnit();
  }
  return false;
}
