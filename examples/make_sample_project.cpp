// Writes the sample project: the countries and their capitals opened in the main window, coloured,
// and saved with the program's own project writer beside the layers (which are then stored by file
// name). Usage: make_sample_project <examples folder>; run offscreen (QT_QPA_PLATFORM=offscreen).
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "model/project_file.h"
#include "platform/gdi/gdi.h"
#include "view/layer_list.h"
#include "view/map_view_state.h"
#include "view/screen_metrics.h"

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_project <examples folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The project records the picture size; a 1920 x 1080 screen at 96 dpi gives a full-screen map.
    view::FixedScreenMetrics screen{96, 96, 1920, 1080};
    view::setScreenMetrics(&screen);
    const std::string folder = std::filesystem::absolute(argv[1]).lexically_normal().generic_string();
    int status = 0;
    {
        mainwindow::frmMap window;
        window.Form_Load();
        // Capitals first: item 1 is drawn on top.
        window.AddShape(folder + "/capitals.shp", false);
        window.AddShape(folder + "/countries.shp", false);
        if (model::LayerCount != 2) {
            std::fprintf(stderr, "the layers in %s did not load\n", folder.c_str());
            status = 1;
        } else {
            model::SetLyrClassForeColor(1, platform::RGB(128, 0, 0), 0);
            model::SetLyrClassFillColor(1, platform::RGB(220, 30, 30), 0);
            model::LayerTable[1].ClassPenWidth.at(0) = 6;
            model::SetLyrClassForeColor(2, platform::RGB(90, 90, 90), 0);
            model::SetLyrClassFillColor(2, platform::RGB(200, 225, 180), 0);
            model::LayerTable[2].ClassFillStyle.at(0) = 0;
            view::DrawLayerLegendIcons();
            model::SaveProject(folder + "/sample.qvx");
            if (model::LayerLoadResult != 0) status = 1;
        }
        bool cancel = false;
        window.Form_Unload(cancel);
    }
    view::setScreenMetrics(nullptr);
    return status;
}
