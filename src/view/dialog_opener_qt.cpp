/*
 * Raises the closing dialog's visible parent window, or else shows the main form, whose map
 * picture takes the focus only while the layer count is above zero.
 */
#include "view/dialog_opener_qt.h"

#include "model/layer_table.h"
#include "view/map_view_state.h"

#include <QWidget>

namespace view {

void ReturnToOpener(QWidget& dialog) {
    QWidget* opener = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (opener && opener->isVisible() && opener->objectName() != QLatin1String("frmMap")) {
        opener->raise();
        opener->activateWindow();
        return;
    }
    MainForm().Show();
    if (model::LayerCount > 0) MainForm().EditPicSetFocus();
}

} // namespace view
