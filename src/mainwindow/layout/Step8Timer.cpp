#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Steps.h"

DesignTable designStep8() {
  return {
      D("Timer_Pricing").timer(0, 1000).bind([](W_Main& w) {
        QObject::connect(w.Timer_Pricing, &Timer::Action, &w, &W_Main::Timer_Pricing_Action);
      }),
  };
}
