// Tools menu: the elevation tile window.
#include "mainwindow/frmMap.h"
#include "terrain/FrmHGT.h"

namespace mainwindow {

void frmMap::wireDemMenu() {
    toolWindowCreators["FrmHGT"] = [](QWidget* owner) { return new terrain::FrmHGT(owner); };
    wireToolsMenu();
}

} // namespace mainwindow
