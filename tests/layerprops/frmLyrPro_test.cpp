// The layer properties window over three loaded layers: Apply writes only what changed, into every
// ticked layer; the text conversions of the number boxes; the apply list, caption and pages; the
// class commands that go through the unique-values window and the ramp chooser; the page editors.
#include "layerprops/frmLyrPro.h"
#include "layerprops_fixture.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/project_file.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/vb_runtime.h"
#include "tables/frmUnique.h"
#include "view/frmColorRamps.h"
#include "view/labels.h"
#include "view/message_log.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>
#include <memory>

using namespace layerprops;
using layerprops_testing::differences;
using layerprops_testing::dumpRecord;
using model::LayerTable;

namespace {

// Holds one properties window at a time. A test opens it for a layer, works its controls directly
// and reads the result back from LayerTable. A test that ends a window with Ok or Cancel has to
// release the pointer itself.
class LyrProWindowTest : public layerprops_testing::LayerPropsFixture {
protected:
    void TearDown() override {
        // The window is destroyed before the base fixture takes down what the window was built on.
        window.reset();
        LayerPropsFixture::TearDown();
    }
    // The frmLyrPro constructor gets no layer, so the layer number, remembered page and
    // multi-layer flag are put into the shared state first, where the new window finds them. Pages
    // count from 1.
    frmLyrPro& open(long layer, int tab = 1, bool multi = false) {
        LayerTable[layer].LastPropTab = tab;
        LayerTable[layer].PropMulti = multi;
        NextLyrProLayer = layer;
        // Without this reset the new window would be built while the old one still exists, and the
        // old destructor would run after the new constructor. References from an earlier open()
        // dangle from here on.
        window.reset();
        window = std::make_unique<frmLyrPro>(nullptr);
        return *window;
    }
    // Layer i sits in list row i - 1. Rows that are already selected stay so, which keeps the
    // window's own layer ticked.
    static void tick(frmLyrPro& w, std::initializer_list<long> layers) {
        for (long i : layers)
            w.DLayerNameList->item(static_cast<int>(i - 1))->setSelected(true);
    }
    std::unique_ptr<frmLyrPro> window;
};

TEST_F(LyrProWindowTest, ApplyWritesOnlyTheChangedControlIntoEveryTickedLayer) {
    frmLyrPro& w = open(1);
    tick(w, {2, 3});
    // Indexed by layer number 1 to 3; slot 0 stays empty.
    std::map<std::string, std::string> before[4];
    for (long i = 1; i <= 3; ++i)
        before[i] = dumpRecord(LayerTable[i]);
    w.SDrawWidth->setValue(9);
    // Propcmd[2] is Apply, which leaves the window open; [1] is Cancel and [0] is Ok, which
    // applies and closes.
    w.Propcmd[2]->click();
    for (long i = 1; i <= 3; ++i) {
        // Comparing whole record dumps, rather than the one field, also catches a control that
        // writes its unchanged value in another form.
        EXPECT_EQ(differences(before[i], dumpRecord(LayerTable[i])), std::set<std::string>{"SelPenWidth"})
            << i;
        EXPECT_EQ(LayerTable[i].SelPenWidth, 9);
    }
    EXPECT_TRUE(model::ProjectModified);

    // Every control now equals the new snapshot: a second Apply writes nothing.
    model::ProjectModified = false;
    const auto applied = dumpRecord(LayerTable[2]);
    w.Propcmd[2]->click();
    EXPECT_FALSE(model::ProjectModified);
    EXPECT_EQ(dumpRecord(LayerTable[2]), applied);

    // Cancel drops what was typed.
    w.DVisable->setChecked(false);
    w.LfontName->setText("Arial");
    w.Propcmd[1]->click();
    // Qt disposes of the closed window, so the pointer is given up here; if it were kept, TearDown
    // could delete the window a second time.
    window.release(); // closed with WA_DeleteOnClose
    EXPECT_EQ(dumpRecord(LayerTable[1])["Visible"], "1");
    EXPECT_EQ(LayerTable[1].LabelFontName, "Times New Roman");
    EXPECT_FALSE(model::ProjectModified);
    // No events are processed between the click and these checks, so the window count and the
    // layer's open flag must already be cleared when the click returns.
    EXPECT_EQ(LyrProWindowCount, 0);
    EXPECT_FALSE(LayerTable[1].PropWindowOpen);
}

// A hyperlink program the user sets here is the user's own and starts without the question asked for
// one a project named; an Apply that leaves the program alone keeps the project's mark.
TEST_F(LyrProWindowTest, AHyperlinkProgramSetHereIsTheUsersOwn) {
    LayerTable[1].HyperlinkProgram = "python3";
    LayerTable[1].Origin.HyperlinkProgram = true;
    frmLyrPro& w = open(1);
    // Gives Apply something to write that has nothing to do with the program, so the mark is
    // tested against a real write and not against an Apply that does nothing.
    w.SDrawWidth->setValue(9);
    w.Propcmd[2]->click();
    EXPECT_TRUE(LayerTable[1].Origin.HyperlinkProgram);
    w.HswName->setText("/usr/bin/viewer");
    w.Propcmd[2]->click();
    EXPECT_EQ(LayerTable[1].HyperlinkProgram, "/usr/bin/viewer");
    EXPECT_FALSE(LayerTable[1].Origin.HyperlinkProgram);
}

// Conversions of typed texts when they are written; the expectations follow the locale's separator.
TEST_F(LyrProWindowTest, TypedTextsAreConvertedAsEachFieldNeedsLocaleTest) {
    // The first case depends on this: with a point as separator the comma is dropped and
    // "1,250.5x" gives 1250.5; with a comma as separator the point is dropped and the same text
    // gives 1.2505. The trailing x is ignored either way.
    const bool comma = platform::DecimalSeparator() == ',';
    struct Case {
        const char* control;
        const char* text;
        std::function<double()> field;
        double expected;
    };
    // Each row is box name, typed text, field to read and expected value. Halves round to the even
    // number, so 12.5 gives 12 and 13.5 gives 14. Text without a number differs by box: in
    // VBScriptSRC it writes 0 over the 3 set below, while HtFixed keeps its old value, which is 0.
    const Case cases[] = {
        {"DScaleLMT(0)", "1,250.5x", [] { return LayerTable[1].MinScale; }, comma ? 1.2505 : 1250.5},
        {"DScaleLMT(1)", "", [] { return LayerTable[1].MaxScale; }, 0},
        {"LFontSize", "12.5", [] { return double(LayerTable[1].LabelSize); }, 12},
        {"LFontSize", "13.5", [] { return double(LayerTable[1].LabelSize); }, 14},
        {"LFontSize", "300", [] { return double(LayerTable[1].LabelSize); }, 8}, // out of range: kept
        {"VBScriptSRC", "abc", [] { return double(LayerTable[1].ScriptPeriod); }, 0},
        {"VBScriptSRC", "5 min", [] { return double(LayerTable[1].ScriptPeriod); }, 5},
        {"HtFixed", "abc", [] { return double(LayerTable[1].FixedHeight); }, 0}, // no number: kept
        {"HtScaleLMT(0)", "2.5", [] { return LayerTable[1].HeightScaleMin; }, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " = '" + c.text + "'");
        LayerTable[1].ScriptPeriod = 3;
        LayerTable[1].LabelSize = 8;
        // Opened after the two fields are preset, because the window compares its controls with
        // the values it loaded. The preset 8 is what the out-of-range size 300 must leave in
        // place.
        frmLyrPro& w = open(1);
        // The boxes are found by their Qt object names, in which a member of a control array
        // carries its index, as in "DScaleLMT(0)".
        auto* box = w.findChild<QLineEdit*>(c.control);
        ASSERT_NE(box, nullptr);
        box->setText(c.text);
        model::ProjectModified = false;
        w.Propcmd[2]->click();
        EXPECT_DOUBLE_EQ(c.field(), c.expected);
        EXPECT_TRUE(model::ProjectModified); // also where the field kept its value
    }
}

TEST_F(LyrProWindowTest, StyleListsStoreTheirCodesAndReloadThem) {
    frmLyrPro& w = open(1);
    w.SDrawMode->setCurrentText("Xor Pen");
    w.EFillStyle->setCurrentText("Cross");
    w.HswUse[1]->click();
    w.VBFuncListOpt[5]->click();
    model::ProjectModified = false;
    w.Propcmd[0]->click(); // Ok: applies and closes
    window.release();
    // The record holds codes and not list texts: "Xor Pen" is stored as 7 and "Cross" as 6.
    EXPECT_EQ(LayerTable[1].SelDrawMode, 7);
    EXPECT_EQ(LayerTable[1].EditFillStyle, 6);
    EXPECT_EQ(LayerTable[1].HyperlinkMode, 1);
    EXPECT_EQ(LayerTable[1].ScriptPalette, 5);

    // A fresh window has to turn the stored codes back into list texts and option buttons, which
    // tests the way opposite to Apply.
    frmLyrPro& again = open(1);
    EXPECT_EQ(again.SDrawMode->currentText(), "Xor Pen");
    EXPECT_TRUE(again.HswUse[1]->isChecked());
    // Bold marks the option in force. No button was clicked in this window, so the bold must come
    // from loading the record.
    EXPECT_TRUE(again.HswUse[1]->font().bold());
    EXPECT_FALSE(again.HswUse[0]->font().bold());

    // The palette alone does not mark the project modified.
    model::ProjectModified = false;
    again.VBFuncListOpt[2]->click();
    again.Propcmd[2]->click();
    EXPECT_EQ(LayerTable[1].ScriptPalette, 2);
    EXPECT_FALSE(model::ProjectModified);
}

TEST_F(LyrProWindowTest, TheApplyListTicksTheSelectedLayersAndNamesTheWindow) {
    mainForm.selected = {1, 3};
    frmLyrPro& w = open(2, GeneralPage, true);
    // The selected layers 1 and 3 are joined by the window's own layer 2, which makes three.
    EXPECT_EQ(w.ApplyLayersCount(), 3);
    EXPECT_EQ(w.windowTitle().toStdString(), "b.shp  : and Multi Layers Prorperties");

    // With the multi flag off, the main window's selection of 1 and 3 is ignored and the own layer
    // alone is ticked. This call destroys the first window, so w is not used after it.
    frmLyrPro& single = open(2, GeneralPage, false);
    EXPECT_EQ(single.ApplyLayersCount(), 1);
    EXPECT_EQ(single.windowTitle().toStdString(), "b.shp  : Single Layer Prorperties");
    single.DLayerNameList->clearSelection();
    // Clearing the selection from code is no click, so the click handler is called by hand before
    // the caption is read.
    single.DLayerNameList_Click();
    EXPECT_EQ(single.windowTitle().toStdString(), " No Seleted Layer, please Select one");
    // Unticked, the own layer is still written.
    single.DShowVrt->setChecked(true);
    single.Propcmd[2]->click();
    EXPECT_TRUE(LayerTable[2].ShowVertices);
}

TEST_F(LyrProWindowTest, PagesRememberTheLastTabAndTheOneLayerPagesNeedOneTickedLayer) {
    frmLyrPro& w = open(1, 5);
    // The tab bar counts from 0 and pages from 1, so page 5 is tab index 4. PropTabframe is
    // indexed by the page number itself.
    EXPECT_EQ(w.PropTab->currentIndex(), 4);
    // The window is never shown in this test, so isVisible() would be false for every frame;
    // isVisibleTo asks whether the frame would show along with the window.
    EXPECT_TRUE(w.PropTabframe[5]->isVisibleTo(&w));
    w.selectTab(FieldsPage);
    EXPECT_EQ(LayerTable[1].LastPropTab, FieldsPage);
    EXPECT_TRUE(w.PropTabframe[FieldsPage]->isVisibleTo(&w));
    EXPECT_GT(w.fldPan->grid().Rows(), 6); // one row per field below the description rows
    w.selectTab(SourcePage);
    EXPECT_EQ(w.FType->text(), "Polygon");
    EXPECT_EQ(w.FSize->text(), "100");

    // A second ticked layer makes the two pages that describe a single layer unavailable.
    tick(w, {2});
    for (int page : {FieldsPage, SourcePage}) {
        w.selectTab(page);
        // The loop takes in every frame from index 0, so the test also fails if the previous
        // page's frame is left showing.
        for (int k = 0; k <= PageCount; ++k)
            EXPECT_FALSE(w.PropTabframe[static_cast<std::size_t>(k)]->isVisibleTo(&w)) << page << " " << k;
    }
    w.selectTab(Page3D); // shown like every other page
    EXPECT_TRUE(w.PropTabframe[Page3D]->isVisibleTo(&w));
    w.Propcmd[1]->click();
    window.release();
    // selectTab stores the page in the layer record at once, so Cancel does not undo it and the
    // next window starts on the 3D page.
    frmLyrPro& again = open(1, LayerTable[1].LastPropTab);
    EXPECT_EQ(again.PropTab->currentIndex(), Page3D - 1);
}

TEST_F(LyrProWindowTest, FieldCombosListTheFieldsAndFallBackToNone) {
    // "None" is item 0, so an item's index equals its field number: field 5 is item 5. Field 99
    // lies beyond the table's last field and falls back to item 0.
    LayerTable[1].LabelField = 5;
    LayerTable[1].HyperlinkField = 99;
    frmLyrPro& w = open(1);
    EXPECT_EQ(w.LFName->itemText(0), "None");
    EXPECT_EQ(w.LFName->count(), LayerTable[1].Table.FieldCount + 1);
    EXPECT_EQ(w.LFName->currentIndex(), 5);
    EXPECT_EQ(w.LFName->currentText(), "NAME");
    EXPECT_EQ(w.HFName->currentIndex(), 0);
}

TEST_F(LyrProWindowTest, PageEditorsCleanNumbersToggleTheReferenceScaleAndUseTheDialogs) {
    frmLyrPro& w = open(1, 5);
    const QString sep(platform::DecimalSeparator());
    w.DScaleLMT[0]->setText("12a" + sep + "5");
    // The letter is removed when the box loses the focus, not while the text is set. The hidden
    // window gets no real focus change, so the event is sent directly.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(w.DScaleLMT[0], &leave);
    EXPECT_EQ(w.DScaleLMT[0]->text(), "12" + sep + "5");

    EXPECT_FALSE(w.LRefereMapScale->isEnabled());
    w.LSetRefereMapScale->click();
    EXPECT_TRUE(w.LRefereMapScale->isEnabled());
    w.LSetRefereMapScale->click();
    EXPECT_FALSE(w.LRefereMapScale->isEnabled());

    // The reply is queued before the click, because the click runs the dialog to its end and needs
    // the answer by then.
    dialogs.reply(platform::DialogReply::font({"Arial", 14, true, false}));
    w.LFontcmd->click();
    EXPECT_EQ(w.LfontName->text(), "Arial");
    EXPECT_TRUE(w.LFontBold->isChecked());
    EXPECT_EQ(w.LFontSize->text(), "14");

    // A cancelled colour dialog leaves the button's colour.
    const long label = frmLyrPro::buttonColor(w.CColorcmd[8]);
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::Color));
    w.CColorcmd[8]->click();
    EXPECT_EQ(frmLyrPro::buttonColor(w.CColorcmd[8]), label);
    dialogs.reply(platform::DialogReply::color(0x123456));
    w.CColorcmd[8]->click();
    // The chosen colour sits on the button until Apply writes it into the record.
    w.Propcmd[2]->click();
    EXPECT_EQ(LayerTable[1].LabelColor, 0x123456);
    // The colour number holds red in its lowest byte, so 0x123456 splits into red 0x56, green 0x34
    // and blue 0x12.
    EXPECT_EQ(LayerTable[1].LabelRgb, (model::RgbTriplet{0x56, 0x34, 0x12}));

    const std::string program = dirs[0].file("viewer.sh");
    testing_support::writeFileText(program, "#!/bin/sh\n");
    dialogs.reply(platform::DialogReply::openFiles({program}));
    w.BrowseRsw->click();
    EXPECT_EQ(w.HswName->text().toStdString(), program);
    // Picking a file also moves the shared current folder to the file's folder, with a slash at
    // the end.
    EXPECT_EQ(model::CurrentDir, dirs[0].path().string() + "/");
    EXPECT_EQ(dialogs.calls().back().title, "Open Software File");
    EXPECT_TRUE(dialogs.calls().back().file.fileMustExist);
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::OpenFile));
    w.BrowseRsw->click();
    EXPECT_EQ(w.HswName->text().toStdString(), program);
    EXPECT_NE(view::MessageLogText().find(" *** Open Software File has been canceled *** "),
              std::string::npos);
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

