#pragma once
// "Configure New Transverse Mercator Projection": the editor of the user coordinate systems of
// SpheroidTable (records 24 and up). Edits go into the live table at once; the copy taken at load
// comes back on "Cancel" (and on the close box), "OK" keeps the table, marks the project modified,
// moves the map's references to systems by position along with any removals, and refills the
// system lists of the other open windows. Modal.
#include "coords/combo_list_qt.h"
#include "platform/controls/widget_classes.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

namespace coords {

class frmDatum : public QDialog {
    Q_OBJECT
public:
    explicit frmDatum(QWidget* owner);
    ~frmDatum() override;

    void Form_Load();
    void Form_Unload();
    void MapProjCmb_Click();
    void MapSpheroidCmb_Click();
    // 0 "ReCalc Minor Axis", 1 "ReCalc Flattening".
    void ReCalcAxis_Click(int index);
    // 0 "Add New", 1 "Load Prj Files", 2 "Remove", 3 "OK", 4 "Cancel".
    void DatumCmd_Click(int index);
    // Leaving a box: numeric boxes keep number characters and, for an existing system, store their
    // value; SphName and CrdName store their text.
    void Box_Validate(QLineEdit* box);

    QComboBox* MapProjCmb = nullptr;
    QComboBox* MapSpheroidCmb = nullptr;
    QLineEdit *CrdName = nullptr, *SphName = nullptr;
    QLineEdit *SMA = nullptr, *SMB = nullptr, *Flattining = nullptr;
    QLineEdit *CM = nullptr, *SF = nullptr, *FEast = nullptr, *FNorth = nullptr, *LatOrg = nullptr;
    std::array<QLineEdit*, 8> Trans{}; // 1..7
    std::array<QPushButton*, 5> DatumCmd{};
    std::array<QPushButton*, 2> ReCalcAxis{};
    QLineEdit* Text4 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillProjections();
    void addNew();
    void loadPrjFiles();
    void remove();
    void finish(bool keep);
    int unusableSystem(std::string& reason) const;
    // The selected list position: 0 a new system, k >= 1 record k + 23.
    int position() const;

    std::unique_ptr<QtComboList> projList_;
    // Records removed since load, each by its index at the time of removal.
    std::vector<long> removed_;
    bool unloaded_ = false;
};

// Refills the system lists of the other open windows after the table changed: the calculator's and
// the conversion window's Coordcmb and the map properties window's lists, each keeping its position
// (moved to the last entry when the list became shorter).
void RefreshCoordsCmp();

} // namespace coords
