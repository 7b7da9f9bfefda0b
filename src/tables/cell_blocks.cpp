/*
 * Cuts, copies, pastes and converts rectangular blocks of a layer's table cells. Each operation
 * first orders and clips its block, then hands walkBlock a function that handles one record, while
 * walkBlock owns the busy word, progress, yielding and stopping. The field calls take no record
 * number, so a record has to be read before its fields are used. Operations that write share one
 * pattern: note a cell, set it, commit the record, and after the walk finish the step with the
 * last commit's result. The public functions only choose between all records and the selected
 * ones.
 */
#include "tables/cell_blocks.h"

#include "tables/stored_edit_step.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/progress_panel.h"
#include "model/selection_bits.h"
#include "model/table_services.h"
#include "platform/clipboard.h"
#include "platform/do_events.h"
#include "platform/text_codec.h"
#include "platform/utf8.h"

#include <algorithm>

namespace tables {

namespace {

// The block in ascending order, cut to the table's records and fields (empty when nothing is left).
struct Block {
    // The defaults run backwards (1 to 0), so an unfilled block is empty and loops over it do
    // nothing.
    long r1 = 1, r2 = 0;
    int f1 = 1, f2 = 0;
};

// Swaps reversed ends and clips both ranges. Records 9 to 3 in a table of 5 give r1 = 3 and r2 =
// 5; a table without records gives 1 to 0, which the loops treat as empty.
Block orderedBlock(long layer, long recFrom, long fldFrom, long recTo, long fldTo) {
    const model::LayerDbfState& t = model::LayerTable[layer].Table;
    Block b;
    b.r1 = std::max(1L, std::min(recFrom, recTo));
    b.r2 = std::min(t.RecordCount, std::max(recFrom, recTo));
    b.f1 = static_cast<int>(std::max(1L, std::min(fldFrom, fldTo)));
    b.f2 = static_cast<int>(std::min(static_cast<long>(t.FieldCount), std::max(fldFrom, fldTo)));
    return b;
}

bool loaded(long layer) {
    return model::IsLayerSlot(layer) && layer <= model::LayerCount &&
           model::LayerTable[layer].LoadState != model::LayerNotLoaded;
}

// Visits the records of the block (the selected ones only when selectedOnly) under the busy word,
// with progress: visit(r) handles record r and answers whether to go on. Each record ends with one
// turn of the event loop and the stop check.
template <class Visit>
void walkBlock(long layer, const Block& b, bool selectedOnly, const std::string& name,
               model::ProgressPanel* window, bool quiet, Visit visit) {
    model::LayerBusyGuard busy(layer, name);
    model::ProgressReport progress(window, quiet);
    // Progress runs over record numbers, not over visited records, so with a sparse selection it
    // jumps ahead from one selected record to the next.
    progress.start(static_cast<int>(b.r1), static_cast<int>(b.r2), name);
    for (long r = b.r1; r <= b.r2; ++r) {
        // A skipped record costs no event turn and no stop check; those follow visited records
        // only.
        if (selectedOnly && !model::IsFeatureSelected(layer, r)) continue;
        // A visitor's false ends the walk for any reason, a failed store or simply no more work,
        // so the caller keeps its own flag to tell these apart.
        if (!visit(r)) break;
        platform::DoEvents();
        if (model::CheckLayerStop(layer)) break;
        progress.step(static_cast<int>(r));
    }
}

// The shown text of record r's fields f1..f2 as one clipboard row.
void appendRow(long layer, const Block& b, std::string& text) {
    // Uses the record read last. A block without fields adds nothing, not even a line end.
    for (int f = b.f1; f <= b.f2; ++f) {
        text += model::GetFieldShownText(layer, f);
        text += f < b.f2 ? "\t" : "\r\n";
    }
}

bool cutCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool noClipboard,
              model::ProgressPanel* window, bool quiet, bool selectedOnly) {
    if (!loaded(layer)) return true;
    if (!noClipboard) platform::clipboard().clear();
    const Block b = orderedBlock(layer, recFrom, fldFrom, recTo, fldTo);
    StoredEditStep step(layer);
    bool stored = true;
    std::string text;
    walkBlock(layer, b, selectedOnly, "Cut Cells", window, quiet, [&](long r) {
        model::ReadDbfRecord(layer, r - 1);
        // The row is collected before the loop below empties the fields; afterwards the old texts
        // would be gone from the record.
        if (!noClipboard) appendRow(layer, b, text);
        for (int f = b.f1; f <= b.f2; ++f) {
            step.note(r, f);
            model::SetFieldValue(layer, f, model::GetFieldTypeName(layer, f) == "Numeric" ? "0" : "");
        }
        // The assignment serves twice: its value tells walkBlock whether to go on, and the flag
        // reaches finish. A stop request leaves it true, so a stopped cut still finishes as
        // stored.
        return stored = step.commit(r);
    });
    if (!noClipboard) platform::clipboard().setText(text);
    return step.finish(stored);
}

void copyCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, model::ProgressPanel* window,
               bool quiet, bool selectedOnly) {
    if (!loaded(layer)) return;
    platform::clipboard().clear();
    const Block b = orderedBlock(layer, recFrom, fldFrom, recTo, fldTo);
    std::string text;
    walkBlock(layer, b, selectedOnly, "Copy Cells", window, quiet, [&](long r) {
        model::ReadDbfRecord(layer, r - 1);
        appendRow(layer, b, text);
        return true;
    });
    platform::clipboard().setText(text);
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Walks the clipboard text with one read position p that lives outside the visitor, so each
// visited record continues where the one before left off. Records skipped by the selection use up
// no row.
bool pasteCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool fill,
                model::ProgressPanel* window, bool quiet, bool selectedOnly) {
    if (!loaded(layer)) return true;
    // Read once; a text that does not end in CR gets one, so its last row ends like the others.
    std::string text = platform::clipboard().text();
    // An empty clipboard becomes a lone CR, which parses as one empty cell. A text ending in CR LF
    // gets one more CR, which the skipping of line ends swallows.
    if (text.empty() || text.back() != '\r') text += '\r';
    const Block b = orderedBlock(layer, recFrom, fldFrom, recTo, fldTo);
    StoredEditStep step(layer);
    bool stored = true;
    std::size_t p = 0;
    walkBlock(layer, b, selectedOnly, "Past Cells", window, quiet, [&](long r) {
        model::ReadDbfRecord(layer, r - 1);
        const std::size_t rowStart = p;
        std::size_t resume = std::string::npos; // just past the row's end, after a fill repeat
        char delimiter = '\r';
        for (int f = b.f1; f <= b.f2; ++f) {
            step.note(r, f);
            std::size_t q = text.find_first_of("\t\r\n", p);
            if (q == std::string::npos) q = text.size() - 1; // the text always ends in CR
            // A value pasted back as it is shown keeps its bytes (a long number, an overflow mark).
            const std::string value = text.substr(p, q - p);
            // The comparison is with the shown text, the same form that copying puts on the
            // clipboard, so copying a block and pasting it back in place sets no field.
            if (value != model::GetFieldShownText(layer, f)) model::SetFieldTypedValue(layer, f, value);
            delimiter = text[q];
            p = q + 1;
            if (isLineEnd(delimiter)) {
                // Without fill a short row ends the record here, and the block's remaining fields
                // keep their values.
                if (!fill) break;
                if (f < b.f2) {
                    // The row's cells repeat across the block's remaining fields.
                    resume = p;
                    // With the row "a", "b" and five fields, the cells become a, b, a, b, a: the
                    // row end after b sends p back to the row's start, and resume remembers where
                    // the next row begins.
                    p = rowStart;
                }
            }
        }
        if (!(stored = step.commit(r))) return false;
        if (resume != std::string::npos) {
            p = resume;
        } else if (delimiter == '\t') {
            // The row holds more cells than the block has fields: the rest of the row is skipped.
            while (p < text.size() && !isLineEnd(text[p]))
                ++p;
        }
        // Finding the cell's end consumed only the CR of a CR LF pair; this takes the LF, and with
        // it any blank lines that follow.
        while (p < text.size() && isLineEnd(text[p]))
            ++p;
        if (p >= text.size()) {
            // The text is used up. Without fill the walk ends while stored stays true, so this
            // counts as success; with fill the rows start over, so two rows over five records land
            // as 1, 2, 1, 2, 1.
            if (!fill) return false;
            p = 0;
        }
        return true;
    });
    return step.finish(stored);
}

