/*
 * Builds the two network files of a polyline layer and reads them back into its node table. The
 * builder takes the records in order, finds neighbours through a box grid, tests their segments
 * against the record and writes a link for each hit, while the index notes where the record's
 * block starts and how many links it has. The loader fills one node per record and then has the
 * search graph built from them. The crossing test leaves its hit in the shared
 * view::MapViewState.SnapTarget, which must be read before the next test.
 */
#include "terrain/network_files.h"

#include "analysis/feature_box_grid.h"
#include "analysis/spatial_feature_tests.h"
#include "analysis/spatial_orientation.h"
#include "model/binary_io.h"
#include "model/busy_stop.h"
#include "model/feature_access.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/network_state.h"
#include "model/path_services.h"
#include "model/shape_store.h"
#include "model/shape_types.h"
#include "platform/do_events.h"
#include "terrain/network_graph.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace terrain {

namespace {

// Sizes on disk: a link is 4 + 8 + 8 + 4 bytes and an index entry two 4-byte integers. They must
// change together with writeLink, the index writes and the reads in LoadNetwork.
constexpr std::uint64_t LinkBytes = 24;
constexpr std::uint64_t EntryBytes = 8;

// The box of i widened by tol on every side meets j's box, borders included.
bool widenedBoxesMeet(const model::ShpFeature& i, const model::ShpFeature& j, double tol) {
    return i.Xmax + tol >= j.Xmin && i.Ymin - tol <= j.Ymax && i.Xmin - tol <= j.Xmax &&
           i.Ymax + tol >= j.Ymin;
}

// LoadNetwork reads the fields back in this same order and width.
void writeLink(model::BinaryWriter& net, long other, const view::PickHit& hit) {
    net.i32(static_cast<std::int32_t>(other));
    net.f64(hit.X);
    net.f64(hit.Y);
    // The hit names the first vertex of i's segment; the link stores the segment's number.
    net.i32(hit.Vertex + 1);
}

// The first segment of record i that j's segment a-b meets, as SegIntersectsPolyline records it,
// passing over segments that run along a-b: two lines that overlap collinearly share no crossing
// point, so they are not linked there.
bool firstLinkingHit(long layer, const model::ShpFeature& fi, long i, const model::ShpPoint& a,
                     const model::ShpPoint& b, double tol) {
    long part = 0, vertex = 0;
    while (analysis::SegIntersectsPolyline(layer, i, a.X, a.Y, b.X, b.Y, true, tol, part, vertex)) {
        const view::PickHit& hit = view::MapViewState.SnapTarget;
        const model::ShpPart& p = fi.Parts[static_cast<std::size_t>(hit.Part)];
        const model::ShpPoint& c = p.Points[static_cast<std::size_t>(hit.Vertex)];
        const model::ShpPoint& d = p.Points[static_cast<std::size_t>(hit.Vertex + 1)];
        // Two zero signs mean that a and b both lie on the line through c and d, so the segments
        // run along each other. One end off the line is enough for a link: with c (0,0), d (10,0),
        // a (5,0) and b (5,4), a gives 0 but b does not.
        if (analysis::orientationSign(c.X, c.Y, d.X, d.Y, a.X, a.Y) != 0 ||
            analysis::orientationSign(c.X, c.Y, d.X, d.Y, b.X, b.Y) != 0)
            return true;
        // Resumes behind the segment just passed over: after a collinear hit at vertex 3 the
        // search goes on from vertex 4 of the same part.
        part = hit.Part;
        vertex = hit.Vertex + 1;
    }
    return false;
}

// One record's links into net; returns their count.
long buildRecordLinks(long layer, long i, long count, double tol, analysis::FeatureBoxGrid& grid,
                      model::BinaryWriter& net) {
    const model::ShpFeature* fi = model::CountedFeature(layer, i);
    if (!fi) return 0;
    long links = 0;
    const auto& candidates = grid.query(fi->Xmin - tol, fi->Ymin - tol, fi->Xmax + tol, fi->Ymax + tol);
    for (long j : candidates) {
        // Records past count get no index entry in this build, so no link may name them.
        if (j == i || j > count) continue;
        const model::ShpFeature* fj = model::CountedFeature(layer, j);
        // The grid only proposes candidates; the exact box test and the deleted mark decide before
        // the costly segment tests.
        if (!fj || !widenedBoxesMeet(*fi, *fj, tol) || model::IsFeatureDeleted(layer, j)) continue;
        const long parts = std::min<long>(fj->NumParts, static_cast<long>(fj->Parts.size()));
        for (long p = 0; p < parts; ++p) {
            const model::ShpPart& part = fj->Parts[static_cast<std::size_t>(p)];
            const long n = static_cast<long>(model::LiveVertexCount(part));
            // n vertices make n - 1 segments, so a part with fewer than two live vertices adds
            // nothing.
            for (long k = 1; k < n; ++k) {
                const model::ShpPoint& a = part.Points[static_cast<std::size_t>(k - 1)];
                const model::ShpPoint& b = part.Points[static_cast<std::size_t>(k)];
                if (!firstLinkingHit(layer, *fi, i, a, b, tol)) continue;
                // A segment of j adds at most one link, taken from the hit that the test above has
                // just left in SnapTarget.
                writeLink(net, j, view::MapViewState.SnapTarget);
                ++links;
            }
        }
    }
    return links;
}

} // namespace

