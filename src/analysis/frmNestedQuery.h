#pragma once
// "Nested Find by Data": up to five equality conditions that narrow each other. Row k names a field
// and lists the distinct values of that field among the records that hold, in every row above, the
// value picked there; "Find" selects the features whose fields equal the picked value of every row
// that has a field (exact comparison, letter case included).
#include "analysis/frmQuery.h"
#include "platform/controls/widget_classes.h"

#include <array>
#include <string>
#include <vector>

namespace analysis {

class frmNestedQuery : public QueryWindow {
    Q_OBJECT
public:
    static constexpr int Rows = 5;

    explicit frmNestedQuery(QWidget* owner = nullptr);

    void cmbLyr_Click();
    // A new field in row i: the value lists of rows i..4 are collected again, unfiltered.
    void LstFld_Click(int i);
    // A pick in row i refreshes the rows below it.
    void LstUnq_Click(int i);
    // Rows i..4 collected again, each filtered by its own TxtVal text (the Enter key in TxtVal(i)).
    void UpdateVal_Click(int i);

    std::array<QComboBox*, Rows> LstFld{};
    std::array<QTreeWidget*, Rows> LstUnq{};
    std::array<QLineEdit*, Rows> TxtVal{};
    std::array<QPushButton*, Rows> UpdateVal{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void readConditions() override;

private:
    void refreshRow(int k, int filterMode, const std::string& filterText);
    // Checks the layer and refreshes rows i..4 in a locked run; filtered takes each row's TxtVal.
    void refreshRowsFrom(int i, bool filtered);
};

} // namespace analysis
