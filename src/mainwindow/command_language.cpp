#include "mainwindow/command_language.h"

#include "editing/combine.h"
#include "editing/feature_split.h"
#include "editing/move_engine.h"
#include "editing/rotate_scale.h"
#include "model/command_tokeniser.h"
#include "model/dbf_deletion_flags.h"
#include "model/dbf_field_definition.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "model/part_operations.h"
#include "model/path_services.h"
#include "model/shape_store.h"
#include "model/text_file.h"
#include "platform/vb_runtime.h"
#include "tables/table_structure.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/undo_store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace mainwindow {

namespace {

using model::LayerTable;

bool lastWordIsExit(const std::vector<std::string>& words) {
    return !words.empty() && platform::upperAscii(words.back()) == "EXIT";
}

// A command that cannot do what it says: the reason is logged as a notice, followed by the error
// notice of the interpreter, and the EXIT tail does not run.
struct CommandRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Reading words ------------------------------------------------------------------------------

// A number word: "." is the decimal separator under every locale, and the word is a number as a
// whole (blanks around it aside). A word that is no number ("abc", "12m", an empty word) would be
// read as 0 or as its leading digits and put a vertex or a value where nobody asked for one, as
// would a word beyond the Double range or NaN and Infinity: each is refused.
double number(const std::string& word) {
    const std::string w = platform::upperAscii(platform::TrimBlanks(word));
    const std::string_view bare =
        !w.empty() && (w[0] == '+' || w[0] == '-') ? std::string_view(w).substr(1) : w;
    double parsed = 0;
    const platform::NumberParse read = platform::ParseLocaleNumber(w, '.', parsed);
    if (bare == "NAN" || bare == "INF" || bare == "INFINITY" || read == platform::NumberParse::Overflow)
        throw CommandRefused("The number " + word + " is not finite");
    if (read != platform::NumberParse::Ok)
        throw CommandRefused("The word " + word + " is no number; nothing was changed");
    return parsed;
}

// An integer word (feature, part, vertex, record): the number rounded half to even into a Long.
long integer(double value, const std::string& word) {
    std::int32_t out = 0;
    if (!platform::TryToLong(value, out))
        throw CommandRefused("The number " + word +
                             " is too large for a feature, part, vertex or record number");
    return out;
}
long integer(const std::string& word) {
    const double value = number(word);
    // 1.5 names no feature, record or vertex: rounding it would act on another.
    if (std::isfinite(value) && value != std::floor(value))
        throw CommandRefused("The word " + word + " is no whole number; nothing was changed");
    return integer(value, word);
}

// A command part-way: its words and the layer it resolved (0 none, -1 a path no layer has). The
// EXIT tail saves and removes that layer. The words are the command's own copy, so that a main
// window call that tokenises another line meanwhile cannot pull them away; what the command
// rewrites (a layer word without its double quotes, the new layer's ".shp" path) goes back into
// ArgList as well.
struct Command {
    std::vector<std::string> words;
    long layer = 0;
    // Whether word k's value was written in quotes (NAME="" empties a field, NAME= is left out).
    std::vector<bool> quotedValue;

    bool valueQuoted(std::size_t k) const { return k < quotedValue.size() && quotedValue[k]; }

