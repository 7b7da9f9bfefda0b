/*
 * Supplies the insertable texts of the script palette and converts text between the window's boxes
 * and the layer record. Palette items come from a fixed table indexed by category or, for category
 * 0, from the layer table at the time of the call. No state is kept, and each function returns new
 * strings. The two line-end functions are a pair: CR LF text survives the trip to the box and
 * back, while a lone CR or lone LF comes back as CR LF.
 */
#include "layerprops/script_palette.h"

#include "model/dbf_fields.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"

#include <array>
#include <initializer_list>

namespace layerprops {

namespace {

using Items = std::initializer_list<const char*>;

// Categories 1..7, in list order.
const std::array<Items, ScriptPaletteCategories> FixedItems = {
    Items{},
    Items{"Abs(  )", "Atn(  )", "Cos(  )", "Exp(  )", "Fix(  )", "Int(  )", "Log(  )", "Sin(  )", "Sqr(  )",
          "Tan(  )"},
    Items{"Asc(  )", "Chr(  )", "Format(  )", "InStr(  )", "LCase(  )", "Left(  )", "Len(  )", "LTrim(  )",
          "Mid(  )", "QBColor(  )", "Right(  )", "RTrim(  )", "Space(  )", "StrConv(  )", "String(  )",
          "Trim(  )", "UCase(  )"},
    Items{"Date(  )", "DateAdd(  )", "DateDiff(  )", "DatePart(  )", "Day(  )", "Month(  )", "Now(  )",
          "Time(  )", "Year(  )"},
    Items{"CBool(  )", "CByte(  )", "CCur(  )", "CDate(  )", "CDbl(  )", "CDec(  )", "CInt(  )", "CLng(  )",
          "CSng(  )", "CStr(  )", "CVar(  )"},
    Items{"IF ", "THEN ", "Else ", "ElseIF ", "End IF ", "Select Case ", "Case ", "End Select ", "For ",
          "To ", "Next ", "While ", "Wend ", "Do ", "Do While ", "Loop While ", "Loop Until "},
    Items{"Area( RecNo , LayerNo )",
          "BOF( LayerNo )",
          "Degrees( DD )",
          "EOF( LayerNo )",
          "GetFieldValue( FldName , RecNo , LayerNo )",
          "GetMaxM( RecNo , LayerNo )",
          "GetMaxX( RecNo , LayerNo)",
          "GetMaxY( RecNo , LayerNo )",
          "GetMaxZ( RecNo , LayerNo )",
          "GetMinM( RecNo , LayerNo )",
          "GetMinX( RecNo , LayerNo )",
          "GetMinY( RecNo , LayerNo )",
          "GetMinZ( RecNo , LayerNo )",
          "GetVertexM( SegNo , PartNo , RecNo , LayerNo )",
          "GetVertexX( SegNo , PartNo , RecNo , LayerNo )",
          "GetVertexY( SegNo , PartNo , RecNo , LayerNo )",
          "GetVertexZ( SegNo , PartNo , RecNo , LayerNo )",
          "Inside( LayerNo , Start ) ",
          "Intersect( LayerNo , StartRecNo )",
          "IsDeleted( RecNo , LayerNo )",
          "IsSelected( RecNo , LayerNo )",
          "LayerName( LayerNo )",
          "Length( RecNo , LayerNo )",
          "Minutes( DD )",
          "PartsCount( RecNo  ,LayerNo )",
          "RecordsCount( LayerNo )",
          "Seconds( DD )",
          "VertexesCount( PartNo , RecNo , LayerNo )",
          "RecNo( LayerNo )"},
    Items{"AddVertex X , Y , M , Z , PartNo , RecNo , LayerNo ", "DeleteIT RecNo , LayerNo ",
          "MoveToMaxM m , RecNo , LayerNo ", "MoveToMaxX x , RecNo , LayerNo ",
          "MoveToMaxY y , RecNo , LayerNo ", "MoveToMaxZ z , RecNo , LayerNo ",
          "MoveToMinM m , RecNo , LayerNo ", "MoveToMinX x , RecNo , LayerNo ",
          "MoveToMinY y , RecNo , LayerNo ", "MoveToMinZ z , RecNo , LayerNo ",
          "MoveToVertexM m , SegNo , PartNo , RecNo , LayerNo ",
          "MoveToVertexX x , SegNo , PartNo , RecNo , LayerNo ",
          "MoveToVertexY y , SegNo , PartNo , RecNo , LayerNo ",
          "MoveToVertexZ z , SegNo , PartNo , RecNo , LayerNo ", "SelectIT  RecNo , LayerNo ",
          "UnDeleteIT  RecNo , LayerNo "},
};

} // namespace

// Category 0 is answered from the layer table and the others from FixedItems, whose entry 0 is
// empty only to keep category numbers equal to table indexes. A new category needs both a table
// entry and a higher ScriptPaletteCategories.
std::vector<std::string> ScriptPaletteItems(int category, long layer) {
    std::vector<std::string> items;
    if (category == ScriptPaletteFields) {
        // Checked before LayerTable is indexed; a number that is no layer slot gives an empty
        // list.
        if (!model::IsLayerSlot(layer)) return items;
        const int fields = model::LayerTable[layer].Table.FieldCount;
        // Field numbers start at 1, so item i of the result (from 0) is field i + 1.
        for (int k = 1; k <= fields; ++k)
            items.push_back(model::GetFieldName(layer, k));
    } else if (category > 0 && category < ScriptPaletteCategories) {
        for (const char* item : FixedItems[static_cast<std::size_t>(category)])
            items.emplace_back(item);
    }
    // A category outside 0..7 falls through both branches and arrives here with the list still
    // empty.
    return items;
}

// The number is parsed only to test the limits, and the filtered text itself is returned, so "007"
// stays "007" while "300" becomes "250". Both comparisons are strict, so 0 and 250 pass unchanged.
std::string ScriptPeriodText(const std::string& text) {
    const std::string kept = model::KeepNumberChars(text);
    const double v = platform::ParseLocaleNumberLenient(kept);
    if (v < 0) return "0";
    if (v > 250) return "250";
    return kept;
}

std::string ScriptTextForBox(const std::string& recordText) {
    std::string out;
    out.reserve(recordText.size());
    // Every character but CR is copied as it is, so a lone LF passes through. "a", CR, LF, "b",
    // CR, "c" becomes "a", LF, "b", LF, "c".
    for (std::size_t i = 0; i < recordText.size(); ++i) {
        if (recordText[i] != '\r') {
            out += recordText[i];
        } else {
            out += '\n';
            // Skips the LF of a CR LF pair, which would otherwise show as an extra blank line. The
            // bound is tested first because a CR may be the last character.
            if (i + 1 < recordText.size() && recordText[i + 1] == '\n') ++i;
        }
    }
    return out;
}

// Expects text whose line ends are bare LF, as ScriptTextForBox gives it. An existing CR is copied
// too, so CR LF passed in here would come out as CR CR LF.
std::string ScriptTextForRecord(const std::string& boxText) {
    std::string out;
    // Leaves room for one added CR per 16 characters; text with shorter lines just makes the
    // string grow.
    out.reserve(boxText.size() + boxText.size() / 16);
    for (char c : boxText) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace layerprops
