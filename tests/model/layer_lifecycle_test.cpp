#include "lifecycle_fixture.h"

#include "model/busy_stop.h"

#include <filesystem>

using namespace model;
using layer_test::LifecycleFixture;

namespace {

class LayerLifecycleTest : public LifecycleFixture {
protected:
    // Three layers named a, b, c in slots 1..3.
    void addThree() {
        for (const char* n : {"a.shp", "b.shp", "c.shp"})
            addLayer(ShapeTypeCode::Polygon, n);
    }
    // Spells the table as the first letters of the layer names in slot order, so a whole
    // arrangement is compared in one string: "bca" means b in slot 1, c in 2 and a in 3. Temporary
    // slots, at index 0 and below, are not read.
    std::string order() const {
        std::string s;
        for (long k = 1; k <= LayerCount; ++k)
            s += LayerTable[k].Name.substr(0, 1);
        return s;
    }
};

TEST_F(LayerLifecycleTest, MovedLayerReferenceFollowsTheMove) {
    // Moving layer 1 to position 3 of three: old 2 -> 1, old 3 -> 2, old 1 -> 3, and 0 (no layer)
    // becomes 3. Moving back and adjacent moves likewise; references outside the range stay.
    struct Case {
        // The layer moves from i to j; ref is an index held elsewhere and expected its value
        // afterwards. With i = 3 and j = 1, layer 3 becomes 1 while 1 and 2 each go up by one.
        // When i equals j nothing changes, not even a 0.
        long i, j, ref, expected;
    } cases[] = {
        {1, 3, 1, 3}, {1, 3, 2, 1}, {1, 3, 3, 2}, {1, 3, 0, 3},   {1, 3, 4, 4}, {3, 1, 3, 1},
        {3, 1, 1, 2}, {3, 1, 2, 3}, {3, 1, 0, 1}, {2, 3, 2, 3},   {2, 3, 3, 2}, {2, 3, 1, 1},
        {2, 2, 2, 2}, {2, 2, 0, 2}, {2, 2, 1, 1}, {1, 3, -4, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << " -> " << c.j << " ref " << c.ref);
        EXPECT_EQ(MovedLayerReference(c.ref, c.i, c.j), c.expected);
    }
}

TEST_F(LayerLifecycleTest, SwapLayersMovesRecordsAndActiveLayer) {
    addThree();
    struct Case {
        // Active index before and after the move 1 -> 3. It follows the same mapping as
        // MovedLayerReference, so 0 (no active layer) also ends as 3.
        long active, expected;
    } cases[] = {{1, 3}, {2, 1}, {3, 2}, {0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        ActiveLayer = c.active;
        // Cleared on each pass so that the check below proves this swap set it, not an earlier
        // one.
        ProjectModified = false;
        ASSERT_TRUE(SwapLayers(1, 3));
        EXPECT_EQ(order(), "bca");
        EXPECT_EQ(ActiveLayer, c.expected);
        EXPECT_TRUE(ProjectModified);
        // Undoing the move restores "abc", which the next case needs as its starting order.
        ASSERT_TRUE(SwapLayers(3, 1)); // and back
        EXPECT_EQ(order(), "abc");
    }
    // The map state gets the same remapping.
    ASSERT_FALSE(lhost.remaps.empty());
    // The first recorded remap came from the first SwapLayers(1, 3), so it must send 0 to 3 and 2
    // to 1, just as the active layer went.
    EXPECT_EQ(lhost.remaps[0](0), 3);
    EXPECT_EQ(lhost.remaps[0](2), 1);
    // Adjacent positions swap.
    ASSERT_TRUE(SwapLayers(2, 3));
    EXPECT_EQ(order(), "acb");
    // The temporary slots are left free.
    EXPECT_EQ(GetFreeTempLayer(), 0);
}

TEST_F(LayerLifecycleTest, SwapAndRemoveRefuseWhileAShiftedLayerIsBusy) {
    addThree();
    // Layer 2 is not the one named in SwapLayers(1, 3), but that move would shift it to index 1. A
    // busy layer must keep its index, so being shifted is enough for a refusal.
    SetLayerBusy(2, true, "Find");
    EXPECT_FALSE(SwapLayers(1, 3));
    EXPECT_FALSE(SwapLayers(3, 2));
    EXPECT_EQ(order(), "abc");
    EXPECT_FALSE(RemoveLayer(1)); // would move layer 2 to index 1
    EXPECT_EQ(LayerCount, 3);
    ASSERT_FALSE(log().empty());
    // The line names the layer that is busy, b.shp, and not a.shp, whose removal was asked for.
    // The word Find is the text given to SetLayerBusy.
    EXPECT_EQ(log().back(), " *** Sorry Layer b.shp is busy with Find function, Please terminate it first, "
                            "or Please wait *** ");
    // Layer 3 alone does not shift layer 2.
    EXPECT_TRUE(RemoveLayer(3));
    EXPECT_EQ(order(), "ab");
    SetLayerBusy(2, false, "");
    EXPECT_TRUE(SwapLayers(1, 2));
    EXPECT_EQ(order(), "ba");
}

TEST_F(LayerLifecycleTest, RemoveLayerShiftsAndClearsTheActiveLayerOnlyWhenRemoved) {
    addThree();
    ActiveLayer = 3;
    ProjectModified = false;
    ASSERT_TRUE(RemoveLayer(1));
    EXPECT_EQ(order(), "bc");
    EXPECT_EQ(ActiveLayer, 3); // another layer removed: unchanged
    EXPECT_TRUE(ProjectModified);
    // Comparing the whole vector also proves that the host was told once, and with the index the
    // layer had before the others shifted down.
    EXPECT_EQ(lhost.droppedUndo, std::vector<long>{1});
    EXPECT_EQ(lhost.removed, std::vector<long>{1});
    // After the first removal c sits in slot 2, so this makes the layer about to be removed the
    // active one.
    ActiveLayer = 2;
    ASSERT_TRUE(RemoveLayer(2));
    EXPECT_EQ(ActiveLayer, 0);
    EXPECT_EQ(order(), "b");
    EXPECT_EQ(LayerTable.upperBound(), 1);
    EXPECT_FALSE(RemoveLayer(2)); // no such layer
}

TEST_F(LayerLifecycleTest, CheckGeographicExtentSwitchesToMetresForTheFirstLayerOnly) {
    long i = addLayer(ShapeTypeCode::Polygon);
    ShpFileHeader& h = LayerTable[i].Shape.ShpHeader;
    // These bounds fit in degrees: X stays within 360 and Y within 180 either side of zero. The
    // second set fails on Xmax = 500000 alone.
    h.Xmin = -10, h.Xmax = 40, h.Ymin = -30, h.Ymax = 60;
    CheckGeographicExtent(i);
    EXPECT_EQ(lhost.projection[0], 0) << "a geographic extent keeps degrees";
    h.Xmin = 0, h.Xmax = 500000, h.Ymin = 0, h.Ymax = 100;
    CheckGeographicExtent(i);
    EXPECT_EQ(lhost.projection[0], 1);
    EXPECT_EQ(lhost.projection[5], 23) << "only the map unit byte changes";

    // Puts the unit back to its starting value; otherwise the 1 set by the first layer would still
    // be there and the next check would prove nothing.
    lhost.projection = StartMapProjection;
    long j = addLayer(ShapeTypeCode::Polygon);
    LayerTable[j].Shape.ShpHeader = h;
    CheckGeographicExtent(j);
    EXPECT_EQ(lhost.projection[0], 0) << "a second layer never switches";
    // Each bound on its own.
    RemoveLayer(1);
    // The second layer slid into slot 1 when the first went, so removing index 1 twice empties the
    // table and the layer added next counts as the first again.
    RemoveLayer(1);
    long k = addLayer(ShapeTypeCode::Point);
    for (auto edit : std::vector<std::function<void(ShpFileHeader&)>>{
             [](ShpFileHeader& b) { b.Xmin = -361; }, [](ShpFileHeader& b) { b.Ymax = 181; },
             [](ShpFileHeader& b) { b.Xmax = 361; }, [](ShpFileHeader& b) { b.Ymin = -181; }}) {
        lhost.projection = StartMapProjection;
        // A fresh header for each edit leaves one bound out of range at a time, so no check can
        // pass because of another bound.
        ShpFileHeader b;
        edit(b);
        LayerTable[k].Shape.ShpHeader = b;
        CheckGeographicExtent(k);
        EXPECT_EQ(lhost.projection[0], 1);
    }
}

TEST_F(LayerLifecycleTest, AddLayerFromFileWithNoLayerFileLeavesNoSlot) {
    addThree();
    for (const char* path : {"/data/readme.txt", "/data/photo.tif", "/data/noextension"}) {
        SCOPED_TRACE(path);
        AddLayerFromFile(path);
        // AddLayerFromFile reports through this global: 0 means loaded, anything else a failure.
        EXPECT_NE(LayerLoadResult, 0);
        EXPECT_EQ(LayerCount, 3);
        // The count alone could be right while an unused slot stayed at the end of the table, so
        // the upper bound is checked as well.
        EXPECT_EQ(LayerTable.upperBound(), 3);
    }
}

TEST_F(LayerLifecycleTest, AddImageLayerWithoutImageModuleFailsCleanly) {
    AddLayerFromFile("/data/photo.jpg");
    EXPECT_NE(LayerLoadResult, 0);
    EXPECT_EQ(LayerCount, 0);
}

TEST_F(LayerLifecycleTest, RemoveAndReloadQuestions) {
    long i = addLayer(ShapeTypeCode::Polygon, "roads.shp");
    LayerTable[i].Path = "/data/roads.shp";
    // No to the plain removal question means keep the layer, hence the false result.
    lhost.answers = {HostAnswer::No};
    EXPECT_FALSE(RemoveLayerAsk(i));
    ASSERT_EQ(lhost.questions.size(), 1u);
    EXPECT_EQ(lhost.questions[0].text, "  Are you sure you would like to remove layer roads.shp ?   \r\n");
    EXPECT_EQ(lhost.questions[0].title, " Remove layer Message Box ");
    EXPECT_EQ(lhost.questions[0].buttons, HostButtons::YesNo);
    EXPECT_TRUE(ReloadLayerAsk(i)) << "an unmodified layer reloads without a question";
    EXPECT_EQ(lhost.questions.size(), 1u);

    LayerTable[i].Table.TableModified = true;
    // Replies are used in order, one per question. With unsaved edits the question is about
    // saving, so Cancel stops the removal while No goes ahead without saving and returns true.
    lhost.answers = {HostAnswer::Cancel, HostAnswer::No};
    EXPECT_FALSE(RemoveLayerAsk(i));
    EXPECT_TRUE(ReloadLayerAsk(i));
    ASSERT_EQ(lhost.questions.size(), 3u);
    EXPECT_EQ(lhost.questions[1].text,
              "  Would you like to save the changes in layer roads.shp to roads.shp ?   \r\n");
    EXPECT_EQ(lhost.questions[1].buttons, HostButtons::YesNoCancel);
    EXPECT_EQ(lhost.questions[2].title, " Reload layer Message Box ");

    // Yes saves; while the layer is busy the save is refused, so the layer must not go.
    SetLayerBusy(i, true, "Find");
    lhost.answers = {HostAnswer::Yes};
    EXPECT_FALSE(RemoveLayerAsk(i));
    EXPECT_EQ(log().back(), " *** Save Layer roads.shp has been canceled *** ");
}

TEST_F(LayerLifecycleTest, SaveLayerIfModifiedDoesNothingForAnUnchangedLayer) {
    long i = addLayer(ShapeTypeCode::Polygon, "roads.shp");
    SaveLayerIfModified(i);
    EXPECT_TRUE(log().empty());
    EXPECT_FALSE(IsLayerBusy(i));
    EXPECT_TRUE(lhost.blocks.empty()) << "no busy mark taken";
}

TEST_F(LayerLifecycleTest, AnImageLayerSaveReportsTheImageModulesResult) {
    testing_support::TempDir dir;
    const struct {
        bool picture, worldFile;
        const char* line;
    } cases[] = {{true, true, "Save Layer photo.tif"},
                 {false, true, " *** Save Layer photo.tif has been canceled *** "},
                 {true, false, " *** Save Layer photo.tif has been canceled *** "}};
    const struct {
        const char* name;
        // SaveLayerIfModified returns a result and does not fit this pointer type, so a lambda
        // drops it; SaveLayerCmd fits as it is.
        void (*save)(long);
    } saves[] = {{"SaveLayerIfModified", [](long i) { SaveLayerIfModified(i); }},
                 {"SaveLayerCmd", SaveLayerCmd}};
    for (const auto& save : saves)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(save.name) + (c.picture ? " picture" : " no picture") +
                         (c.worldFile ? " world file" : " no world file"));
            // Each case starts from an empty table, so no flag or layer of the previous one
            // carries over.
            ClearLayerTable();
            InitLayerModule();
            const long i = addLayer(ShapeTypeCode::RasterImage, "photo.tif");
            LayerTable[i].Path = dir.file("photo.tif");
            LayerTable[i].Shape.ShapesModified = true; // something to save for SaveLayerIfModified
            LayerTable[i].Image.PictureModified = true;
            LayerTable[i].Image.HasWorldFile = true;
            // A world file cannot be written for an image without pixels.
            LayerTable[i].Image.WidthPx = c.worldFile ? 10 : 0;
            LayerTable[i].Image.HeightPx = 10;
            lhost.pictureSaves = c.picture;
            lhost.messages.clear();
            save.save(i);
            ASSERT_FALSE(log().empty());
            // The first line is checked, not the last, because a cancelled save may log its reason
            // after it.
            EXPECT_EQ(log().front(), c.line);
            EXPECT_EQ(LayerTable[i].Image.PictureModified, !(c.picture && c.worldFile))
                << "a picture goes to disk only with its world file; an unwritten one stays changed";
            // A picture that cannot be written cancels the save before anything else is written.
            EXPECT_EQ(std::filesystem::exists(dir.file("photo.tfw")), c.worldFile && c.picture);
            // Clears the file a successful case wrote, so the next case's existence check starts
            // clean. Removing a file that is not there is no error.
            std::filesystem::remove(dir.file("photo.tfw"));
        }
}

