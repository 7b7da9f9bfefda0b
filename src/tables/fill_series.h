#pragma once
// Fill Series: a block of a layer's cells filled with an arithmetic series of numbers or of dates,
// running across the block row by row (the fields of record r take consecutive values, record r + 1
// goes on). The whole fill is one attribute-edit step of the records stored; a record that cannot be
// stored ends the fill, which then answers false (no step when nothing was stored).
//
// A date series is one whose start text contains "/", reads as a shown date (day first) and holds
// no decimal separator of the locale; its step counts days and its values are written dd/mm/yyyy.
// Any other start is a number read as typed (ParseLocaleNumberLenient) and written in the general
// number form. A limit is set by a stop number other than 0, or in a date series by a stop text
// that reads as a date: a value equal to it is written, the first value beyond it (in the step's
// direction) is not, and the fill ends there.
#include <string>

namespace model {
class ProgressPanel;
}

namespace tables {

// The three values of the Fill Series window as text, and the layer whose name it shows. The table
// window sets SeriesStart and SeriesLayer before it shows the window; the window sets all three.
inline std::string SeriesStart;
inline std::string SeriesStep = "0";
inline std::string SeriesStop = "0";
inline long SeriesLayer = 0;

bool IsDateSeries(const std::string& start);

// Records recFrom..recTo by fields fldFrom..fldTo (1-based, either order) under the busy word
// "Fill Series", progress on the window's panel, a turn of the event loop after each record and a
// stop at CheckLayerStop. Nothing for a layer that is not loaded. The Selected form fills only the
// selected records and skips the others without using up values.
bool FillSeriesAll(long layer, long recFrom, long fldFrom, long recTo, long fldTo, const std::string& start,
                   const std::string& step, const std::string& stop, model::ProgressPanel* window);
bool FillSeriesSelected(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                        const std::string& start, const std::string& step, const std::string& stop,
                        model::ProgressPanel* window);

} // namespace tables
