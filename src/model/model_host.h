#pragma once
// What the Qt-free model asks of the layers above it, as small role interfaces. Each role lives in
// its own platform::ServiceSlot with a do-nothing fallback (log lines dropped, questions answered
// with their default, pictures refused), is reached through its accessor and installed through its
// setter (nullptr restores the fallback; the setter returns the previous one). The view installs the
// program's implementation of every role at start-up (view::InstallViewModelHost), tests install
// recorders. A later subsystem adds its call to the role it belongs to, or a new small role here,
// rather than inventing a second seam.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace model {

class ComboList;

// ---- Messages and questions ----

// Answers of a question, in the message-box sense.
enum class HostAnswer { Ok, Cancel, Yes, No };
// Buttons of a question.
enum class HostButtons { Ok, YesNo, YesNoCancel };

class UserMessages {
public:
    virtual ~UserMessages() = default;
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
};
UserMessages& userMessages();
UserMessages* setUserMessages(UserMessages* service);

// Shorthands that model code uses.
inline void LogMessage(const std::string& message) {
    userMessages().logMessage(message);
}
inline void YieldToEvents() {
    userMessages().doEvents();
}

// ---- Layer-list marks ----

class LayerListMarks {
public:
    virtual ~LayerListMarks() = default;
    // The layer's list item shows the layer's modified marks anew (shapes or table changed or saved).
    virtual void MarkLayerModified(long layer) { (void)layer; }
    // The list redraws its legend icons; layer is the one whose change asks for it.
    virtual void DrawLayerLegendIcons(long layer) { (void)layer; }
};
LayerListMarks& layerListMarks();
LayerListMarks* setLayerListMarks(LayerListMarks* service);

// ---- Image pictures ----

class ImagePictures {
public:
    virtual ~ImagePictures() = default;
    // True once the image codecs for "tif" and "png" are started (GdipStarted).
    virtual bool imageCodecsStarted() { return false; }
    // Loads the picture of an image layer's file into the layer's image part with its bitmap
    // description (BitmapInfo); false when it could not be read. Without an image module nothing
    // loads.
    virtual bool loadLayerPicture(long layer, const std::string& path) {
        (void)layer, (void)path;
        return false;
    }
    // The size of the layer's picture in HIMETRIC units, as a picture object reports it.
    virtual double pictureHimetricWidth(long layer) {
        (void)layer;
        return 0;
    }
    virtual double pictureHimetricHeight(long layer) {
        (void)layer;
        return 0;
    }
    // Writes a changed picture back to path; returns whether the file was written; without an
    // image module nothing is, and the save has failed.
    virtual bool saveImageLayerPicture(long layer, const std::string& path) {
        (void)layer, (void)path;
        return false;
    }
    // Why the picture file at path cannot take a changed picture without losing what it holds (its
    // sample depth, colour table, transparency or GeoTIFF tags), or "" when it can.
    virtual std::string pictureFileRefusesChange(const std::string& path) {
        (void)path;
        return "no image module can write it";
    }
};
ImagePictures& imagePictures();
ImagePictures* setImagePictures(ImagePictures* service);

// ---- Map-state hooks ----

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

class MapStateHooks {
public:
    virtual ~MapStateHooks() = default;
    // True while the map is drawn on the screen (not into an image or onto the printer page); the
    // busy protocol blocks table windows only then.
    virtual bool outputIsScreen() { return true; }
    // The map state's MapProjectionSettings, read and written (the project file, and the map unit
    // switched to metres by the first projected layer).
    virtual MapProjectionBytes mapProjectionSettings() { return StartMapProjection; }
    virtual void setMapProjectionSettings(const MapProjectionBytes& settings) { (void)settings; }
    // The picture size and map window that SaveProject records.
    virtual ProjectMapWindow projectMapWindow() { return {}; }
    // Vertices were inserted (shift +1) or deleted (shift -1) at index in a part; the vertex being
    // edited on the map must keep its point (see ApplyEditVertexShift in extents.h).
    virtual void shiftEditVertexIndex(long layer, long feature, long part, long index, int shift) {
        (void)layer, (void)feature, (void)part, (void)index, (void)shift;
    }
    // The undo steps that name the layer no longer apply: it was (re)read from its files, or it is
    // about to be removed (its Path still in place).
    virtual void dropLayerUndoSteps(long layer) { (void)layer; }
    // A run that records no undo step of its own rewrote these features of the layer: the steps that
    // name them were recorded on geometry that is gone, and replayed they would mix the two.
    virtual void dropFeatureUndoSteps(long layer, const std::vector<long>& features) {
        (void)layer, (void)features;
    }
    // The layer was removed: the map's edit and create targets that named it are cleared.
    virtual void layerRemoved(long layer) { (void)layer; }
    // The layers were reordered: every layer reference of the map state becomes remap(reference).
    virtual void remapLayerReferences(const std::function<long(long)>& remap) { (void)remap; }
    // Every layer was closed: the map's edit target names nothing any more.
    virtual void layersClosed() {}
};
MapStateHooks& mapStateHooks();
MapStateHooks* setMapStateHooks(MapStateHooks* service);

// The one call of every run or edit that changes features without recording an undo step of its
// own (layer divides, Combine Parts, the move, rotate and scale windows, conversions, snapping, a
// command typed or run from a file): the history forgets the steps of the features it changed.
inline void FeaturesRewrittenOutsideHistory(long layer, const std::vector<long>& features) {
    if (!features.empty()) mapStateHooks().dropFeatureUndoSteps(layer, features);
}

// ---- Windows ----

class WindowHooks {
public:
    virtual ~WindowHooks() = default;
    // Disables (block) or re-enables the panels of the layer's attribute-table window, and of the
    // Edit Feature window when it shows that layer, while a long function runs on the layer.
    virtual void blockTable(long layer, bool block) { (void)layer, (void)block; }
    // The projection list (MapProjCmb) of the coordinate-system editor while it is open, for the .prj
    // reader to refill; nullptr while the editor does not exist or is closed.
    virtual ComboList* datumProjectionCombo() { return nullptr; }
    // The main window's Save Project, which asks for a file name (a project without a path).
    virtual void saveProjectAs() {}
    // The image menu's Rectify and UnRectify checks follow the layer's rectified state.
    virtual void updateRectifyMenus(long layer) { (void)layer; }
};
WindowHooks& windowHooks();
WindowHooks* setWindowHooks(WindowHooks* service);

// Installs host in the slot of every role it implements (nullptr for host: nothing happens).
template <typename Host> void InstallModelHostRoles(Host* host) {
    if (!host) return;
    if constexpr (std::is_base_of_v<UserMessages, Host>) setUserMessages(host);
    if constexpr (std::is_base_of_v<LayerListMarks, Host>) setLayerListMarks(host);
    if constexpr (std::is_base_of_v<ImagePictures, Host>) setImagePictures(host);
    if constexpr (std::is_base_of_v<MapStateHooks, Host>) setMapStateHooks(host);
    if constexpr (std::is_base_of_v<WindowHooks, Host>) setWindowHooks(host);
}
// Restores the fallback of every role (tests call it in SetUp and TearDown).
void ClearModelHost();

} // namespace model
