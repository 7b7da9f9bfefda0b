/*
 * Checks the two marks a layer carries while a function works on it: Busy, with the function's
 * name, and StopRequest, which asks that function to end. A function clears the old request, marks
 * the layer busy through a guard and polls for a stop. The Check calls post a notice through the
 * host, while the Is calls only answer. The fixture's host records notices, table window blocks
 * and yields, so the tests can count them.
 */
#include "layer_fixture.h"

#include "model/busy_stop.h"

#include <stdexcept>

using namespace model;
using layer_test::LayerFixture;

namespace {

class BusyStopTest : public LayerFixture {};

TEST_F(BusyStopTest, BusyLayerRefusesWithTheNotice) {
    long i = addLayer(ShapeTypeCode::Polygon, "parcels.shp");
    EXPECT_FALSE(CheckLayerBusy(i));
    EXPECT_TRUE(host.messages.empty());
    SetLayerBusy(i, true, "Save Layer");
    EXPECT_TRUE(IsLayerBusy(i));
    EXPECT_TRUE(CheckLayerBusy(i));
    // One notice after three queries: the check on the idle layer and IsLayerBusy post nothing.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              " *** Sorry Layer parcels.shp is busy with Save Layer function, Please terminate it "
              "first, or Please wait *** ");
    // A second mark overwrites the name; clearing also writes the (empty) name.
    SetLayerBusy(i, true, "Invert Selection");
    EXPECT_EQ(LayerTable[i].BusyFunction, "Invert Selection");
    SetLayerBusy(i, false, "");
    EXPECT_FALSE(IsLayerBusy(i));
    EXPECT_EQ(LayerTable[i].BusyFunction, "");
}

TEST_F(BusyStopTest, StopNoticesAndTheClosedLayerCase) {
    long i = addLayer(ShapeTypeCode::Point, "wells.shp");
    SetLayerBusy(i, true, "Select Features");
    EXPECT_FALSE(CheckLayerStop(i));
    EXPECT_FALSE(IsLayerStopRequested(i));
    SetLayerStop(i, true);
    EXPECT_TRUE(IsLayerStopRequested(i));
    EXPECT_TRUE(CheckLayerStop(i));
    // Neither word is cleared by the poll.
    EXPECT_TRUE(LayerTable[i].StopRequest);
    EXPECT_TRUE(LayerTable[i].Busy);
    // One past LayerCount: the layer was removed meanwhile; no stop needs to be asked for.
    EXPECT_TRUE(CheckLayerStop(i + 1));
    EXPECT_TRUE(IsLayerStopRequested(i + 1));
    EXPECT_FALSE(IsLayerBusy(i + 1));
    EXPECT_FALSE(CheckLayerBusy(i + 1));
    // Three stop checks were made but only two found a stop, and the Is calls and the busy check
    // add nothing.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], " *** Function Select Features in Layer wells.shp has been terminated *** ");
    EXPECT_EQ(host.messages[1], " *** A Function has been terminated in the closed Layer *** ");
}

TEST_F(BusyStopTest, TableWindowsAreBlockedOnlyWhileDrawingOnTheScreen) {
    long i = addLayer(ShapeTypeCode::Point);
    SetLayerBusy(i, true, "Save Layer");
    SetLayerBusy(i, false, "");
    ASSERT_EQ(host.blocks.size(), 2u);
    // Each pair is the layer and whether its table windows are blocked: setting the mark blocks
    // them, clearing it lets them go.
    EXPECT_EQ(host.blocks[0], std::make_pair(i, true));
    EXPECT_EQ(host.blocks[1], std::make_pair(i, false));
    host.blocks.clear();
    host.screen = false; // printing or saving an image
    SetLayerBusy(i, true, "Save Layer");
    // The mark itself does not depend on the screen; only the blocking of windows is left out.
    EXPECT_TRUE(IsLayerBusy(i));
    SetLayerBusy(i, false, "");
    EXPECT_TRUE(host.blocks.empty());
    // An index beyond LayerCount does nothing at all.
    host.screen = true;
    SetLayerBusy(i + 1, true, "x");
    EXPECT_TRUE(host.blocks.empty());
}

