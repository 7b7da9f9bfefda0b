/*
 * Passes requests from model code on to the view: the methods hand their arguments to view
 * functions or the main window, or copy values out of and into MapViewState. Control enters
 * through the model's role interfaces, so InstallViewModelHost has to run before model code can
 * reach this object. Apart from the borrowed combo pointer nothing is stored here.
 */
#include "view/view_model_host.h"

#include "model/extents.h"
#include "model/image_placement.h"
#include "model/layer_lifecycle.h"
#include "view/image_codecs.h"
#include "view/image_file_depth.h"
#include "view/image_layers.h"
#include "view/layer_slot_references.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/undo_store.h"

namespace view {

void ViewModelHost::logMessage(const std::string& message) {
    LogMessage(message);
}

bool ViewModelHost::outputIsScreen() {
    return OutputIsScreen();
}

void ViewModelHost::blockTable(long layer, bool block) {
    if (block)
        MainForm().BlkTable(layer);
    else
        MainForm().UnBlkTable(layer);
}

void ViewModelHost::shiftEditVertexIndex(long layer, long feature, long part, long index, int shift) {
    // The vertex being edited is the first entry of the Edit menu's hit sets.
    PickHit& entry = MapViewState.EditVertexState[0][0];
    // Vertex is a 32-bit field, so the shift works on a long copy that is narrowed and stored
    // back; without the store the entry would keep naming the old vertex.
    long vertex = entry.Vertex;
    model::ApplyEditVertexShift(entry.Kind == 1, entry.Layer, entry.Feature, entry.Part, vertex, layer,
                                feature, part, index, shift);
    entry.Vertex = static_cast<std::int32_t>(vertex);
}

model::MapProjectionBytes ViewModelHost::mapProjectionSettings() {
    const MapProjectionSettingsRecord& m = MapViewState.MapProjectionSettings;
    return {m.MapUnit,     m.MapCrs,     m.MapZone,     m.MapHemisphere,
            m.MeasureUnit, m.MeasureCrs, m.MeasureZone, m.MeasureHemisphere};
}

void ViewModelHost::setMapProjectionSettings(const model::MapProjectionBytes& b) {
    // Filled by position: the four map values come first, then the four measuring values, the
    // order in which mapProjectionSettings() hands them out. A change to one order has to be made
    // in both.
    MapViewState.MapProjectionSettings = {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
}

model::ProjectMapWindow ViewModelHost::projectMapWindow() {
    model::ProjectMapWindow w;
    w.PixelsWide = MapViewState.MapPixelSize.PixelsWide;
    w.PixelsHigh = MapViewState.MapPixelSize.PixelsHigh;
    w.Left = MapViewState.MapWindowExtent.Left;
    w.Top = MapViewState.MapWindowExtent.Top;
    w.Right = MapViewState.MapWindowExtent.Right;
    w.Bottom = MapViewState.MapWindowExtent.Bottom;
    return w;
}

bool ViewModelHost::imageCodecsStarted() {
    return GdipStarted;
}

void ViewModelHost::dropLayerUndoSteps(long layer) {
    DropLayerUndoSteps(layer);
}

void ViewModelHost::dropFeatureUndoSteps(long layer, const std::vector<long>& features) {
    DropFeatureUndoSteps(layer, features);
}

void ViewModelHost::layerRemoved(long layer) {
    // The layers after it moved down one slot.
    FollowLayerSlots([layer](long ref) { return model::RemovedLayerReference(ref, layer); });
}

void ViewModelHost::remapLayerReferences(const std::function<long(long)>& remap) {
    FollowLayerSlots(remap);
}

// Layer slots count from 1, so mapping every reference to 0 leaves none that names a layer.
void ViewModelHost::layersClosed() {
    FollowLayerSlots([](long) { return 0L; });
}

namespace {
// Borrowed, not owned: null until a combo is set, and it has to be reset before that combo is
// destroyed.
model::ComboList* datumCombo = nullptr;
} // namespace

void setDatumProjectionCombo(model::ComboList* combo) {
    datumCombo = combo;
}

model::ComboList* ViewModelHost::datumProjectionCombo() {
    return datumCombo;
}

void ViewModelHost::saveProjectAs() {
    MainForm().mnuSave_Click();
}

void ViewModelHost::updateRectifyMenus(long layer) {
    UpdateRectifyMenus(layer);
}

bool ViewModelHost::loadLayerPicture(long layer, const std::string& path) {
    return LoadLayerPicture(layer, path);
}

double ViewModelHost::pictureHimetricWidth(long layer) {
    return PictureHimetricWidth(layer);
}

double ViewModelHost::pictureHimetricHeight(long layer) {
    return PictureHimetricHeight(layer);
}

bool ViewModelHost::saveImageLayerPicture(long layer, const std::string& path) {
    SaveImageLayerPicture(layer, path);
    // The outcome is read from the model's shared status, where 0 means success, so nothing may
    // come between the save and this test.
    return model::ImageIOOk == 0;
}

std::string ViewModelHost::pictureFileRefusesChange(const std::string& path) {
    return PictureFileRefusesChange(path);
}

// The host is a function-local static: built at the first call, it outlives the role slots' use of
// its address, and a repeated call installs the same object again.
ViewModelHost& InstallViewModelHost() {
    static ViewModelHost host;
    model::InstallModelHostRoles(&host);
    return host;
}

} // namespace view
