#pragma once
// What the surface windows (Build Tin, Contour, 2D to 3D, Area and Volume) share on top of the
// tool-window frame: the surface method options in SurfOptionFrame (the chosen one in bold type),
// the height-source list refilled for a height layer, the Browse dialog for a new shapefile, the
// Terminate question, and the surface engine's view of the window (its progress panel and sorter).
// A close during the window's own run also sets SurfaceStop; an idle window stops nothing.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/named_control.h"
#include "platform/controls/widget_classes.h"
#include "terrain/surface_state.h"

#include <QString>

#include <array>
#include <functional>
#include <string>

class QCloseEvent;
class QGridLayout;

namespace terrain {

// The surface windows name their controls and read their boxes through the shared helpers.
using platform::named;
using platform::trimmedText;

class SurfaceToolWindow : public analysis::ToolWindowFrame {
public:
    SurfaceToolWindow(QWidget* owner, bool& openFlag, std::string titleWord);

    // The given-named controls of every surface window: the height layer's frame, the frame below
    // the options, and the height source list of the height layer.
    QFrame* frmLayerFrame = nullptr;
    QFrame* toLayerFrame = nullptr;
    QComboBox* HeightField = nullptr;
    QGroupBox* SurfOptionFrame = nullptr;
    std::array<QRadioButton*, 4> SurfOption{}; // 1..the methods offered

    // A new height source: the enabling rule again.
    void HeightField_Click();
    // Chooses method index: its caption in bold type, the others plain.
    void SurfOption_Click(int index);
    // The SurfaceMethod of the chosen option (1 Delaunay, 2 matrix, 3 the layer's own triangles).
    int chosenMethod() const { return method_; }
    // What the engine drives: the progress panel and the sorter.
    SurfaceForm& surfaceForm() { return form_; }

protected:
    // A framed panel on the window that holds a group of rows.
    QFrame* makePanel(const char* name);
    // The method options 1..count; the third one's caption as thirdCaption.
    void makeSurfOptions(int count, const char* thirdCaption = nullptr);
    // Refills heightField for layer (0: "None" only): "Shape Z Value" for the Z types, else "None",
    // then every field of its table, whatever its type. Item data -1 "None", 0 the shape's Z, k
    // field k. Item 0 is selected without running its click.
    void fillHeightField(QComboBox* heightField, long layer);
    // The height source chosen in heightField is usable (not "None").
    static bool heightChosen(const QComboBox* heightField);
    // The item data of the chosen height source (-1 "None", 0 the shape's Z, k field k).
    static long heightSource(const QComboBox* heightField);
    // The action button's run: refused with canceledNotice while a surface run is on; otherwise the
    // frame's run (a busy layer refused, the window locked meanwhile) with SurfaceStop cleared.
    void runSurface(const char* canceledNotice, const std::function<void()>& run);
    // Terminate: while a run is on, the question about askLayer; a yes stops askLayer, alsoStop (when
    // it is a layer) and the surface engine.
    void terminateSurfaceRun(long askLayer, const std::string& titleWord, long alsoStop = 0);
    // The run's output: the box's path with the extension "shp", written back into the box, and its
    // empty files made by make. Empty, with canceledNotice logged, when they could not be made.
    static std::string makeOutputFiles(QLineEdit* box, const char* canceledNotice,
                                       const std::function<void(const std::string&)>& make);
    // The save dialog for a new shapefile named baseName + n + ".shp"; the chosen file goes into
    // target with the extension "shp", and its folder becomes CurrentDir.
    void browseNewShape(const char* baseName, QLineEdit* target);

    // The layer frame's three rows: lbl(0) with the layer list, lbl(1) with the height source,
    // lbl(2) with the button that creates the height source.
    void layOutLayerRows(QWidget* frame, QWidget* layerList, QWidget* heightField, QWidget* create);
    // The rows from row on: caption beside the wrapped note (lblNoteText), the action and Terminate
    // buttons, the progress bar and txtFunc.
    void layOutFooter(QGridLayout* grid, int row, QLabel* caption, const QString& noteText);

    void closeEvent(QCloseEvent* event) override;

    SurfaceForm form_;

private:
    int method_ = 1;
    int methodCount_ = 0;
};

} // namespace terrain