    std::size_t size() const { return words.size(); }
    // The words that say what to do: a last word EXIT only ends the run and is not counted.
    std::size_t counted() const {
        return words.size() > 2 && lastWordIsExit(words) ? words.size() - 1 : words.size();
    }
    // The verb and object as a refusal names them.
    std::string name() const {
        return platform::upperAscii(words[0]) +
               (words.size() > 1 ? " " + platform::upperAscii(words[1]) : "");
    }
    const std::string& word(std::size_t k) const { return words[k]; }
    long integerAt(std::size_t k) const { return integer(words[k]); }
    double numberAt(std::size_t k) const { return number(words[k]); }
    void rewrite(std::size_t k, const std::string& text) {
        words[k] = text;
        if (k < model::ArgList.size()) model::ArgList[k] = text;
    }
    // Word k as a path (also in ArgList): a pair of double quotes around the whole word (a path
    // quoted twice, as older command lines wrote it) is taken off; quotes inside a path are the
    // path's own characters and stay.
    const std::string& pathAt(std::size_t k) {
        std::string w = words[k];
        if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
        rewrite(k, w);
        return words[k];
    }
};

// The text of a value word as a person wrote it (UTF-8): a command file saved in the Windows code page
// holds bytes that are no UTF-8, which read as Windows-1252.
std::string valueText(const std::string& word) {
    return platform::textFromFileBytes(word);
}

// Calls visit(field, value) for every assignment name=value from word `first` on, up to a trailing
// EXIT. A word without "=" and one with nothing after its first "=" are skipped; a name that is no
// field (the empty name too) gives field -1. checkAssignments has refused both before anything runs.
template <class Visit> void forEachAssignment(long layer, const Command& c, std::size_t first, Visit visit) {
    for (std::size_t k = first; k < c.counted(); ++k) {
        const std::string& w = c.word(k);
        const std::size_t eq = w.find('=');
        if (eq == std::string::npos || (eq + 1 == w.size() && !c.valueQuoted(k))) continue;
        visit(model::FindFieldIndex(layer, w.substr(0, eq)), w.substr(eq + 1));
    }
}

bool isNumericField(long layer, int field) {
    return field >= 1 && model::isNumericFieldType(LayerTable[layer].Table.Fields[field].FieldType);
}

// Every assignment checked before the layer changes: each word is FIELD=value and names a field of
// the table (an empty value, FIELD=, is left out as the line's writer meant), a value for a numeric
// field must be a finite number, and the text of any other field must be one the table's code page
// can hold. A value refused here leaves the layer as it was (no half-made feature, no record written
// with some of its values).
void checkAssignments(long layer, const Command& c, std::size_t first) {
    for (std::size_t k = first; k < c.counted(); ++k) {
        const std::string& w = c.word(k);
        const std::size_t eq = w.find('=');
        if (eq == std::string::npos)
            throw CommandRefused(c.name() + " refused: the word " + w +
                                 " is no FIELD=value; nothing was changed");
        if (model::FindFieldIndex(layer, w.substr(0, eq)) < 1)
            throw CommandRefused(c.name() + " refused: " + LayerTable[layer].Path + " has no field " +
                                 w.substr(0, eq) + "; nothing was changed");
    }
    forEachAssignment(layer, c, first, [&](int field, const std::string& value) {
        if (field < 1) return;
        if (isNumericField(layer, field)) {
            if (!value.empty()) number(value); // "" empties the field: no number is stored
        } else if (const std::string refusal = model::TypedValueRefusal(layer, field, valueText(value));
                   !refusal.empty())
            throw CommandRefused(refusal);
    });
}

// The assignments into the record buffer of the layer; a field -1 is skipped. A value for a numeric
// field has "." as its decimal separator, as every number of a line: it is handed on with the
// locale's separator, which SetFieldValue reads (else "7.25" would be stored as 725 where the
// separator is ","). Any other value is text, stored in the table's code page as the table window
// stores typed text (checkAssignments has made sure the page holds it). A number too wide for its
// field and a text cut to fit are logged by the table, once a field: every line says it again.
void assignFields(long layer, const Command& c, std::size_t first) {
    model::resetOverflowNotices(layer);
    forEachAssignment(layer, c, first, [&](int field, const std::string& written) {
        if (field < 1) return;
        if (!isNumericField(layer, field)) {
            model::SetFieldTypedValue(layer, field, valueText(written));
            return;
        }
        std::string value = written;
        if (!value.empty())
            number(value); // a value that is no finite number is refused before anything is stored
        std::replace(value.begin(), value.end(), '.', platform::DecimalSeparator());
        model::SetFieldValue(layer, field, value);
    });
}

// A path no layer has, or two layers whose paths differ from the word only in letter case (which
// one is meant cannot be told): the command is refused.
[[noreturn]] void refuseUnknownLayer(const std::string& path) {
    if (LayerPathIsAmbiguous(path))
        throw CommandRefused("The layer path " + path +
                             " matches more than one loaded layer when letter case is ignored");
    throw CommandRefused("No layer is loaded from " + path + "; the command did nothing");
}

// ---- The verb table -----------------------------------------------------------------------------

// How a row finds its layer before its action runs.
enum class LayerLookup {
    None,      // the action reads word 2 itself, or the row names no layer
    Existing,  // word 2 must name a loaded layer, which becomes the command's layer
    OpenFirst, // as Existing, but a path that no layer has is first added as a layer
};

struct VerbRow {
    std::string_view verb;
    std::string_view object; // "" matches every object word
    // The words a line of the row has, a trailing EXIT not counted; maxWords 0 for no limit (field
    // assignments, groups of MOVETO, the replay-only lines).
    std::size_t minWords, maxWords;
    LayerLookup lookup;
    bool guarded; // word 3 must name a feature of the layer
    void (*action)(Command&);
    std::string_view usage; // the words after the verb and object, as a refusal shows them
};

// ---- Actions ------------------------------------------------------------------------------------

// Word 3 names a feature of the command's layer: compared as parsed with the feature count (50.4
// names none of 50 features), and at least 1 once rounded.
void requireFeature(const Command& c) {
    const long count = LayerTable[c.layer].Shape.FeatureCount;
    if (c.numberAt(3) <= count && c.integerAt(3) >= 1) return;
    throw CommandRefused(
        c.name() + " refused: " + LayerTable[c.layer].Path + " has no feature " + c.word(3) +
        (count > 0 ? " (features 1 to " + std::to_string(count) + ")" : " (it has no features)") +
        "; nothing was changed");
}

// Word `at` names a part of feature f (of a guarded line); the part itself.
const model::ShpPart& requirePart(const Command& c, long f, std::size_t at) {
    model::ShpFeature* feature = model::CountedFeature(c.layer, f);
    const long p = c.integerAt(at);
    const model::ShpPart* part = feature ? model::CountedPart(*feature, p) : nullptr;
    if (!part)
        throw CommandRefused(c.name() + " refused: feature " + std::to_string(f) + " of " +
                             LayerTable[c.layer].Path + " has no part " + c.word(at) + " (parts 0 to " +
                             std::to_string((feature ? feature->NumParts : 0) - 1) +
                             "); nothing was changed");
    return *part;
}

// A MultiPatch feature's vertices are kept as read and written back, but no edit builds or moves them:
// a line that would change them is refused instead of changing nothing.
void refuseMultiPatch(const Command& c, long f) {
    const model::ShpFeature* feature = model::CountedFeature(c.layer, f);
    if (feature && feature->ShapeType == model::ShapeTypeCode::MultiPatch)
        throw CommandRefused(c.name() + " refused: feature " + std::to_string(f) + " of " +
                             LayerTable[c.layer].Path +
                             " is a MultiPatch, whose vertices are not edited here; nothing was changed");
}

// A command never writes a layer over files it did not make: a batch has nobody to confirm that a
// layer's features and table are to be thrown away (the New Layer and Save Layer As windows ask
// instead). Refused when the .shp, .shx or .dbf of the path's set exists, or (for a command that
// writes the file the path names, such as an image) the file itself.
void refuseExistingSet(const char* command, const std::string& path, bool pathItself) {
    std::vector<std::string> files;
    if (pathItself) files.push_back(path);
    for (const char* ext : {"shp", "shx", "dbf"})
        files.push_back(model::findSiblingFile(model::ChangeFileExt(path, "shp"), ext));
    for (const std::string& existing : files)
        if (model::FileExists(existing))
            throw CommandRefused(std::string(command) + " refused: " + existing +
                                 " exists; a command does not replace a layer's files");
}

// A loaded layer is not made again: the command would report a layer it did not make.
void makeLayer(Command& c) {
    const std::string path = c.pathAt(2);
    long loaded = FindLayerByPath(path);
    if (loaded < 0) loaded = FindLayerByPath(model::ChangeFileExt(path, "shp"));
    if (loaded >= 0)
        throw CommandRefused("MAKE LAYER refused: " + path + " is loaded as layer " +
                             LayerTable[loaded].Name + "; a command does not replace a layer's files");
    const bool typed = c.counted() == 5 && platform::upperAscii(c.word(3)) == "AS";
    if (c.counted() > 3 && !typed)
        throw CommandRefused(
            "MAKE LAYER refused: the words after the path are AS and a layer type, as in MAKE LAYER "
            "path AS POLYGON; nothing was made");
    refuseExistingSet("MAKE LAYER", path, false);
    std::string target = path;
    view::MainForm().MakeNewShapeFile(typed ? c.word(4) : "POINT", target);
    // The main window gives the path back with the extension "shp"; the line keeps that form.
    c.rewrite(2, target);
}

// A project file that is not there is refused before the open project is closed, and before the
// question whether to save it.
void openProject(Command& c) {
    const std::string path = model::ChangeFileExt(c.word(2), "qvx");
    if (!model::FileExists(path)) throw CommandRefused("OPEN PROJECT refused: there is no file " + path);
    if (model::CloseProjectAsk()) view::MainForm().OpenProjectInMap(path);
}

// A layer loaded from the file the path names is not opened again; one whose path differs only in
// letter case is another file on this system, which is opened.
void openLayer(Command& c) {
    const std::string path = c.pathAt(2);
    if (FindLayerByPath(path) >= 0) return;
    // A save killed on a disk without hard links may have left the old file under its work name
    // only: the journal beside it puts the file back before the layer is missed.
    if (!model::FileExists(path)) model::RecoverInterruptedSaves(path);
    if (!model::FileExists(path)) throw CommandRefused("OPEN LAYER refused: there is no file " + path);
    view::MainForm().AddShape(path, false);
}

void addFeature(Command& c) {
    const long layer = c.layer;
    // Every number is read before the store changes, so a bad word leaves no half-made feature.
    const long part = c.integerAt(3);
    if (part != 0)
        throw CommandRefused("ADD FEATURE refused: a new feature has part 0 only, not part " + c.word(3) +
                             "; nothing was changed");
    const double x = c.numberAt(4);
    const double y = c.numberAt(5);
    checkAssignments(layer, c, 6);
    model::AddNewFeature(layer);
    const long n = LayerTable[layer].Shape.FeatureCount;
    model::AddPart(layer, n);
    model::AppendBlankRecord(layer, n - 1);
    // The new feature only adds to a layer box that was up to date, so the box grows by it rather
    // than being rebuilt from every feature: a batch of N lines stays linear in N.
    model::AppendVertex(layer, n, part, x, y, 0, 0);
    model::GrowLayerExtentByFeature(layer, n);
    assignFields(layer, c, 6);
    model::CommitDbfRecord(layer, n - 1);
}

void addVertex(Command& c) {
    const long f = c.integerAt(3), p = c.integerAt(4);
    const model::ShpPart& part = requirePart(c, f, 4);
    refuseMultiPatch(c, f);
    if (model::IsPointShapeType(model::CountedFeature(c.layer, f)->ShapeType) && part.NumPoints >= 1)
        throw CommandRefused("ADD VERTEX refused: feature " + c.word(3) + " of " + LayerTable[c.layer].Path +
                             " is a point, which has one vertex; nothing was changed");
    model::AppendVertexRefresh(c.layer, f, p, c.numberAt(5), c.numberAt(6), 0, 0);
}

// The replay verbs give back the feature copy kept with the undo step at the current position. A
// command file or the command line has no recorded step: there is nothing to give back, and the
// feature must not be replaced by an empty copy.
void requireRecordedCopy(const Command& c) {
    if (view::UndoFeatureLayer() == 0)
        throw CommandRefused(platform::upperAscii(c.word(0)) + " " + platform::upperAscii(c.word(1)) +
                             " has no recorded undo step to replay; nothing was changed");
}

void restoreUndoFeature(Command& c) {
    requireRecordedCopy(c);
    if (!view::RestoreUndoFeature(c.layer, c.integerAt(3)))
        throw CommandRefused(platform::upperAscii(c.word(0)) + " " + platform::upperAscii(c.word(1)) +
                             ": feature " + c.word(3) + " cannot be replaced; nothing was changed");
}

// Combine Feature pathB fB pB vB1 vB2 layerA fA pA vA1 vA2: part pB of B (the line's layer) joins
// onto part pA of A, whose layer is given by its index.
void combineFeature(Command& c) {
    long n[9];
    for (std::size_t k = 0; k < 9; ++k)
        n[k] = c.integerAt(3 + k);
    if (const std::string refusal =
            editing::JoinFeaturePartsRefusal(c.layer, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]);
        !refusal.empty())
        throw CommandRefused("COMBINE FEATURE refused: " + refusal + "; nothing was changed");
    if (const std::string refusal =
            editing::JoinFeatureParts(c.layer, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]);
        !refusal.empty())
        throw CommandRefused("COMBINE FEATURE refused: " + refusal + "; nothing was changed");
}

