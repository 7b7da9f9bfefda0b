#pragma once
// Everything about one layer: name and file, selection and mark bits, symbology, the busy and stop
// words, and the nested shape, table, network and image parts.
//
// A default-constructed LayerRecord is the empty record: every string and array empty, every
// number 0, every flag false. The defaults a new layer receives are set by InitLayerDefaults
// (layer_table.h). The record is a plain value; reordering the layer table copies records whole.
//
// Every colour is kept twice: as a Long colour (red + 256 * green + 65536 * blue) used for drawing,
// and as an RgbTriplet saved in the project file. Only the setter pairs of layer_table.h write
// them, so both copies stay in step.
#include "model/layer_parts.h"
#include "model/project_origin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace model {

struct RgbTriplet {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend bool operator==(const RgbTriplet&, const RgbTriplet&) = default;
};

// A box of four single-precision values (as the project file carries it).
struct SingleBox {
    float XMin = 0;
    float YMin = 0;
    float XMax = 0;
    float YMax = 0;
};

class ContentWitness;
class HeldFolder;

// One file of a layer's set as it was found: a save compares it with what is there now.
struct FileStamp {
    std::string path; // the file itself (a link's target)
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    // The status-change time, which every write moves and no program sets back, nor does a chmod.
    std::int64_t ctimeNs = 0;
    // The file's content as it was stamped, for when only ctimeNs moved (set_stamps.h).
    std::shared_ptr<const ContentWitness> witness;
    // The same file with the same size and modification time (status-change time and witness apart).
    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.path == b.path && a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
               a.size == b.size && a.mtimeNs == b.mtimeNs;
    }
};

// LoadState values.
inline constexpr int LayerNotLoaded = 0;
inline constexpr int LayerShapeLoaded = 1; // shape layer with its table open
inline constexpr int LayerImageLoaded = 2;

struct LayerRecord {
    std::string Name;    // shown in the layer list: the file name with extension when added
    std::string Path;    // full path of the .shp, the image, or a temporary layer's .tmp shape file
    long SavedCount = 0; // feature count at the last open or save; sizes the project's selection bytes
    std::vector<std::uint8_t> SelBits;  // selection bits (selection_bits.h)
    std::vector<std::uint8_t> MarkBits; // mark bits, same form
    int LoadState = LayerNotLoaded;
    bool Visible = false;
    int ScaleMode = 0; // 0 every scale, 1 only between MinScale and MaxScale
    double MinScale = 0;
    double MaxScale = 0;
    bool ShowVertices = false;
    int VertexSize = 0; // pixels

    // Value classes 0..ClassLast.
    std::vector<long> ClassPenColor;
    std::vector<long> ClassFillColor;
    std::vector<int> ClassDrawMode; // raster operation, 13 = copy pen
    std::vector<int> ClassPenStyle; // 0 solid .. 5 invisible
    std::vector<int> ClassPenWidth;
    std::vector<int> ClassFillStyle;
    long ClassField = 0; // 0 = none: every feature in class 0
    long ClassLast = 0;
    std::vector<std::string> ClassValue;

    bool Selectable = false;
    long SelPenColor = 0;
    long SelFillColor = 0;
    int SelDrawMode = 0;
    int SelPenStyle = 0;
    int SelPenWidth = 0;
    int SelFillStyle = 0;

    bool Editable = false;
    long EditPenColor = 0;
    long EditFillColor = 0;
    int EditDrawMode = 0;
    int EditPenStyle = 0;
    int EditPenWidth = 0;
    int EditVertexWidth = 0;
    int EditFillStyle = 0;

    bool ShowLabels = false;
    long LabelField = 0;
    std::string LabelFontName;
    bool LabelBold = false;
    bool LabelItalic = false;
    int LabelSize = 0; // points
    bool LabelForceSize = false;
    bool LabelScaleWithMap = false;
    double LabelRefScale = 0;
    long LabelColor = 0;
    int LabelScaleMode = 0; // 0 every scale, 1 only between LabelMinScale and LabelMaxScale
    double LabelMinScale = 0;
    double LabelMaxScale = 0;

    bool UseNetFactor = false;
    long NetFactorField = 0;
    long NetPenColor = 0;
    long NetFillColor = 0;
    int NetDrawMode = 0;
    int NetPenStyle = 0;
    int NetPenWidth = 0;
    int NetFillStyle = 0;

    bool HyperlinkOn = false;
    long HyperlinkField = 0;
    int HyperlinkMode = 0; // 0 the shell's default program, 1 HyperlinkProgram
    std::string HyperlinkProgram;

    bool Show3D = false;
    long FixedHeight = 0;
    long HeightField = 0;
    int HeightSource = 0;
    int HeightScaleMode = 0;
    double HeightScaleMin = 0; // not saved
    double HeightScaleMax = 0; // not saved
    SingleBox SavedExtent;     // as read from the project file; used by nothing else

    int ScriptPeriod = 0;  // minutes; 0 never
    int ScriptPalette = 0; // not saved
    std::string RecordScript;
    std::string StartScriptUrl;
    std::string StartScriptText;
    ProjectOrigin Origin; // what a project file chose to run (project_origin.h); not saved
    // The .prj a conversion left the features owing (prj_writer.h), written beside the shapes by the
    // layer's next save; empty when the files' own .prj describes them. Not saved.
    std::string PendingPrj;
    // What the layer's files were when it was opened or last saved (set_stamps.h). Not saved.
    std::vector<FileStamp> LoadedFiles;
    // The folder of the layer's files as its open found it, held by a descriptor (held_folder.h): its
    // saves work in that folder, whatever its name leads to by then. Not saved.
    std::shared_ptr<const HeldFolder> Folder;

    // Triplet copies of the Long colours.
    std::vector<RgbTriplet> ClassPenRgb;
    std::vector<RgbTriplet> ClassFillRgb;
    RgbTriplet SelPenRgb;
    RgbTriplet SelFillRgb;
    RgbTriplet LabelRgb;
    RgbTriplet NetPenRgb;
    RgbTriplet NetFillRgb;
    RgbTriplet EditPenRgb;
    RgbTriplet EditFillRgb;

    int LastPropTab = 0;    // last tab of the layer properties window
    bool PropMulti = false; // apply-to-selected-layers flag last given to the properties window

    // Busy and stop words (busy_stop.h).
    std::string BusyFunction;
    bool Busy = false;
    bool StopRequest = false;

    bool TableWindowOpen = false;
    bool PropWindowOpen = false;

    TableEditStep EditHistory;
    LayerShpState Shape;
    LayerDbfState Table;
    LayerNetState Net;
    LayerImageState Image;
};

} // namespace model