TEST_F(LyrProWindowTest, AddTurnsThePickedUniqueValuesIntoNewClassesOnce) {
    frmLyrPro& w = open(1, ColorPage);
    w.CFName->setCurrentIndex(5); // NAME
    // The first pick: two values that differ only by case or blanks, and an empty one.
    std::vector<std::string> picks{"  Ashe ", "Ashe", ""};
    // The hook stands in for running the dialog modally, so nothing blocks and the test plays the
    // user's part.
    w.showModal = [&](QDialog& d) {
        // The cast to a reference throws if the page opens any other dialog, so it checks the
        // dialog's type by itself.
        auto& u = dynamic_cast<tables::frmUnique&>(d);
        // As the unique-values window hands them back: one per trimmed value.
        for (const std::string& p : picks)
            tables::UniqueValues.add(platform::TrimBlanks(p), p);
        picks.clear();
        (void)u;
    };
    w.CFielvalueCmd[0]->click();
    // Item 0 is there before any pick. "  Ashe " and "Ashe" share the trimmed key and give one
    // class, and the empty value gives another, which is listed as a single blank: 1 + 2 = 3.
    ASSERT_EQ(w.CFieldValues->count(), 3);
    EXPECT_EQ(w.CFieldValues->item(1)->text(), "Ashe");
    EXPECT_EQ(w.CFieldValues->item(2)->text(), " ");
    // The list is shared between the two windows, so it must be emptied once the picks are taken,
    // or the next Add would meet them again.
    EXPECT_TRUE(tables::UniqueValues.empty());

    // The window offers only values that are not classes yet.
    w.showModal = [&](QDialog& d) {
        auto& u = dynamic_cast<tables::frmUnique&>(d);
        // The dialog is never shown here, so its activation handler is called by hand to fill the
        // list that is read next.
        u.Form_Activate();
        for (int k = 0; k < u.LstUnq->topLevelItemCount(); ++k)
            EXPECT_NE(u.LstUnq->topLevelItem(k)->text(1).trimmed().toUpper(), "ASHE");
        u.LstUnq->topLevelItem(0)->setSelected(true);
        u.Cmd[0]->click();
    };
    w.CFielvalueCmd[0]->click();
    EXPECT_EQ(w.CFieldValues->count(), 4);

    // A busy layer refuses.
    model::SetLayerBusy(1, true, "Find");
    // The hook is still installed and would pick one more value, so a count that stays at 4 shows
    // that the refusal came before the dialog.
    w.CFielvalueCmd[0]->click();
    model::SetLayerBusy(1, false, "");
    EXPECT_EQ(w.CFieldValues->count(), 4);
    EXPECT_NE(view::MessageLogText().find(" *** Add Unique Values in Layer a.shp has been canceled *** "),
              std::string::npos);
}

