// The media pricing form and the publisher's cost unit: what the controls
// show for a choice. The choice's meaning comes from publisher/MediaForm.
#include "publisher/window/MediaFormWindow.h"

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/PressGuard.h"
#include "platform/ScopeExit.h"
#include "publisher/MediaForm.h"

namespace {

void showMediaForm(W_Main& w, const mediaform::View& v) {
  // Remove is enabled only here: before it can be pressed, the second click
  // of a double click is kept from it.
  pressguard::ignoreSecondPressOf(w.PushButton_RemoveMedia);
  w.PushButton_RemoveMedia->setEnabled(v.removeEnabled);
  w.PushButton_AddNewMedia->setEnabled(v.addEnabled);
  w.PushButton_updateMedia->setEnabled(v.updateEnabled);
  w.Label_IDname->setText(v.idCaption);
  w.TextField_MediaID->setReadOnly(v.idReadOnly);
  w.TextField_MediaID->setPlaceholderText(v.idCue);
  w.TextField_MediaID->setText(v.idText);
  w.TextField_MediaCostValues->setText(v.costValue);
  w.TextField_MediaFixedCostValue->setText(v.fixedCostValue);
  if (v.costUnitRow) w.PopupMenu_MediaCostUnit->SetSelectedRowIndex(*v.costUnitRow);
  w.TextField_MediaFactor->setText(v.factor);
  if (!v.logLine.isEmpty()) App::debuglog(v.logLine);
  if (v.premium) w.CheckBox_isPremium->SetValue(*v.premium);
  if (v.available) w.CheckBox_isAvailable->SetValue(*v.available);
}

QString newMediumCue() {
  return Strings::text(QStringLiteral("Strings.EnterName"));
}

}  // namespace

void W_Main::PopupMenu_MediaPricing_Change() {
  const PopupMenu& media = *PopupMenu_MediaPricing;
  if (const auto view = mediaform::forChoice(media.SelectedRowIndex(), media.RowCount(), PVXpublisherMedias,
                                             newMediumCue()))
    showMediaForm(*this, *view);
}

// Only the new-medium row leads anywhere then, so Update and Remove must not
// act on a medium shown before.
void showNewMediumForm(W_Main& w) {
  showMediaForm(w, mediaform::newMedium(newMediumCue()));
}

void W_Main::PushButton_RemoveMedia_Action() {
  // One medium per press: Remove is off until the list is loaded again, and
  // the second click of a double click, which would find the reloaded list's
  // first medium chosen, removes nothing.
  if (waitactions::refused(waitactions::Work::MediaRemoval)) return;
  const waitactions::Running removing(waitactions::Work::MediaRemoval);
  PushButton_RemoveMedia->setEnabled(false);
  const auto release = onScopeExit([this] {
    // Whatever became of the removal, Remove follows the medium chosen now.
    const PopupMenu& media = *PopupMenu_MediaPricing;
    const auto view =
        mediaform::forChoice(media.SelectedRowIndex(), media.RowCount(), PVXpublisherMedias, newMediumCue());
    PushButton_RemoveMedia->setEnabled(view ? view->removeEnabled : false);
  });
  PVXremoveMedia();
  PVXpublisherMedia();
}

void W_Main::PopupMenu_CostUnit_Change() {
  PushButton_updateAll->setEnabled(PopupMenu_CostUnit->SelectedRowIndex() >= 0);
}