bool convertUtfCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                     model::ProgressPanel* window, bool toText, bool selectedOnly) {
    if (!loaded(layer)) return true;
    const Block b = orderedBlock(layer, recFrom, fldFrom, recTo, fldTo);
    // "Text" is in the table's own page; a UTF-8 table converts between UTF-8 and Windows-1252. A
    // page that cannot be converted leaves every cell as it is.
    platform::CodePage page = model::TableCodePage(layer);
    if (page == platform::CodePage::Utf8) page = platform::CodePage::Windows1252;
    // When false, the field loop below never runs: the records are still walked with progress, but
    // no cell is noted or changed.
    const bool convertible = platform::codePageHandled(page);
    StoredEditStep step(layer);
    bool stored = true;
    walkBlock(layer, b, selectedOnly, "Convert UTF Cells", window, false, [&](long r) {
        model::ReadDbfRecord(layer, r - 1);
        for (int f = b.f1; f <= b.f2 && convertible; ++f) {
            const std::string s = model::GetDbfFieldText(layer, f);
            std::string converted;
            if (toText) {
                // Text that is not well-formed UTF-8 is taken as already converted, and a failed
                // encoding drops the whole cell rather than storing part of it.
                if (!platform::isValidUtf8(s) || !platform::encodeCodePage(page, s, converted)) continue;
            } else {
                // Plain ASCII is well-formed UTF-8 too, so such cells are left out here.
                if (platform::isValidUtf8(s)) continue;
                converted = platform::decodeCodePage(page, s);
            }
            // On the way to the code page, plain ASCII encodes to the same bytes; leaving before
            // note keeps unchanged cells out of the undo step.
            if (converted == s) continue;
            step.note(r, f);
            model::SetFieldValue(layer, f, converted);
        }
        return stored = step.commit(r);
    });
    return step.finish(stored);
}

} // namespace

