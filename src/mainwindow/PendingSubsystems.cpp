// Methods and handlers whose subsystems are not built yet. Each does nothing
// until its own subsystem replaces it.
#include "mainwindow/W_Main.h"

void W_Main::Timer_Pricing_Action() {}

void W_Main::PVXcertificate() {}
void W_Main::PVXcheckHeight() {}
void W_Main::PVXcheckSize() {}
void W_Main::PVXcheckWidth() {}
bool W_Main::PVXsubmit() { return false; }
void W_Main::PVXupdatePrice() {}
void W_Main::CheckCanvasEdge() {}
