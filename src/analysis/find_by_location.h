#pragma once
// Find by Location: selecting the features of a target layer A that stand in a spatial relation to
// the features of a reference layer B, with the optional carrying of same-named field values from
// the matching B record into each found A record (data transfer), and its per-feature form for
// scripts. Both run with the quick-reject mask switched on; the mask is drawn for the feature that
// plays the second operand of the relation test.
#include "model/progress_panel.h"

namespace analysis {

// LocationRelation: the relation combo's item data. a is a feature of A, b of B.
enum LocationRelation : int {
    RelIntersect = 1,          // FeatureIntersects(a, b) for some b
    RelNotIntersect = 2,       // complement of 1
    RelCompletelyInside = 3,   // FeatureCompletelyInside(a, b) for some b
    RelCompletelyOutside = 4,  // complement of FeaturePartlyInsideOrOn(a, b)
    RelInsideOrIntersect = 5,  // FeatureInsideOrOn(a, b) for some b
    RelOutsideOrIntersect = 6, // complement of 5
    RelCompletelyContain = 7,  // FeatureCompletelyInside(b, a) for some b
    RelContainOrIntersect = 8, // FeaturePartlyInsideOrOn(b, a) for some b
    RelOverlap = 9,            // FeatureOverlaps(a, b) for some b
};

// The relation combo's texts of relations 1..9 (item k - 1 is relation k).
inline constexpr const char* LocationRelationTexts[] = {
    "Intersect",          "Not Intersect",        "Completely inside",
    "Completely outside", "Inside or Intersect",  "Outside or Intersect",
    "Completely Contain", "Contain or Intersect", "Overlap"};

// The relations that find a positive contact and so may carry data: 1, 3, 5, 7, 8, 9.
bool IsDataTransferRelation(int relation);

// The name under which both layers are marked busy while a search runs.
inline constexpr const char* FindByLocationFunction = "Find by Location Query";

// Runs one Find by Location. criteria (1 all, 2 inside the selection, 3 outside it) and method (1 new,
// 2 add, 3 clear from) choose A's candidates; every candidate is tested against every reference
// feature (all of B when allReference, else B's selected ones); the hits are merged into A's
// selection by the method, also after a stop. With "All Features" and "New Selection" on one layer a
// feature is never tested against itself. With transfer non-zero every hit of a data-transfer
// relation copies model::DataTransferFields from b's record into a's at once, so the highest
// matching b wins. The panel shows progress and "<n> Features have been Selected Successfully in
// Layer <name>"; unless A's stop was requested the map zooms to A's selection and redraws. The
// caller refuses busy layers and clears their stop requests first.
void FindByLocation(long layerA, long layerB, int criteria, int method, int relation, bool allReference,
                    model::ProgressPanel* panel, double tol, int transfer);

// The first feature b of layer B, from firstB on (below 1 counts as 1), selected or any when allB,
// that stands in relation (1, 3, 5, 7, 8 or 9) to feature a of layer A; 0 when none or for another
// relation. Relations 5 and 9 skip b = a on one layer; 1 and 3 do not. B is marked busy while it
// runs and its mark is put back as it was.
long FindFeatureByLocation(long layerA, long layerB, long a, long firstB, int relation, bool allB,
                           double tol);

} // namespace analysis
