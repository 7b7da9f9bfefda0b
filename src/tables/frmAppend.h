#pragma once
// "Add Records": asks, as one line "Add [number] Records [OK]", how many empty records to append to
// the layer AppendLayerNo. Shown modally by the attribute-table window, which reads
// AppendRecordCount after it closed; the window itself appends nothing. OK (or Enter in the box)
// stores the typed count; the close box leaves the count Load stored (0).
#include "platform/controls/widget_classes.h"

#include <QDialog>

namespace tables {

class frmAppend : public QDialog {
    Q_OBJECT
public:
    explicit frmAppend(QWidget* parent = nullptr);
    ~frmAppend() override;

    void Form_Load();
    void Form_Unload();
    void Cmd_Click();
    void RecNo_KeyUp(int keyCode, int shift);
    // The focus leaves the box: only the characters of a number stay.
    void RecNo_Validate();

    QLabel* Xlbl = nullptr;
    QLineEdit* RecNo = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Cmd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool unloaded_ = false;
};

} // namespace tables