// UnCombine Feature pathB a b: A (record a, on the layer its undo copy came from) gets its copy back
// and record b of the line's layer is undeleted. A's record is checked against its own layer there,
// so the line carries no feature guard.
void uncombineFeature(Command& c) {
    requireRecordedCopy(c);
    editing::UncombineFeature(c.layer, c.integerAt(3), c.integerAt(4));
}

// Divide Feature path f p v1 v2 n: feature f split (a polyline at v1, a ring between v1 and v2), the
// piece going to record n (appended when n is past the count, copied over record n otherwise).
void divideFeature(Command& c) {
    if (const std::string refusal = editing::DivideFeatureAtVertexRefusal(
            c.layer, c.integerAt(3), c.integerAt(4), c.integerAt(5), c.integerAt(6));
        !refusal.empty())
        throw CommandRefused("DIVIDE FEATURE refused: " + refusal + "; nothing was changed");
    editing::DivideFeatureAtVertex(c.layer, c.integerAt(3), c.integerAt(4), c.integerAt(5), c.integerAt(6),
                                   c.integerAt(7));
}

// UnDivide Feature path a b: record a gets back its undo copy, the piece b is deleted softly.
void undivideFeature(Command& c) {
    requireRecordedCopy(c);
    editing::UndivideFeature(c.layer, c.integerAt(3), c.integerAt(4));
}

