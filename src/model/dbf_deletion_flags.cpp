/*
 * Reconciles two records of deletion: the Row state of each ShpFeature and the first byte of its
 * table row. On output, ApplyDeletionFlags runs DeletionByteOf over a block of rows. On input,
 * HideFeaturesDeletedElsewhere turns '*' marks into hidden shapes but leaves Row at AsRead, so a
 * later save keeps the mark. Features count from 1 and rows from 0.
 */
#include "model/dbf_deletion_flags.h"

#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/shape_store.h"

#include <algorithm>
#include <vector>

namespace model {

namespace {

// Null for a bad layer slot or a number outside 1..FeatureCount; Features is indexed by the number
// itself, so its size must exceed it.
const ShpFeature* featureOf(long i, long feature) {
    if (!IsLayerSlot(i) || feature < 1) return nullptr;
    const LayerShpState& s = LayerTable[i].Shape;
    if (feature > s.FeatureCount || static_cast<std::size_t>(feature) >= s.Features.size()) return nullptr;
    return &s.Features[static_cast<std::size_t>(feature)];
}

} // namespace

char DeletionByteOf(long i, long feature, char current) {
    const ShpFeature* f = featureOf(i, feature);
    if (!f) return current;
    switch (f->Row) {
    case RowDeletion::Deleted:
        return '*';
    case RowDeletion::Live:
        return ' ';
    case RowDeletion::AsRead:
        break;
    }
    return current;
}

bool ApplyDeletionFlags(long i, long first, long count, std::uint8_t* rows) {
    if (!IsLayerSlot(i) || first < 0) return false;
    LayerRecord& rec = LayerTable[i];
    const LayerDbfState& t = rec.Table;
    if (!t.TableLoaded || rec.Shape.WorkShapeType == ShapeTypeCode::RasterImage || t.RecordLength <= 0)
        return false;
    // With 120 features, first 100 and count 50 give last 120: rows 100..119 are set, the block's
    // other 30 keep their bytes.
    const long last = std::min(first + count, rec.Shape.FeatureCount);
    bool changed = false;
    for (long r = first; r < last; ++r) {
        std::uint8_t& b =
            rows[static_cast<std::size_t>(r - first) * static_cast<std::size_t>(t.RecordLength)];
        const auto want = static_cast<std::uint8_t>(DeletionByteOf(i, r + 1, static_cast<char>(b)));
        if (b != want) {
            b = want;
            changed = true;
        }
    }
    return changed;
}

bool IsFeatureKeptByPack(long i, long feature) {
    if (!IsFeatureDeleted(i, feature)) return true;
    const ShpFeature* f = featureOf(i, feature);
    // Only an AsRead feature leaves the answer to its row; one deleted here is dropped without
    // reading the file.
    if (!f || f->Row != RowDeletion::AsRead) return false;
    // A null record read from a file: its row says whether it is a feature or a deleted one.
    const LayerDbfState& t = LayerTable[i].Table;
    // A null feature with no row to ask is dropped, as is one whose row cannot be read.
    if (!t.TableLoaded || feature > t.RecordCount || t.RecordLength <= 0) return false;
    std::vector<std::uint8_t> row;
    return readDbfRows(i, feature - 1, 1, row) && !row.empty() && row[0] != '*';
}

long HideFeaturesDeletedElsewhere(long i) {
    if (!IsLayerSlot(i)) return 0;
    LayerRecord& rec = LayerTable[i];
    const LayerDbfState& t = rec.Table;
    if (!t.TableLoaded || rec.Shape.WorkShapeType == ShapeTypeCode::RasterImage || t.RecordLength <= 0)
        return 0;
    long hidden = 0;
    readDbfDeletionBytes(
        i, std::min(t.RecordCount, rec.Shape.FeatureCount),
        [&rec, &hidden](long first, long count, const std::uint8_t* flags) {
            for (long r = 0; r < count; ++r) {
                if (flags[r] != '*') continue;
                ShpFeature& f = rec.Shape.Features[static_cast<std::size_t>(first + r + 1)];
                if (f.ShapeType == 0 || f.Row != RowDeletion::AsRead) continue;
                // The type must be saved before the 0 overwrites it. That 0 also makes a second
                // call skip the feature, so the count covers newly hidden ones.
                f.HiddenType = static_cast<std::uint8_t>(f.ShapeType);
                f.ShapeType = 0;
                ++hidden;
            }
            return true;
        },
        // Only a shape read from the file is hidden by its row's mark.
        [&rec](long row) {
            const ShpFeature& f = rec.Shape.Features[static_cast<std::size_t>(row + 1)];
            return f.ShapeType != 0 && f.Row == RowDeletion::AsRead;
        });
    return hidden;
}

} // namespace model
