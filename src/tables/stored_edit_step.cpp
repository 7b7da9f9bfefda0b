/*
 * Holds old field bytes between note and commit: note must run before the field changes in the
 * buffer, and commit stores the record and then passes the bytes to the undo history.
 */
#include "tables/stored_edit_step.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/table_services.h"

namespace tables {

void StoredEditStep::note(long record, int field) {
    pending_.push_back({record, field, model::GetFieldBytes(layer_, field)});
}

bool StoredEditStep::commit(long record) {
    const bool stored = model::commitDbfRecordChecked(layer_, record - 1);
    if (stored && !pending_.empty()) {
        // The step opens with the first stored record; the redo steps go only then.
        open();
        for (const Noted& n : pending_)
            model::TableUndoAddValue(layer_, n.record, n.field, n.bytes);
    }
    // Cleared after a failed store too, so the values of a refused record cannot join the next
    // one's entries.
    pending_.clear();
    return stored;
}

bool StoredEditStep::finish(bool stored) {
    if (stored) open();
    return stored;
}

void StoredEditStep::open() {
    if (!opened_) model::TableUndoNewStep(layer_);
    opened_ = true;
}

} // namespace tables
