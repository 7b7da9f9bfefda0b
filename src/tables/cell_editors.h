#pragma once
// The three overlay cell editors of an attribute grid as the grid routines drive them: a text box, a
// combo box with a fixed list and a date picker. The windows own the widgets (cell_editors_qt.h
// adapts QLineEdit, QComboBox and QDateEdit); tests hand in plain implementations. Places and sizes
// are in twips of the owning window.
#include <string>

namespace tables {

class CellEditor {
public:
    virtual ~CellEditor() = default;
    virtual bool visible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setFocus() = 0;
};

// tblTxt.
class CellTextEditor : public CellEditor {
public:
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual void setMaxLength(int length) = 0;
    // The caret position, 0 before the first character.
    virtual void setSelStart(int position) = 0;
    virtual void place(long left, long top, long width, long height) = 0;
};

// tblCmb: items 0..listCount-1; selecting an item sets the text to it.
class CellComboEditor : public CellEditor {
public:
    virtual int listCount() const = 0;
    virtual std::string listText(int index) const = 0;
    virtual int listIndex() const = 0;
    virtual void setListIndex(int index) = 0;
    virtual std::string text() const = 0;
    virtual void place(long left, long top, long width) = 0;
};

// tblDtp: a date as a date serial (platform/vb_dates.h), whole days.
class CellDateEditor : public CellEditor {
public:
    virtual double value() const = 0;
    virtual void setValue(double serial) = 0;
    virtual void place(long left, long top, long width) = 0;
};

} // namespace tables
