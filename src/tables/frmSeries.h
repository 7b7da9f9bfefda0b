#pragma once
// "Fill Series": start, step and stop of the series the table window fills its cell block with.
// Shown modally by the table window, which reads SeriesStart, SeriesStep and SeriesStop
// (fill_series.h) after it closed. Load already stores the boxes' step and stop ("0"), so closing
// the window without OK leaves a step of 0 and nothing is filled; OK (or Enter in a box) stores
// the three texts.
#include "platform/controls/widget_classes.h"

#include <QDialog>

namespace tables {

class frmSeries : public QDialog {
    Q_OBJECT
public:
    explicit frmSeries(QWidget* parent = nullptr);
    ~frmSeries() override;

    void Form_Load();
    void Form_Unload();
    void Command1_Click();
    // The focus leaves a box: only digits, "-", the decimal separator and "/" stay.
    void validateBox(QLineEdit* box);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* StartValue = nullptr;
    QLineEdit* StepValue = nullptr;
    QLineEdit* StopValue = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool unloaded_ = false;
};

} // namespace tables
