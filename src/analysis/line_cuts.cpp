#include "analysis/line_cuts.h"

#include "analysis/geos_context.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace analysis {

using model::ShpPoint;
using Segment = CuttingSegments::Segment;

void CuttingSegments::clear() {
    segments_.clear();
    widest_ = 0;
}

void CuttingSegments::addChain(const ShpPoint* points, std::size_t count, long part, bool closed) {
    for (std::size_t k = 0; k + 1 < count || (closed && count > 2 && k + 1 == count); ++k) {
        const ShpPoint& a = points[k];
        const ShpPoint& b = points[k + 1 < count ? k + 1 : 0];
        segments_.push_back({a, b, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X),
                             std::max(a.Y, b.Y), part, static_cast<long>(k)});
    }
}

void CuttingSegments::addPoints(const ShpPoint* points, std::size_t count, long part) {
    for (std::size_t k = 0; k < count; ++k)
        segments_.push_back({points[k], points[k], points[k].X, points[k].Y, points[k].X, points[k].Y, part,
                             static_cast<long>(k)});
}

void CuttingSegments::finish() {
    std::sort(segments_.begin(), segments_.end(),
              [](const Segment& p, const Segment& q) { return p.xmin < q.xmin; });
    widest_ = 0;
    for (const Segment& s : segments_)
        widest_ = std::max(widest_, s.xmax - s.xmin);
}

std::vector<Segment>::const_iterator CuttingSegments::lowerBound(double xmin) const {
    return std::lower_bound(segments_.begin(), segments_.end(), xmin,
                            [](const Segment& s, double x) { return s.xmin < x; });
}

namespace {

// Extended precision for distances near a segment: a point GEOS placed on a segment reads as lying
// within rounding of it however long the segment is.
using Real = long double;

// The orientation of p against a->b: 1 left, -1 right, 0 on the line (2 on failure). Decided in
// doubles where the determinant clears its rounding bound (Shewchuk's filter), else by GEOS's robust
// predicate, which takes the same sign there.
int orientation(const ShpPoint& a, const ShpPoint& b, const ShpPoint& p) {
    const double left = (b.X - a.X) * (p.Y - a.Y), right = (b.Y - a.Y) * (p.X - a.X);
    const double det = left - right, bound = 4 * DBL_EPSILON * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return GEOSOrientationIndex_r(GeosContext(), a.X, a.Y, b.X, b.Y, p.X, p.Y);
}

double distanceToSegment(const ShpPoint& p, const ShpPoint& a, const ShpPoint& b) {
    const Real dx = Real(b.X) - a.X, dy = Real(b.Y) - a.Y, px = Real(p.X) - a.X, py = Real(p.Y) - a.Y;
    const Real length2 = dx * dx + dy * dy;
    const Real t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, Real(0), Real(1)) : Real(0);
    return static_cast<double>(std::hypot(px - t * dx, py - t * dy));
}

double distance(const ShpPoint& p, const ShpPoint& q) {
    return std::hypot(q.X - p.X, q.Y - p.Y);
}

// Where p projects on a->b, 0 at a and 1 at b.
double along(const ShpPoint& p, const ShpPoint& a, const ShpPoint& b) {
    const Real dx = Real(b.X) - a.X, dy = Real(b.Y) - a.Y;
    const Real length2 = dx * dx + dy * dy;
    if (!(length2 > 0)) return 0;
    return static_cast<double>(
        std::clamp(((Real(p.X) - a.X) * dx + (Real(p.Y) - a.Y) * dy) / length2, Real(0), Real(1)));
}

ShpPoint pointAt(const ShpPoint& a, const ShpPoint& b, double u) {
    return {a.X + u * (b.X - a.X), a.Y + u * (b.Y - a.Y)};
}

bool inBox(const ShpPoint& p, const ShpPoint& a, const ShpPoint& b) {
    return p.X >= std::min(a.X, b.X) && p.X <= std::max(a.X, b.X) && p.Y >= std::min(a.Y, b.Y) &&
           p.Y <= std::max(a.Y, b.Y);
}