TEST_F(LayerLifecycleTest, CloseAllLayersEmptiesTheTableToItsTemporarySlots) {
    addThree();
    ProjectPath = "/data/p.qvx";
    // Marks a temporary slot so the test can tell a reset slot from one merely left in place:
    // closing keeps the slots from FirstTempLayer to 0 but must blank them.
    LayerTable[-3].Name = "scratch";
    CloseAllLayers();
    EXPECT_EQ(LayerCount, 0);
    EXPECT_EQ(LayerTable.lowerBound(), FirstTempLayer);
    EXPECT_EQ(LayerTable.upperBound(), 0);
    EXPECT_EQ(LayerTable[-3].Name, "");
    EXPECT_EQ(GetProjectPath(), "");
    EXPECT_EQ(lhost.closed, 1);
}

TEST_F(LayerLifecycleTest, CloseProjectAskAsksOnlyWithChanges) {
    EXPECT_TRUE(CloseProjectAsk()) << "no layers";
    addLayer(ShapeTypeCode::Polygon);
    ProjectModified = false;
    EXPECT_TRUE(CloseProjectAsk());
    EXPECT_TRUE(lhost.questions.empty());

    ProjectModified = true;
    ProjectPath = "/data/p.qvx";
    // Cancel keeps the project open and leaves ProjectModified set, so the second call asks again;
    // No then lets it close without saving.
    lhost.answers = {HostAnswer::Cancel, HostAnswer::No};
    EXPECT_FALSE(CloseProjectAsk());
    EXPECT_TRUE(CloseProjectAsk());
    ASSERT_EQ(lhost.questions.size(), 2u);
    EXPECT_EQ(lhost.questions[0].text, "  Would you like to save the changes to /data/p.qvx ?   \r\n");
    EXPECT_EQ(lhost.questions[0].title, " Close Project Message Box ");
}