// A line that would leave the feature as it is (a point has no direction, a deleted feature or part
// is not deleted again, a live one not brought back) is refused: it could only report work not done.
[[noreturn]] void refuseNoChange(const Command& c, const std::string& subject, const std::string& state) {
    throw CommandRefused(c.name() + " refused: " + subject + " of " + LayerTable[c.layer].Path + " " + state +
                         "; nothing was changed");
}
std::string featureWords(const Command& c) {
    return "feature " + c.word(3);
}
std::string partWords(const Command& c) {
    return "part " + c.word(4) + " of feature " + c.word(3);
}

void invertPart(Command& c) {
    requirePart(c, c.integerAt(3), 4);
    const long type = model::CountedFeature(c.layer, c.integerAt(3))->ShapeType;
    if (type == 0) refuseNoChange(c, featureWords(c), "is deleted");
    if (!model::IsLineOrPolygonType(type))
        refuseNoChange(c, featureWords(c), "is no line or polygon, which have a direction");
    model::ReversePartDirection(c.layer, c.integerAt(3), c.integerAt(4));
}
// Part p changes place with part p + 1 (FRONT) or p - 1 (BACK), which must be there.
void requireNeighbourPart(const Command& c, long step) {
    const long f = c.integerAt(3), p = c.integerAt(4);
    requirePart(c, f, 4);
    const long parts = model::CountedFeature(c.layer, f)->NumParts;
    if (p + step < 0 || p + step >= parts)
        throw CommandRefused(c.name() + " refused: part " + c.word(4) + " is the " +
                             (step > 0 ? "last" : "first") + " of feature " + c.word(3) + " of " +
                             LayerTable[c.layer].Path + "; nothing was changed");
}
void sendPartFront(Command& c) {
    requireNeighbourPart(c, 1);
    model::MovePartDown(c.layer, c.integerAt(3), c.integerAt(4));
}
void sendPartBack(Command& c) {
    requireNeighbourPart(c, -1);
    model::MovePartUp(c.layer, c.integerAt(3), c.integerAt(4));
}

// A null record of another program whose row is live is a feature; a deleted one is one that
// Remove Deleted Features would drop.
bool featureIsDeleted(const Command& c) {
    return !model::IsFeatureKeptByPack(c.layer, c.integerAt(3));
}
void deleteFeature(Command& c) {
    if (featureIsDeleted(c)) refuseNoChange(c, featureWords(c), "is deleted already");
    model::DeleteFeature(c.layer, c.integerAt(3), true);
}
void undeleteFeature(Command& c) {
    const model::ShpFeature& f = *model::CountedFeature(c.layer, c.integerAt(3));
    if (!featureIsDeleted(c)) refuseNoChange(c, featureWords(c), "is not deleted");
    if (f.NumPoints == 0) refuseNoChange(c, featureWords(c), "has no shape to bring back");
    model::UndeleteFeature(c.layer, c.integerAt(3), true);
}
void deletePart(Command& c) {
    if (requirePart(c, c.integerAt(3), 4).NumPoints == 0)
        refuseNoChange(c, partWords(c), "is deleted already");
    model::DeletePart(c.layer, c.integerAt(3), c.integerAt(4), true);
}
void undeletePart(Command& c) {
    const model::ShpPart& part = requirePart(c, c.integerAt(3), 4);
    if (part.NumPoints != 0) refuseNoChange(c, partWords(c), "is not deleted");
    if (part.PartFlag == -1 || part.Points.empty())
        refuseNoChange(c, partWords(c), "has no vertices to bring back");
    model::UndeletePart(c.layer, c.integerAt(3), c.integerAt(4), true);
}
void deleteVertex(Command& c) {
    const auto n = static_cast<long>(model::LiveVertexCount(requirePart(c, c.integerAt(3), 4)));
    if (const long v = c.integerAt(5); v < 0 || v >= n)
        throw CommandRefused("DELETE VERTEX refused: part " + c.word(4) + " of feature " + c.word(3) +
                             " of " + LayerTable[c.layer].Path + " has no vertex " + c.word(5) +
                             " (vertices 0 to " + std::to_string(n - 1) + "); nothing was changed");
    model::DeleteVerticesRefresh(c.layer, c.integerAt(3), c.integerAt(4), c.integerAt(5));
}
// A vertex index past the end of a closed polygon ring goes before its closing vertex, so that the
// ring stays closed.
void insertVertex(Command& c) {
    const long f = c.integerAt(3), p = c.integerAt(4);
    requirePart(c, f, 4);
    refuseMultiPatch(c, f);
    long v = c.integerAt(5);
    const double x = c.numberAt(6), y = c.numberAt(7);
    if (model::ShpFeature* feature = model::CountedFeature(c.layer, f);
        feature && model::IsPolygonShapeType(feature->ShapeType)) {
        if (const model::ShpPart* part = model::CountedPart(*feature, p)) {
            const auto n = static_cast<long>(model::LiveVertexCount(*part));
            const auto& pts = part->Points;
            const bool closed = n >= 2 && pts[0].X == pts[static_cast<std::size_t>(n - 1)].X &&
                                pts[0].Y == pts[static_cast<std::size_t>(n - 1)].Y;
            if (closed && v >= n) v = n - 1;
        }
    }
    model::InsertVertexRefresh(c.layer, f, p, v, x, y, 0, 0);
}

