#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Steps.h"

DesignTable designStep1() {
  return {
      D("Indicator").at(1215, 731, 15, 15).locks(LockLeft | LockBottom).hidden().tab(10, false)
          .backColor(rgb(0xFFFFFF)).border(rgb(0x000000), 1).corner(16),
      D("Text_dpi").at(-102, -100, 70, 22).tab(12).align(3).backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000)),
      D("Text_Height").at(-102, -124, 70, 22).tab(13).align(3).backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000)),
      D("Text_Width").at(-102, -147, 70, 22).tab(14).align(3).backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000)),
      D("Timer_FixPVX").timer(0, 1500).bind([](W_Main& w) {
        QObject::connect(w.Timer_FixPVX, &Timer::Action, &w, &W_Main::Timer_FixPVX_Action);
      }),
      D("TabPanel1").at(0, 12, 1024, 756).locks(LockLeft | LockTop | LockRight | LockBottom).tab(18)
          .rows({"Selection", "WallArt", "Preferences"}).value(0)
          .bind([](W_Main& w) {
            QObject::connect(w.TabPanel1, &TabPanel::Change, &w, &W_Main::TabPanel1_Change);
          })
          .open([](W_Main& w) { w.TabPanel1_Open(); }),
      D("Rectangle_S").in("TabPanel1", 0).at(0, 32, 1024, 739)
          .locks(LockLeft | LockTop | LockRight | LockBottom).tab(19, false)
          .backColor(rgb(0x2A2A2A)).border(rgb(0x0000FE), 0),
  };
}
