#pragma once
// A ComboList that keeps its items, for checking what model code fills into a list.
#include "model/combo_list.h"

#include <string>
#include <vector>

struct RecordingCombo : model::ComboList {
    struct Item {
        std::string text;
        long data;
    };
    std::vector<Item> items;
    int listIndex = -1;

    void clear() override {
        items.clear();
        listIndex = -1;
    }
    void addItem(const std::string& text, long itemData) override { items.push_back({text, itemData}); }
    int listCount() const override { return static_cast<int>(items.size()); }
    void setListText(int position, const std::string& text) override { items.at(position).text = text; }
    void setListIndex(int position) override { listIndex = position; }
};
