// Methods and handlers whose subsystems are not built yet. Each does nothing
// until its own subsystem replaces it.
#include "mainwindow/W_Main.h"

void W_Main::Timer_Pricing_Action() {}

void W_Main::PVXcertificate() {}
void W_Main::PVXcheckHeight() {}
void W_Main::PVXcheckSize() {}
void W_Main::PVXcheckWidth() {}
void W_Main::PVXsearch() {}
bool W_Main::PVXsubmit() { return false; }
QImage W_Main::CreateRoom() { return {}; }
void W_Main::deleteRoom() {}
void W_Main::importRoom() {}
void W_Main::setScale() {}
void W_Main::scanRooms() {}
void W_Main::SaveRoomAs() {}
void W_Main::PrepWallArt() {}
void W_Main::AddFav() {}
void W_Main::updateShowButton() {}
void W_Main::PVXshowFavorites() {}
void W_Main::getItemDetails(const QString&) {}
void W_Main::PVXdelete(const QString&) {}
void W_Main::PVXupdatePrice() {}
void W_Main::SetFilters() {}
void W_Main::CheckCanvasEdge() {}
void W_Main::PrevPage() {}
void W_Main::nextPage() {}
