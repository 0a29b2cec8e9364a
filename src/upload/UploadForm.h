#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// The rules of the upload form: which controls each upload mode shows, when
// the upload button may be used, the category choice and the files taken
// from the file dialog.
namespace uploadform {

enum UploadMode { kNoMode = -1, kAutomatic = 0, kManual = 1, kBatch = 2 };

// One change a mode makes to a control of the form.
struct ControlChange {
  enum What { Visible, Enabled, Checked };
  QString control;
  What what;
  bool value;
  bool operator==(const ControlChange& o) const {
    return control == o.control && what == o.what && value == o.value;
  }
};

// The changes of choosing a mode, in order, leaving out the artist field and
// the upload button's rule of Manual mode (they need the fields' texts). No
// mode (-1 or anything else) changes nothing.
QVector<ControlChange> modeChanges(int mode, bool customRowSelected, bool customFieldVisible);

// The category pop-up's rows are the placeholder, the service's categories
// and "Custom" last; a row is the Custom row by its text.
bool isCustomCategory(const QString& rowText);

// What the form knows when it decides the upload button.
struct UploadFields {
  int mode = kNoMode;
  QString title;
  QString artist;
  QString keywords;
  int categoryIndex = -1;  // selected row of the category pop-up
  QString categoryText;    // its text
  QString customCategory;  // the custom category field's text
};

// A category is chosen: a service category, or Custom with a name typed.
bool categoryChosen(const UploadFields& f);

// Manual mode: the upload button after a change of title, artist or keywords,
// and right after choosing Manual (title, artist and a category).
bool manualUploadReady(const UploadFields& f);

// The upload button and the manual group after a change of category.
struct CategoryGate {
  bool customFieldVisible;
  bool uploadEnabled;
  bool manualGroupEnabled;
};
CategoryGate categoryGate(const UploadFields& f);

// The enabled states of the controls an upload or an import holds, worked
// out from the form as it stands when the work gives them back (the person
// may have changed it, or a login refilled the categories, meanwhile).
// Upload follows the mode's rule (in a batch it is hidden and no mode rule
// speaks of it: it is what the category and manual rules last said,
// `uploadByRules`); Process List whether the last import read a whole list;
// Import and the two pop-ups are free again.
struct ReleasedStates {
  bool upload = false;
  bool processList = false;
  bool import = true;
  bool mode = true;
  bool category = true;
};
ReleasedStates releasedStates(const UploadFields& f, bool listReady, bool uploadByRules);

// The files an upload takes from the dialog: the first 1000, in the order
// the dialog gives them.
constexpr int kMaxDialogFiles = 1000;
QStringList filesTaken(const QStringList& chosen);

// The keywords an upload started from the dialog carries: the manual area's
// text for exactly one file in Manual mode, none otherwise.
QString uploadTags(int mode, int fileCount, const QString& keywordsText);

}  // namespace uploadform
