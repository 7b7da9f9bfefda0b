#pragma once
// The model host of the running program on the view side: model code's log lines go to the message
// log, the busy protocol's table blocking to the main window, the vertex-index shifts of the edit
// primitives to the vertex being edited on the map, the layer lifecycle's and project file's needs
// of the map state (coordinate settings, picture and window, undo steps and layer references) to
// MapViewState, the rectify menu checks to the main window, and the picture of an image layer to the image
// module. It serves every role of the model
// host.
#include "model/model_host.h"

namespace view {

class ViewModelHost : public model::UserMessages,
                      public model::ImagePictures,
                      public model::MapStateHooks,
                      public model::WindowHooks {
public:
    void logMessage(const std::string& message) override;
    bool outputIsScreen() override;
    void blockTable(long layer, bool block) override;
    void shiftEditVertexIndex(long layer, long feature, long part, long index, int shift) override;
    model::MapProjectionBytes mapProjectionSettings() override;
    void setMapProjectionSettings(const model::MapProjectionBytes& settings) override;
    model::ProjectMapWindow projectMapWindow() override;
    bool imageCodecsStarted() override;
    void dropLayerUndoSteps(long layer) override;
    void dropFeatureUndoSteps(long layer, const std::vector<long>& features) override;
    void layerRemoved(long layer) override;
    void remapLayerReferences(const std::function<long(long)>& remap) override;
    void layersClosed() override;
    void saveProjectAs() override;
    model::ComboList* datumProjectionCombo() override;
    void updateRectifyMenus(long layer) override;
    bool loadLayerPicture(long layer, const std::string& path) override;
    double pictureHimetricWidth(long layer) override;
    double pictureHimetricHeight(long layer) override;
    bool saveImageLayerPicture(long layer, const std::string& path) override;
    std::string pictureFileRefusesChange(const std::string& path) override;
};

// The projection list of the coordinate-system editor while it is open (the editor sets it at its
// load and clears it at its unload); the .prj reader refills it through datumProjectionCombo().
void setDatumProjectionCombo(model::ComboList* combo);

// Installs one ViewModelHost in the slot of every role it serves; returns it. The layer-list marks
// stay with the main window's layer list.
ViewModelHost& InstallViewModelHost();

} // namespace view
