#pragma once
// The undo step of a command that edits a block of records (cut, paste, clear, conversions, Fill
// Series): a record's old values join the step only once the record is stored, so Undo Data Edit is
// offered only for what reached the table, and a command that stored nothing leaves no step.
#include <string>
#include <vector>

namespace tables {

class StoredEditStep {
public:
    explicit StoredEditStep(long layer) : layer_(layer) {}
    // Notes field f of record r (1-based) before it changes: its stored bytes as the buffer holds them.
    void note(long record, int field);
    // Commits record r of the buffer; its noted values join the step when it was stored. False when it
    // could not be stored (the commit logged why).
    bool commit(long record);
    // The end of the command: one that stored every record it visited has its step even when no cell
    // changed, as every block command does; one that stopped at a record it could not store has only
    // what reached the table (no step when nothing did). Answers stored.
    bool finish(bool stored);

private:
    void open();
    struct Noted {
        long record;
        int field;
        std::string bytes;
    };
    long layer_;
    bool opened_ = false;
    std::vector<Noted> pending_;
};

} // namespace tables
