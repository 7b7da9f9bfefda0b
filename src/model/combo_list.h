#pragma once
// A list-like control (combo box or list box) as model code fills it, without naming a widget: the
// windows hand model code an adaptor over their Qt control. Item data is the Long that a Windows
// combo keeps beside each item; list positions are 0-based and -1 selects nothing.
#include <string>

namespace model {

class ComboList {
public:
    virtual ~ComboList() = default;
    virtual void clear() = 0;
    // Appends an item with its text and item data.
    virtual void addItem(const std::string& text, long itemData) = 0;
    virtual int listCount() const = 0;
    // Replaces the text of the item at a list position.
    virtual void setListText(int position, const std::string& text) = 0;
    // Selects the item at a list position (-1: none).
    virtual void setListIndex(int position) = 0;
};

} // namespace model
