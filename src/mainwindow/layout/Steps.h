#pragma once
#include "mainwindow/layout/Design.h"

// The design tables of the main window, one per building step, each listing
// its controls in building order.
DesignTable designStep1();  // window-level fields, tab panel, most of Selection
DesignTable designStep2();  // end of Selection, first half of Wall Art
DesignTable designStep3();  // rest of Wall Art, publisher pop-up, login group
DesignTable designStep4();  // business labels, PIN, upload group
DesignTable designStep5();  // rest of upload group, publisher pricing
DesignTable designStep6();  // media pricing, rates, system group frame
DesignTable designStep7();  // system group, off-page controls, URL connection
DesignTable designStep8();  // Timer_Pricing