// The points where the line's segment a->b (not of zero length) meets the cutting segment c->d, as
// GEOS's line intersector finds them: none; a crossing; the vertex that touches the other segment; or
// the two ends of the stretch they share. The count of points.
int contacts(const ShpPoint& a, const ShpPoint& b, const ShpPoint& c, const ShpPoint& d, ShpPoint out[2],
             bool& shared) {
    shared = false;
    if (c == d) {
        if (!inBox(c, a, b) || orientation(a, b, c) != 0) return 0;
        out[0] = c;
        return 1;
    }
    if (std::max(a.X, b.X) < std::min(c.X, d.X) || std::max(c.X, d.X) < std::min(a.X, b.X) ||
        std::max(a.Y, b.Y) < std::min(c.Y, d.Y) || std::max(c.Y, d.Y) < std::min(a.Y, b.Y))
        return 0;
    const int pa = orientation(c, d, a), pb = orientation(c, d, b);
    if (pa == 2 || pb == 2 || pa * pb > 0) return 0;
    const int qc = orientation(a, b, c), qd = orientation(a, b, d);
    if (qc == 2 || qd == 2 || qc * qd > 0) return 0;
    if (pa == 0 && pb == 0 && qc == 0 && qd == 0) {
        shared = true;
        int k = 0;
        auto add = [&](const ShpPoint& p) {
            if (k < 2 && (k == 0 || !(out[0] == p))) out[k++] = p;
        };
        for (const ShpPoint* p : {&a, &b})
            if (inBox(*p, c, d)) add(*p);
        for (const ShpPoint* p : {&c, &d})
            if (inBox(*p, a, b)) add(*p);
        return k;
    }
    if (pa == 0)
        out[0] = a;
    else if (pb == 0)
        out[0] = b;
    else if (qc == 0)
        out[0] = c;
    else if (qd == 0)
        out[0] = d;
    else if (GEOSSegmentIntersection_r(GeosContext(), a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y, &out[0].X,
                                       &out[0].Y) != 1)
        return 0;
    return 1;
}

// Where between in (f(in) <= limit) and out (f(out) > limit) a monotone stretch of f passes limit.
template <class F> double crossingOf(F f, double in, double out, double limit) {
    for (int k = 0; k < 64; ++k) {
        const double mid = (in + out) / 2;
        (f(mid) <= limit ? in : out) = mid;
    }
    return in;
}

struct Node {
    double at; // vertex index, plus the share of the segment when inside it
    ShpPoint point;
    long vertex;
    bool inside;
    bool cuttingVertex; // within reach of a vertex of the cutting feature
    double rounding;    // what rounding can tell apart at this contact
};

// A stretch of the line within the tolerance of one cutting segment.
struct Touch {
    double from, to, closest, distance;
    ShpPoint point;
    long vertex;
    bool cuttingVertex;
};

class LineNoder {
public:
    LineNoder(const ShpPoint* line, std::size_t count, const CuttingSegments& cutting,
              const LineCutOptions& options)
        : line_(line), n_(static_cast<long>(count)), cutting_(cutting), options_(options) {
        double scale = 1;
        for (long k = 0; k < n_; ++k)
            scale = std::max({scale, std::fabs(line_[k].X), std::fabs(line_[k].Y)});
        rounding_ = 4 * DBL_EPSILON * scale;
        reach_ = std::max(options.tolerance, rounding_);
    }

    std::vector<LineCut> cuts() {
        for (long i = 0; i + 1 < n_; ++i)
            if (!(line_[i] == line_[i + 1])) nodeSegment(i);
        if (options_.tolerance > 0) addTouches();
        met_ = !contactsAt_.empty() || !nodes_.empty();
        const std::vector<std::pair<double, double>> along = joinedStretches();
        std::vector<Node> kept;
        for (const Node& node : nodes_)
            if (node.inside || (node.vertex > 0 && node.vertex < n_ - 1))
                if (!(options_.linesOnly && node.cuttingVertex) && !insideStretch(along, node.at) &&
                    !betweenAlongSegments(node))
                    kept.push_back(node);
        std::sort(kept.begin(), kept.end(), [](const Node& p, const Node& q) { return p.at < q.at; });
        std::vector<LineCut> out;
        ShpPoint last = line_[0]; // the line's start, then the last cut kept
        double lastRounding = rounding_;
        for (const Node& node : kept) {
            if (!out.empty() && !node.inside && !out.back().inside && out.back().vertex == node.vertex)
                continue;
            if (distance(last, node.point) <= std::max(lastRounding, node.rounding) ||
                distance(line_[n_ - 1], node.point) <= node.rounding)
                continue;
            out.push_back({node.vertex, node.inside, node.point});
            last = node.point;
            lastRounding = node.rounding;
        }
        return out;
    }

