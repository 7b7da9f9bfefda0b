#include "tables/table_structure.h"

#include "model/busy_stop.h"
#include "model/dbf_field_definition.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/progress_panel.h"
#include "model/save_failure.h"
#include "model/table_services.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "tables/grid_helpers.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tables {

using model::LayerTable;
using platform::FlexGrid;

namespace {

// One field of a table being rebuilt: its definition (the name as the bytes the descriptor stores,
// in the table's code page) and the field of the old table whose shown text it takes (0: none, the
// field is empty in every record).
struct FieldPlan {
    std::string name;
    std::string type;
    int length = 0;
    int decimals = 0;
    int source = 0;
};

// A grid number cell as a byte (0..255), as the descriptor stores it.
int byteOf(const std::string& text) {
    return std::clamp(static_cast<int>(platform::RoundHalfEven(platform::ParseLocaleNumberLenient(text))), 0,
                      255);
}

// A name typed for a field (UTF-8): trimmed, in upper case.
std::string typedFieldName(const std::string& text) {
    return model::UpperFieldName(text);
}

// A typed name (typedFieldName) as the bytes of the layer's table page, cut to the 10 bytes a
// descriptor holds between whole characters; false with the reason when the page cannot hold it. A
// name that had to be cut adds the line that says so to cutNotices, for the caller to log once the
// field is made: nobody should look for it by the name typed.
bool fieldNameBytes(long layer, const std::string& typed, std::string& bytes, std::string& reason,
                    std::vector<std::string>& cutNotices) {
    const platform::CodePage page = model::TableCodePage(layer);
    if (!platform::encodeCodePage(page, typed, bytes)) {
        reason = "the field name " + typed + " cannot be written in the code page " +
                 platform::codePageName(page) + " of Layer " + LayerTable[layer].Name;
        return false;
    }
    const std::string whole = bytes;
    bytes = platform::cutInCodePage(page, bytes, 10);
    if (bytes != whole)
        cutNotices.push_back(
            "The field name " + typed + " is cut to " + platform::decodeCodePage(page, bytes) +
            ": a dBASE field name holds 10 bytes in the code page " + platform::codePageName(page));
    return true;
}

void logAll(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        model::LogMessage(line);
}

// The stored name of field k without the blanks around it, as its bytes stand.
std::string storedFieldName(long layer, int k) {
    return platform::TrimBlanks(model::GetFieldNameBytes(layer, k));
}

// Frees the temporary slot on every way out: a table still being created there is dropped (its
// target untouched), the busy marks of both slots go with their guards.
class TempSlot {
public:
    explicit TempSlot(long slot) : slot_(slot) {}
    ~TempSlot() {
        model::abandonNewTable(slot_);
        model::ClearLayerRecord(slot_);
    }
    TempSlot(const TempSlot&) = delete;
    TempSlot& operator=(const TempSlot&) = delete;

private:
    long slot_;
};

// Field source of the layer's buffer into field target of the new table's buffer (SetCopiedFieldValue:
// byte for byte when both have one definition, else converted or cut by the new field's type, each
// number too wide and text cut counted).
void carryField(long layer, int source, long t, int target, model::FieldCopyCounts& counts) {
    if (source <= 0) {
        model::SetFieldValue(t, target, "");
        return;
    }
    const model::DbfFieldDesc& from = LayerTable[layer].Table.Fields[static_cast<std::size_t>(source)];
    const model::DbfFieldDesc& to = LayerTable[t].Table.Fields[static_cast<std::size_t>(target)];
    if (from.FieldType == to.FieldType && from.FieldLength == to.FieldLength &&
        from.FieldDecimals == to.FieldDecimals) {
        model::SetFieldBytes(t, target, model::GetFieldBytes(layer, source));
        return;
    }
    std::string bytes = model::GetFieldBytes(layer, source);
    // A number going into a text field loses its alignment blanks.
    if (model::isNumericFieldType(from.FieldType) && !model::isNumericFieldType(to.FieldType))
        bytes = platform::TrimBlanks(bytes);
    model::SetCopiedFieldValue(t, target, from.FieldType, from.FieldDecimals, bytes, &counts);
}

// Writes the planned table beside the layer's .dbf, one row per old row, and puts it in place; then
// the layer's table is reopened from it. False (with a notice) when anything failed, the layer's
// table then as it was.
bool rebuildTable(long layer, const std::string& function, const std::vector<FieldPlan>& plan,
                  model::ProgressPanel* window) {
    const std::string layerName = LayerTable[layer].Name;
    const std::string failure = " *** " + function + " of Layer " + layerName + " has failed *** ";
    model::ClearSaveFailure();
    const long t = model::GetFreeTempLayer();
    if (!model::IsTempLayerSlot(t)) {
        model::LogMessage(failure);
        return false;
    }
    // Guards end in reverse order: the layer's mark first, the slot emptied last.
    TempSlot slot(t);
    model::LayerBusyGuard slotBusy(t, function);
    model::LayerBusyGuard layerBusy(layer, function);

    model::InitDbfHeader(t);
    // The language driver byte (header byte 29) names the code page of the texts carried over.
    LayerTable[t].Table.Reserved[29 - 12] = LayerTable[layer].Table.Reserved[29 - 12];
    for (const FieldPlan& f : plan)
        model::AddDbfField(t, f.name, f.type, f.length, f.decimals);
    model::WriteDbfHeader(t, LayerTable[layer].Path);
    bool ok = model::DbfError == 0;

    const long records = LayerTable[layer].Table.RecordCount;
    model::ProgressReport progress(window, false);
    progress.start(0, static_cast<int>(records), function);
    model::FieldCopyCounts counts;
    for (long n = 0; ok && n < records; ++n) {
        model::EnsureDbfOpen(layer);
        ok = model::readDbfRow(layer, n, true);
        model::AutoCloseDbf(layer);
        if (!ok) break;
        model::BlankRecordBuffer(t);
        for (std::size_t k = 0; k < plan.size(); ++k)
            carryField(layer, plan[k].source, t, static_cast<int>(k) + 1, counts);
        // The deletion byte goes with its record.
        LayerTable[t].Table.RecordBuffer[0] = LayerTable[layer].Table.RecordBuffer[0];
        ok = model::writeDbfRecordChecked(t, n);
        platform::DoEvents();
        progress.step(static_cast<int>(n + 1));
    }
    ok = ok && model::setDbfRecordCountChecked(t, records);
    if (ok && model::dbfFileHasEndMark(layer)) ok = model::writeDbfEndMark(t);
    if (ok) {
        model::CloseDbf(t); // renames the complete table over the layer's
        ok = model::DbfError == 0;
    }
    if (!ok) {
        model::LogMessage(failure);
        // Why the new table could not take the old one's place (read-only, locked, a full disk).
        if (const std::string reason = model::SaveFailureLine(); !reason.empty()) model::LogMessage(reason);
        return false;
    }
    model::LogFieldCopyCounts(counts, function, layer);
    // The layer's unsaved edits were read into the new table; its edit copy goes with the old file.
    model::CloseDbf(layer);
    model::OpenDbf(layer, LayerTable[layer].Path);
    if (model::DbfError != 0) {
        model::LogMessage(failure);
        return false;
    }
    return true;
}

std::string cell(const FlexGrid& grid, int row, int col) {
    return grid.TextMatrix(row, col);
}

// The field of layer whose definition row r of the grid shows unchanged (its type, length and
// decimal count as the field has them); 0 for a new row or a changed one.
int unchangedSource(const FlexGrid& grid, int r, long layer) {
    if (!model::IsLayerSlot(layer)) return 0;
    const int source =
        static_cast<int>(platform::ParseLocaleNumberLenient(cell(grid, r, FieldGridSourceCol)));
    if (source < 1 || source > LayerTable[layer].Table.FieldCount) return 0;
    const bool same =
        platform::TrimBlanks(cell(grid, r, FieldGridTypeCol)) == model::GetFieldTypeName(layer, source) &&
        byteOf(cell(grid, r, FieldGridLengthCol)) == model::GetFieldLength(layer, source) &&
        byteOf(cell(grid, r, FieldGridDecimalsCol)) == model::GetFieldDecimals(layer, source);
    return same ? source : 0;
}

} // namespace

