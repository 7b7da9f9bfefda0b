#pragma once
// The command buttons of the layer and map properties windows: Propcmd(0) OK applies and, when the
// apply took, closes the window; Propcmd(1) Cancel closes it; Propcmd(2) Apply applies and stays.
#include <QWidget>

#include <functional>

namespace layerprops {

// apply answers whether the settings were written (false: refused, the window stays as it is).
inline void runPropertyCommand(QWidget& window, int index, const std::function<bool()>& apply) {
    if ((index == 0 || index == 2) && !apply()) return;
    if (index == 0 || index == 1) window.close();
}

} // namespace layerprops
