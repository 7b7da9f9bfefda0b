#pragma once
// What the main window installs into the view and the model while it exists, in one place: itself
// as MapViewState.MainForm, the model host (the view's, with the window's questions and its
// per-layer windows following layer moves), the drawing pass, the map pictures on LoadPic(0) and
// EditPic, the device context of the drawing picture, and the message log's view on CommandBar.
#include <memory>

namespace mainwindow {

class frmMap;

class InstalledServices {
public:
    virtual ~InstalledServices() = default;
};

// Installs everything; the returned object uninstalls it again when destroyed.
std::unique_ptr<InstalledServices> InstallMainWindowServices(frmMap& form);

// The last place of the map's drawing objects and pictures before the window or project goes.
void ReleaseDrawingObjects();

} // namespace mainwindow
