#pragma once
// "Map Projection Definition": the map's unit (decimal degrees or metres), the coordinate system,
// zone and hemisphere that define the map's coordinates in metres, and the measuring projection in
// which lengths, areas, distances and the map scale are computed. Modeless, one instance, owned by
// the main window; it writes MapViewState.MapProjectionSettings (map_projection.h) only through
// its Ok and Apply buttons.
//
// Index 0 of each control array belongs to the map's group, index 1 to the measuring group; the
// hemisphere buttons are 0 "N" and 1 "S" of the map, 2 "N" and 3 "S" of the measuring projection.
#include "platform/controls/form_events.h"
#include "platform/controls/widget_classes.h"

#include <array>

namespace layerprops {

class frmMapPro : public platform::UnloadOnceForm<QWidget> {
    Q_OBJECT
public:
    explicit frmMapPro(QWidget* owner);
    ~frmMapPro() override;

    // Writes the settings for map unit n (0 decimal degrees, 1 metres) from the controls.
    void Apply(int n);
    // Refills both coordinate-system lists from the table, keeping each selection (moved to the last
    // entry when the list became shorter).
    void refillSystemLists();

    // ---- Handlers ----
    void Form_Load();
    void Form_Unload() override;
    void MapUnit_Click();
    void Propcmd_Click(int index);
    void ZoneTxt_Validate(int index);

    // ---- Controls ----
    QGroupBox* SrcFrame = nullptr;
    QGroupBox* MeasFrame = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    std::array<QLabel*, 8> lbl{};
    QComboBox* MapUnit = nullptr;
    QLabel* MapUnitlbl = nullptr;
    std::array<QComboBox*, 2> MapCoords{};
    std::array<QLabel*, 2> Label10{};
    std::array<QLineEdit*, 2> ZoneTxt{};
    std::array<QLabel*, 2> ZoneLbl{};
    std::array<QLabel*, 2> zoneErr{};
    std::array<QLabel*, 2> Label12{};
    std::array<QRadioButton*, 4> Hemisphere{};
    std::array<QPushButton*, 3> Propcmd{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The zone boxes checked in order; the error label of the first that fails is shown.
    bool zonesValid();
    void setSouth(int group, bool south);
};

// Refills the open map projection window's lists (the coordinate-system editor calls it after the
// table changed); nothing when the window is not open.
void RefreshMapProLists();

} // namespace layerprops
