#pragma once
// The function palette of the layer properties' VB Script page and the check of its period box.
//
// Category 0 lists the layer's field names (a per-record script sees each field as a variable of
// that name); categories 1..7 hold fixed texts: VBScript functions with room for their argument,
// statement words, and call templates of the script object's members whose placeholder arguments
// the user replaces.
#include <string>
#include <vector>

namespace layerprops {

inline constexpr int ScriptPaletteFields = 0;
inline constexpr int ScriptPaletteCategories = 8;

// The items of category k (0..7) for the layer; empty for any other k.
std::vector<std::string> ScriptPaletteItems(int category, long layer);

// The period box's text brought into range: number characters only ("0" when none is left), then
// below 0 gives "0" and above 250 gives "250"; a text in range is kept as typed.
std::string ScriptPeriodText(const std::string& text);

// The script box shows line feeds; the layer record keeps CR LF, as the script runner counts lines
// and as projects written elsewhere carry them. A lone CR is a line end too.
std::string ScriptTextForBox(const std::string& recordText);
std::string ScriptTextForRecord(const std::string& boxText);

} // namespace layerprops
