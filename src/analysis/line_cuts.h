#pragma once
// Where the features of a cutting layer cut a line: the line noded with their segments as GEOS nodes
// two linestrings (its robust orientation decides whether two segments meet, its segment intersection
// gives a crossing point; a touch is the touching vertex, a stretch along a cutting segment gives its
// two ends), then held to what rounding can tell apart, so that a line divided again at its own cuts
// finds nothing new:
// - a contact on a segment one of whose ends lies within rounding of the cutting segment is at that
//   end (along a nearly parallel cutting line the crossing could be anywhere near it);
// - a segment that lies within rounding of the cutting segment is cut where GEOS puts the crossing,
//   unless it begins or ends the line: then the contact is at that end, and a contact at an end cuts
//   nothing (a piece cut there before ends at that crossing; whether a contact is a new cut follows
//   from the line as it is, not from what earlier runs did);
// - contacts within rounding of each other are one cut, and one within rounding of a vertex is at it;
// - a vertex with a cutting segment along the line on both sides of it (exactly, or with both ends of
//   the segment within rounding of it, as a vertex a cut inserted on a shared stretch lies) is inside
//   a stretch the line shares with the cutting features: no cut.
// Rounding is a few units in the last place of the largest coordinate of the line or of the cutting
// segment (GEOS places a crossing that closely, so a piece end it made lies within it of the segment).
//
// With a tolerance, a stretch of the line that comes within the tolerance of the cutting segments
// without meeting them (a touch) is cut once where it comes closest, unless that stretch holds a
// contact or the line's end.
#include "model/shape_types.h"

#include <cstddef>
#include <vector>

namespace analysis {

// The segments of one cutting feature, sorted for look-ups by box. A point is a segment of no length.
class CuttingSegments {
public:
    struct Segment {
        model::ShpPoint a, b;
        double xmin, ymin, xmax, ymax;
        long part, index; // the part and the first vertex of the segment in its feature
    };

    void clear();
    // The segments between consecutive points; closed adds the one from the last point to the first.
    void addChain(const model::ShpPoint* points, std::size_t count, long part, bool closed);
    // Each point on its own.
    void addPoints(const model::ShpPoint* points, std::size_t count, long part);
    // Sorts what was added; call once before the look-ups.
    void finish();
    bool empty() const { return segments_.empty(); }
    const std::vector<Segment>& segments() const { return segments_; }

    // Calls visit(segment) for each segment whose box comes within margin of the box.
    template <class Visit>
    void near(double xmin, double ymin, double xmax, double ymax, double margin, Visit visit) const {
        const double from = xmin - margin - widest_;
        auto it = lowerBound(from);
        for (; it != segments_.end() && it->xmin <= xmax + margin; ++it)
            if (it->xmax >= xmin - margin && it->ymin <= ymax + margin && it->ymax >= ymin - margin)
                visit(*it);
    }

private:
    std::vector<Segment>::const_iterator lowerBound(double xmin) const;
    std::vector<Segment> segments_; // by xmin
    double widest_ = 0;
};

// One place where the line is cut.
struct LineCut {
    long vertex = 0;     // the vertex cut at, or the first vertex of the segment cut inside
    bool inside = false; // inside the segment from vertex to vertex + 1: a vertex to insert
    model::ShpPoint point{};
};

// What the line's cuts may be.
struct LineCutOptions {
    double tolerance = 0;   // map units; above 0 a touch within it cuts too
    bool linesOnly = false; // no cut within the tolerance (or rounding) of a cutting feature's vertex
};

// The places where the cutting segments cut the line of count points, sorted along it; none at its
// ends, none inside a stretch the line shares with them. met, when given, tells whether the line
// meets the cutting segments at all (also where nothing is cut).
std::vector<LineCut> LineCutPlaces(const model::ShpPoint* line, std::size_t count,
                                   const CuttingSegments& cutting, const LineCutOptions& options,
                                   bool* met = nullptr);

} // namespace analysis