// In a table of another page than UTF-8, a class made from a picked value holds the table's bytes
// (so the features of that value take its style) and shows as the page decodes them; the classes
// there are not offered again.
TEST_F(LyrProWindowTest, ClassesOfACp850TableMatchItsValuesAndShowItsText) {
    model::AddLayerFromFile(dirs[0].copyIn(testing_support::testDataDir() / "tables" / "cp850.shp"));
    ASSERT_EQ(model::LayerLoadResult, 0);
    // The added layer is the last one, so its number equals the layer count.
    const long l = model::LayerCount;
    LayerTable[l].ClassLast = 1;
    // Byte 0xA2 is the accented o in code page 850. The list must show the same letter as UTF-8,
    // which is the pair C3 B3.
    LayerTable[l].ClassValue = {"", "C\xA2rdoba"};
    frmLyrPro& w = open(l, ColorPage);
    w.CFName->setCurrentIndex(1); // NAME
    ASSERT_EQ(w.CFieldValues->count(), 2);
    EXPECT_EQ(w.CFieldValues->item(1)->text().toStdString(), "C\xC3\xB3rdoba");
    std::vector<std::string> held;
    w.showModal = [&](QDialog&) {
        // Keeps what the page handed to the dialog, the existing classes as shown text, before the
        // picks replace it.
        held = tables::UniqueValues.items();
        // As the unique-values window hands a pick back: only the picks, as text as shown.
        tables::UniqueValues.clear();
        tables::UniqueValues.add("Z\xC3\xBCrich", "Z\xC3\xBCrich");
    };
    w.CFielvalueCmd[0]->click();
    EXPECT_EQ(held, std::vector<std::string>{"C\xC3\xB3rdoba"});
    ASSERT_EQ(w.CFieldValues->count(), 3);
    EXPECT_EQ(w.CFieldValues->item(2)->text().toStdString(), "Z\xC3\xBCrich");
    w.Propcmd[2]->click(); // Apply
    ASSERT_EQ(LayerTable[l].ClassValue.size(), 3u);
    // Apply turns the shown text back into the table's page: the UTF-8 pair C3 BC becomes the
    // single byte 0x81. Stored as UTF-8, the class would not equal the value in record 3.
    EXPECT_EQ(LayerTable[l].ClassValue[2], "Z\x81rich");
    EXPECT_EQ(view::GetUniqueClassIndex(l, 3), 2) << "record 3 is Zurich";
    EXPECT_EQ(view::GetUniqueClassIndex(l, 1), 1) << "record 1 is Cordoba";
}

