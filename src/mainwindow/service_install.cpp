#include "mainwindow/service_install.h"

#include "analysis/tool_window_flags.h"
#include "exchange/earth_backdrop.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/frmMap.h"
#include "model/layer_lifecycle.h"
#include "model/model_host.h"
#include "platform/controls/picture_box.h"
#include "platform/dialogs.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/printing.h"
#include "view/drawing_layer.h"
#include "view/drawing_objects.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/message_log_qt.h"
#include "view/view_model_host.h"

#include <algorithm>

namespace mainwindow {

namespace {

platform::MessageButtons buttonsOf(model::HostButtons b) {
    switch (b) {
    case model::HostButtons::YesNo:
        return platform::MessageButtons::YesNo;
    case model::HostButtons::YesNoCancel:
        return platform::MessageButtons::YesNoCancel;
    default:
        return platform::MessageButtons::Ok;
    }
}

model::HostAnswer answerOf(platform::MessageResult r) {
    switch (r) {
    case platform::MessageResult::Yes:
        return model::HostAnswer::Yes;
    case platform::MessageResult::No:
        return model::HostAnswer::No;
    case platform::MessageResult::Cancel:
        return model::HostAnswer::Cancel;
    default:
        return model::HostAnswer::Ok;
    }
}

// The view's model host, asking the user through the dialogs service and keeping the main
// window's per-layer windows with their layers.
class MainWindowModelHost final : public view::ViewModelHost, public model::LayerListMarks {
public:
    explicit MainWindowModelHost(frmMap& form) : form_(form) {}

    model::HostAnswer ask(const std::string& text, const std::string& title, model::HostButtons buttons,
                          model::HostAnswer) override {
        return answerOf(
            platform::dialogs().messageBox(text, title, buttonsOf(buttons), platform::MessageIcon::Question));
    }
    void layerRemoved(long layer) override {
        view::ViewModelHost::layerRemoved(layer);
        followWindowReferences([layer](long ref) { return model::RemovedLayerReference(ref, layer); });
        form_.layerWindowsRemoved(layer);
    }
    void layersClosed() override {
        view::ViewModelHost::layersClosed();
        followWindowReferences([](long) { return 0L; });
    }
    // The layer list shows the marks and legends the model asks for.
    void MarkLayerModified(long layer) override { view::MarkLayerModified(layer); }
    void DrawLayerLegendIcons(long layer) override { view::DrawLayerLegendIcon(layer); }
    void remapLayerReferences(const std::function<long(long)>& remap) override {
        view::ViewModelHost::remapLayerReferences(remap);
        followWindowReferences(remap);
        form_.layerWindowsMoved(remap);
    }

private:
    // The layer numbers the main window's own tools keep besides the map state.
    static void followWindowReferences(const std::function<long(long)>& remap) {
        // A part or feature drag never outlives a change of slots; its copy names a slot.
        DropFeatureForDrag();
        long& identified = analysis::IdentifyLink.Layer;
        if (identified != 0) identified = std::max(0L, remap(identified));
    }

    frmMap& form_;
};

// DrawPicture is LoadPic(0); the canvas EditPic shows it.
class MainWindowPictures final : public view::MapPictures {
public:
    explicit MainWindowPictures(frmMap& form) : form_(form) {}

    void ClearDrawPicture() override {
        form_.LoadPic[0]->setAutoRedraw(true);
        form_.LoadPic[0]->Cls();
    }
    void ShowDrawPicture() override { form_.EditPic->setPicture(form_.LoadPic[0]->image()); }
    void SetDrawPictureSize(long width, long height) override {
        form_.LoadPic[0]->resize(static_cast<int>(width), static_cast<int>(height));
    }
    long EditPicWidth() override { return form_.EditPic->ScaleWidth(); }
    long EditPicHeight() override { return form_.EditPic->ScaleHeight(); }
    double PrinterWidthTwips() override { return platform::printing().pageWidthTwips(); }
    double PrinterHeightTwips() override { return platform::printing().pageHeightTwips(); }
    // The boxes keep their DCs; only the map they show goes.
    void ReleasePictures() override {
        form_.EditPic->setPicture(QImage());
        form_.LoadPic[0]->setPicture(QImage());
    }
    void SetEditPicAutoRedraw(bool on) override { form_.EditPic->setAutoRedraw(on); }
    void EditPicCls() override { form_.EditPic->Cls(); }
    platform::HDC EditPicHdc() override { return form_.EditPic->hDC(); }
    platform::HDC DrawPicHdc() override { return form_.LoadPic[0]->hDC(); }

private:
    frmMap& form_;
};

class Installed final : public InstalledServices {
public:
    explicit Installed(frmMap& form) : host_(form), pictures_(form), logView_(form.CommandBar) {
        view::MapViewState.MainForm = &form;
        view::SetLayerListControls(form.LayerList, form.pic16);
        model::InstallModelHostRoles(&host_);
        view::InstallDrawingPass();
        view::setMapPictures(&pictures_);
        // The synchronised map draws Google Earth's picture under the layers.
        view::setMapBackdrop(&backdrop_);
        // The text box shows the log as it stands.
        logView_.appendText(view::MessageLogText());
        view::SetMessageLogView(&logView_);
    }
    ~Installed() override {
        view::SetMessageLogView(nullptr);
        view::setMapBackdrop(nullptr);
        view::setMapPictures(nullptr);
        view::setMapRedraw(nullptr);
        model::ClearModelHost();
        view::SetLayerListControls(nullptr, nullptr);
        view::MapViewState.MainForm = &view::defaultMainForm();
    }

private:
    MainWindowModelHost host_;
    MainWindowPictures pictures_;
    exchange::GoogleEarthBackdrop backdrop_;
    view::CommandBarLogView logView_;
};

} // namespace

std::unique_ptr<InstalledServices> InstallMainWindowServices(frmMap& form) {
    return std::make_unique<Installed>(form);
}

void ReleaseDrawingObjects() {
    // Layer pictures, the map pictures, the style cache and the canvas picture: every holder of a
    // drawing object lets go here, before the layers and the window go.
    view::ClearPicturesAndDrawingObjects();
}

} // namespace mainwindow
