// The View menu's handlers on the main window.
#include "editing/frmScale.h"
#include "mainwindow/frmMap.h"
#include "view/message_log.h"

namespace mainwindow {

void frmMap::mnuMapScaleCustom_Click() {
    view::LockLayerList();
    {
        editing::frmScale scale(this);
        scale.exec();
    }
    view::UnlockLayerList();
}

} // namespace mainwindow