void FillFieldGrid(FlexGrid& grid, long layer) {
    grid.SetRedraw(false);
    grid.SetCols(FieldGridColCount);
    if (grid.Rows() < FieldGridFixedRows + 1) grid.SetRows(FieldGridFixedRows + 1);
    grid.SetFixedRows(FieldGridFixedRows);
    grid.SetFixedCols(FieldGridFixedCols);
    for (int c = 0; c < FieldGridColCount; ++c) {
        const FieldGridColumn& col = FieldGridColumns[c];
        GridFillFieldRow(grid, c, col.head, col.editor, col.maxLength, 0, "0", col.defaultText, col.width);
    }
    GridClearTable(grid);
    GridSetRowHeights(grid);
    const int fields = model::IsLayerSlot(layer) ? LayerTable[layer].Table.FieldCount : 0;
    for (int k = 1; k <= fields; ++k) {
        if (k > 1) GridAppendRow(grid);
        const int row = FieldGridFixedRows + k - 1;
        const std::string cells[FieldGridColCount] = {std::to_string(k),
                                                      "",
                                                      std::to_string(k),
                                                      model::GetFieldName(layer, k),
                                                      model::GetFieldTypeName(layer, k),
                                                      std::to_string(model::GetFieldLength(layer, k)),
                                                      std::to_string(model::GetFieldDecimals(layer, k))};
        for (int c = 0; c < FieldGridColCount; ++c)
            grid.SetTextMatrix(row, c, cells[c]);
    }
    grid.SetRedraw(true);
    grid.SetTopRow(FieldGridFixedRows);
    grid.SetRow(FieldGridFixedRows);
    grid.SetCol(FieldGridFixedCols);
}