// True when both paths name the files of one layer set (the same .shp, whatever the extension given).
bool sameLayerSet(const std::string& a, const std::string& b) {
    const std::string shpA = model::ChangeFileExt(a, "shp"), shpB = model::ChangeFileExt(b, "shp");
    std::error_code ec;
    return shpA == shpB || std::filesystem::equivalent(shpA, shpB, ec);
}

void saveLayer(Command& c) {
    const bool as = c.counted() == 5 && platform::upperAscii(c.word(3)) == "AS";
    if (c.counted() > 3 && !as)
        throw CommandRefused(
            "SAVE LAYER refused: the words after the layer are AS and a path, as in SAVE LAYER "
            "layer AS path; nothing was saved");
    const std::string path = c.pathAt(2);
    const long layer = FindLayerByPath(path);
    if (layer < 0) refuseUnknownLayer(path);
    if (as) {
        const std::string target = c.pathAt(4);
        // Writing into the layer's own files is the save routine's affair; any other set is not
        // the command's to replace.
        if (!sameLayerSet(LayerTable[layer].Path, target)) refuseExistingSet("SAVE LAYER AS", target, true);
        view::MainForm().SaveLayerAsFile(layer, target);
    } else {
        model::SaveLayerCmd(layer);
    }
}

void removeLayer(Command& c) {
    const long layer = FindLayerByPath(c.pathAt(2));
    if (layer < 0) refuseUnknownLayer(c.word(2));
    view::MainForm().RemoveLayerAt(layer, true);
}

// Record numbers count from 1. Only a record the table has is read and written back: one past
// the end would append a row, and any other number names nothing, so the command is refused.
void setData(Command& c) {
    const long layer = c.layer;
    const long r = c.integerAt(3) - 1;
    if (const long count = LayerTable[layer].Table.RecordCount; r < 0 || r >= count)
        throw CommandRefused("SET DATA refused: " + LayerTable[layer].Path + " has no record " + c.word(3) +
                             " (records 1 to " + std::to_string(count) + ")");
    checkAssignments(layer, c, 4);
    model::ReadDbfRecord(layer, r);
    assignFields(layer, c, 4);
    model::CommitDbfRecord(layer, r);
}

// ADD FIELD path name type length decimals. A field other dBASE readers refuse (every definition they
// accept has a length and a decimal count of 0..255) is a failure of the command, which says why.
void addField(Command& c) {
    const auto sizeAt = [&c](std::size_t k, const char* what) {
        const double v = number(platform::TrimBlanks(c.word(k)));
        // A length of 10.5 is no length: rounding would make a field the line did not ask for.
        if (std::isfinite(v) && v != std::floor(v))
            throw CommandRefused(std::string("ADD FIELD refused: the ") + what + " " + c.word(k) +
                                 " is no whole number; nothing was changed");
        if (v < -1000 || v > 1000)
            throw CommandRefused(std::string("ADD FIELD refused: the ") + what + " " + c.word(k) +
                                 " is outside 0..255");
        return static_cast<int>(v);
    };
    const int length = sizeAt(5, "length"), decimals = sizeAt(6, "decimal count");
    const std::string type = platform::upperAscii(c.word(4));
    const char code = type.empty() ? '\0' : type[0];
    // A field other dBASE readers refuse is never written into the table; its name is measured in
    // the bytes of the table's code page.
    const std::string name = valueText(c.word(3));
    if (const std::string problem =
            model::DbfFieldDefinitionProblem(name, code, length, decimals, model::TableCodePage(c.layer));
        !problem.empty())
        throw CommandRefused("ADD FIELD refused: " + problem);
    // A field the table has is there as the line asks, or the line asks for another one.
    if (const int k = model::FindFieldIndex(c.layer, name); k >= 1) {
        const model::DbfFieldDesc& d = LayerTable[c.layer].Table.Fields[static_cast<std::size_t>(k)];
        if (d.FieldType == code && d.FieldLength == length && d.FieldDecimals == decimals) return;
        throw CommandRefused("ADD FIELD refused: " + LayerTable[c.layer].Path + " has a field " +
                             model::GetFieldName(c.layer, k) + " already (" + std::string(1, d.FieldType) +
                             " " + std::to_string(d.FieldLength) + " " + std::to_string(d.FieldDecimals) +
                             "); nothing was changed");
    }
    // The new structure is written into the table at once, from the rows as they are on disk: edits
    // not yet saved would go into the file with it, or be lost with the old structure.
    if (LayerTable[c.layer].Table.TableModified)
        throw CommandRefused("ADD FIELD refused: Layer " + LayerTable[c.layer].Name +
                             " has table edits that are not saved; save the layer first");
    const long noticesBefore = view::LogNoticeCount();
    if (!tables::AddLayerField(c.layer, name, static_cast<unsigned char>(code), length, decimals) &&
        view::LogNoticeCount() == noticesBefore)
        throw CommandRefused("ADD FIELD refused: the table of " + LayerTable[c.layer].Path +
                             " could not take the field " + name + "; nothing was changed");
}

void noAction(Command&) {}

// The project is the window's: its layers' styles, labels and views are set there, and File's Save
// Project names its file.
void saveProject(Command&) {
    throw CommandRefused("SAVE PROJECT refused: a command does not save the project (Save Project of the "
                         "File menu does); nothing was saved");
}

// ---- Moving, rotating and scaling -----------------------------------------------------------------
// A replayed transform applies to the scope its line carries: with bit value 2 of the keys word
// (Ctrl when the edit was made) the scope word decides, without it the feature (the vertex for
// MOVETO). The selected scopes work on the selections kept with the undo step at the current
// position, and every layer the transform left with its box pending has it rebuilt once at the end.

bool ctrlHeld(const Command& c, std::size_t k) {
    return (c.integerAt(k) & 2) != 0;
}

// The scope word compared as parsed with 0..6 (2.5 is no scope); -1 for any other value.
int scopeAt(const Command& c, std::size_t k) {
    const double s = c.numberAt(k);
    for (int i = 0; i <= 6; ++i)
        if (s == i) return i;
    return -1;
}

