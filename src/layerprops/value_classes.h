#pragma once
// The value classes of the layer properties window's Color page: a working copy of a layer's
// classes (0..n, class 0 "All Values") with the selection of its list, the snapshot copies that
// Apply compares with, and the class commands (append, remove, up, down, colour ramp).
//
// The snapshot copies belong to list positions, not to classes: Remove cuts them at the end, Up and
// Down leave them alone, and an appended slot gets copies that no editor can produce, so that Apply
// always writes it whole. After every command the styles, texts, selection flags and both copies
// have n + 1 entries.
#include <string>
#include <vector>

namespace layerprops {

// The text of list item 0.
inline constexpr const char* AllValuesText = "All Values";

struct ClassStyle {
    long ForeColor = 0;
    long FillColor = 0;
    int DrawMode = 0;  // list index 0..15; the record keeps index + 1
    int DrawStyle = 0; // pen style 0..6
    int DrawWidth = 1; // 1..25
    int FillStyle = 0; // 0..7
    friend bool operator==(const ClassStyle&, const ClassStyle&) = default;
};

// The snapshot copy of an appended slot: colours -1 and style bytes 101, outside every editor.
inline constexpr ClassStyle NeverShownStyle{-1, -1, 101, 101, 101, 101};

class ValueClassTable {
public:
    ValueClassTable() { clear(); }

    // Class 0 alone, "All Values", not selected, with its snapshot.
    void clear();
    // The classes of the layer record (the draw mode as stored code - 1; a slot the record's arrays
    // lack reads as 0 and empty); item 0 is selected; the snapshot is taken.
    void load(long layer);
    // The snapshot copies become the current styles and texts.
    void takeSnapshot();

    long last() const { return static_cast<long>(styles_.size()) - 1; }
    const ClassStyle& style(long k) const { return styles_.at(static_cast<std::size_t>(k)); }
    ClassStyle& style(long k) { return styles_.at(static_cast<std::size_t>(k)); }
    const std::string& text(long k) const { return texts_.at(static_cast<std::size_t>(k)); }
    const ClassStyle& oldStyle(long k) const { return oldStyles_.at(static_cast<std::size_t>(k)); }
    const std::string& oldText(long k) const { return oldTexts_.at(static_cast<std::size_t>(k)); }
    bool selected(long k) const { return selected_.at(static_cast<std::size_t>(k)); }
    void setSelected(long k, bool on);
    // Only item k selected.
    void selectOnly(long k);

    // A new last class with the text: two random colours from 1 to 65536, the other styles of
    // class 0, and never-shown snapshot copies. Returns its index.
    long append(const std::string& text);
    // Slots k+1..n move down one; the snapshot copies are cut at the end. Nothing for k < 1.
    void removeClass(long k);
    // Removes every selected class but class 0; the item to select afterwards (the lowest removed
    // index while it is still in the list, else the last item; 0 when nothing was removed).
    long removeSelected();
    // A block of selected classes moves one place up (down), keeping its selection. Nothing (false)
    // with fewer than two items or with item 1 selected (the last item selected); class 0 never moves.
    bool moveUp();
    bool moveDown();
    // Fore and fill colours of classes 1..n from colour ramp 1..7 (both the same); class 0 keeps its
    // colours. Nothing (false) with only class 0 or for another ramp number.
    bool applyRamp(int ramp);

    // Sets a style value on every selected class (class 0 included).
    template <class Edit> void editSelected(Edit edit) {
        for (std::size_t i = 0; i < styles_.size(); ++i)
            if (selected_[i]) edit(styles_[i]);
    }

private:
    std::vector<ClassStyle> styles_;
    std::vector<std::string> texts_;
    std::vector<bool> selected_;
    std::vector<ClassStyle> oldStyles_;
    std::vector<std::string> oldTexts_;
};

// A random colour of a new class: floor(r * 65536) + 1, r uniform in [0, 1) from the layer colour
// generator; red and green vary, blue is 0 (1 only for 65536).
long RandomClassColor();

} // namespace layerprops
