/*
 * Registers the functions that user scripts can call. A typical member reads its arguments,
 * settles which layer and record are meant, checks them and hands the work to the model, editing
 * or analysis code. layerAt, featureAt and partAt raise a script error for an index that names
 * nothing, so the lines after them can use the result directly. The current layer and record
 * persist between calls: the setters change them, and the defaulting lambdas read them at the time
 * of each call. Degrees, Minutes and Seconds stand apart and work on their argument alone.
 */
#include "tables/script_object.h"

#include "analysis/find_by_location.h"
#include "editing/move_engine.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/errors.h"
#include "view/map_navigation.h"

#include <cmath>

namespace tables {

namespace vbs = platform::vbscript;
using vbs::Arguments;
using vbs::Variant;

namespace {

[[noreturn]] void outOfRange() {
    vbs::raise(vbs::err::SubscriptOutOfRange);
}

model::LayerRecord& layerAt(long layer) {
    if (!model::IsLayerSlot(layer)) outOfRange();
    return model::LayerTable[layer];
}

// The layer is checked first, so CountedFeature is asked only about a real layer slot; its null
// answer becomes the same script error.
model::ShpFeature& featureAt(long layer, long feature) {
    layerAt(layer);
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) outOfRange();
    return *f;
}

// Parts count from 0: with three parts, 0 to 2 pass and 3 raises. The result refers into f.Parts,
// so it must not be kept across a change to the parts.
model::ShpPart& partAt(model::ShpFeature& f, long part) {
    if (part < 0 || static_cast<std::size_t>(part) >= f.Parts.size()) outOfRange();
    return f.Parts[static_cast<std::size_t>(part)];
}

// Long results: half to even, Overflow beyond the Long range.
Variant longResult(double value) {
    return Variant::longValue(vbs::doubleToLong(value));
}

// "0#" of a whole number, as an Integer: Overflow beyond the Integer range.
std::int16_t wholeToInteger(double whole) {
    // The finite test is needed for NaN, which compares false with both bounds and would otherwise
    // reach the cast; casting a value the type cannot hold is undefined.
    if (!std::isfinite(whole) || whole > 32767.0 || whole < -32768.0) vbs::raise(vbs::err::Overflow);
    return static_cast<std::int16_t>(whole);
}

// DD written in the locale's number form (15 significant digits) and read back.
double localRoundTrip(double dd) {
    if (!std::isfinite(dd)) vbs::raise(vbs::err::Overflow);
    // Fifteen digits absorb the last-bit noise of a Double: 29.999999999999996 comes back as 30,
    // so Degrees gives 30 and not 29.
    return platform::ParseLocaleNumberLenient(platform::GeneralNumberText(dd));
}

} // namespace

// Truncates toward zero, so the sign stays: -12.5 gives -12.
std::int16_t clsVBS::Degrees(double dd) {
    return wholeToInteger(std::trunc(localRoundTrip(dd)));
}

std::int16_t clsVBS::Minutes(double dd) {
    const double v = localRoundTrip(dd);
    // Starts from the same rounded value as Degrees, so the two parts agree. For 12.2625 the rest
    // 0.2625 * 60 is 15.75 and gives 15; for -12.5 the result is -30, since the sign stays on each
    // part.
    return wholeToInteger(std::trunc((v - Degrees(dd)) * 60.0));
}

double clsVBS::Seconds(double dd) {
    const double v = localRoundTrip(dd);
    // Continues the split: 12.2625 leaves 0.75 of a minute, hence 45 seconds. The subtractions
    // leave small binary errors, which the format's five decimals round away.
    const double s = ((v - Degrees(dd)) * 60.0 - Minutes(dd)) * 60.0;
    return platform::FormatReadBack(s, "0#.#####");
}

