#include "terrain/network_files.h"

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

constexpr std::uint64_t LinkBytes = 24;
constexpr std::uint64_t EntryBytes = 8;

bool finiteBox(const model::ShpFeature& f) {
    return std::isfinite(f.Xmin) && std::isfinite(f.Xmax) && std::isfinite(f.Ymin) && std::isfinite(f.Ymax);
}

// The features j whose box may meet a widened box, by a uniform grid over the boxes of the
// undeleted features. It only narrows the candidates: the caller still makes the exact box test,
// and every j that passes it is among the candidates, since the cell of a coordinate grows with
// the coordinate (rounded subtraction and division are monotonic). Features with a non-finite box
// are handed out for every query.
class BoxGrid {
public:
    BoxGrid(long layer, long count) : seen_(static_cast<std::size_t>(count) + 1, 0) {
        std::vector<long> placed;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, sumW = 0, sumH = 0;
        for (long j = 1; j <= count; ++j) {
            const model::ShpFeature* f = model::CountedFeature(layer, j);
            if (!f || model::IsFeatureDeleted(layer, j)) continue;
            if (!finiteBox(*f)) {
                everywhere_.push_back(j);
                continue;
            }
            if (placed.empty()) {
                x0 = f->Xmin, y0 = f->Ymin, x1 = f->Xmax, y1 = f->Ymax;
            } else {
                x0 = std::min(x0, f->Xmin), y0 = std::min(y0, f->Ymin);
                x1 = std::max(x1, f->Xmax), y1 = std::max(y1, f->Ymax);
            }
            sumW += std::fabs(f->Xmax - f->Xmin);
            sumH += std::fabs(f->Ymax - f->Ymin);
            placed.push_back(j);
        }
        if (placed.empty()) return;
        const double n = static_cast<double>(placed.size());
        side_ = std::clamp(static_cast<long>(std::ceil(std::sqrt(n))), 1L, 1024L);
        x0_ = x0, y0_ = y0;
        // Cells at least as large as the mean box, so that a feature covers a few cells only.
        cellW_ = std::max((x1 - x0) / static_cast<double>(side_), sumW / n);
        cellH_ = std::max((y1 - y0) / static_cast<double>(side_), sumH / n);
        if (!(cellW_ > 0) || !std::isfinite(cellW_)) cellW_ = 1;
        if (!(cellH_ > 0) || !std::isfinite(cellH_)) cellH_ = 1;
        cells_.resize(static_cast<std::size_t>(side_ * side_));
        for (long j : placed) {
            const model::ShpFeature& f = *model::CountedFeature(layer, j);
            const long cx0 = column(std::min(f.Xmin, f.Xmax)), cx1 = column(std::max(f.Xmin, f.Xmax));
            const long cy0 = row(std::min(f.Ymin, f.Ymax)), cy1 = row(std::max(f.Ymin, f.Ymax));
            for (long cy = cy0; cy <= cy1; ++cy)
                for (long cx = cx0; cx <= cx1; ++cx)
                    cells_[static_cast<std::size_t>(cy * side_ + cx)].push_back(static_cast<std::int32_t>(j));
        }
    }

    // The candidates for the box xmin..xmax, ymin..ymax in ascending record order; query is a
    // stamp that differs from every earlier query's.
    const std::vector<long>& query(double xmin, double ymin, double xmax, double ymax, long stamp) {
        out_.clear();
        auto take = [&](long j) {
            if (seen_[static_cast<std::size_t>(j)] == stamp) return;
            seen_[static_cast<std::size_t>(j)] = stamp;
            out_.push_back(j);
        };
        for (long j : everywhere_)
            take(j);
        if (!cells_.empty()) {
            if (std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax)) {
                const long cx0 = column(xmin), cx1 = column(xmax), cy0 = row(ymin), cy1 = row(ymax);
                for (long cy = cy0; cy <= cy1; ++cy)
                    for (long cx = cx0; cx <= cx1; ++cx)
                        for (std::int32_t j : cells_[static_cast<std::size_t>(cy * side_ + cx)])
                            take(j);
            } else if (!std::isnan(xmin) && !std::isnan(xmax) && !std::isnan(ymin) && !std::isnan(ymax)) {
                // An infinite box: every cell.
                for (const auto& cell : cells_)
                    for (std::int32_t j : cell)
                        take(j);
            }
        }
        std::sort(out_.begin(), out_.end());
        return out_;
    }

private:
    long clampCell(double v) const {
        if (!(v > 0)) return 0;
        if (v >= static_cast<double>(side_ - 1)) return side_ - 1;
        return static_cast<long>(v);
    }
    long column(double x) const { return clampCell(std::floor((x - x0_) / cellW_)); }
    long row(double y) const { return clampCell(std::floor((y - y0_) / cellH_)); }

    long side_ = 0;
    double x0_ = 0, y0_ = 0, cellW_ = 1, cellH_ = 1;
    std::vector<std::vector<std::int32_t>> cells_;
    std::vector<long> everywhere_;
    std::vector<long> seen_;
    std::vector<long> out_;
};