    // The line met the cutting segments (a contact, or a touch within the tolerance).
    bool met() const { return met_; }

private:
    // The stretches the line shares with the cutting segments, those that meet joined.
    std::vector<std::pair<double, double>> joinedStretches() const {
        std::vector<std::pair<double, double>> sorted = stretches_, out;
        std::sort(sorted.begin(), sorted.end());
        for (const auto& s : sorted)
            if (!out.empty() && s.first <= out.back().second)
                out.back().second = std::max(out.back().second, s.second);
            else
                out.push_back(s);
        return out;
    }

    // A point inside a shared stretch, not at its ends: the line runs along the cutting feature on
    // both sides of it, and is cut only where the stretch begins and ends.
    static bool insideStretch(const std::vector<std::pair<double, double>>& stretches, double at) {
        return std::any_of(stretches.begin(), stretches.end(),
                           [at](const auto& s) { return s.first < at && at < s.second; });
    }

    // A vertex with the cutting features along the line on both sides, exactly or within rounding: the
    // line runs along them through it (a vertex a cut inserted on a shared stretch lies only within
    // rounding of it), so it is inside a shared stretch and cuts nothing.
    bool betweenAlongSegments(const Node& node) const {
        if (node.inside || node.vertex <= 0 || node.vertex >= n_ - 1) return false;
        return alongCutting(node.vertex - 1) && alongCutting(node.vertex);
    }

