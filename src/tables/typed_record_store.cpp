#include "tables/typed_record_store.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/table_services.h"

namespace tables {

std::vector<int> StoreTypedRecord(long layer, long record, int fields,
                                  const std::function<std::string(int)>& typed,
                                  const std::function<std::string(int)>& shown) {
    // The record's own bytes first: a cell that still shows what the record holds keeps its bytes.
    // A record that cannot be read takes nothing, as its edit would go over a blank row.
    const bool read = model::ReadDbfRecord(layer, record - 1);
    std::vector<int> edited, refused;
    for (int k = 1; k <= fields; ++k) {
        const std::string text = typed(k);
        if (text == shown(k)) continue;
        edited.push_back(k);
        if (read && !model::SetFieldTypedValue(layer, k, text)) refused.push_back(k);
    }
    const bool stored = read && model::commitDbfRecordChecked(layer, record - 1);
    if (!read && !edited.empty())
        model::LogMessage(" *** The edit of record " + std::to_string(record) +
                          " could not be stored in the Table of Layer " + model::LayerTable[layer].Name +
                          " *** ");
    std::vector<int> lost = stored ? refused : edited;
    if (lost.empty()) return lost;
    if (read) model::ReadDbfRecord(layer, record - 1);
    for (auto k = lost.rbegin(); k != lost.rend(); ++k)
        model::TableWithdrawNotedEdit(layer, record, *k);
    return lost;
}

} // namespace tables
