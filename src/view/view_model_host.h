#pragma once
// The model host of the running program on the view side: model code's log lines go to the message
// log, the busy protocol's table blocking to the main window, the vertex-index shifts of the edit
// primitives to the vertex being edited on the map, the layer lifecycle's and project file's needs
// of the map state (coordinate settings, picture and window, undo steps and layer references) to
// MapViewState, and the image-layer hooks to the image module. It serves every role of the model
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
    void layerRemoved(long layer) override;
    void remapLayerReferences(const std::function<long(long)>& remap) override;
    void layersClosed() override;
    void saveProjectAs() override;
    void updateImageFootprint(long layer) override;
    void moveImageCorner(long layer, long feature, long part, long vertex, double x, double y,
                         int axisFlags) override;
    int loadImagePicture(long layer, const std::string& path) override;
    bool saveImageLayerPicture(long layer, const std::string& path) override;
    bool saveImageWorldFile(long layer, const std::string& path) override;
};

// Installs one ViewModelHost in the slot of every role it serves; returns it. The layer-list marks
// stay with the main window's layer list.
ViewModelHost& InstallViewModelHost();

} // namespace view