// The question names what a Yes saves: the edited layers with their files, then the project, or a new
// project when it has no file yet.
TEST_F(LayerLifecycleTest, CloseProjectAskNamesTheProjectAndTheEditedLayers) {
    // Names differ from file names here to show that the question uses both: Roads is the layer's
    // Name, roads.shp the last part of its Path. Rivers has no edits and must not appear, while a
    // shape edit and a table edit each count.
    const long a = addLayer(ShapeTypeCode::Polygon, "Roads");
    addLayer(ShapeTypeCode::Polygon, "Rivers");
    const long c = addLayer(ShapeTypeCode::Polygon, "Wells");
    LayerTable[a].Path = "/data/roads.shp";
    LayerTable[a].Shape.ShapesModified = true;
    LayerTable[c].Path = "/data/wells.shp";
    LayerTable[c].Table.TableModified = true;
    struct Case {
        std::string project, text;
    } cases[] = {
        {"", "  Would you like to save the changes in layer Roads to roads.shp, in layer Wells to wells.shp "
             "and to a new project ?   \r\n"},
        {"/data/p.qvx", "  Would you like to save the changes in layer Roads to roads.shp, in layer Wells to "
                        "wells.shp and to /data/p.qvx ?   \r\n"},
    };
    for (const Case& k : cases) {
        ProjectPath = k.project;
        lhost.questions.clear();
        // Cancel saves nothing, so both layers are still edited when the second project path is
        // tried.
        lhost.answers = {HostAnswer::Cancel};
        EXPECT_FALSE(CloseProjectAsk());
        ASSERT_EQ(lhost.questions.size(), 1u);
        EXPECT_EQ(lhost.questions[0].text, k.text);
    }
}

