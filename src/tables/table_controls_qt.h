#pragma once
// The count routines' controls over a table window's Qt widgets: the page scroller VScroll (a
// vertical QSlider), the step buttons and the count box txtRec.
#include "tables/table_loaders.h"

class QLineEdit;
class QSlider;
class QWidget;

namespace tables {

class SliderScroller : public PageScrollerControl {
public:
    explicit SliderScroller(QSlider* slider) : slider_(slider) {}
    void setEnabled(bool enabled) override;
    void setVisible(bool visible) override;
    void setMax(long max) override;
    void setTickFrequency(long step) override;

private:
    QSlider* slider_;
};

class WidgetShown : public ShownControl {
public:
    explicit WidgetShown(QWidget* widget) : widget_(widget) {}
    void setVisible(bool visible) override;

private:
    QWidget* widget_;
};

class LineEditCaption : public CaptionControl {
public:
    explicit LineEditCaption(QLineEdit* box) : box_(box) {}
    void setText(const std::string& text) override;

private:
    QLineEdit* box_;
};

} // namespace tables
