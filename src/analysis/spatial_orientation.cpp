#include "analysis/spatial_orientation.h"

#include "analysis/spatial_primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace analysis {

namespace {

// a + b as the rounded sum and its exact error (Knuth's two-sum).
inline void twoSum(double a, double b, double& sum, double& err) {
    sum = a + b;
    const double bv = sum - a;
    const double av = sum - bv;
    err = (a - av) + (b - bv);
}

// A non-overlapping expansion, least significant component first, zeros left out; adding a term
// keeps it exact (Shewchuk's grow-expansion).
struct Expansion {
    double c[24];
    int n = 0;
    void add(double b) {
        int m = 0;
        double q = b;
        for (int i = 0; i < n; ++i) {
            double sum, err;
            twoSum(q, c[i], sum, err);
            q = sum;
            if (err != 0) c[m++] = err;
        }
        if (q != 0) c[m++] = q;
        n = m;
    }
    // a * b exactly, as two terms.
    void addProduct(double a, double b) {
        const double p = a * b;
        add(std::fma(a, b, -p));
        add(p);
    }
    int sign() const { return n == 0 ? 0 : (c[n - 1] > 0 ? 1 : -1); }
};

inline bool between(double x, double a, double b) {
    return std::min(a, b) <= x && x <= std::max(a, b);
}

} // namespace

int orientationSign(double ax, double ay, double bx, double by, double cx, double cy) {
    // The rounded determinant decides when it stands clear of its error bound.
    const double left = (bx - ax) * (cy - ay);
    const double right = (by - ay) * (cx - ax);
    const double det = left - right;
    constexpr double eps = std::numeric_limits<double>::epsilon() / 2;
    const double bound = (3 + 16 * eps) * eps * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    // Exactly: bx·cy − bx·ay − ax·cy − by·cx + by·ax + ay·cx.
    Expansion e;
    e.addProduct(bx, cy);
    e.addProduct(-bx, ay);
    e.addProduct(-ax, cy);
    e.addProduct(-by, cx);
    e.addProduct(by, ax);
    e.addProduct(ay, cx);
    return e.sign();
}

bool pointOnSegmentExactly(double px, double py, double x1, double y1, double x2, double y2) {
    return between(px, x1, x2) && between(py, y1, y2) && orientationSign(x1, y1, x2, y2, px, py) == 0;
}

ExactContact exactSegmentContact(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
                                 double bx2, double by2) {
    // A zero-length segment (the closing edge of a ring stored closed) meets nothing by itself: its
    // vertex is met through the segments on either side of it.
    if ((ax1 == ax2 && ay1 == ay2) || (bx1 == bx2 && by1 == by2)) return {};
    // Disjoint boxes cannot meet.
    if (std::max(ax1, ax2) < std::min(bx1, bx2) || std::max(bx1, bx2) < std::min(ax1, ax2) ||
        std::max(ay1, ay2) < std::min(by1, by2) || std::max(by1, by2) < std::min(ay1, ay2))
        return {};
    const int b1 = orientationSign(ax1, ay1, ax2, ay2, bx1, by1);
    if (b1 == 0 && between(bx1, ax1, ax2) && between(by1, ay1, ay2)) return {true, bx1, by1};
    const int b2 = orientationSign(ax1, ay1, ax2, ay2, bx2, by2);
    if (b2 == 0 && between(bx2, ax1, ax2) && between(by2, ay1, ay2)) return {true, bx2, by2};
    const int a1 = orientationSign(bx1, by1, bx2, by2, ax1, ay1);
    if (a1 == 0 && between(ax1, bx1, bx2) && between(ay1, by1, by2)) return {true, ax1, ay1};
    const int a2 = orientationSign(bx1, by1, bx2, by2, ax2, ay2);
    if (a2 == 0 && between(ax2, bx1, bx2) && between(ay2, by1, by2)) return {true, ax2, ay2};
    if (b1 * b2 < 0 && a1 * a2 < 0) {
        const MapPoint p = LineIntersection(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
        return {true, p.X, p.Y};
    }
    return {};
}

} // namespace analysis
