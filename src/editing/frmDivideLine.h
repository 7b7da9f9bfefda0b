#pragma once
// "Divide PolyLines On": cuts the polylines of one layer where the selected features of another
// layer (any kind, the same layer included) cross them or come near their vertices, by the chosen
// relation and tolerance.
#include "editing/divide_window_qt.h"

namespace editing {

class frmDivideLine : public DivideWindow {
public:
    explicit frmDivideLine(QWidget* owner);

    QComboBox* cmdRel = nullptr;

    // Divide: the engine over the two chosen layers, then every open attribute table refreshed.
    void Cmd1_Click();
};

} // namespace editing