// The scope of a transform of a whole feature: the feature without Ctrl, else the line's scope
// (0, This Vertex, moves nothing here).
// A scope that moves nothing is refused, so the line never ends as if it had moved something.
int featureScope(const Command& c, std::size_t keys) {
    if (!ctrlHeld(c, keys)) return 2;
    const int scope = scopeAt(c, keys + 1);
    if (scope >= 1) return scope;
    throw CommandRefused(c.name() + " refused: with Ctrl held (keys " + c.word(keys) + ") the scope " +
                         c.word(keys + 1) +
                         " moves nothing; scopes 1 to 6 name what moves; nothing was changed");
}

// A transform that leaves every vertex where it is, or one that would fold features onto a line or a
// point (a scale factor of 0, which the map's own tools never apply), is refused.
[[noreturn]] void refuseTransform(const Command& c, const std::string& why) {
    throw CommandRefused(c.name() + " refused: " + why + "; nothing was changed");
}

void refreshPendingExtents() {
    editing::FinishEditCommand(false, 0, 0, 0);
}

constexpr auto Recorded = editing::SelectionSource::UndoStep;

// MoveLen Vertex path f p x1 y1 x2 y2 keys scope: a move by (x2 - x1, y2 - y1).
void moveLen(Command& c) {
    const long f = c.integerAt(3), p = c.integerAt(4);
    const double dx = c.numberAt(7) - c.numberAt(5), dy = c.numberAt(8) - c.numberAt(6);
    const int scope = featureScope(c, 9);
    if (dx == 0 && dy == 0) refuseTransform(c, "a move by 0 and 0 changes nothing");
    if (scope == 1 || scope == 2) refuseMultiPatch(c, f);
    // A move of one part or one feature needs vertices there: a null record (another program's
    // feature without shape) or a deleted part has none, and the line would move nothing.
    if (scope == 1 && model::LiveVertexCount(requirePart(c, f, 4)) == 0)
        refuseNoChange(c, partWords(c), "has no vertices to move");
    if (scope == 2) {
        const model::ShpFeature* feature = model::CountedFeature(c.layer, f);
        if (!feature || feature->NumPoints <= 0)
            refuseNoChange(c, featureWords(c), "has no vertices to move");
        if (feature->ShapeType == 0) refuseNoChange(c, featureWords(c), "is deleted");
    }
    if (scope >= 0) editing::MoveByScope(scope, c.layer, f, p, dx, dy, 3, 0, 0, Recorded);
    refreshPendingExtents();
}

// MoveTo Vertex path f p v x y keys scope, repeated in groups of ten words: each group brings its
// vertex onto (x, y); the command's layer is that of the last group. One group followed by M and Z
// (twelve words, the Move window's line for a vertex whose M or Z changed) sets M and Z as well.
// Every group's layer and feature are checked before the first moves: a line moves all or nothing.
void moveTo(Command& c) {
    const std::size_t n = c.counted();
    const bool values = n == 12;
    if (!values && n % 10 != 0)
        throw CommandRefused(
            "MOVETO VERTEX refused: " + std::to_string(n) +
            " words where each MOVETO VERTEX group has 10 (12 with M and Z); nothing was changed");
    std::vector<long> layers;
    for (std::size_t k = 0; k + 10 <= n; k += 10) {
        c.layer = FindLayerByPath(c.pathAt(k + 2));
        if (c.layer < 0) refuseUnknownLayer(c.word(k + 2));
        const auto from = c.words.begin() + static_cast<std::ptrdiff_t>(k);
        const Command group{std::vector<std::string>(from, from + 10), c.layer, {}};
        requireFeature(group);
        layers.push_back(c.layer);
    }
    const int flags = values ? 15 : 3;
    const double m = values ? c.numberAt(10) : 0, z = values ? c.numberAt(11) : 0;
    for (std::size_t k = 0; k + 10 <= n; k += 10) {
        c.layer = layers[k / 10];
        const long f = c.integerAt(k + 3), p = c.integerAt(k + 4), v = c.integerAt(k + 5);
        const double x = c.numberAt(k + 6), y = c.numberAt(k + 7);
        const int scope = ctrlHeld(c, k + 8) ? scopeAt(c, k + 9) : 0;
        if (scope >= 0) editing::MoveToByScope(scope, c.layer, f, p, v, x, y, flags, m, z, Recorded);
    }
    refreshPendingExtents();
}

// Rotate Vertex path f p v px py angle keys scope (v is not read; the angle in radians).
void rotate(Command& c) {
    const long f = c.integerAt(3), p = c.integerAt(4);
    const double px = c.numberAt(6), py = c.numberAt(7), angle = c.numberAt(8);
    const int scope = featureScope(c, 9);
    if (angle == 0) refuseTransform(c, "a rotation by 0 changes nothing");
    if (scope >= 0) editing::RotateByScope(scope, c.layer, f, p, px, py, angle, Recorded);
    refreshPendingExtents();
}

// Scale Vertex path f p v px py sx sy keys scope (v is not read).
void scale(Command& c) {
    const long f = c.integerAt(3), p = c.integerAt(4);
    const double px = c.numberAt(6), py = c.numberAt(7), sx = c.numberAt(8), sy = c.numberAt(9);
    const int scope = featureScope(c, 10);
    if (sx == 0 || sy == 0)
        refuseTransform(c, "a scale factor of 0 would fold the features onto a line or a point");
    if (sx == 1 && sy == 1) refuseTransform(c, "scale factors of 1 and 1 change nothing");
    if (scope >= 0) editing::ScaleByScope(scope, c.layer, f, p, px, py, sx, sy, Recorded);
    refreshPendingExtents();
}