bool IsLoadableNetworkType(long shapeType) {
    return shapeType == model::ShapeTypeCode::PolyLine || shapeType == model::ShapeTypeCode::PolyLineZ;
}

bool IsNetworkLayerType(long shapeType) {
    return IsLoadableNetworkType(shapeType) || shapeType == model::ShapeTypeCode::PolyLineM;
}

void BuildShortestPathNet(long layer, model::ProgressPanel* panel, double tol) {
    if (!model::IsLayerSlot(layer) || !IsNetworkLayerType(model::LayerTable[layer].Shape.WorkShapeType))
        return;
    // The busy mark set here is taken off at the end of the function, which the normal path, a
    // stop and a caught failure all reach.
    model::SetLayerBusy(layer, true, BuildNetFunctionName);
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    const std::string name = model::LayerTable[layer].Name;
    if (panel) {
        panel->setProgressRange(0,
                                static_cast<int>(std::min<long>(count + 1, std::numeric_limits<int>::max())));
        panel->setProgressValue(0);
        panel->setStatusText(model::LayerTable[layer].BusyFunction);
        panel->setProgressVisible(true);
    }
    model::BinaryWriter net, ntx;
    model::FileNumber netNumber, ntxNumber;
    try {
        const std::string path = model::LayerTable[layer].Path;
        netNumber = model::FileNumber::take();
        model::LayerTable[layer].Net.NetFileNum = netNumber.number();
        if (!net.open(model::ChangeFileExt(path, "net")))
            throw std::runtime_error("Cannot create " + model::ChangeFileExt(path, "net"));
        ntxNumber = model::FileNumber::take();
        model::LayerTable[layer].Net.NtxFileNum = ntxNumber.number();
        if (!ntx.open(model::ChangeFileExt(path, "ntx")))
            throw std::runtime_error("Cannot create " + model::ChangeFileExt(path, "ntx"));

        analysis::FeatureBoxGrid grid(layer, count);
        std::uint64_t total = 0;
        for (long i = 1; i <= count; ++i) {
            // The offsets are 32-bit in the file.
            if (total * LinkBytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                throw std::runtime_error("The network has too many intersection points");
            // total holds the links of the records before i, so after 5 links the entry says 120.
            // The check above runs before the cast and lets offsets up to 2147483640 through, that
            // is 89478485 links.
            ntx.i32(static_cast<std::int32_t>(total * LinkBytes));
            const long links = buildRecordLinks(layer, i, count, tol, grid, net);
            total += static_cast<std::uint64_t>(links);
            ntx.i32(static_cast<std::int32_t>(links));
            if (net.failed() || ntx.failed()) throw std::runtime_error("Cannot write the network files");
            // Tested after both halves of the entry are written, so a stopped build ends on a
            // whole entry. A stop after record 40 leaves an index of 320 bytes, and LoadNetwork
            // gives the later records no links.
            if (model::IsLayerStopRequested(layer)) break;
            if (panel) {
                panel->setProgressValue(static_cast<int>(std::min<long>(i, std::numeric_limits<int>::max())));
                panel->setStatusText(std::to_string(total) +
                                     "  Intersection Points have been Built successfully in " + name);
            }
            // Lets the window handle a click on Terminate. A stop requested here is noticed once
            // the next record is finished.
            platform::DoEvents();
        }
        // .net first: an .ntx never names links that are not yet in place.
        if (!net.commit() || !ntx.commit()) throw std::runtime_error("Cannot write the network files");
    } catch (const std::exception& e) {
        // Both writers are given up together, since an index is of use only with the links it was
        // built with.
        net.abandon();
        ntx.abandon();
        view::LogMessageLines(
            {std::string(" *** Sorry : ") + e.what(), "Building NetWork has been canceled *** "});
    }
    netNumber.close();
    ntxNumber.close();
    if (panel) panel->setProgressVisible(false);
    model::SetLayerBusy(layer, false, std::string());
}

void LoadNetwork(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    model::LayerRecord& r = model::LayerTable[layer];
    if (!IsLoadableNetworkType(r.Shape.WorkShapeType)) return;
    const std::string ntxPath = model::ChangeFileExt(r.Path, "ntx");
    const std::string netPath = model::ChangeFileExt(r.Path, "net");
    if (!model::FileExists(ntxPath) || !model::FileExists(netPath)) return;

    model::BinaryReader net, ntx;
    model::FileNumber netNumber = model::FileNumber::take();
    r.Net.NetFileNum = netNumber.number();
    net.open(netPath);
    model::FileNumber ntxNumber = model::FileNumber::take();
    r.Net.NtxFileNum = ntxNumber.number();
    ntx.open(ntxPath);

    const long count = std::max(0L, r.Shape.FeatureCount);
    model::LayerNetState& state = r.Net;
    state.NodeCount = count;
    // One extra element, so that nodes are indexed by record number from 1.
    state.Nodes.assign(static_cast<std::size_t>(count) + 1, model::NetNode{});
    const std::uint64_t netSize = net.size();
    for (long k = 1; k <= count; ++k) {
        model::NetNode& node = state.Nodes[static_cast<std::size_t>(k)];
        // Each node is reset before any of the checks below can skip it, so a record without links
        // is still a valid node for others to link to. A LastLink of -1 means no links.
        node.Record = k;
        node.LastLink = -1;
        node.Estimate = 0;
        node.Visited = false;
        node.LastArrival = -1;
        node.Arrivals.assign(1, model::NetArrival{});
        // Record 3 has its entry at byte 16 and needs the index to be at least 24 bytes long.
        const std::uint64_t entry = static_cast<std::uint64_t>(k - 1) * EntryBytes;
        // A network built when the layer had fewer features: later records have no entry.
        if (entry + EntryBytes > ntx.size()) continue;
        ntx.seek(entry);
        const std::int64_t offset = ntx.i32();
        std::int64_t links = ntx.i32();
        if (offset < 0 || links <= 0 || static_cast<std::uint64_t>(offset) >= netSize) continue;
        // Cuts the count to the whole links left in the file: with a size of 100, an offset of 48
        // and a count of 5, 52 bytes remain and 2 links are read.
        links = std::min<std::int64_t>(links, static_cast<std::int64_t>((netSize - offset) / LinkBytes));
        net.seek(static_cast<std::uint64_t>(offset));
        node.Links.reserve(static_cast<std::size_t>(links));
        for (std::int64_t n = 0; n < links; ++n) {
            model::NetLink link;
            link.OtherRecord = net.i32();
            link.X = net.f64();
            link.Y = net.f64();
            link.Segment = net.i32();
            // Tested only after all 24 bytes are read, so dropping a link leaves the reader at the
            // start of the next one.
            if (link.OtherRecord < 1 || link.OtherRecord > count) continue;
            node.Links.push_back(link);
        }
        // Counts the links kept, not those the index promised: 4 read and 1 dropped gives 2.
        node.LastLink = static_cast<long>(node.Links.size()) - 1;
        if (node.Links.empty()) node.Links.clear();
    }
    // Comes last because the graph is made from the finished node table.
    BuildNetworkGraph(layer);
}

void EraseNodeTable(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    model::LayerNetState& state = model::LayerTable[layer].Net;
    state.Nodes.clear();
    state.NodeCount = 0;
    // The graph was built from the nodes just cleared, so it must not outlive them.
    DropNetworkGraph(layer);
}

void ClearAllShortestPath() {
    for (long i = 1; i <= model::LayerCount; ++i)
        model::ClearShortestPath(i);
}

} // namespace terrain
