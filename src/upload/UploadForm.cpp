/*
 * Holds the rules of the upload window as functions of plain values: which controls a mode shows,
 * when a category counts as chosen, and when the upload may start. They keep no state and touch no
 * control; modeChanges() returns a list of changes and the others return answers, which the caller
 * has to apply. The readiness rules build on each other, from isCustomCategory() through
 * categoryChosen() to the gates, so a change to an early one reaches the buttons.
 */
#include "upload/UploadForm.h"

namespace uploadform {

namespace {
ControlChange show(const char* name, bool v) {
  return {QString::fromLatin1(name), ControlChange::Visible, v};
}
ControlChange enable(const char* name, bool v) {
  return {QString::fromLatin1(name), ControlChange::Enabled, v};
}
}  // namespace

// Lists only the controls a mode changes; one that is not named keeps its state. Manual and batch
// do not name GroupBox_auto, for example, and automatic does not name Label_embedded. An unknown
// mode gives an empty list and so changes nothing.
QVector<ControlChange> modeChanges(int mode, bool customRowSelected, bool customFieldVisible) {
  switch (mode) {
    case kAutomatic:
      return {show("GroupBox_manual", false),
              show("GroupBox_auto", true),
              enable("GroupBox_auto", true),
              show("Listbox_tags", false),
              show("PushButton_Import", false),
              show("PushButton_processTags", false),
              show("Label_Cat", true),
              show("PopupMenu_Ucategory", true),
              show("PushButton_upload", true),
              {QStringLiteral("CheckBox_AutoColor"), ControlChange::Checked, false},
              show("CheckBox_AutoColor", false),
              show("Label_DetectColor", false),
              // The custom field keeps its state while its row is chosen.
              show("TextField_uCustomCat", customRowSelected && customFieldVisible)};
    case kManual:
      return {show("GroupBox_manual", true),         enable("GroupBox_manual", true),
              show("Listbox_tags", false),           show("PushButton_Import", false),
              show("PushButton_processTags", false), show("Label_Cat", true),
              show("PopupMenu_Ucategory", true),     show("Label_embedded", false),
              show("PushButton_upload", true),       show("TextField_uCustomCat", customRowSelected),
              show("CheckBox_AutoColor", true),      show("Label_DetectColor", true)};
    case kBatch:
      return {show("GroupBox_manual", false),
              show("Listbox_tags", true),
              show("PushButton_Import", true),
              show("PushButton_processTags", true),
              show("Label_Cat", false),
              show("PopupMenu_Ucategory", false),
              show("TextField_uCustomCat", false),
              show("PushButton_upload", false),
              show("Label_embedded", false),
              show("CheckBox_AutoColor", true),
              show("Label_DetectColor", true)};
    default:
      return {};
  }
}

bool isCustomCategory(const QString& rowText) {
  return rowText.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
}

bool categoryChosen(const UploadFields& f) {
  // Neither row 0 nor -1, no selection, counts as a choice. A "Custom" row needs its own text as
  // well.
  if (f.categoryIndex < 1) return false;
  return !isCustomCategory(f.categoryText) || !f.customCategory.isEmpty();
}

bool manualUploadReady(const UploadFields& f) {
  return !f.title.isEmpty() && !f.artist.isEmpty() && categoryChosen(f);
}

CategoryGate categoryGate(const UploadFields& f) {
  CategoryGate g;
  // Looks at the row's text from index 0 on, while the buttons need index 1 or higher.
  g.customFieldVisible = f.categoryIndex >= 0 && isCustomCategory(f.categoryText);
  const bool chosen = f.categoryIndex >= 1;
  g.manualGroupEnabled = chosen;
  if (f.mode == kAutomatic) {
    g.uploadEnabled = chosen;
  } else {
    // Outside automatic mode the upload needs keywords, artist and title besides the category.
    // Manual mode adds the test for the custom text, so a "Custom" row with an empty field keeps
    // it disabled.
    g.uploadEnabled = chosen && !f.keywords.isEmpty() && !f.artist.isEmpty() && !f.title.isEmpty();
    if (f.mode == kManual) g.uploadEnabled = g.uploadEnabled && categoryChosen(f);
  }
  return g;
}

// Each mode has its own source for the upload state: manual uses manualUploadReady(), which does
// not ask for keywords, automatic uses the category gate, and any other mode takes the caller's
// uploadByRules. The list button follows listReady in every mode.
ReleasedStates releasedStates(const UploadFields& f, bool listReady, bool uploadByRules) {
  ReleasedStates r;
  if (f.mode == kManual)
    r.upload = manualUploadReady(f);
  else if (f.mode == kAutomatic)
    r.upload = categoryGate(f).uploadEnabled;
  else
    r.upload = uploadByRules;
  r.processList = listReady;
  return r;
}

QStringList filesTaken(const QStringList& chosen) {
  // Keeps the first files in their order and drops the rest; a shorter list comes back whole.
  return chosen.mid(0, kMaxDialogFiles);
}

QString uploadTags(int mode, int fileCount, const QString& keywordsText) {
  // The typed keywords go along with a single manual file only. Two files, or another mode, give
  // an empty text.
  return mode == kManual && fileCount == 1 ? keywordsText : QString();
}

}  // namespace uploadform