using L = LayerLookup;
constexpr VerbRow VerbTable[] = {
    {"MAKE", "LAYER", 3, 5, L::None, false, makeLayer, "path [AS type]"},
    {"OPEN", "PROJECT", 3, 3, L::None, false, openProject, "path"},
    {"OPEN", "LAYER", 3, 3, L::None, false, openLayer, "path"},
    {"ADD", "FIELD", 7, 7, L::OpenFirst, false, addField, "layer name type length decimals"},
    {"ADD", "FEATURE", 6, 0, L::Existing, false, addFeature, "layer part x y [FIELD=value ...]"},
    {"ADD", "VERTEX", 7, 7, L::Existing, true, addVertex, "layer feature part x y"},
    {"LOADREDOUNDO", "FEATURE", 4, 4, L::Existing, true, restoreUndoFeature, "layer feature"},
    {"SAVEREDOUNDO", "FEATURE", 4, 4, L::Existing, true, restoreUndoFeature, "layer feature"},
    {"COMBINE", "FEATURE", 12, 12, L::Existing, true, combineFeature,
     "layer feature part vertex vertex layer-number feature part vertex vertex"},
    {"UNCOMBINE", "FEATURE", 5, 5, L::Existing, false, uncombineFeature, "layer feature feature"},
    {"DIVIDE", "FEATURE", 8, 8, L::Existing, true, divideFeature, "layer feature part vertex vertex feature"},
    {"UNDIVIDE", "FEATURE", 5, 5, L::Existing, true, undivideFeature, "layer feature feature"},
    {"INVERT", "PART", 5, 5, L::Existing, true, invertPart, "layer feature part"},
    {"SENDPART", "FRONT", 5, 5, L::Existing, true, sendPartFront, "layer feature part"},
    {"SENDPART", "BACK", 5, 5, L::Existing, true, sendPartBack, "layer feature part"},
    {"DELETE", "FEATURE", 4, 4, L::Existing, true, deleteFeature, "layer feature"},
    {"DELETE", "PART", 5, 5, L::Existing, true, deletePart, "layer feature part"},
    {"DELETE", "VERTEX", 6, 6, L::Existing, true, deleteVertex, "layer feature part vertex"},
    {"UNDELETE", "FEATURE", 4, 4, L::Existing, true, undeleteFeature, "layer feature"},
    {"UNDELETE", "PART", 5, 5, L::Existing, true, undeletePart, "layer feature part"},
    {"INSERT", "VERTEX", 8, 8, L::Existing, true, insertVertex, "layer feature part vertex x y"},
    {"MOVELEN", "VERTEX", 11, 11, L::Existing, true, moveLen, "layer feature part x1 y1 x2 y2 keys scope"},
    // Each group of ten words names its own layer: the action looks every group up itself.
    {"MOVETO", "VERTEX", 10, 0, L::None, false, moveTo,
     "layer feature part vertex x y keys scope [MOVETO ...]"},
    {"ROTATE", "VERTEX", 11, 11, L::Existing, true, rotate, "layer feature part vertex x y angle keys scope"},
    {"SCALE", "VERTEX", 12, 12, L::Existing, true, scale,
     "layer feature part vertex x y factor-x factor-y keys scope"},
    {"SAVE", "LAYER", 3, 5, L::None, false, saveLayer, "layer [AS path]"},
    {"SAVE", "PROJECT", 2, 0, L::None, false, saveProject, ""},
    {"REMOVE", "LAYER", 3, 3, L::None, false, removeLayer, "layer"},
    {"SET", "DATA", 5, 0, L::OpenFirst, false, setData, "layer record FIELD=value [FIELD=value ...]"},
    // Lines that replay what a window showed: they change no layer, and a batch has no window.
    {"SET", "VERTEX", 2, 0, L::None, false, noAction, ""},
    {"SELECT", "", 2, 0, L::None, false, noAction, ""},
    {"ZOOM", "", 2, 0, L::None, false, noAction, ""},
};

const VerbRow* findRow(const std::string& verb, const std::string& object) {
    for (const VerbRow& row : VerbTable)
        if (row.verb == verb && (row.object.empty() || row.object == object)) return &row;
    return nullptr;
}

// A verb or object word the language does not have: the reason names the objects of a known verb.
[[noreturn]] void refuseUnknownCommand(const Command& c) {
    const std::string verb = platform::upperAscii(c.word(0));
    std::string objects;
    for (const VerbRow& row : VerbTable)
        if (row.verb == verb) objects += (objects.empty() ? "" : " or ") + std::string(row.object);
    if (objects.empty())
        throw CommandRefused(verb + " refused: " + verb + " is no verb of the command language");
    throw CommandRefused(c.name() + " refused: the object word after " + verb + " is " + objects);
}

// Runs the row of the command. A line whose words do not fit the row, a layer that cannot be found
// and a feature the layer does not have are refused before anything changes.
void runRow(const VerbRow& row, Command& c) {
    const std::size_t n = c.counted();
    if (n < row.minWords || (row.maxWords != 0 && n > row.maxWords))
        throw CommandRefused(c.name() + " refused: " + std::to_string(n) + " words where the command is " +
                             c.name() + " " + std::string(row.usage) + "; nothing was changed");
    if (row.lookup != LayerLookup::None) {
        c.layer = FindLayerByPath(c.pathAt(2));
        if (c.layer < 0 && row.lookup == LayerLookup::OpenFirst && !LayerPathIsAmbiguous(c.word(2))) {
            view::MainForm().AddShape(c.word(2), false);
            c.layer = FindLayerByPath(c.word(2));
        }
        if (c.layer < 0) refuseUnknownLayer(c.word(2));
        if (row.guarded) requireFeature(c);
    }
    row.action(c);
}

// The EXIT tail: the command's layer is saved, and removed from the project once its changes are
// on disk. A layer whose save was refused or failed stays, so its edits are not lost.
void exitTail(long layer) {
    if (layer < 1 || layer > model::LayerCount) return;
    model::SaveLayerCmd(layer);
    if (layer > model::LayerCount) return;
    const model::LayerRecord& r = LayerTable[layer];
    if (model::ShapesChanged(r.Shape) || r.Table.TableModified) return;
    view::MainForm().RemoveLayerAt(layer, true);
}

} // namespace

