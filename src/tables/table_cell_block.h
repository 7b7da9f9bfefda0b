#pragma once
// The user's block of cells in an attribute-table window, and the grid's input state that goes with
// it. The page loaders read the block to select it again and set Refreshing while they move the
// current cell, so that the grid's selection handlers ignore those moves.
namespace tables {

struct TableCellBlock {
    long RecFrom = 0; // record number (1-based, every view) of the anchor: the current cell's row
    long ColFrom = 0; // grid column of the anchor
    long RecTo = 0;   // record number at the other end
    long ColTo = 0;   // grid column at the other end (the selection-end column)
    bool LeftButtonDown = false;
    int MouseButton = 0;
    int ShiftState = 0;
    bool Refreshing = false;
};

} // namespace tables