// The box of i widened by tol on every side meets j's box, borders included.
bool widenedBoxesMeet(const model::ShpFeature& i, const model::ShpFeature& j, double tol) {
    return i.Xmax + tol >= j.Xmin && i.Ymin - tol <= j.Ymax && i.Xmin - tol <= j.Xmax &&
           i.Ymax + tol >= j.Ymin;
}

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
        if (analysis::orientationSign(c.X, c.Y, d.X, d.Y, a.X, a.Y) != 0 ||
            analysis::orientationSign(c.X, c.Y, d.X, d.Y, b.X, b.Y) != 0)
            return true;
        part = hit.Part;
        vertex = hit.Vertex + 1;
    }
    return false;
}

// One record's links into net; returns their count.
long buildRecordLinks(long layer, long i, long count, double tol, BoxGrid& grid, model::BinaryWriter& net) {
    const model::ShpFeature* fi = model::CountedFeature(layer, i);
    if (!fi) return 0;
    long links = 0;
    const auto& candidates = grid.query(fi->Xmin - tol, fi->Ymin - tol, fi->Xmax + tol, fi->Ymax + tol, i);
    for (long j : candidates) {
        if (j == i || j > count) continue;
        const model::ShpFeature* fj = model::CountedFeature(layer, j);
        if (!fj || !widenedBoxesMeet(*fi, *fj, tol) || model::IsFeatureDeleted(layer, j)) continue;
        const long parts = std::min<long>(fj->NumParts, static_cast<long>(fj->Parts.size()));
        for (long p = 0; p < parts; ++p) {
            const model::ShpPart& part = fj->Parts[static_cast<std::size_t>(p)];
            const long n = static_cast<long>(model::LiveVertexCount(part));
            for (long k = 1; k < n; ++k) {
                const model::ShpPoint& a = part.Points[static_cast<std::size_t>(k - 1)];
                const model::ShpPoint& b = part.Points[static_cast<std::size_t>(k)];
                if (!firstLinkingHit(layer, *fi, i, a, b, tol)) continue;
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

        BoxGrid grid(layer, count);
        std::uint64_t total = 0;
        for (long i = 1; i <= count; ++i) {
            // The offsets are 32-bit in the file.
            if (total * LinkBytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                throw std::runtime_error("The network has too many intersection points");
            ntx.i32(static_cast<std::int32_t>(total * LinkBytes));
            const long links = buildRecordLinks(layer, i, count, tol, grid, net);
            total += static_cast<std::uint64_t>(links);
            ntx.i32(static_cast<std::int32_t>(links));
            if (net.failed() || ntx.failed()) throw std::runtime_error("Cannot write the network files");
            if (model::IsLayerStopRequested(layer)) break;
            if (panel) {
                panel->setProgressValue(static_cast<int>(std::min<long>(i, std::numeric_limits<int>::max())));
                panel->setStatusText(std::to_string(total) +
                                     "  Intersection Points have been Built successfully in " + name);
            }
            platform::DoEvents();
        }
        // .net first: an .ntx never names links that are not yet in place.
        if (!net.commit() || !ntx.commit()) throw std::runtime_error("Cannot write the network files");
    } catch (const std::exception& e) {
        net.abandon();
        ntx.abandon();
        view::LogMessage(std::string(" *** Sorry : ") + e.what() +
                         "\r\nBuilding NetWork has been canceled *** ");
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
    state.Nodes.assign(static_cast<std::size_t>(count) + 1, model::NetNode{});
    const std::uint64_t netSize = net.size();
    for (long k = 1; k <= count; ++k) {
        model::NetNode& node = state.Nodes[static_cast<std::size_t>(k)];
        node.Record = k;
        node.LastLink = -1;
        node.Estimate = 0;
        node.Visited = false;
        node.LastArrival = -1;
        node.Arrivals.assign(1, model::NetArrival{});
        const std::uint64_t entry = static_cast<std::uint64_t>(k - 1) * EntryBytes;
        // A network built when the layer had fewer features: later records have no entry.
        if (entry + EntryBytes > ntx.size()) continue;
        ntx.seek(entry);
        const std::int64_t offset = ntx.i32();
        std::int64_t links = ntx.i32();
        if (offset < 0 || links <= 0 || static_cast<std::uint64_t>(offset) >= netSize) continue;
        links = std::min<std::int64_t>(links, static_cast<std::int64_t>((netSize - offset) / LinkBytes));
        net.seek(static_cast<std::uint64_t>(offset));
        node.Links.reserve(static_cast<std::size_t>(links));
        for (std::int64_t n = 0; n < links; ++n) {
            model::NetLink link;
            link.OtherRecord = net.i32();
            link.X = net.f64();
            link.Y = net.f64();
            link.Segment = net.i32();
            if (link.OtherRecord < 1 || link.OtherRecord > count) continue;
            node.Links.push_back(link);
        }
        node.LastLink = static_cast<long>(node.Links.size()) - 1;
        if (node.Links.empty()) node.Links.clear();
    }
    BuildNetworkGraph(layer);
}

void EraseNodeTable(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    model::LayerNetState& state = model::LayerTable[layer].Net;
    state.Nodes.clear();
    state.NodeCount = 0;
    DropNetworkGraph(layer);
}

void ClearAllShortestPath() {
    for (long i = 1; i <= model::LayerCount; ++i)
        model::ClearShortestPath(i);
}

} // namespace terrain