TEST_F(LayerLifecycleTest, CloseProjectAskCancelsWhenTheSaveFails) {
    testing_support::TempDir dir;
    addLayer(ShapeTypeCode::Polygon);
    ProjectModified = true;
    // A project in a folder that does not exist cannot be written.
    ProjectPath = dir.file("missing/p.qvx");
    lhost.answers = {HostAnswer::Yes};
    EXPECT_FALSE(CloseProjectAsk());
    EXPECT_EQ(LayerLoadResult, 1);
    EXPECT_TRUE(ProjectModified) << "nothing was saved";
    ASSERT_GE(log().size(), 2u);
    EXPECT_EQ(log()[log().size() - 2], " *** Save Project has been canceled *** ");
    EXPECT_EQ(log().back(), " *** Path not found *** ") << "the reason, on a line of its own";

    // Without a path the main window asks for a name; a cancelled dialog keeps the project open.
    ProjectPath.clear();
    // The failed save left ProjectModified set, so the question comes up again without another
    // edit.
    lhost.answers = {HostAnswer::Yes};
    EXPECT_FALSE(CloseProjectAsk());
    // Exactly one request: the earlier failure with a path must not have opened the dialog too.
    EXPECT_EQ(lhost.saveAs, 1);

    // A good path saves, logs and closes.
    ProjectPath = dir.file("p.qvx");
    lhost.answers = {HostAnswer::Yes};
    EXPECT_TRUE(CloseProjectAsk());
    EXPECT_EQ(log().back(), "Save Project p.qvx");
}

} // namespace
