#pragma once
// "Convert Coordinates System Calculator": one point in three notations at once (decimal degrees,
// degrees-minutes-seconds, UTM on one coordinate system). Each group's "Convert" takes that group
// as input and fills the other two; the conversions are those of coordinate_calculator.h over the
// boxes' texts. Touches no layer and no file; modeless, one instance.
#include "coords/coordinate_calculator.h"
#include "coords/tool_window_flags.h"
#include "platform/controls/form_events.h"
#include "platform/controls/widget_classes.h"

#include <array>

namespace coords {

class FrmCrdCalc : public platform::UnloadOnceForm<QWidget> {
    Q_OBJECT
public:
    explicit FrmCrdCalc(QWidget* owner);
    ~FrmCrdCalc() override {
        if (!unloaded()) CrdCalcFormOpen = false;
    }

    void Form_Load();
    void Form_Unload() override;
    // 0 the DMS group, 1 the decimal-degree group, 2 the UTM group.
    void CalculateCmd_Click(int index);
    // Refills Coordcmb from record 1 on, keeping its position (the editor calls it after changes).
    void refillSystems();

    QLineEdit *LatTxt = nullptr, *LngTxt = nullptr;
    QLineEdit *LatDTxt = nullptr, *LatMTxt = nullptr, *LatSTxt = nullptr;
    QLineEdit *LngDTxt = nullptr, *LngMTxt = nullptr, *LngSTxt = nullptr;
    QComboBox* Coordcmb = nullptr;
    QLineEdit* ZoneTxt = nullptr;
    QLabel* ZoneLtr = nullptr;
    std::array<QRadioButton*, 2> Hemisphere{};
    QLineEdit *XXTxt = nullptr, *YYTxt = nullptr;
    std::array<QPushButton*, 3> CalculateCmd{};
    QLabel *DDErr = nullptr, *DMSErr = nullptr, *zoneErr = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CrdCalcBoxes readBoxes() const;
    void showBoxes(const CrdCalcBoxes& boxes);
};

} // namespace coords
