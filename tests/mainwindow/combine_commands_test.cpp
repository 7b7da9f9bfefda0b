// COMBINE FEATURE and its undo line UNCOMBINE FEATURE through the interpreter, on one layer and
// across two layers: the undo gives both features back byte for byte as the layer's file holds them.
#include "command_language_fixture.h"

#include "model/shape_store.h"

namespace command_testing {
namespace {

class CombineCommandTest : public CommandFixture {
protected:
    // The layer's shapes as its saved .shp holds them.
    std::vector<std::uint8_t> savedShapes(long layer, const std::string& name) {
        const std::string path = dir.file(name + ".shp");
        model::SaveShapeLayer(layer, path);
        EXPECT_EQ(model::ShpIOError, 0);
        return testing_support::readFileBytes(path);
    }
};

TEST_F(CombineCommandTest, UncombineRestoresBothFeaturesAlsoAcrossLayers) {
    // A third layer: another copy of the lines under another name.
    for (const char* ext : {".shp", ".shx", ".dbf"})
        std::filesystem::copy_file(fixture(std::string("lines3") + ext), dir.file(std::string("more") + ext));
    const std::string more = dir.file("more.shp");
    model::AddLayerFromFile(more);
    ASSERT_EQ(model::LayerCount, 3);
    struct Case {
        const char* name;
        std::string pathB;
        long layerB;
    } cases[] = {{"sameLayer", lines, 2}, {"otherLayer", more, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto beforeA = savedShapes(2, std::string("a_before_") + c.name);
        const auto beforeB = savedShapes(c.layerB, std::string("b_before_") + c.name);
        // As the Edit menu pushes it: B's feature 2 joins at its start onto the end of feature 3
        // of layer 2, whose copy is kept with the step.
        const std::string redo = "Combine Feature '" + c.pathB + "' 2 0 0 0 2 3 0 1 0";
        const std::string undo = "UnCombine Feature '" + c.pathB + "' 3 2";
        view::AddUndoStep(redo, undo);
        view::SaveUndoFeature(2, 3);
        run(redo);
        ASSERT_EQ(feature(2, 3).NumPoints, 3);
        EXPECT_EQ(feature(2, 3).Parts[0].Points[2].X, 11);
        EXPECT_TRUE(model::IsFeatureDeleted(c.layerB, 2));
        run(undo);
        EXPECT_FALSE(model::IsFeatureDeleted(c.layerB, 2));
        EXPECT_EQ(savedShapes(2, std::string("a_after_") + c.name), beforeA);
        EXPECT_EQ(savedShapes(c.layerB, std::string("b_after_") + c.name), beforeB);
    }
    EXPECT_TRUE(logLines().empty()) << view::MessageLogText();
}

} // namespace
} // namespace command_testing