TEST_F(LyrProWindowTest, TheRampChooserColoursTheClassesOnlyWhenARampIsChosen) {
    model::LayerRecord& r = LayerTable[1];
    // Classes run from 0 to ClassLast, so every class array needs 5 + 1 = 6 entries.
    r.ClassLast = 5;
    for (auto* v : {&r.ClassPenWidth, &r.ClassPenStyle, &r.ClassFillStyle, &r.ClassDrawMode})
        v->assign(6, 1);
    // Pen and fill start with different colours, so a later check can tell an untouched colour
    // from one copied from the other.
    r.ClassPenColor.assign(6, 0x10);
    r.ClassFillColor.assign(6, 0x20);
    r.ClassValue = {"", "a", "b", "c", "d", "e"};
    frmLyrPro& w = open(1, ColorPage);
    // Captured by reference, so the same hook serves both runs and picks whatever option is set at
    // the time.
    int option = 0;
    w.showModal = [&](QDialog& d) {
        auto& chooser = dynamic_cast<view::frmColorRamps&>(d);
        chooser.Form_Load();
        chooser.ColorSetOpt[static_cast<std::size_t>(option)]->click();
        chooser.ColorCMD[0]->click();
    };
    w.CFielvalueCmd[4]->click(); // option 0: no ramp
    EXPECT_EQ(w.LyrProClassTable.style(3).ForeColor, 0x10);
    option = 4;
    w.CFielvalueCmd[4]->click();
    std::vector<long> ramp(6, 0x10);
    view::StretchRampColors(ramp, 4);
    for (long k = 1; k <= 5; ++k)
        EXPECT_EQ(w.LyrProClassTable.style(k).FillColor, ramp[static_cast<std::size_t>(k)]) << k;
    // The ramp covers classes 1 to 5; class 0 keeps its own fill.
    EXPECT_EQ(w.LyrProClassTable.style(0).FillColor, 0x20);

    // Editors write to every selected class; a cancelled colour dialog writes the button's colour.
    w.CFieldValues->item(2)->setSelected(true);
    w.CFieldValues->item(4)->setSelected(true);
    w.CDrawWidth->setValue(17);
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::Color));
    w.FillColorcmd->click();
    // Class 0 was selected already, so the edits reach 0, 2 and 4, while class 3 keeps width 1.
    for (long k : {0L, 2L, 4L}) {
        EXPECT_EQ(w.LyrProClassTable.style(k).DrawWidth, 17) << k;
        EXPECT_EQ(w.LyrProClassTable.style(k).FillColor, frmLyrPro::buttonColor(w.FillColorcmd)) << k;
    }
    EXPECT_EQ(w.LyrProClassTable.style(3).DrawWidth, 1);
}

