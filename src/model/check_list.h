#pragma once
// A list of items with check boxes (a check-box list view) as model code fills and reads it, without
// naming a widget: the windows hand model code an adaptor over their control. Items are numbered
// from 1 in list order.
#include <string>

namespace model {

class CheckList {
public:
    virtual ~CheckList() = default;
    virtual void clear() = 0;
    // Appends an unchecked item with its text.
    virtual void addItem(const std::string& text) = 0;
    virtual int itemCount() const = 0;
    virtual std::string itemText(int k) const = 0;
    virtual bool itemChecked(int k) const = 0;
};

} // namespace model
