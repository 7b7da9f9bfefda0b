#include "model/dbf_deletion_flags.h"

#include "model/layer_table.h"
#include "model/shape_store.h"

#include <algorithm>

namespace model {

char DeletionByteOf(long i, long feature, char current) {
    if (!IsFeatureDeleted(i, feature)) return ' ';
    const LayerShpState& s = LayerTable[i].Shape;
    if (static_cast<std::size_t>(feature) < s.Features.size() &&
        s.Features[static_cast<std::size_t>(feature)].NullRecord)
        return current;
    return '*';
}

bool ApplyDeletionFlags(long i, long first, long count, std::uint8_t* rows) {
    if (!IsLayerSlot(i) || first < 0) return false;
    LayerRecord& rec = LayerTable[i];
    const LayerDbfState& t = rec.Table;
    if (!t.TableLoaded || rec.Shape.WorkShapeType == ShapeTypeCode::RasterImage || t.RecordLength <= 0)
        return false;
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

} // namespace model