void ValidateFieldGrid(FlexGrid& grid, long layer) {
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        // A field the user left as it is keeps its definition, also one wider than this editor
        // would make (N(24,15) of another program).
        if (unchangedSource(grid, r, layer) != 0) continue;
        const std::string type = platform::TrimBlanks(cell(grid, r, FieldGridTypeCol));
        int length = static_cast<int>(platform::ParseLocaleNumberLenient(cell(grid, r, FieldGridLengthCol)));
        int decimals =
            static_cast<int>(platform::ParseLocaleNumberLenient(cell(grid, r, FieldGridDecimalsCol)));
        switch (type.empty() ? '\0' : std::toupper(static_cast<unsigned char>(type[0]))) {
        case 'C':
            length = std::clamp(length, 1, 254);
            decimals = 0;
            break;
        case 'D':
            length = 8;
            decimals = 0;
            break;
        case 'L':
            length = 1;
            decimals = 0;
            break;
        case 'N':
            length = std::clamp(length, 1, 20);
            decimals = std::clamp(decimals, 0, length - 1);
            break;
        default:
            continue;
        }
        grid.SetTextMatrix(r, FieldGridLengthCol, std::to_string(length));
        grid.SetTextMatrix(r, FieldGridDecimalsCol, std::to_string(decimals));
    }
}

std::string UnsavedTableEditsText(long layer) {
    return "Layer " + LayerTable[layer].Name +
           " has table edits that are not saved; save the layer first, then modify its fields structure";
}

