#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Steps.h"

DesignTable designStep7() { return {}; }
