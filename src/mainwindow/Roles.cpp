// What the logged-in account sees: the print service provider section, the
// upload section, and the artist filter locked on an artist's own name.
#include "app/App.h"
#include "mainwindow/W_Main.h"

namespace {
void setShown(QWidget* w, bool shown) {
  if (w) w->setVisible(shown);
}
}  // namespace

void W_Main::setInterface() {
  setShown(PSPsection, isPSP);
  setShown(Label_PrintServiceSection, isPSP);

  if (isArt) {
    App::debuglog(QStringLiteral("Filter Artists for ") + subCompanyName);
    if (PopupMenu_ArtistSearch) {
      // The last matching row wins; no match leaves the selection alone.
      int match = -1;
      for (int i = 0; i < PopupMenu_ArtistSearch->RowCount(); ++i)
        if (PopupMenu_ArtistSearch->RowText(i).compare(subCompanyName, Qt::CaseInsensitive) == 0) match = i;
      if (match >= 0) PopupMenu_ArtistSearch->SetSelectedRowIndex(match);
      PopupMenu_ArtistSearch->setEnabled(false);
    }
  } else if (PopupMenu_ArtistSearch) {
    PopupMenu_ArtistSearch->setEnabled(true);
  }

  const bool upload = isPub || isArt || (isCS && isPublisher);
  setShown(RoundRectangle_Upload, upload);
  setShown(Label_UploadSection, upload);
}