    // Segment i lies along a cutting segment: both its ends on it, exactly or within rounding. Asked
    // only of the segments beside a vertex a contact lies at: asked of every pair of segments the
    // noding meets, it took a sixth of a divide of lines.
    bool alongCutting(long i) const {
        const ShpPoint& a = line_[i];
        const ShpPoint& b = line_[i + 1];
        if (a == b) return false;
        bool along = false;
        cutting_.near(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y), reach_,
                      [&](const Segment& s) {
                          if (along) return;
                          const double rounding = roundingWith(s);
                          along = toSegment(a, s) <= rounding && toSegment(b, s) <= rounding;
                      });
        return along;
    }

    double toSegment(const ShpPoint& p, const Segment& s) const { return distanceToSegment(p, s.a, s.b); }

    bool nearVertex(const ShpPoint& p, const Segment& s) const {
        return s.a == s.b || distance(p, s.a) <= reach_ || distance(p, s.b) <= reach_;
    }

    // What rounding can tell apart at a contact with s.
    double roundingWith(const Segment& s) const {
        return std::max(rounding_, 4 * DBL_EPSILON *
                                       std::max({std::fabs(s.a.X), std::fabs(s.a.Y), std::fabs(s.b.X),
                                                 std::fabs(s.b.Y)}));
    }

    void nodeSegment(long i) {
        const ShpPoint& a = line_[i];
        const ShpPoint& b = line_[i + 1];
        cutting_.near(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y), reach_,
                      [&](const Segment& s) {
                          ShpPoint found[2];
                          bool shared = false;
                          const int k = contacts(a, b, s.a, s.b, found, shared);
                          for (int m = 0; m < k; ++m)
                              place(i, s, found[m]);
                          if (shared && k == 2) {
                              const double u0 = along(found[0], a, b), u1 = along(found[1], a, b);
                              stretches_.push_back({i + std::min(u0, u1), i + std::max(u0, u1)});
                          }
                      });
    }

    // Where a contact of segment i with s cuts (the rules at the top of the header). GEOS computes a
    // crossing point to a few units in the last place of the larger coordinates of the two segments:
    // a cutting segment with larger coordinates than the line's leaves its crossing that much off
    // itself, and the piece end made there lies that far from it.
    void place(long i, const Segment& s, const ShpPoint& p) {
        const ShpPoint& a = line_[i];
        const ShpPoint& b = line_[i + 1];
        const double u = along(p, a, b);
        contactsAt_.push_back(static_cast<double>(i) + u);
        const double rounding = roundingWith(s);
        long v = -1;
        const bool nearA = toSegment(a, s) <= rounding, nearB = toSegment(b, s) <= rounding;
        if (nearA && nearB) {
            // Along the cutting segment within rounding the crossing could lie anywhere on the segment.
            // On the first or last segment of the line it is at the line's end, which cuts nothing: a
            // piece cut there earlier (in this run, an earlier one or another session) ends at that
            // crossing, and a line that begins along the cutting feature shares that stretch with it.
            // Inside the line it is where GEOS puts it.
            if (i == 0)
                v = 0;
            else if (i + 2 == n_)
                v = n_ - 1;
        } else if (nearA) {
            v = i;
        } else if (nearB) {
            v = i + 1;
        }
        if (v < 0 && distance(p, a) <= rounding) v = i;
        if (v < 0 && distance(p, b) <= rounding) v = i + 1;
        if (v >= 0)
            nodes_.push_back({static_cast<double>(v), line_[v], v, false, nearVertex(p, s), rounding});
        else
            nodes_.push_back({static_cast<double>(i) + u, p, i, true, nearVertex(p, s), rounding});
    }

    // The stretch of segment i within the tolerance of s, with where it comes closest.
    bool touch(long i, const Segment& s, Touch& t) const {
        const ShpPoint& a = line_[i];
        const ShpPoint& b = line_[i + 1];
        const double tolerance = options_.tolerance;
        auto f = [&](double u) { return toSegment(pointAt(a, b, u), s); };
        // Two segments that do not meet come closest at an end of one of them.
        double u = 0, d = f(0);
        for (double w : {1.0, along(s.a, a, b), along(s.b, a, b)})
            if (const double v = f(w); v < d) u = w, d = v;
        if (d > tolerance) return false;
        const double from = f(0) <= tolerance ? 0 : crossingOf(f, u, 0, tolerance);
        const double to = f(1) <= tolerance ? 1 : crossingOf(f, u, 1, tolerance);
        t = {static_cast<double>(i) + from,
             static_cast<double>(i) + to,
             static_cast<double>(i) + u,
             d,
             pointAt(a, b, u),
             -1,
             false};
        if (u == 0 || distance(t.point, a) <= rounding_) t.vertex = i;
        if (u == 1 || distance(t.point, b) <= rounding_) t.vertex = i + 1;
        if (t.vertex >= 0) t.point = line_[t.vertex];
        t.cuttingVertex =
            s.a == s.b || distance(t.point, s.a) <= tolerance || distance(t.point, s.b) <= tolerance;
        return true;
    }

    // Each stretch within the tolerance that holds no contact and no end of the line is cut where it
    // comes closest.
    void addTouches() {
        std::vector<Touch> touches;
        for (long i = 0; i + 1 < n_; ++i) {
            const ShpPoint& a = line_[i];
            const ShpPoint& b = line_[i + 1];
            if (a == b) continue;
            cutting_.near(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y),
                          options_.tolerance, [&](const Segment& s) {
                              Touch t;
                              if (touch(i, s, t)) touches.push_back(t);
                          });
        }
        if (touches.empty()) return;
        std::sort(touches.begin(), touches.end(),
                  [](const Touch& p, const Touch& q) { return p.from < q.from; });
        std::sort(contactsAt_.begin(), contactsAt_.end());
        const double slack = 1e-9;
        for (std::size_t k = 0; k < touches.size();) {
            double from = touches[k].from, to = touches[k].to;
            std::size_t best = k;
            std::size_t m = k + 1;
            for (; m < touches.size() && touches[m].from <= to; ++m) {
                to = std::max(to, touches[m].to);
                if (touches[m].distance < touches[best].distance) best = m;
            }
            k = m;
            if (from <= 0 || to >= static_cast<double>(n_ - 1)) continue;
            const auto contact = std::lower_bound(contactsAt_.begin(), contactsAt_.end(), from - slack);
            if (contact != contactsAt_.end() && *contact <= to + slack) continue;
            const Touch& t = touches[best];
            if (t.vertex >= 0)
                nodes_.push_back(
                    {static_cast<double>(t.vertex), t.point, t.vertex, false, t.cuttingVertex, rounding_});
            else
                nodes_.push_back({t.closest, t.point, static_cast<long>(std::floor(t.closest)), true,
                                  t.cuttingVertex, rounding_});
        }
    }

    const ShpPoint* line_;
    long n_;
    const CuttingSegments& cutting_;
    const LineCutOptions& options_;
    double rounding_ = 0, reach_ = 0;
    std::vector<Node> nodes_;
    std::vector<double> contactsAt_;
    std::vector<std::pair<double, double>> stretches_;
    bool met_ = false;
};

} // namespace

std::vector<LineCut> LineCutPlaces(const ShpPoint* line, std::size_t count, const CuttingSegments& cutting,
                                   const LineCutOptions& options, bool* met) {
    if (met) *met = false;
    if (count < 2 || cutting.empty()) return {};
    LineNoder noder(line, count, cutting, options);
    std::vector<LineCut> out = noder.cuts();
    if (met) *met = noder.met();
    return out;
}

} // namespace analysis
