#pragma once
// The seam through which Qt-free model code reaches the rest of the program: it logs a message,
// yields, asks a question, and tells the view that a layer's list item or legend needs refreshing.
// The default host does nothing (logging is dropped, questions answer their default); the
// application installs the message log and the main window's services, tests install a recorder.
// Later subsystems add their hooks here as virtual functions with a do-nothing default, rather than
// inventing a second seam.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace model {

class ComboList;

// Answers of a question, in the message-box sense.
enum class HostAnswer { Ok, Cancel, Yes, No };
// Buttons of a question.
enum class HostButtons { Ok, YesNo, YesNoCancel };

// The map's coordinate settings as the project file carries them (MapProjectionSettings): map unit
// (0 decimal degrees, 1 metres), coordinate system, UTM zone and hemisphere of the map, then the
// same four for the measuring projection.
using MapProjectionBytes = std::array<std::uint8_t, 8>;
// The start values of MapProjectionSettings.
inline constexpr MapProjectionBytes StartMapProjection{0, 0, 1, 0, 1, 23, 1, 0};

// The picture size (pixels) and the map window (map units) that a project records.
struct ProjectMapWindow {
    std::int32_t PixelsWide = 0;
    std::int32_t PixelsHigh = 0;
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

class ModelHost {
public:
    virtual ~ModelHost() = default;

    // One message for the message log (the log adds its own line end and prompt).
    virtual void logMessage(const std::string& message) { (void)message; }
    // The yield of long operations; the default forwards to platform::DoEvents().
    virtual void doEvents();
    // A question to the user; the default answers defaultAnswer without asking.
    virtual HostAnswer ask(const std::string& text, const std::string& title, HostButtons buttons,
                           HostAnswer defaultAnswer) {
        (void)text, (void)title, (void)buttons;
        return defaultAnswer;
    }
    // The layer's list item (name, marks, colour) or its legend icon must be redrawn.
    virtual void refreshLayerItem(long layer) { (void)layer; }
    virtual void refreshLayerLegend(long layer) { (void)layer; }
    // True while the map is drawn on the screen (not into an image or onto the printer page); the
    // busy protocol blocks table windows only then.
    virtual bool outputIsScreen() { return true; }
    // Disables (block) or re-enables the panels of the layer's attribute-table window, and of the
    // Edit Feature window when it shows that layer, while a long function runs on the layer.
    virtual void blockTable(long layer, bool block) { (void)layer, (void)block; }
    // An image layer's footprint (feature slot 0) and layer box must be rebuilt from the image's
    // placement.
    virtual void updateImageFootprint(long layer) { (void)layer; }
    // Vertices were inserted (shift +1) or deleted (shift -1) at index in a part; the vertex being
    // edited on the map must keep its point (see ApplyEditVertexShift in extents.h).
    virtual void shiftEditVertexIndex(long layer, long feature, long part, long index, int shift) {
        (void)layer, (void)feature, (void)part, (void)index, (void)shift;
    }
    // The projection list (MapProjCmb) of the coordinate-system editor while it is open, for the .prj
    // reader to refill; nullptr while the editor does not exist or is closed.
    virtual ComboList* datumProjectionCombo() { return nullptr; }
    // An image layer's control-point row changed: vertex `vertex` of part `part` of feature `feature`
    // (its footprint corner) moves to (x, y) for the axes of axisFlags (3 = X and Y).
    virtual void moveImageCorner(long layer, long feature, long part, long vertex, double x, double y,
                                 int axisFlags) {
        (void)layer, (void)feature, (void)part, (void)vertex, (void)x, (void)y, (void)axisFlags;
    }
    // The undo steps that name the layer no longer apply: it was (re)read from its files, or it is
    // about to be removed (its Path still in place).
    virtual void dropLayerUndoSteps(long layer) { (void)layer; }

    // ---- Layer lifecycle and project file ----
    // The map state's MapProjectionSettings, read and written (the project file, and the map unit
    // switched to metres by the first projected layer).
    virtual MapProjectionBytes mapProjectionSettings() { return StartMapProjection; }
    virtual void setMapProjectionSettings(const MapProjectionBytes& settings) { (void)settings; }
    // The picture size and map window that SaveProject records.
    virtual ProjectMapWindow projectMapWindow() { return {}; }
    // True once the image codecs for "tif" and "png" are started (GdipStarted).
    virtual bool imageCodecsStarted() { return false; }
    // Image layers: loads the picture of path into the layer's image part and places it; returns the
    // image module's result (0 success, non-zero failure). Without an image module nothing loads.
    virtual int loadImagePicture(long layer, const std::string& path) {
        (void)layer, (void)path;
        return 1;
    }
    // Writes a changed picture back to path; writes the layer's world file to path.
    virtual void saveImageLayerPicture(long layer, const std::string& path) { (void)layer, (void)path; }
    virtual void saveImageWorldFile(long layer, const std::string& path) { (void)layer, (void)path; }
    // The layer was removed: the map's edit and create targets that named it are cleared.
    virtual void layerRemoved(long layer) { (void)layer; }
    // The layers were reordered: every layer reference of the map state becomes remap(reference).
    virtual void remapLayerReferences(const std::function<long(long)>& remap) { (void)remap; }
    // Every layer was closed: the map's edit target names nothing any more.
    virtual void layersClosed() {}
    // The main window's Save Project, which asks for a file name (a project without a path).
    virtual void saveProjectAs() {}
};

// The installed host (never null: a do-nothing host until one is installed).
ModelHost& modelHost();
// Installs host (nullptr restores the do-nothing host); returns the previous one. The host is not owned.
ModelHost* setModelHost(ModelHost* host);

// Shorthands that model code uses.
inline void LogMessage(const std::string& message) {
    modelHost().logMessage(message);
}
inline void YieldToEvents() {
    modelHost().doEvents();
}

} // namespace model
