#pragma once
// The overlay cell editors of a window over its Qt widgets: tblTxt (QLineEdit), tblCmb (QComboBox)
// and tblDtp (QDateEdit shown as "dd/MM/yyyy"). Places and sizes arrive in twips of the window and
// are converted with the screen's twips per pixel.
#include "platform/controls/widget_classes.h"
#include "tables/cell_editors.h"

#include <string>

class QEvent;
class QObject;
class QWidget;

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

// The three overlay editors of a grid window, made over its client area with their given names,
// hidden and raised above the grid; their keys and focus go to the window's event filter.
struct CellEditorWidgets {
    CellEditorWidgets(QWidget* client, QObject* filter);
    QLineEdit* tblTxt;
    QComboBox* tblCmb;
    QDateEdit* tblDtp;
    TextEditorControl txt;
    ComboEditorControl cmb;
    DateEditorControl dtp;
};

// What a grid window does with the events of its overlay editors.
class CellEditorEvents {
public:
    virtual void tblTxt_KeyDown(int keyCode, int shift) = 0;
    virtual void tblTxt_KeyPress(int& keyAscii) = 0;
    virtual void tblTxt_Validate() = 0;
    virtual void tblCmb_KeyDown(int keyCode, int shift) = 0;
    virtual void tblDtp_KeyDown(int keyCode, int shift) = 0;
    // The focus went from the editor to another control of the program (after tblTxt_Validate for
    // the text box).
    virtual void cellEditorLostFocus(QObject* editor) = 0;

protected:
    ~CellEditorEvents() = default;
};

// Passes an event of one of the editors to the window's handlers: a key by its VB key code and shift
// mask (the text box also gets the typed character; a KeyAscii set to 0 takes the key), and the loss
// of the focus unless it went to another window or a popup. True when the window's filter takes the
// event: the key was dropped, or its handler hid the editor.
bool routeCellEditorEvent(const CellEditorWidgets& editors, CellEditorEvents& handlers, QObject* watched,
                          QEvent* event);

} // namespace tables
