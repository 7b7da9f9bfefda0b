#pragma once
// "Find by Data": selects the features of one layer by one attribute condition (field, relation,
// value, match case) with the criteria and method of the tool-window frame, then zooms to the
// selection at the typed scale (0: the selection's own extent). "Update Unique Values" lists the
// distinct values of the field, sorted by their sort key; picking one copies it into the value box.
#include "analysis/find_by_data.h"
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

#include <string>
#include <vector>

class QHBoxLayout;

namespace analysis {

// The value lists of the query windows: column 0 the hidden sort key, column 1 the value; sorted by
// the key's bytes. The value's bytes as the table holds them stay with the item (valueBytes).
QTreeWidget* makeValueList(QWidget* parent, const QString& name);
// Empties the list and fills it from the collection, sorted, with the value column 200 twips wide
// per character of the first value; selects the first entry.
void fillValueList(QTreeWidget* list, const model::UniqueValueStore& values);
// Empties the list and gives it the single entry "None".
void setNoneValueList(QTreeWidget* list);
std::string valueBytes(const QTreeWidgetItem* item);

// What the two query windows share: the layer, criteria, method and scale controls, the conditions
// rebuilt from the window before every use, and "Find".
class QueryWindow : public ToolWindowFrame {
    Q_OBJECT
public:
    void Cmd1_Click(); // Find

    std::vector<QueryCondition> QueryConditions;
    QGroupBox* LayerFrame = nullptr;
    QGroupBox* TableFrame = nullptr;
    QComboBox* cmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QComboBox* cmdMtd = nullptr;
    QLineEdit* ScaleText = nullptr;
    QLabel* Xlbl = nullptr;

protected:
    // The controls above (placed by the window) and conditions empty conditions.
    QueryWindow(QWidget* owner, bool& openFlag, std::size_t conditions);
    virtual void readConditions() = 0;
    static std::string layerName(long layer);
    // Lays out the layer frame's four captioned controls, side by side in one row or one under
    // the other.
    void layOutLayerFrame(bool inOneRow);
    // Stacks the two frames, the command row, the progress bar and the function line.
    void stackFrames(QHBoxLayout* commands);
};

class frmQuery : public QueryWindow {
    Q_OBJECT
public:
    explicit frmQuery(QWidget* owner = nullptr);

    void cmbLyr_Click();
    void Cmd0_Click(); // Update Unique Values
    void LstUnq_Click();
    void ApplyEnablingRule() override;

    QListWidget* LstFld = nullptr;
    QListWidget* LstRel = nullptr;
    QLineEdit* TxtVal = nullptr;
    QCheckBox* Mcase = nullptr;
    QTreeWidget* LstUnq = nullptr;

protected:
    void readConditions() override;

private:
    void refreshValueList();

    // The value last copied from the list, as the table holds it, and as the value box shows it: a
    // value box still showing it queries with the table's bytes.
    std::string pickedBytes_;
    QString pickedShown_;
};

} // namespace analysis