namespace {

struct LayerPathMatch {
    long exact = -1;         // the first layer whose path is the word as written
    long caseless = -1;      // the first layer whose path equals it without regard to letter case
    int caselessMatches = 0; // how many layers do
};

// A path as written that names an existing file means that file: a layer whose path differs only in
// letter case matches it only when it is the same file (a folder that ignores case).
LayerPathMatch matchLayerPath(const std::string& path) {
    namespace fs = std::filesystem;
    LayerPathMatch m;
    const std::string wanted = platform::upperAscii(path);
    std::error_code ec;
    const bool fileExists = !path.empty() && fs::is_regular_file(path, ec);
    for (long i = 1; i <= model::LayerCount; ++i) {
        if (!model::LayerTable.contains(i)) continue;
        const std::string& own = LayerTable[i].Path;
        if (own == path && m.exact < 0) m.exact = i;
        if (platform::upperAscii(own) != wanted) continue;
        if (fileExists && own != path && !fs::equivalent(own, path, ec)) continue;
        if (m.caselessMatches++ == 0) m.caseless = i;
    }
    return m;
}

} // namespace

long FindLayerByPath(const std::string& path) {
    const LayerPathMatch m = matchLayerPath(path);
    if (m.exact >= 0) return m.exact;
    return m.caselessMatches == 1 ? m.caseless : -1;
}

long FindLayerByExactPath(const std::string& path) {
    return matchLayerPath(path).exact;
}

bool LayerPathIsAmbiguous(const std::string& path) {
    const LayerPathMatch m = matchLayerPath(path);
    return m.exact < 0 && m.caselessMatches > 1;
}

bool IsCommandVerb(const std::string& word) {
    const std::string verb = platform::upperAscii(word);
    return std::any_of(std::begin(VerbTable), std::end(VerbTable),
                       [&](const VerbRow& r) { return r.verb == verb; });
}

namespace {

// A command from a command file records no undo step: the steps of every feature it names (a layer's
// path followed by a record number) no longer fit what they replay onto.
void forgetStepsOfNamedFeatures(const std::vector<std::string>& words) {
    // The verb and its object word are never a path.
    for (std::size_t i = 2; i + 1 < words.size(); ++i) {
        const std::string& next = words[i + 1];
        if (next.empty() || next.size() > 12 ||
            !std::all_of(next.begin(), next.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            continue;
        const long layer = FindLayerByPath(words[i]);
        if (layer >= 1) model::FeaturesRewrittenOutsideHistory(layer, {std::stol(next)});
    }
}

} // namespace

void executeArgList() {
    // An empty line, and EXIT alone, which only ends a command file.
    if (model::ArgList.empty() ||
        (model::ArgList.size() == 1 &&
         (model::ArgList[0].empty() || platform::upperAscii(model::ArgList[0]) == "EXIT")))
        return;
    try {
        Command c{model::ArgList, 0,
                  model::ArgQuotedValue.size() == model::ArgList.size() ? model::ArgQuotedValue
                                                                        : std::vector<bool>{}};
        // Where an unclosed quote meant its value to end cannot be told: the line does nothing.
        if (model::ArgQuoteOpen)
            throw CommandRefused(c.name() + " refused: a quote opened in the line is not closed; "
                                            "nothing was changed");
        const VerbRow* row = c.size() < 2
                                 ? nullptr
                                 : findRow(platform::upperAscii(c.word(0)), platform::upperAscii(c.word(1)));
        if (!row && c.size() < 2 && IsCommandVerb(c.word(0)))
            throw CommandRefused(c.name() +
                                 " refused: a command has a verb, an object word and what they act on");
        if (!row) refuseUnknownCommand(c);
        runRow(*row, c);
        if (lastWordIsExit(c.words)) exitTail(c.layer);
    } catch (const CommandRefused& refused) {
        // The reason is the one line a refusal needs.
        view::LogMessage(std::string(" *** ") + refused.what() + " *** ");
    } catch (...) {
        view::LogMessage(" *** Error in ArgStrExecute *** ");
    }
}

// The longest line a command file may hold: far more than the longest command (a MOVETO of many
// vertex groups), and a bound on what one line costs.
constexpr std::size_t MaxCommandLineBytes = std::size_t{16} << 20;

void RunLstFile(const std::string& path) {
    view::LogMessage("Executing Lst file " + path);
    const long noticesBefore = view::LogNoticeCount();
    // A reader of its own: the commands may read other text files (a layer's .prj) meanwhile.
    model::TextFileReader file;
    try {
        if (!file.open(path)) throw std::runtime_error("cannot open");
        for (bool first = true; !file.atEnd(); first = false) {
            std::string line = file.readLine(MaxCommandLineBytes);
            // A file without line ends (or a huge one) is no command file; it is not read into memory.
            if (file.lineTooLong()) {
                view::LogMessage(" *** " + path + " has a line longer than " +
                                 std::to_string(MaxCommandLineBytes >> 20) +
                                 " MiB, which is no command line *** ");
                throw std::runtime_error("line too long");
            }
            // A file saved with a UTF-8 byte-order mark: the mark is no part of the first command.
            if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
            // A zero byte is never part of a command line: this is no command file (a picture, say).
            if (line.find('\0') != std::string::npos) throw std::runtime_error("not a command file");
            model::ParseArgStr(line);
            const std::vector<std::string> words = model::ArgList;
            view::MainForm().ArgStrExecute();
            forgetStepsOfNamedFeatures(words);
            if (lastWordIsExit(model::ArgList)) break;
        }
    } catch (...) {
        file.close();
        view::LogMessage(" *** Executing Lst file " + path + " has been canceled *** ");
        return;
    }
    file.close();
    // A run whose commands logged a notice (a refusal, a failure, a question nobody answered) did not
    // all go well, and the last line must not say otherwise.
    if (view::LogNoticeCount() != noticesBefore)
        view::LogMessage(" *** " + path + " has been executed with errors *** ");
    else
        view::LogMessage(path + " has been executed Successfully ");
}

} // namespace mainwindow