bool ModifyLayerStructure(FlexGrid& grid, long layer, model::ProgressPanel* window) {
    if (!model::IsLayerSlot(layer) || LayerTable[layer].LoadState != model::LayerShapeLoaded) return false;
    // The new table is written at once from the rows as the file holds them.
    if (LayerTable[layer].Table.TableModified) {
        model::LogMessage(" *** " + UnsavedTableEditsText(layer) + ": Modify Structure of Layer " +
                          LayerTable[layer].Name + " has been canceled *** ");
        return false;
    }
    const int fields = LayerTable[layer].Table.FieldCount;
    std::vector<FieldPlan> plan;
    std::vector<std::string> cutNotices;
    std::vector<std::string> shownNames; // as compared: decoded, a-z upper-cased
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        FieldPlan f;
        const std::string shown = platform::TrimBlanks(cell(grid, r, FieldGridNameCol));
        const std::string typed = typedFieldName(shown);
        const std::string type = platform::TrimBlanks(cell(grid, r, FieldGridTypeCol));
        f.type = type.empty() ? "C" : type.substr(0, 1);
        f.length = byteOf(cell(grid, r, FieldGridLengthCol));
        f.decimals = byteOf(cell(grid, r, FieldGridDecimalsCol));
        f.source = static_cast<int>(platform::ParseLocaleNumberLenient(cell(grid, r, FieldGridSourceCol)));
        // A source beyond the table (a grid of another table) has no values to give.
        if (f.source < 0 || f.source > fields) f.source = 0;
        // An unchanged definition is kept as the table has it: its type byte (an F stays F). Its
        // values are then copied byte for byte.
        if (const int same = unchangedSource(grid, r, layer); same != 0)
            f.type = std::string(1, LayerTable[layer].Table.Fields[static_cast<std::size_t>(same)].FieldType);
        // A name left as it is keeps its stored bytes (its letter case, its page); a typed one is
        // written in the table's page.
        std::string reason;
        if (f.source != 0 && shown == platform::TrimBlanks(model::GetFieldName(layer, f.source))) {
            f.name = storedFieldName(layer, f.source);
        } else if (!typed.empty() && !(reason = model::FieldNameCharacterProblem(typed)).empty()) {
            // The names ADD FIELD refuses, refused here alike: other dBASE readers cannot name them.
            model::LogMessage(" *** " + reason + ": Modify Structure of Layer " + LayerTable[layer].Name +
                              " has been canceled *** ");
            return false;
        } else if (!fieldNameBytes(layer, typed, f.name, reason, cutNotices)) {
            model::LogMessage(" *** " + reason + ": Modify Structure of Layer " + LayerTable[layer].Name +
                              " has been canceled *** ");
            return false;
        }
        shownNames.push_back(
            platform::upperAscii(platform::decodeCodePage(model::TableCodePage(layer), f.name)));
        plan.push_back(std::move(f));
    }
    // A table with a nameless field or a name twice cannot be read back by its names.
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const bool twice = std::find(shownNames.begin(), shownNames.begin() + static_cast<std::ptrdiff_t>(k),
                                     shownNames[k]) != shownNames.begin() + static_cast<std::ptrdiff_t>(k);
        if (plan[k].name.empty() || twice) {
            model::LogMessage(" *** Field name \"" + shownNames[k] +
                              "\" is empty or used twice: Modify Structure of Layer " +
                              LayerTable[layer].Name + " has been canceled *** ");
            return false;
        }
    }
    if (!rebuildTable(layer, "Modify Structure", plan, window)) return false;
    logAll(cutNotices);
    model::InitTableUndo(layer);
    FillFieldGrid(grid, layer);
    model::LogMessage("Modify Structure of Layer : " + LayerTable[layer].Name + " Successfully  ");
    return true;
}

bool AddLayerField(long layer, const std::string& name, int type, int length, int decimals) {
    if (!model::IsLayerSlot(layer) || layer < 1 || LayerTable[layer].LoadState == model::LayerNotLoaded ||
        !LayerTable[layer].Table.TableLoaded)
        return false;
    std::string bytes, reason;
    std::vector<std::string> cutNotices;
    if (!fieldNameBytes(layer, typedFieldName(name), bytes, reason, cutNotices)) {
        model::LogMessage(" *** Add Field Structure refused: " + reason + " *** ");
        return false;
    }
    // The name as it will read, cut to what the descriptor holds, is compared with the fields there.
    const std::string field = platform::decodeCodePage(model::TableCodePage(layer), bytes);
    if (model::FindFieldIndex(layer, field) != -1) return false;
    std::vector<FieldPlan> plan;
    const int fields = LayerTable[layer].Table.FieldCount;
    // The fields there keep their stored names, byte for byte.
    for (int k = 1; k <= fields; ++k) {
        const model::DbfFieldDesc& d = LayerTable[layer].Table.Fields[static_cast<std::size_t>(k)];
        plan.push_back(
            {storedFieldName(layer, k), std::string(1, d.FieldType), d.FieldLength, d.FieldDecimals, k});
    }
    plan.push_back({bytes, std::string(1, static_cast<char>(type)), length, decimals, 0});
    if (!rebuildTable(layer, "Add Field Structure", plan, nullptr)) return false;
    logAll(cutNotices);
    model::LogMessage("Add new field " + field + " to Layer " + LayerTable[layer].Name + " Structure ");
    return true;
}

} // namespace tables