bool CutCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool noClipboard,
              model::ProgressPanel* window, bool quiet) {
    return cutCells(layer, recFrom, fldFrom, recTo, fldTo, noClipboard, window, quiet, false);
}

bool CutCellsSelRecs(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool noClipboard,
                     model::ProgressPanel* window) {
    // The selected-records forms have no quiet parameter: the false passed here keeps progress on,
    // and the true limits the walk to the selection.
    return cutCells(layer, recFrom, fldFrom, recTo, fldTo, noClipboard, window, false, true);
}

void CopyCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, model::ProgressPanel* window,
               bool quiet) {
    copyCells(layer, recFrom, fldFrom, recTo, fldTo, window, quiet, false);
}

void CopyCellsSelRecs(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                      model::ProgressPanel* window) {
    copyCells(layer, recFrom, fldFrom, recTo, fldTo, window, false, true);
}

bool PasteCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool fill,
                model::ProgressPanel* window, bool quiet) {
    return pasteCells(layer, recFrom, fldFrom, recTo, fldTo, fill, window, quiet, false);
}

bool PasteCellsSelRecs(long layer, long recFrom, long fldFrom, long recTo, long fldTo, bool fill,
                       model::ProgressPanel* window) {
    return pasteCells(layer, recFrom, fldFrom, recTo, fldTo, fill, window, false, true);
}

bool ConvertUtfCells(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                     model::ProgressPanel* window, bool toText) {
    return convertUtfCells(layer, recFrom, fldFrom, recTo, fldTo, window, toText, false);
}

bool ConvertUtfCellsSelRecs(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                            model::ProgressPanel* window, bool toText) {
    return convertUtfCells(layer, recFrom, fldFrom, recTo, fldTo, window, toText, true);
}

// Looks for the first admitted record and returns its field text as stored, not the shown form
// that copying uses. It takes no busy word and does not yield.
std::string GetSeriesStartValue(long layer, long recFrom, long field, long recTo, int viewFilter) {
    if (!loaded(layer)) return {};
    const long count = model::LayerTable[layer].Table.RecordCount;
    for (long r = std::max(1L, std::min(recFrom, recTo)); r <= std::min(count, std::max(recFrom, recTo));
         ++r) {
        if (viewFilter != 0 && !model::IsFeatureSelected(layer, r)) continue;
        model::ReadDbfRecord(layer, r - 1);
        // The first admitted record decides even when its field is blank; later records are not
        // tried for a value.
        return model::GetDbfFieldText(layer, static_cast<int>(field));
    }
    return {};
}

} // namespace tables
