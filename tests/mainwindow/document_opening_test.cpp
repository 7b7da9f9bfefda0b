// Files brought into the window: the extension table of OpenDocument, the first and later layers of
// AddShape and its refusals, the last layer removed, and command files run through the interpreter.
#include "main_window_fixture.h"

#include "mainwindow/tool_window_registry.h"
#include "model/current_dir.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "platform/shell.h"

#include <QAction>

using mainwindow_testing::MainWindowFixture;
using model::LayerTable;

namespace {

// A plain substring search over the whole log, so the beginning of a message is enough, and a line
// logged by an earlier step of the same test also matches.
bool logHas(const std::string& line) {
    return view::MessageLogText().find(line) != std::string::npos;
}

// Records where each document went instead of loading it.
class RoutingForm : public mainwindow::frmMap {
public:
    std::vector<std::string> calls;
    void AddShape(const std::string& path, bool notEditable) override {
        // The flag is spelled out in the recorded text, so one string comparison checks both the
        // path and the editable state.
        calls.push_back("AddShape(" + path + (notEditable ? ",True)" : ",False)"));
    }
    void OpenProjectInMap(const std::string& path) override {
        calls.push_back("OpenProjectInMap(" + path + ")");
    }
    void RunLstFile(const std::string& path) override { calls.push_back("RunLstFile(" + path + ")"); }
};

class DocumentOpeningTest : public MainWindowFixture {
protected:
    // Tests open the path returned by copyIn rather than the file in the test data folder.
    std::string dataFile(const std::string& relative) {
        return temp.copyIn(testing_support::testDataDir() / "shp" / relative);
    }
    platform::RecordingShell shell;
    // Declared after the shell it refers to. Members are destroyed in reverse order, so the guard
    // goes first and never refers to a dead recorder.
    platform::ScopedShell shellGuard{shell};
};

TEST_F(DocumentOpeningTest, ExtensionsChooseWhereTheDocumentGoes) {
    auto& f = start<RoutingForm>();
    struct Case {
        std::string path, call, shellOpened;
    };
    // Each row gives the path, the expected form call and the expected shell document. The .dbf
    // and .shx rows turn into the .shp of the same name, surrounding quotes are dropped, and upper
    // case is kept. A name without an extension goes to the shell, while an empty path goes
    // nowhere.
    const Case cases[] = {
        {"/d/ROADS.SHP", "AddShape(/d/ROADS.SHP,False)", ""},
        {"/d/roads.dbf", "AddShape(/d/roads.shp,False)", ""},
        {"/d/roads.shx", "AddShape(/d/roads.shp,False)", ""},
        {"\"/d/my roads.shp\"", "AddShape(/d/my roads.shp,False)", ""},
        {"/d/photo.jpg", "AddShape(/d/photo.jpg,False)", ""},
        {"/d/scan.tif", "AddShape(/d/scan.tif,False)", ""}, // the image codecs start with the window
        {"/d/plan.qvx", "OpenProjectInMap(/d/plan.qvx)", ""},
        {"/d/run.lst", "RunLstFile(/d/run.lst)", ""},
        {"/d/page.html", "", "/d/page.html"},
        {"/d/tool.vbs", "", "/d/tool.vbs"},
        {"/d/letter.doc", "", "/d/letter.doc"},
        {"/d/README", "", "/d/README"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both recorders are emptied for each row, since the whole lists are compared below: a
        // document sent twice, or to both the form and the shell, fails its row.
        f.calls.clear();
        shell.clear();
        f.OpenDocument(c.path);
        // An empty expectation has to become an empty list. A list holding one empty string would
        // not equal a recorder with no calls.
        EXPECT_EQ(f.calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
        EXPECT_EQ(shell.openedDocuments(), c.shellOpened.empty() ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{c.shellOpened});
    }
    EXPECT_TRUE(logHas("Open object /d/letter.doc"));

    // A .prj sets the map's coordinate system and adds no layer.
    f.calls.clear();
    f.OpenDocument(temp.copyIn(testing_support::testDataDir() / "shp" / "NY8_utm18" / "NY8_utm18.prj"));
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(model::LayerCount, 0);
}

TEST_F(DocumentOpeningTest, FirstLayerSetsTheWindowUpAndASecondKeepsIt) {
    auto& f = start();
    EXPECT_FALSE(f.EditPic->isEnabled());
    f.OpenDocument(dataFile("nc/nc.shp"));
    ASSERT_EQ(model::LayerCount, 1);
    EXPECT_TRUE(logHas("Add Layer nc.shp"));
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 2);
    EXPECT_TRUE(f.MapToolbarButtons[2]->isChecked());
    EXPECT_TRUE(f.EditPic->isEnabled());
    EXPECT_TRUE(mainwindow::frmMap::commandRequested(f.LayerToolbarButtons[3])); // Save Map: loaded state
    // The full extent of North Carolina, in degrees.
    const auto& w = view::MapViewState.MapWindowExtent;
    // The bounds are one-sided, so a view wider than the counties, as the shape of the window may
    // require, still passes.
    EXPECT_LT(w.Left, -84.3);
    EXPECT_GT(w.Right, -75.5);
    EXPECT_EQ(f.LayerList->SelectedIndex(), 1);

    // This must be a copy: w is a reference to the live extent, and comparing it with itself after
    // the second layer would prove nothing.
    const auto before = w;
    // Any value other than the 2 set by the first layer would do; if the second layer repeated the
    // first-layer setup, the 4 would be lost.
    view::MapViewState.ViewRecord.ViewAction = 4;
    f.AddShape(dataFile("ogr_point.shp"), true);
    ASSERT_EQ(model::LayerCount, 2);
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 4);
    EXPECT_EQ(view::MapViewState.MapWindowExtent.Left, before.Left);
    EXPECT_EQ(view::MapViewState.MapWindowExtent.Top, before.Top);
    EXPECT_FALSE(LayerTable[2].Editable);
    // The selection moves instead of growing: row 1 was selected after the first layer, and now
    // row 2 is the only one.
    EXPECT_EQ(f.LayerList->SelectedCount(), 1);
    EXPECT_TRUE(f.LayerList->Selected(2));
}

TEST_F(DocumentOpeningTest, RefusalsAddNoLayer) {
    auto& f = start();
    // A tool window open: the message box, nothing else.
    const auto& entry = mainwindow::ToolWindowRegistry().front();
    // A registry entry keeps its open state either in a bool or in a counter, and the null flag
    // pointer tells which. The casts to void give both branches the same type.
    entry.flag.flag ? (void)(*entry.flag.flag = true) : (void)(*entry.flag.count = 1);
    // Read while the flag is set, because the list names open windows only. Each caption is quoted
    // and followed by a comma and a space, even the last, and the expected message below relies on
    // that.
    const std::string names = mainwindow::OpenToolWindowNames();
    EXPECT_EQ(names, "\"" + std::string(entry.caption) + "\", ");
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    f.AddShape(dataFile("ogr_point.shp"), false);
    // The flag is global, so it is cleared before the next AddShape, which would otherwise be
    // refused for the open window and not for its file.
    entry.flag.clear();
    // Stops the test here if no box was shown, since the next lines index the first call.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].title, "Close menu(s) Message Box");
    EXPECT_EQ(dialogs.calls()[0].text, "Please close " + names + "menu(s) before adding layer");
    EXPECT_EQ(model::LayerCount, 0);

    // The footprints of a raster image, and a file that is not there.
    f.AddShape(dataFile("struct_image99.shp"), false);
    EXPECT_TRUE(
        logHas(" *** Add Layer struct_image99.shp has been canceled, Please Open its Raster Image file "
               "Instead *** "));
    f.AddShape(temp.path().string() + "/sub/missing.shp", false);
    // The current folder follows the requested path, with a closing slash, even though the layer
    // is refused.
    EXPECT_EQ(model::CurrentDir, temp.path().string() + "/sub/");
    EXPECT_EQ(model::LayerCount, 0);
    EXPECT_EQ(f.LayerList->ItemCount(), 0);

    // Files that are no layer, or no shapefile whatever their name says: canceled, with the reason.
    const struct {
        // The two .shp rows fail differently: 40 bytes are fewer than the 100 of a shapefile
        // header, while 200 bytes are long enough but hold the wrong content. The first reason is
        // cut off before its closing bracket, which the substring search allows.
        const char* name;
        std::string bytes, reason;
    } cases[] = {
        {"notes.txt", "hello", "notes.txt is no layer file (layers are shapefiles, .shp, and pictures"},
        {"short.shp", std::string(40, 'x'), "short.shp : its .shp does not begin with a shapefile header"},
        {"text.shp", std::string(200, 'x'), "text.shp : its .shp does not begin with a shapefile header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::writeFileText(temp.path() / c.name, c.bytes);
        f.AddShape((temp.path() / c.name).string(), false);
        // A refusal logs two messages, the general cancel notice with the file name and then the
        // reason, and both are checked.
        EXPECT_TRUE(logHas(std::string(" *** Add Layer ") + c.name + " has been canceled *** "));
        EXPECT_TRUE(logHas(" *** " + c.reason)) << view::MessageLogText();
        EXPECT_EQ(model::LayerCount, 0);
    }
}

TEST_F(DocumentOpeningTest, RemovingTheLastLayerEmptiesTheWindow) {
    auto& f = start();
    f.AddShape(dataFile("ogr_polygon.shp"), false);
    ASSERT_EQ(model::LayerCount, 1);
    // Layers are numbered from 1, so this removes the only one.
    f.RemoveLayerAt(1, true);
    EXPECT_EQ(model::LayerCount, 0);
    EXPECT_EQ(f.LayerList->ItemCount(), 0);
    EXPECT_FALSE(f.EditPic->isEnabled());
    EXPECT_FALSE(f.MapToolbarButtons[2]->isChecked());
    // Reverses the state checked after a first layer, where button 3 was requested; button 2
    // remains requested with no layers.
    EXPECT_FALSE(mainwindow::frmMap::commandRequested(f.LayerToolbarButtons[3]));
    EXPECT_TRUE(mainwindow::frmMap::commandRequested(f.LayerToolbarButtons[2]));
    EXPECT_TRUE(logHas("Remove Layer ogr_polygon.shp"));
}

TEST_F(DocumentOpeningTest, CommandFilesRunThroughTheInterpreterUntilExit) {
    auto& f = start();
    const std::string a = dataFile("ogr_point.shp");
    const std::string b = dataFile("ogr_polygon.shp");
    const std::string lst = temp.path().string() + "/run.lst";
    // The script has Windows line ends, quoted paths and a blank line that must not stop it. The
    // second OPEN LAYER comes after exit, so a layer count of 1 shows both that the blank line was
    // passed over and that exit ended the run.
    testing_support::writeFileText(lst,
                                   "OPEN LAYER \"" + a + "\"\r\n\r\nexit\r\nOPEN LAYER \"" + b + "\"\r\n");
    f.OpenDocument(lst);
    ASSERT_EQ(model::LayerCount, 1);
    EXPECT_EQ(LayerTable[1].Path, a);
    EXPECT_EQ(f.LayerList->Text(1), "ogr_point.shp");
    EXPECT_TRUE(logHas("Executing Lst file " + lst));
    // Ending through exit still counts as a successful run.
    EXPECT_TRUE(logHas(lst + " has been executed Successfully "));

    const std::string missing = temp.path().string() + "/none.lst";
    f.OpenDocument(missing);
    EXPECT_TRUE(logHas(" *** Executing Lst file " + missing + " has been canceled *** "));
}

} // namespace
