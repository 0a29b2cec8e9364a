#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Steps.h"

DesignTable designStep3() {
  return {
      D("Rectangle_P").in("TabPanel1", 2).at(0, 32, 1024, 739)
          .locks(LockLeft | LockTop | LockRight | LockBottom).noTabStop()
          .backColor(rgb(0x2A2A2A)).border(rgb(0x000000), 0),
      // TEMPORARY: stands in for the login group until this step builds it,
      // so that building step 4 finds its parent. Drop this row then.
      D("RoundRectangle_TessivoPrefs").in("Rectangle_P", 2).at(8, 72, 345, 153).tab(0, false)
          .backColor(rgb(0x343434)).border(rgb(0x000000), 0).corner(16),
  };
}