// Each addMember call gives the name, the least and the greatest number of arguments, and the code
// to run. The lambdas that need the current layer or record hold this, directly or through layerOf
// and recordOf, so they must not outlive the object.
clsVBS::clsVBS() {
    // The defaulting rules: LayerNo 0 is the current layer, then FeatNo 0 the current record.
    auto layerOf = [this](const Arguments& a, std::size_t i) {
        long layer = a.getLong(i);
        return layer == 0 ? layerNo_ : layer;
    };
    auto recordOf = [this](const Arguments& a, std::size_t i) {
        // The current record is one number for whatever layer is meant: with a current record of
        // 7, a FeatNo of 0 and a LayerNo of 3 mean record 7 of layer 3.
        long record = a.getLong(i);
        return record == 0 ? recNo_ : record;
    };
    // Members taking [FeatNo], [LayerNo] at argument positions f and f + 1.
    auto feature = [=](const Arguments& a, std::size_t f) -> std::pair<long, long> {
        // Scripts give the feature before the layer, while the pair holds the layer first:
        // SelectIt 5, 2 yields {2, 5}.
        long layer = layerOf(a, f + 1);
        return {layer, recordOf(a, f)};
    };

    addMember("GetLayerNo", 0, 0, [this](Arguments&) { return Variant::longValue(layerNo_); });
    addMember("SetLayerNo", 1, 1, [this](Arguments& a) {
        // Stored unchecked; a number that names no layer shows only when a member uses it.
        layerNo_ = a.getLong(0);
        return Variant();
    });
    addMember("GetRecNo", 0, 0, [this](Arguments&) { return Variant::longValue(recNo_); });
    addMember("SetRecNo", 1, 1, [this](Arguments& a) {
        recNo_ = a.getLong(0);
        return Variant();
    });

    addMember("IsSelected", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        return Variant::boolean(model::IsLayerSlot(layer) && model::IsFeatureSelected(layer, r));
    });
    addMember("SelectIt", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        // A deleted feature, or one outside the array, cannot be selected.
        if (model::IsLayerSlot(layer) && !model::IsFeatureDeleted(layer, r)) model::SelectFeature(layer, r);
        return Variant();
    });
    addMember("UnSelectIt", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        if (model::IsLayerSlot(layer)) model::UnselectFeature(layer, r);
        return Variant();
    });
    addMember("IsDeleted", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        return Variant::boolean(!model::IsLayerSlot(layer) || model::IsFeatureDeleted(layer, r));
    });
    // A feature number outside the layer is the script's error (Subscript out of range).
    addMember("DeleteIt", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        featureAt(layer, r);
        model::DeleteFeature(layer, r, false);
        return Variant();
    });
    addMember("UnDeleteIt", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        featureAt(layer, r);
        model::UndeleteFeature(layer, r, false);
        return Variant();
    });

    addMember("BOF", 0, 1, [=](Arguments& a) {
        // CurrentRecord counts from 0, so this is True while the first record is current, not
        // before it.
        return Variant::boolean(layerAt(layerOf(a, 0)).Table.CurrentRecord == 0);
    });
    addMember("EOF", 0, 1, [=](Arguments& a) {
        const model::LayerDbfState& t = layerAt(layerOf(a, 0)).Table;
        // True while the last record is current: with 10 records that is CurrentRecord 9, for
        // which RecNo answers 10. A script loop that stops on EOF before its work leaves the last
        // record out.
        return Variant::boolean(t.CurrentRecord == t.RecordCount - 1);
    });
    addMember("RecNo", 0, 1, [=](Arguments& a) {
        return Variant::longValue(static_cast<std::int32_t>(layerAt(layerOf(a, 0)).Table.CurrentRecord + 1));
    });
    addMember("LayerName", 0, 1, [=](Arguments& a) {
        return Variant::string(model::GetFileBaseName(layerAt(layerOf(a, 0)).Path));
    });
    addMember("PartsCount", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        return Variant::longValue(static_cast<std::int32_t>(featureAt(layer, r).NumParts));
    });
    addMember("VertexesCount", 0, 3, [=](Arguments& a) {
        auto [layer, r] = feature(a, 1);
        const model::ShpPart& p = partAt(featureAt(layer, r), a.getLong(0));
        return Variant::longValue(static_cast<std::int32_t>(std::max<long>(p.NumPoints, 0L)));
    });
    addMember("RecordsCount", 0, 1, [=](Arguments& a) {
        return Variant::longValue(static_cast<std::int32_t>(layerAt(layerOf(a, 0)).Table.RecordCount));
    });
    // Measured as the Edit menu measures, with its refusal: a feature the measuring zone cannot hold
    // raises an error with the reason instead of a number of no meaning stored in the table.
    const auto measured = [](long layer, long r) {
        // Reads the map's settings at each call and returns the very settings that passed the
        // refusal test, so the check and the measuring cannot disagree.
        const model::MeasureSettings m = view::MapMeasureSettings();
        if (const std::string why = model::MeasureRefusal(layer, r, m); !why.empty())
            throw vbs::ScriptError(vbs::err::InvalidCall,
                                   "Feature " + std::to_string(r) + " is not measured: " + why);
        return m;
    };
    addMember("Length", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        // Comes before the measuring so that a wrong number raises the subscript error and not a
        // refusal text.
        featureAt(layer, r);
        // The result is a whole number: a length of 0.4 is answered as 0, and one of 3000000000
        // raises Overflow.
        return longResult(model::FeatureLength(layer, r, measured(layer, r)));
    });
    addMember("Area", 0, 2, [=](Arguments& a) {
        auto [layer, r] = feature(a, 0);
        featureAt(layer, r);
        return longResult(model::FeatureArea(layer, r, measured(layer, r)));
    });

    // The stored box and ranges, never recomputed.
    using Field = double model::ShpFeature::*;
    const std::pair<const char*, Field> readers[] = {
        {"GetMaxX", &model::ShpFeature::Xmax}, {"GetMaxY", &model::ShpFeature::Ymax},
        {"GetMaxM", &model::ShpFeature::Mmax}, {"GetMaxZ", &model::ShpFeature::Zmax},
        {"GetMinX", &model::ShpFeature::Xmin}, {"GetMinY", &model::ShpFeature::Ymin},
        {"GetMinM", &model::ShpFeature::Mmin}, {"GetMinZ", &model::ShpFeature::Zmin},
    };
    // The init-capture copies the member pointer into the lambda, which is called after this local
    // array is gone.
    for (const auto& [name, field] : readers)
        addMember(name, 0, 2, [=, field = field](Arguments& a) {
            auto [layer, r] = feature(a, 0);
            return Variant::dbl(featureAt(layer, r).*field);
        });

    // Whole-feature moves: the offset from the stored extreme to the value, on one axis.
    struct Move {
        const char* name;
        Field extreme;
        int flag; // 1 X, 2 Y, 4 M, 8 Z
    };
    const Move moves[] = {
        {"MoveToMaxX", &model::ShpFeature::Xmax, 1}, {"MoveToMinX", &model::ShpFeature::Xmin, 1},
        {"MoveToMaxY", &model::ShpFeature::Ymax, 2}, {"MoveToMinY", &model::ShpFeature::Ymin, 2},
        {"MoveToMaxM", &model::ShpFeature::Mmax, 4}, {"MoveToMinM", &model::ShpFeature::Mmin, 4},
        {"MoveToMaxZ", &model::ShpFeature::Zmax, 8}, {"MoveToMinZ", &model::ShpFeature::Zmin, 8},
    };
    for (const Move& m : moves)
        addMember(m.name, 1, 3, [=](Arguments& a) {
            const double value = a.getDouble(0);
            auto [layer, r] = feature(a, 1);
            // With a stored Xmax of 100 and a value of 130 the offset is 30, and the whole feature
            // shifts by 30.
            const double d = value - featureAt(layer, r).*m.extreme;
            editing::MoveFeatureBy(layer, r, m.flag == 1 ? d : 0, m.flag == 2 ? d : 0, m.flag,
                                   m.flag == 4 ? d : 0, m.flag == 8 ? d : 0);
            return Variant();
        });

    addMember("AddVertex", 2, 7, [=](Arguments& a) {
        const double x = a.getDouble(0), y = a.getDouble(1), m = a.getDouble(2), z = a.getDouble(3);
        // Read as a Double and rounded half to even, so 1.5 and 2.5 both name part 2.
        const long part = static_cast<long>(platform::RoundHalfEven(a.getDouble(4)));
        auto [layer, r] = feature(a, 5);
        model::ShpFeature& f = featureAt(layer, r);
        // A point or multipoint feature keeps all its vertices in part 0, made on the first append.
        if (!(part == 0 && f.Parts.empty())) partAt(f, part);
        model::AppendVertex(layer, r, part, x, y, m, z);
        return Variant();
    });

    // Vertex readers: 0 for anything that names no value.
    enum Axis { X, Y, M, Z };
    const std::pair<const char*, Axis> vertexReaders[] = {
        {"GetVertexX", X}, {"GetVertexY", Y}, {"GetVertexM", M}, {"GetVertexZ", Z}};
    for (const auto& [name, axis] : vertexReaders)
        addMember(name, 1, 4, [=, axis = axis](Arguments& a) {
            // The vertex number comes first, then the part; both count from 0.
            const long seg = a.getLong(0), partNo = a.getLong(1);
            auto [layer, r] = feature(a, 2);
            // Uses CountedFeature directly, since featureAt would raise an error where these
            // readers answer 0.
            model::ShpFeature* f = model::CountedFeature(layer, r);
            if (!f || partNo < 0 || static_cast<std::size_t>(partNo) >= f->Parts.size() || seg < 0)
                return Variant::dbl(0);
            const model::ShpPart& p = f->Parts[static_cast<std::size_t>(partNo)];
            const auto s = static_cast<std::size_t>(seg);
            // M and Z lie in arrays of their own, whose length need not match Points, so each axis
            // is tested against its own array.
            switch (axis) {
            case X:
                return Variant::dbl(s < p.Points.size() ? p.Points[s].X : 0);
            case Y:
                return Variant::dbl(s < p.Points.size() ? p.Points[s].Y : 0);
            case M:
                return Variant::dbl(s < p.M.size() ? p.M[s] : 0);
            case Z:
                return Variant::dbl(s < p.Z.size() ? p.Z[s] : 0);
            }
            return Variant::dbl(0);
        });

    const std::pair<const char*, int> vertexMoves[] = {
        {"MoveToVertexX", 1}, {"MoveToVertexY", 2}, {"MoveToVertexM", 4}, {"MoveToVertexZ", 8}};
    for (const auto& [name, flag] : vertexMoves)
        addMember(name, 2, 5, [=, flag = flag](Arguments& a) {
            const double v = a.getDouble(0);
            const long seg = a.getLong(1), partNo = a.getLong(2);
            auto [layer, r] = feature(a, 3);
            const model::ShpPart& p = partAt(featureAt(layer, r), partNo);
            if (seg < 0 || static_cast<std::size_t>(seg) >= p.Points.size()) outOfRange();
            // Passes the target value itself, unlike the whole-feature moves, which pass an
            // offset.
            editing::MoveVertexTo(layer, r, partNo, seg, flag == 1 ? v : 0, flag == 2 ? v : 0, flag,
                                  flag == 4 ? v : 0, flag == 8 ? v : 0);
            return Variant();
        });

    // Spatial searches: relation 1 touches or crosses, 3 completely inside; every feature of the
    // other layer from StartToFeatNo on, selected or not.
    const std::pair<const char*, int> searches[] = {{"Intersect", 1}, {"Inside", 3}};
    for (const auto& [name, relation] : searches)
        addMember(name, 1, 4, [=, relation = relation](Arguments& a) {
            const long toLayer = a.getLong(0);
            const long start = a.getLong(1, 1);
            auto [layer, r] = feature(a, 2);
            featureAt(layer, r);
            // The searched layer has no default: 0 raises an error here instead of standing for
            // the current layer.
            if (!model::IsLayerSlot(toLayer) || toLayer < 1 || toLayer > model::LayerCount) outOfRange();
            return Variant::longValue(static_cast<std::int32_t>(
                analysis::FindFeatureByLocation(layer, toLayer, r, start, relation, true, 0)));
        });

    addMember("GetFieldValue", 1, 3, [=](Arguments& a) {
        const std::string name = platform::TrimBlanks(a.getString(0));
        auto [layer, r] = feature(a, 1);
        layerAt(layer);
        // A row outside the table leaves the buffer as it was: the field of the row read last.
        model::ReadDbfRecord(layer, r - 1);
        const int k = model::FindFieldIndex(layer, name);
        // Must follow the read, since the text comes from the record buffer. An unknown field name
        // gives an empty string, not an error.
        return Variant::string(k < 0 ? std::string() : model::GetDbfFieldText(layer, k));
    });

    addMember("Degrees", 1, 1, [](Arguments& a) { return Variant::integer(Degrees(a.getDouble(0))); });
    addMember("Minutes", 1, 1, [](Arguments& a) { return Variant::integer(Minutes(a.getDouble(0))); });
    addMember("Seconds", 1, 1, [](Arguments& a) { return Variant::dbl(Seconds(a.getDouble(0))); });
    addMember("EncryptStr", 1, 1, [](Arguments& a) {
        return Variant::string(model::HexEscapeScript(a.getString(0), true, true));
    });
}

} // namespace tables
