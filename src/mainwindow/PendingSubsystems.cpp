// Methods and handlers whose subsystems are not built yet. Each does nothing
// until its own subsystem replaces it.
#include "mainwindow/W_Main.h"

void W_Main::PVXcertificate() {}
bool W_Main::PVXsubmit() { return false; }