TEST_F(BusyStopTest, AfterAStopTheBusyWordIsClearButTheRequestStays) {
    long i = addLayer(ShapeTypeCode::Point);
    SetLayerStop(i, false);
    {
        // The guard sets the mark when built and clears it when the block ends. It leaves
        // StopRequest alone, so a request outlives the function it was meant for.
        LayerBusyGuard busy(i, "Select Features");
        SetLayerStop(i, true);
        EXPECT_TRUE(CheckLayerStop(i));
    }
    EXPECT_FALSE(IsLayerBusy(i));
    EXPECT_TRUE(LayerTable[i].StopRequest);
    // The next function clears it in its second step.
    SetLayerStop(i, false);
    EXPECT_FALSE(IsLayerStopRequested(i));
}

TEST_F(BusyStopTest, GuardReleasesTheMarkWhenTheFunctionFails) {
    long i = addLayer(ShapeTypeCode::Point);
    try {
        LayerBusyGuard busy(i, "Save Layer");
        EXPECT_TRUE(IsLayerBusy(i));
        // Unwinding destroys the guard before the handler runs, so a function that throws does not
        // leave its layer busy.
        throw std::runtime_error("disk full");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(IsLayerBusy(i));
    LayerBusyGuard early(i, "Save Layer");
    // Drops the mark at once, before the guard goes out of scope.
    early.release();
    EXPECT_FALSE(IsLayerBusy(i));
}

TEST_F(BusyStopTest, RestoringGuardPutsBackTheMarkItFound) {
    long i = addLayer(ShapeTypeCode::Point);
    SetLayerBusy(i, true, "Run VB Script");
    {
        // For a function called from within another: the guard notes the mark it finds, puts its
        // own name over it and brings the old one back at the end. Where it found no mark, as in
        // the second half, the layer ends up idle with an empty name.
        LayerBusyGuard inner(i, "Find by Location Query", BusyEnd::Restore);
        EXPECT_EQ(LayerTable[i].BusyFunction, "Find by Location Query");
    }
    EXPECT_TRUE(IsLayerBusy(i));
    EXPECT_EQ(LayerTable[i].BusyFunction, "Run VB Script");
    SetLayerBusy(i, false, "");
    { LayerBusyGuard inner(i, "Find by Location Query", BusyEnd::Restore); }
    EXPECT_FALSE(IsLayerBusy(i));
    EXPECT_EQ(LayerTable[i].BusyFunction, "");
}

TEST_F(BusyStopTest, WholeTableQueries) {
    long a = addLayer(ShapeTypeCode::Point, "a.shp");
    long b = addLayer(ShapeTypeCode::Point, "b.shp");
    EXPECT_FALSE(AnyLayerBusy());
    EXPECT_FALSE(AnyLayerBusyQuiet());
    EXPECT_FALSE(AnyLayerStopRequested());

    // A busy temporary slot counts only for the quiet query.
    SetLayerBusy(-50, true, "Swap Layer");
    EXPECT_FALSE(AnyLayerBusy());
    EXPECT_TRUE(AnyLayerBusyQuiet());
    EXPECT_TRUE(host.messages.empty());

    SetLayerBusy(b, true, "Save Layer");
    EXPECT_TRUE(AnyLayerBusy());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("b.shp"), std::string::npos);

    host.yields = 0;
    ClearAllLayerBusy();
    // One yield for each of the two user layers, busy or not.
    EXPECT_EQ(host.yields, 2);
    EXPECT_FALSE(IsLayerBusy(b));
    EXPECT_TRUE(IsLayerBusy(-50)); // temporary slots are not the user's

    host.yields = 0;
    StopAllLayerFunctions();
    // Unlike the clearing above, the stop request goes to every slot: 100 negative ones, slot 0
    // and the 2 layers make 103.
    EXPECT_EQ(host.yields, 103); // -100 .. 2
    EXPECT_TRUE(LayerTable[-100].StopRequest);
    EXPECT_TRUE(LayerTable[a].StopRequest);
    EXPECT_TRUE(AnyLayerStopRequested());

    // The requests are still set in the slots, but with no layers the search has nothing to visit,
    // so both queries answer false.
    LayerCount = 0;
    EXPECT_FALSE(AnyLayerBusy());
    EXPECT_FALSE(AnyLayerStopRequested());
}

} // namespace
