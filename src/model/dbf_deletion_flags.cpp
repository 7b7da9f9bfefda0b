#include "model/dbf_deletion_flags.h"

#include "model/dbf_file.h"
#include "model/dbf_handles.h"
#include "model/layer_table.h"
#include "model/shape_store.h"
#include "model/table_services.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace model {

char DeletionByteOf(long i, long feature) {
    return IsFeatureDeleted(i, feature) ? '*' : ' ';
}

bool SyncDbfDeletionFlags(long i) {
    if (!IsLayerSlot(i)) return true;
    LayerRecord& rec = LayerTable[i];
    LayerDbfState& t = rec.Table;
    if (!t.TableLoaded || rec.Shape.WorkShapeType == ShapeTypeCode::RasterImage) return true;
    const long rows = std::min(t.RecordCount, rec.Shape.FeatureCount);
    if (rows <= 0 || t.RecordLength <= 0) return true;
    EnsureDbfOpen(i);
    dbfdetail::TableFile* f = t.FileOpen ? dbfdetail::fileByNumber(t.DbfFileNum) : nullptr;
    if (!f) return false;
    if (f->creating()) return true; // its rows are being written by its maker
    // The rows are read in blocks of about a megabyte; only the flags that change are written.
    const auto length = static_cast<std::uint64_t>(t.RecordLength);
    const long perBlock = static_cast<long>(std::max<std::uint64_t>(1, (1u << 20) / length));
    std::vector<std::uint8_t> block;
    bool ok = true;
    for (long first = 0; ok && first < rows; first += perBlock) {
        const long count = std::min(perBlock, rows - first);
        const std::uint64_t at = static_cast<std::uint64_t>(t.HeaderLength) + first * length;
        block.resize(static_cast<std::size_t>(count * length));
        ok = f->readAt(at, block.data(), block.size());
        for (long k = 0; ok && k < count; ++k) {
            const auto want = static_cast<std::uint8_t>(DeletionByteOf(i, first + k + 1));
            if (block[static_cast<std::size_t>(k * length)] != want)
                ok = f->writeAt(at + k * length, &want, 1);
        }
    }
    ok = f->finish() && ok;
    AutoCloseDbf(i);
    return ok;
}

} // namespace model
