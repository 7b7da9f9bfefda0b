// Tools menu: the Convert Shape Type and Grouping window.
#include "editing/frmConvert.h"
#include "mainwindow/frmMap.h"

namespace mainwindow {

void frmMap::wireConvertMenu() {
    toolWindowCreators["frmConvert"] = [](QWidget* owner) { return new editing::frmConvert(owner); };
    wireToolsMenu();
}

} // namespace mainwindow
