#pragma once
// The About window: the program's name and version, and a picture that opens the quick start
// document.
#include <QDialog>

class QLabel;
class QGroupBox;

namespace mainwindow {

inline constexpr const char* ProgramVersion = "1.0";

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    void ZeloVexil_Click();

    QLabel* ZeloVexil = nullptr;
    QLabel* lblCompanyProduct = nullptr;
    QLabel* lblCompanyProduct2 = nullptr;
    QLabel* lblVersion = nullptr;
    QGroupBox* Frame1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace mainwindow