TEST_F(LyrProWindowTest, AppliedSettingsSurviveTheProjectFile) {
    frmLyrPro& w = open(1);
    // Layer 2 is the one checked after reloading, so its values pass through Apply to a ticked
    // layer as well as through the file.
    tick(w, {2});
    w.DScale[1]->click();
    w.DScaleLMT[0]->setText("1000");
    w.LVisible->setChecked(true);
    w.LFName->setCurrentIndex(5);
    w.HtVisible->setChecked(true);
    w.HtScaleLMT[1]->setText("7");
    w.VBScriptSRC->setText("15");
    w.VBScripttext->setPlainText("x = 1");
    w.VBFuncListOpt[3]->click();
    w.selectTab(5);
    w.Propcmd[0]->click();
    window.release();
    const auto applied = dumpRecord(LayerTable[2]);
    const std::string project = dirs[0].file("p.qvx");
    model::SaveProject(project);
    ASSERT_EQ(model::LayerLoadResult, 0);
    // Files and records are cleared before the project is opened, so every value compared below
    // comes from the project file and not from memory.
    model::ClearShapeLayerFiles();
    model::ClearLayerTable();
    double l, t, rr, b;
    model::OpenProject(project, 800, 600, l, t, rr, b);
    ASSERT_EQ(model::LayerLoadResult, 0);
    ASSERT_EQ(model::LayerCount, 3);
    // These fields may differ after reloading; a difference in any other field fails the test. The
    // value 7 typed for HeightScaleMax and the palette 3 both come back as 0.
    std::set<std::string> expected{"HeightScaleMax", "ScriptPalette", "LastPropTab", "PropMulti"};
    std::set<std::string> changed = differences(applied, dumpRecord(LayerTable[2]));
    for (const std::string& name : changed)
        EXPECT_TRUE(expected.count(name)) << name;
    EXPECT_EQ(LayerTable[2].LastPropTab, 1);
    EXPECT_EQ(LayerTable[2].ScaleMode, 1);
    EXPECT_EQ(LayerTable[2].ScriptPeriod, 15);
    EXPECT_EQ(LayerTable[2].HeightScaleMax, 0);
    EXPECT_EQ(LayerTable[2].ScriptPalette, 0);
}

} // namespace

namespace {

// One picture per page for review (tests/CMakeLists.txt runs it again on an X server).
TEST_F(LyrProWindowTest, PagesScreenshot) {
    frmLyrPro& w = open(1);
    w.show();
    // The folder is made relative to the working directory; without it every save below would
    // fail. An existing folder is no error.
    QDir().mkpath("screenshots");
    for (int page = 1; page <= PageCount; ++page) {
        SCOPED_TRACE(page);
        w.selectTab(page);
        // Lets the pending show and layout events of the new page run before the picture is taken.
        QApplication::processEvents();
        const QPixmap shot = w.grab();
        EXPECT_FALSE(shot.isNull());
        // The page number is padded to two digits, so page 3 gives frmLyrPro_page03.png and the
        // files sort in page order.
        EXPECT_TRUE(shot.save(QString("screenshots/frmLyrPro_page%1.png").arg(page, 2, 10, QChar('0'))));
    }
}

} // namespace
