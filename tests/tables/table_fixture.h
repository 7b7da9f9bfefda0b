#pragma once
// Shared by the table suites: a layer with a small table of every field kind, the attribute-table
// grid shape (6 fixed rows, 2 fixed columns), plain cell editors and a recording main window.
#include "../model/dbf_test_support.h"
#include "../support/recording_progress_panel.h"
#include "../view/recording_main_form.h"
#include "model/progress_panel.h"
#include "model/shape_store.h"
#include "model/table_services.h"
#include "platform/controls/flex_grid.h"
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "tables/cell_editors.h"
#include "view/map_view_state.h"
#include "view/screen_metrics.h"

#include <string>
#include <vector>

namespace tabletest {

// A maxLength or selStart of -1 means the setter was not called; focused counts the calls of
// setFocus.
struct PlainText : tables::CellTextEditor {
    std::string value;
    int maxLength = -1, selStart = -1;
    bool shown = false;
    int focused = 0;
    long left = 0, top = 0, width = 0, height = 0;
    bool visible() const override { return shown; }
    void setVisible(bool v) override { shown = v; }
    void setFocus() override { ++focused; }
    std::string text() const override { return value; }
    void setText(const std::string& t) override { value = t; }
    void setMaxLength(int n) override { maxLength = n; }
    void setSelStart(int p) override { selStart = p; }
    void place(long l, long t, long w, long h) override { left = l, top = t, width = w, height = h; }
};

// An index of -1 is "nothing chosen" and reads as empty text. setListIndex checks nothing, so an
// index past the list only shows up later, when text() throws from at().
struct PlainCombo : tables::CellComboEditor {
    std::vector<std::string> items;
    int index = -1;
    bool shown = false;
    explicit PlainCombo(std::vector<std::string> list) : items(std::move(list)) {}
    bool visible() const override { return shown; }
    void setVisible(bool v) override { shown = v; }
    void setFocus() override {}
    int listCount() const override { return static_cast<int>(items.size()); }
    std::string listText(int k) const override { return items.at(static_cast<std::size_t>(k)); }
    int listIndex() const override { return index; }
    void setListIndex(int k) override { index = k; }
    std::string text() const override { return index >= 0 ? items.at(static_cast<std::size_t>(index)) : ""; }
    void place(long, long, long) override {}
};

struct PlainDate : tables::CellDateEditor {
    double serial = 0;
    bool shown = false;
    bool visible() const override { return shown; }
    void setVisible(bool v) override { shown = v; }
    void setFocus() override {}
    double value() const override { return serial; }
    void setValue(double s) override { serial = s; }
    void place(long, long, long) override {}
};

using RecordingPanel = testing_support::RecordingProgressPanel;

// A grid shaped as the attribute-table grid is designed: 6 fixed rows, 2 fixed columns, one data row.
inline void shapeTableGrid(platform::FlexGrid& g, int cols = 3) {
    // The totals come before the fixed counts, so seven rows exist when six of them become fixed;
    // row 6 is the data row that remains.
    g.SetRows(7);
    g.SetCols(cols);
    g.SetFixedRows(6);
    g.SetFixedCols(2);
}

class TableFixture : public dbftest::DbfFixture {
protected:
    void SetUp() override {
        DbfFixture::SetUp();
        view::MapViewState.MainForm = &mainForm;
        view::setScreenMetrics(&screen);
    }
    void TearDown() override {
        // The globals are turned away from mainForm and screen before the base class tears down,
        // so nothing reaches these members once the fixture is gone.
        view::MapViewState.MainForm = &view::defaultMainForm();
        view::setScreenMetrics(nullptr);
        DbfFixture::TearDown();
    }

    // Layer i with n point features and n rows: ID N10 (r), NAME C254 ("name r"), DATE D (2020-03-r
    // for r <= 28), CODE C9 ("c" r), VAL N10.2 (r + 0.5; 12.5 in row 12; blank in row 2).
    std::string makeTable(long i, long n) {
        const std::string shp = makePointLayer(i, "layer" + std::to_string(i), n);
        model::InitDbfHeader(i);
        model::AddDbfField(i, "ID", "N", 10, 0);
        model::AddDbfField(i, "NAME", "C", 254, 0);
        model::AddDbfField(i, "DATE", "D", 8, 0);
        model::AddDbfField(i, "CODE", "C", 9, 0);
        model::AddDbfField(i, "VAL", "N", 10, 2);
        model::WriteDbfHeader(i, shp);
        for (long r = 1; r <= n; ++r) {
            // The record buffer is shared by all rows. Without blanking, a skipped field would
            // keep the previous row's value: VAL of row 2 would be written as 1.5.
            model::BlankRecordBuffer(i);
            model::SetFieldValue(i, 1, std::to_string(r));
            model::SetFieldValue(i, 2, "name " + std::to_string(r));
            // The text is day first: r = 4 gives "04/03/2020", which is stored as 20200304.
            if (r <= 28) model::SetFieldValue(i, 3, (r < 10 ? "0" : "") + std::to_string(r) + "/03/2020");
            model::SetFieldValue(i, 4, "c" + std::to_string(r));
            if (r != 2) model::SetFieldValue(i, 5, platform::GeneralNumberText(double(r) + 0.5));
            // Features and r count from 1, records in the file from 0.
            model::WriteDbfRecord(i, r - 1);
        }
        model::SetDbfRecordCount(i, n);
        model::CloseDbf(i);
        model::OpenDbf(i, shp);
        // EXPECT and not ASSERT, since googletest's fatal assertions need a function that returns
        // void.
        EXPECT_EQ(model::DbfError, 0);
        // The history starts after the rows are filled, so a test's first edit becomes step 1.
        model::InitTableUndo(i);
        return model::ChangeFileExt(shp, "dbf");
    }

    view_testing::RecordingMainForm mainForm;
    view::FixedScreenMetrics screen;
};

} // namespace tabletest
