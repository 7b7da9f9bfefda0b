#pragma once
// A Qt combo box as model code fills it (FillSpheroidCombo, the .prj reader's refill): item data is
// the Long beside each item, positions are 0-based and -1 selects nothing.
#include "model/combo_list.h"
#include "model/spheroid_table.h"
#include "platform/text_codec.h"

#include <QComboBox>

namespace view {

class QtComboList : public model::ComboList {
public:
    explicit QtComboList(QComboBox* combo) : combo_(combo) {}
    void clear() override { combo_->clear(); }
    void addItem(const std::string& text, long itemData) override {
        combo_->addItem(QString::fromStdString(platform::textFromFileBytes(text)),
                        static_cast<qlonglong>(itemData));
    }
    int listCount() const override { return combo_->count(); }
    void setListText(int position, const std::string& text) override {
        combo_->setItemText(position, QString::fromStdString(platform::textFromFileBytes(text)));
    }
    void setListIndex(int position) override { combo_->setCurrentIndex(position); }
    QComboBox* combo() const { return combo_; }

private:
    QComboBox* combo_;
};

// Refills a coordinate-system list from record 1 on and keeps its position, moved to the last entry
// when the list has become shorter.
inline void refillSystemList(QComboBox* combo) {
    int p = combo->currentIndex();
    QtComboList list(combo);
    model::FillSpheroidCombo(list, 1);
    if (p > combo->count() - 1) p = combo->count() - 1;
    combo->setCurrentIndex(p);
}

} // namespace view
