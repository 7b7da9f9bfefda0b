#pragma once
// The overlay cell editors of a window over its Qt widgets: tblTxt (QLineEdit), tblCmb (QComboBox)
// and tblDtp (QDateEdit shown as "dd/MM/yyyy"). Places and sizes arrive in twips of the window and
// are converted with the screen's twips per pixel.
#include "tables/cell_editors.h"

#include <string>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace tables {

class TextEditorControl : public CellTextEditor {
public:
    explicit TextEditorControl(QLineEdit* box) : box_(box) {}
    bool visible() const override;
    void setVisible(bool visible) override;
    void setFocus() override;
    std::string text() const override;
    void setText(const std::string& text) override;
    void setMaxLength(int length) override;
    void setSelStart(int position) override;
    void place(long left, long top, long width, long height) override;

private:
    QLineEdit* box_;
    std::string shownBytes_; // the last text set, as bytes and as shown
    std::string shownText_;
};

class ComboEditorControl : public CellComboEditor {
public:
    explicit ComboEditorControl(QComboBox* box) : box_(box) {}
    bool visible() const override;
    void setVisible(bool visible) override;
    void setFocus() override;
    int listCount() const override;
    std::string listText(int index) const override;
    int listIndex() const override;
    void setListIndex(int index) override;
    std::string text() const override;
    void place(long left, long top, long width) override;

private:
    QComboBox* box_;
};

class DateEditorControl : public CellDateEditor {
public:
    // Sets the picker's display format to day, month and year.
    explicit DateEditorControl(QDateEdit* picker);
    bool visible() const override;
    void setVisible(bool visible) override;
    void setFocus() override;
    double value() const override;
    void setValue(double serial) override;
    void place(long left, long top, long width) override;

private:
    QDateEdit* picker_;
};

} // namespace tables
