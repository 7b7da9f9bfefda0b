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

// A double-double number hi + lo (|lo| at most half an ulp of hi): some 106 bits, enough to place the
// crossing of two nearly parallel segments where the rounded line equations cannot.
struct DoubleDouble {
    double hi = 0;
    double lo = 0;
};

DoubleDouble normalized(double hi, double lo) {
    const double s = hi + lo;
    return {s, lo - (s - hi)};
}

// a - b exactly.
DoubleDouble difference(double a, double b) {
    double sum, err;
    twoSum(a, -b, sum, err);
    return {sum, err};
}

DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    double sum, err;
    twoSum(a.hi, b.hi, sum, err);
    return normalized(sum, err + a.lo + b.lo);
}

DoubleDouble operator-(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

DoubleDouble operator-(DoubleDouble a, DoubleDouble b) {
    return a + -b;
}

DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    const double p = a.hi * b.hi;
    return normalized(p, std::fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi));
}

DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
    const double q1 = a.hi / b.hi;
    const DoubleDouble r = a - b * DoubleDouble{q1, 0};
    const double q2 = r.hi / b.hi;
    const DoubleDouble r2 = r - b * DoubleDouble{q2, 0};
    return normalized(q1, q2) + DoubleDouble{r2.hi / b.hi, 0};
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
        const MapPoint p = segmentCrossingPoint(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
        return {true, p.X, p.Y};
    }
    return {};
}

MapPoint segmentCrossingPoint(double ax1, double ay1, double ax2, double ay2, double bx1, double by1,
                              double bx2, double by2) {
    // t along A = ((B1 - A1) x dB) / (dA x dB), every difference exact and the products and the
    // quotient in double-double, so the point is right to the last bit or so even where A and B are
    // nearly parallel and the rounded line equations put it kilometres away.
    const DoubleDouble dax = difference(ax2, ax1), day = difference(ay2, ay1);
    const DoubleDouble dbx = difference(bx2, bx1), dby = difference(by2, by1);
    const DoubleDouble wx = difference(bx1, ax1), wy = difference(by1, ay1);
    const DoubleDouble denominator = dax * dby - day * dbx;
    const DoubleDouble numerator = wx * dby - wy * dbx;
    DoubleDouble t{0.5, 0};
    if (denominator.hi != 0 && std::isfinite(denominator.hi)) t = numerator / denominator;
    if (!(t.hi >= 0)) t = {0, 0};
    if (t.hi > 1) t = {1, 0};
    const DoubleDouble x = DoubleDouble{ax1, 0} + t * dax, y = DoubleDouble{ay1, 0} + t * day;
    // Whatever the rounding, a contact lies on both segments: inside the box they share.
    const double left = std::max(std::min(ax1, ax2), std::min(bx1, bx2));
    const double right = std::min(std::max(ax1, ax2), std::max(bx1, bx2));
    const double bottom = std::max(std::min(ay1, ay2), std::min(by1, by2));
    const double top = std::min(std::max(ay1, ay2), std::max(by1, by2));
    const double px = x.hi + x.lo, py = y.hi + y.lo;
    return {left <= right ? std::clamp(px, left, right) : px,
            bottom <= top ? std::clamp(py, bottom, top) : py};
}

} // namespace analysis
