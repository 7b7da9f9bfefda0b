/*
 * Connects a surface window's controls to the engine state that all surface operations share. The
 * method and height choices are kept as numbers that the engine takes unchanged, so a driver can
 * pass them on without translation. A run passes through runSurface, which turns it away while
 * another surface run is on and clears the stop word just before the work starts. Terminate and
 * closing the window end a run only by setting stop words, which the running stages read after
 * their next yield.
 */
#include "terrain/surface_window_qt.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "platform/text_codec.h"
#include "view/message_log.h"
#include "view/save_file_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace terrain {

SurfaceToolWindow::SurfaceToolWindow(QWidget* owner, bool& openFlag, std::string titleWord)
    : ToolWindowFrame(owner, openFlag, std::move(titleWord)) {
    // Panel starts null, and without this the form's progress and status calls would do nothing.
    form_.Panel = &progressPanel();
}

QFrame* SurfaceToolWindow::makePanel(const char* name) {
    auto* panel = named(new QFrame(this), name);
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

// Count may be at most 3, the number of captions and of usable SurfOption slots. No option is
// checked or bold yet, though method_ already stands at 1; SurfOption_Click makes the choice
// visible.
void SurfaceToolWindow::makeSurfOptions(int count, const char* thirdCaption) {
    SurfOptionFrame = new QGroupBox(this);
    SurfOptionFrame->setObjectName("SurfOptionFrame");
    auto* options = new QVBoxLayout(SurfOptionFrame);
    const char* captions[] = {"Build Surface by Delaunay Triangulation Method",
                              "Build Surface by Matrix Triangulation Method", thirdCaption};
    methodCount_ = count;
    for (int k = 1; k <= count; ++k) {
        auto* option = new QRadioButton(captions[k - 1], SurfOptionFrame);
        option->setObjectName(QString("SurfOption(%1)").arg(k));
        SurfOption[static_cast<std::size_t>(k)] = option;
        options->addWidget(option);
        connect(option, &QRadioButton::clicked, this, [this, k] { SurfOption_Click(k); });
    }
    lockWhileRunning({SurfOptionFrame});
}

void SurfaceToolWindow::SurfOption_Click(int index) {
    // With two methods offered, slot 3 holds a null pointer, so index 3 must not get past here.
    if (index < 1 || index > methodCount_) return;
    method_ = index;
    for (int k = 1; k <= methodCount_; ++k) {
        QRadioButton* option = SurfOption[static_cast<std::size_t>(k)];
        QFont font = option->font();
        font.setBold(k == index);
        option->setFont(font);
    }
    // For calls made from code; setChecked does not emit clicked, so this does not re-enter the
    // handler.
    SurfOption[static_cast<std::size_t>(index)]->setChecked(true);
}

void SurfaceToolWindow::fillHeightField(QComboBox* heightField, long layer) {
    // Clearing and refilling change the current index, which would otherwise run the change
    // handlers on a half-filled list.
    const QSignalBlocker quiet(heightField);
    heightField->clear();
    if (layer <= 0 || !model::IsLayerSlot(layer)) {
        heightField->addItem("None", -1);
    } else {
        // Item data for two fields: 0, 1, 2 in a Z layer, -1, 1, 2 in others.
        const long type = model::LayerTable[layer].Shape.WorkShapeType;
        if (type == 11 || type == 13 || type == 15 || type == 18)
            heightField->addItem("Shape Z Value", 0);
        else
            heightField->addItem("None", -1);
        const long fields = model::LayerTable[layer].Table.FieldCount;
        for (long k = 1; k <= fields; ++k)
            heightField->addItem(QString::fromStdString(platform::textFromFileBytes(
                                     model::GetFieldName(layer, static_cast<int>(k)))),
                                 static_cast<qlonglong>(k));
    }
    heightField->setCurrentIndex(0);
}

void SurfaceToolWindow::HeightField_Click() {
    ApplyEnablingRule();
}

bool SurfaceToolWindow::heightChosen(const QComboBox* heightField) {
    // The index test matters for an empty list: its missing data converts to 0, which would pass
    // for the shape's own Z.
    return heightField->currentIndex() >= 0 && heightField->currentData().toLongLong() != -1;
}

long SurfaceToolWindow::heightSource(const QComboBox* heightField) {
    // Gives 0 when nothing is selected, so ask heightChosen first.
    return static_cast<long>(heightField->currentData().toLongLong());
}

void SurfaceToolWindow::runSurface(const char* canceledNotice, const std::function<void()>& run) {
    if (SurfaceState.SurfaceBusy) {
        view::LogMessage(canceledNotice);
        return;
    }
    runAction("Cmd_Click", canceledNotice, [&] {
        // Cleared only once the run is accepted; clearing it before the busy test could wipe out a
        // stop meant for the run already on.
        SurfaceState.SurfaceStop = false;
        run();
    });
}

void SurfaceToolWindow::terminateSurfaceRun(long askLayer, const std::string& titleWord, long alsoStop) {
    if (!FunctionRunning || askLayer <= 0 || !confirmTerminate(askLayer, titleWord)) return;
    if (alsoStop > 0) model::SetLayerStop(alsoStop, true);
    model::SetLayerStop(askLayer, true);
    SurfaceState.SurfaceStop = true;
    // The stop words are all set before this yield, so code that runs during it already sees them.
    platform::DoEvents();
}

std::string SurfaceToolWindow::makeOutputFiles(QLineEdit* box, const char* canceledNotice,
                                               const std::function<void(const std::string&)>& make) {
    const std::string path = model::ChangeFileExt(trimmedText(box), "shp");
    box->setText(QString::fromStdString(path));
    make(path);
    // Make reports through these two error words, not a return value; both must be 0 for success.
    // The box keeps the new path even on failure.
    if (model::ShpIOError == 0 && model::DbfError == 0) return path;
    view::LogMessage(canceledNotice);
    return {};
}

void SurfaceToolWindow::browseNewShape(const char* baseName, QLineEdit* target) {
    const std::string path =
        view::AskSaveFile(view::NewShapeFileRequest("Make New Shape Layer", baseName), "shp");
    // An empty path leaves the target's text as it was.
    if (!path.empty()) target->setText(QString::fromStdString(path));
}

void SurfaceToolWindow::closeEvent(QCloseEvent* event) {
    // The first close during the run stops it; an idle window stops nothing.
    if (!UnloadRequested && FunctionRunning) SurfaceState.SurfaceStop = true;
    ToolWindowFrame::closeEvent(event);
}

void SurfaceToolWindow::layOutLayerRows(QWidget* frame, QWidget* layerList, QWidget* heightField,
                                        QWidget* create) {
    layOutRows(frame, 2, {{lbl[0], layerList}, {lbl[1], heightField}, {lbl[2], create}});
}

void SurfaceToolWindow::layOutFooter(QGridLayout* grid, int row, QLabel* caption, const QString& noteText) {
    auto* note = platform::label(noteText, "lblNoteText", this);
    note->setWordWrap(true);
    layOutRows(grid, row, 3, {{caption, note}});
    // The note fills row itself, so the caller must keep the grid free from row downward.
    layOutCommands(grid, row + 1, 3);
}

} // namespace terrain
