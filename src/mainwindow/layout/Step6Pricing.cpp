#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Steps.h"

namespace {
// ---- TEMPORARY: building step 5 is not in this branch yet. Its pricing group
// frame stands in here, with its own design, so that this step's controls have
// their parent. Remove this function and its call once step 5 is merged.
void addTemporaryPricingGroupFrame(DesignTable& table) {
  const W_Main* w = W_Main::existing();
  if (w && w->_ControlByName(QStringLiteral("PSPsection"))) return;
  table.push_back(D("PSPsection").in("Rectangle_P", 2).at(365, 72, 651, 384)
                      .locks(LockLeft | LockTop | LockRight).tab(4, false)
                      .backColor(rgb(0x333333)).border(rgb(0x000000), 0).corner(16));
}
}  // namespace

DesignTable designStep6() {
  DesignTable table;
  addTemporaryPricingGroupFrame(table);  // TEMPORARY, see above
  return table;
}
