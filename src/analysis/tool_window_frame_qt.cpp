/*
 * Builds the controls that tool windows share, keeps them enabled or locked as the choices and the
 * running state demand, and carries a window from load to deletion. A derived constructor
 * registers its combos and inputs first and then calls Form_Load, which fills and enables whatever
 * was registered. A run passes through setLocked on its way in and out, and FunctionRunning, set
 * there, tells the enabling rule and the close handling that an engine is on the stack. Closing is
 * split between Form_QueryUnload and UnloadTimer, so that a window closed during a run outlives
 * that run.
 */
#include "analysis/tool_window_frame_qt.h"

#include "view/number_box_qt.h"

#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "platform/text_codec.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/progress_panel_qt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/controls/named_control.h"
#include <algorithm>

namespace analysis {

namespace {

using platform::named;

// Stored names go through textFromFileBytes first because fromStdString reads its input as UTF-8.
QString shown(const std::string& bytes) {
    return QString::fromStdString(platform::textFromFileBytes(bytes));
}

// The panel of a tool window: at the end of a run only the bar is hidden, txtFunc keeps the result.
class FramePanel : public model::ProgressPanel {
public:
    FramePanel(QProgressBar* bar, QLabel* text) : controls_(bar, text), bar_(bar), text_(text) {}
    void setProgressRange(int minimum, int maximum) override { controls_.setProgressRange(minimum, maximum); }
    void setProgressValue(int value) override { controls_.setProgressValue(value); }
    void setStatusText(const std::string& text) override { controls_.setStatusText(text); }
    // Showing reveals both controls, but hiding touches the bar alone. The call is not forwarded
    // to controls_ for this reason.
    void setProgressVisible(bool visible) override {
        bar_->setVisible(visible);
        if (visible) text_->setVisible(true);
    }

private:
    view::ProgressPanelControls controls_;
    QProgressBar* bar_;
    QLabel* text_;
};

// These values must stay equal to the item data given in makeCriteriaCombo and makeMethodCombo,
// since canRun compares them with the current items.
constexpr int CriteriaInsideSelected = 2;
constexpr int CriteriaOutsideSelected = 3;
constexpr int MethodAddToSelection = 2;
constexpr int MethodClearFromSelection = 3;

} // namespace

ToolWindowFrame::ToolWindowFrame(QWidget* owner, bool& openFlag, std::string titleWord)
    : QWidget(owner, Qt::Window), openFlag_(openFlag), titleWord_(std::move(titleWord)) {
    // Cmd[0] stays null unless makeCmd0 is called, which is why the loops over the buttons test it
    // before use.
    for (int k = 1; k <= 2; ++k) {
        Cmd[k] = named(new QPushButton(this), QString("Cmd(%1)").arg(k));
        Cmd[k]->setEnabled(false);
    }
    Cmd[2]->setText("Terminate");
    connect(Cmd[2], &QPushButton::clicked, this, [this] { Cmd2_Click(); });
    ProgBar = named(new QProgressBar(this), "ProgBar");
    ProgBar->setVisible(false);
    txtFunc = named(new QLabel(this), "txtFunc");
    txtFunc->setVisible(false);
    // A long result line wraps within the width the window's rows give it: a window that widened
    // with its caption after a run could reach past the edge of the screen.
    QSizePolicy captionPolicy = txtFunc->sizePolicy();
    captionPolicy.setHorizontalPolicy(QSizePolicy::Ignored);
    txtFunc->setSizePolicy(captionPolicy);
    txtFunc->setWordWrap(true);
    panel_ = std::make_unique<FramePanel>(ProgBar, txtFunc);
    UnloadTimer = named(new QTimer(this), "UnloadTimer");
    // The timer is only prepared here; the first close request starts it.
    UnloadTimer->setInterval(100);
    connect(UnloadTimer, &QTimer::timeout, this, [this] { UnloadTimer_Timer(); });
}

ToolWindowFrame::~ToolWindowFrame() {
    // Destroyed without a final close (its owner went first): the window is no longer open.
    if (!unloaded_) openFlag_ = false;
}

QPushButton* ToolWindowFrame::makeCmd0(const char* caption) {
    Cmd[0] = named(new QPushButton(caption, this), "Cmd(0)");
    Cmd[0]->setEnabled(false);
    return Cmd[0];
}

void ToolWindowFrame::routeCommands(const char* browseCaption, const char* actionCaption,
                                    const std::function<void(int)>& click, bool ownTerminate) {
    if (browseCaption) makeCmd0(browseCaption);
    Cmd[1]->setText(actionCaption);
    // Each lambda keeps its own copy of click, so the caller may pass a temporary function.
    for (int k = 0; k <= 1; ++k)
        if (Cmd[k]) connect(Cmd[k], &QPushButton::clicked, this, [click, k] { click(k); });
    if (!ownTerminate) return;
    // The constructor has already connected this button to Cmd2_Click. Without the disconnect one
    // click would run both the frame's question and the window's own handler.
    disconnect(Cmd[2], &QPushButton::clicked, this, nullptr);
    connect(Cmd[2], &QPushButton::clicked, this, [click] { click(2); });
}

void ToolWindowFrame::makeLabels(std::initializer_list<const char*> captions) {
    std::size_t k = 0;
    for (const char* caption : captions) {
        // Slots are filled from 0 upwards and the array holds ten. A window that also builds the
        // tolerance group can pass five captions at most, because that group owns slots 5 and 6.
        lbl[k] = platform::label(caption, QString("lbl(%1)").arg(k), this);
        ++k;
    }
}

QComboBox* ToolWindowFrame::makeLayerCombo(const char* name, ShapeTypes admitted) {
    auto* combo = named(new QComboBox(this), name);
    // The order of these calls fixes the number by which chosenLayer(k) finds a combo, so the
    // target layer's combo has to be made first.
    layerCombos_.emplace_back(combo, std::move(admitted));
    runsEnablingRule(combo);
    lockedInputs_.push_back(combo);
    return combo;
}

QComboBox* ToolWindowFrame::makeCriteriaCombo() {
    criteria_ = named(new QComboBox(this), "cmdCrt");
    criteria_->addItem("All Features", 1);
    criteria_->addItem("Inside Selected Features", 2);
    criteria_->addItem("Outside Selected Features", 3);
    // Connected after the items are added: the first addItem on an empty combo moves its index
    // from -1 to 0 and would run the enabling rule while the window is still being built.
    runsEnablingRule(criteria_);
    lockedInputs_.push_back(criteria_);
    return criteria_;
}

QComboBox* ToolWindowFrame::makeMethodCombo() {
    method_ = named(new QComboBox(this), "cmdMtd");
    method_->addItem("New Selection", 1);
    method_->addItem("Add to Selection", 2);
    method_->addItem("Clear From Selection", 3);
    runsEnablingRule(method_);
    lockedInputs_.push_back(method_);
    return method_;
}

void ToolWindowFrame::runsEnablingRule(QComboBox* combo) {
    ruleCombos_.push_back(combo);
    // The signal also fires when code changes the index, not only on a user's choice; Form_Load
    // relies on this.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { ApplyEnablingRule(); });
}

QGroupBox* ToolWindowFrame::buildToleranceGroup(const char* unitNote) {
    ToleranceFrame = named(new QGroupBox(this), "ToleranceFrame");
    auto* grid = new QGridLayout(ToleranceFrame);
    ApplyTolerance = named(new QCheckBox("Apply Tolerance", ToleranceFrame), "ApplyTolerance");
    ApplyTolerance->setChecked(true);
    Tolerance = named(new QLineEdit("0.01", ToleranceFrame), "Tolerance");
    lbl[5] = named(new QLabel("Tolerance", ToleranceFrame), "lbl(5)");
    lbl[6] = named(new QLabel(unitNote, ToleranceFrame), "lbl(6)");
    lbl[6]->setWordWrap(true);
    grid->addWidget(ApplyTolerance, 0, 0, 1, 2);
    grid->addWidget(lbl[5], 1, 0);
    grid->addWidget(Tolerance, 1, 1);
    grid->addWidget(lbl[6], 2, 0, 1, 2);
    // clicked is not emitted by setChecked, so code that changes the tick itself has to call
    // ApplyTolerance_Click afterwards.
    connect(ApplyTolerance, &QCheckBox::clicked, this, [this] { ApplyTolerance_Click(); });
    watchNumberBox(Tolerance);
    lockedInputs_.insert(lockedInputs_.end(), {ApplyTolerance, Tolerance, lbl[5], lbl[6]});
    return ToleranceFrame;
}

void ToolWindowFrame::watchNumberBox(QLineEdit* box) {
    // One NumberBoxes object, parented to the window, serves every watched box.
    if (!numberBoxes_) numberBoxes_ = new view::NumberBoxes(this, nullptr);
    numberBoxes_->watchBox(box);
}

void ToolWindowFrame::lockWhileRunning(std::initializer_list<QWidget*> inputs) {
    lockedInputs_.insert(lockedInputs_.end(), inputs);
}

// Skipped layers make position and layer number differ. If only layer 3 of three layers is
// admitted, the list holds "None" at position 0 and layer 3 at position 1 with item data 3.
void ToolWindowFrame::fillLayerCombo(QComboBox* combo, const ShapeTypes& admitted) {
    combo->clear();
    combo->addItem("None", 0);
    for (long i = 1; i <= model::LayerCount; ++i) {
        const model::LayerRecord& r = model::LayerTable[i];
        if (!admitted.empty() &&
            std::find(admitted.begin(), admitted.end(), r.Shape.WorkShapeType) == admitted.end())
            continue;
        combo->addItem(shown(r.Name), static_cast<qlonglong>(i));
    }
}

void ToolWindowFrame::Form_Load() {
    FunctionRunning = false;
    UnloadRequested = false;
    openFlag_ = true;
    // Filled quietly, then each combo is put on its first item so that its click runs once.
    for (auto& [combo, admitted] : layerCombos_) {
        const QSignalBlocker quiet(combo);
        fillLayerCombo(combo, admitted);
        combo->setCurrentIndex(-1);
    }
    for (QComboBox* combo : ruleCombos_) {
        {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(-1);
        }
        // Qt emits the change signal only when the index really changes. Going from -1 to 0
        // guarantees that, whereas a combo already standing on 0 would stay silent.
        combo->setCurrentIndex(0);
    }
    // The window starts on the layer selected in the layer list, where its first list takes it:
    // the layer the user was working on, not "None". Not quiet, so the window fills what follows
    // from the layer as a click would.
    if (startsOnSelectedLayer_ && !layerCombos_.empty() && model::ActiveLayer >= 1 &&
        model::ActiveLayer <= model::LayerCount) {
        QComboBox* first = layerCombos_.front().first;
        // findData gives -1 when this list does not admit the active layer, and the combo then
        // stays on "None".
        if (const int k = first->findData(static_cast<qlonglong>(model::ActiveLayer)); k >= 0)
            first->setCurrentIndex(k);
    }
    // A window without any rule combo gets its first enabling pass here, since no index change has
    // run it.
    ApplyEnablingRule();
    if (Tolerance) {
        // Other map units leave the text as it stands, which is the 0.01 of buildToleranceGroup
        // unless the window changed it.
        const int unit = view::MapViewState.MapProjectionSettings.MapUnit;
        if (unit == 0)
            Tolerance->setText("0.0000001");
        else if (unit == 1)
            Tolerance->setText("0.01");
        Tolerance->selectAll();
    }
}

// A null combo and an empty selection both read as 0, the same value as the "None" item, so
// callers need one test only.
long ToolWindowFrame::itemData(const QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return 0;
    return static_cast<long>(combo->currentData().toLongLong());
}

long ToolWindowFrame::chosenLayer(std::size_t k) const {
    return k < layerCombos_.size() ? itemData(layerCombos_[k].first) : 0;
}

// A window that never built the tolerance group also gets 0 here.
double ToolWindowFrame::toleranceValue() const {
    if (!ApplyTolerance || !ApplyTolerance->isChecked()) return 0;
    return platform::ParseLocaleNumberLenient(Tolerance->text().toStdString());
}

model::ProgressPanel& ToolWindowFrame::progressPanel() {
    return *panel_;
}

bool ToolWindowFrame::canRun() const {
    for (const auto& entry : layerCombos_)
        if (itemData(entry.first) == 0) return false;
    // The pair check applies only to a window that has both combos. One without layer combos, or
    // with just one of these two, passes this function on the remaining conditions.
    if (criteria_ && method_) {
        const long c = itemData(criteria_);
        const long m = itemData(method_);
        // Both pairs would change nothing.
        if (c == CriteriaInsideSelected && m == MethodAddToSelection) return false;
        if (c == CriteriaOutsideSelected && m == MethodClearFromSelection) return false;
    }
    return true;
}

void ToolWindowFrame::ApplyEnablingRule() {
    // During a run setLocked decides what is enabled. Without this return an index change could
    // enable the action button again while the engine is working.
    if (FunctionRunning) return;
    const bool can = canRun();
    Cmd[1]->setEnabled(can);
    if (!ToleranceFrame) return;
    if (!can) {
        for (QWidget* w : {static_cast<QWidget*>(ApplyTolerance), static_cast<QWidget*>(Tolerance),
                           static_cast<QWidget*>(lbl[5]), static_cast<QWidget*>(lbl[6])})
            w->setEnabled(false);
        return;
    }
    ApplyTolerance->setEnabled(true);
    // Called directly so that the box and its labels follow the present tick instead of all being
    // enabled.
    ApplyTolerance_Click();
}

void ToolWindowFrame::ApplyTolerance_Click() {
    if (!ToleranceFrame) return;
    const bool on = ApplyTolerance->isChecked();
    Tolerance->setEnabled(on);
    lbl[5]->setEnabled(on);
    lbl[6]->setEnabled(on);
}

// The flag is written first because ApplyEnablingRule returns early while it is set. Unlocking
// enables every registered input and then lets the rule disable again what the present choices
// forbid, for example the tolerance box when its tick is off.
void ToolWindowFrame::setLocked(bool locked) {
    FunctionRunning = locked;
    for (int k : {0, 1})
        if (Cmd[k]) Cmd[k]->setEnabled(!locked);
    Cmd[2]->setEnabled(locked);
    for (QWidget* w : lockedInputs_)
        w->setEnabled(!locked);
    if (!locked) ApplyEnablingRule();
}

// Works in passes: collect the layers, check them all, then clear their stop requests. A refusal
// in the first two passes therefore leaves every stop request and control as it was.
bool ToolWindowFrame::startRun(const std::string& refusalNotice) {
    std::vector<long> layers;
    for (std::size_t k = 0; k < layerCombos_.size(); ++k) {
        const long layer = chosenLayer(k);
        if (layer == 0) return false;
        layers.push_back(layer);
    }
    for (long layer : layers)
        if (model::CheckLayerBusy(layer)) {
            view::LogMessage(refusalNotice);
            return false;
        }
    // A request left from an earlier run would otherwise stop the new engine at its first poll.
    for (long layer : layers)
        model::SetLayerStop(layer, false);
    setLocked(true);
    return true;
}

void ToolWindowFrame::finishRun() {
    setLocked(false);
}

// True means that the run was started, not that it succeeded: an exception is logged and still
// ends in finishRun and true.
bool ToolWindowFrame::runAction(const std::string& handlerName, const std::string& refusalNotice,
                                const std::function<void()>& run) {
    if (!startRun(refusalNotice)) return false;
    try {
        run();
    } catch (...) {
        view::LogMessage(" *** Error in " + handlerName + " *** ");
    }
    finishRun();
    return true;
}

// The lock is a flag without a count, so these calls must not be nested; the inner one would
// unlock the window while the outer run goes on.
void ToolWindowFrame::runLocked(const std::string& handlerName, const std::function<void()>& run) {
    setLocked(true);
    try {
        run();
    } catch (...) {
        view::LogMessage(" *** Error in " + handlerName + " *** ");
    }
    setLocked(false);
}

void ToolWindowFrame::endClick() {
    // A close during the run has hidden the window, and it must not come forward or take the focus
    // again.
    if (UnloadRequested) return;
    activateWindow();
    setFocus();
}

void ToolWindowFrame::runCmdClick(int index, std::initializer_list<std::function<void()>> actions) {
    try {
        // An index outside the list runs no action, yet the click still finishes through endClick.
        if (index >= 0 && static_cast<std::size_t>(index) < actions.size()) actions.begin()[index]();
    } catch (...) {
        view::LogMessage(" *** Error in Cmd_Click *** ");
    }
    endClick();
}

bool ToolWindowFrame::confirmTerminate(long layer, const std::string& titleWord) {
    // The slot test has to come first because layer indexes LayerTable directly below.
    if (!model::IsLayerSlot(layer)) return false;
    const model::LayerRecord& r = model::LayerTable[layer];
    const std::string prompt =
        "  Would you like to Terminate " + r.BusyFunction + " Function in layer " + r.Name + " ?   \r\n";
    return platform::dialogs().messageBox(prompt, r.Name + " : " + titleWord + " Message Box ",
                                          platform::MessageButtons::YesNo,
                                          platform::MessageIcon::Question) == platform::MessageResult::Yes;
}

bool ToolWindowFrame::askToStopLayer(long layer, const std::string& titleWord) {
    if (!confirmTerminate(layer, titleWord)) return false;
    model::SetLayerStop(layer, true);
    platform::DoEvents();
    return true;
}

void ToolWindowFrame::Cmd2_Click() {
    // Only the first combo's layer leads to the question. If it is idle nothing is asked, even
    // when the second layer is busy; after a Yes the second layer is stopped without a question of
    // its own. With a single layer combo chosenLayer(1) is 0 and that step is skipped.
    const long target = chosenLayer(0);
    if (target > 0 && model::IsLayerBusy(target) && askToStopLayer(target, titleWord_)) {
        const long second = chosenLayer(1);
        if (second > 0 && model::IsLayerBusy(second)) {
            model::SetLayerStop(second, true);
            platform::DoEvents();
        }
    }
    endClick();
}

int ToolWindowFrame::layOutRows(QGridLayout* grid, int first, int columns, std::initializer_list<Row> rows) {
    int row = first;
    for (const Row& r : rows) {
        if (r.lead) grid->addWidget(r.lead, row, 0);
        // With three columns a field alone spans columns 1 and 2, while a field with an end spans
        // column 1 and leaves column 2 to the end. A row that has both therefore needs at least
        // three columns.
        if (r.field) grid->addWidget(r.field, row, 1, 1, columns - (r.end ? 2 : 1));
        if (r.end) grid->addWidget(r.end, row, columns - 1);
        ++row;
    }
    return row;
}

QGridLayout* ToolWindowFrame::layOutRows(QWidget* frame, int columns, std::initializer_list<Row> rows) {
    auto* grid = new QGridLayout(frame);
    layOutRows(grid, 0, columns, rows);
    return grid;
}

// Needs at least two columns and takes three grid rows, from row to row + 2. Cmd[0] is not placed
// here, so a window that makes it puts it in one of its own rows.
void ToolWindowFrame::layOutCommands(QGridLayout* grid, int row, int columns) {
    grid->addWidget(Cmd[1], row, columns - 2);
    grid->addWidget(Cmd[2], row, columns - 1);
    grid->addWidget(ProgBar, row + 1, 0, 1, columns);
    grid->addWidget(txtFunc, row + 2, 0, 1, columns);
}

void ToolWindowFrame::layOutNoteAndCommands(QGridLayout* grid, int row, QLabel* caption, QLabel* note) {
    grid->addWidget(caption, row, 0, Qt::AlignTop);
    grid->addWidget(note, row, 1);
    layOutCommands(grid, row + 1, 2);
}

void ToolWindowFrame::keepRoomForRunRows(int captionLines) {
    for (QWidget* w : {static_cast<QWidget*>(ProgBar), static_cast<QWidget*>(txtFunc)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        if (w == txtFunc) policy.setHorizontalPolicy(QSizePolicy::Ignored);
        w->setSizePolicy(policy);
    }
    // The retained size alone would hold only what the label's present text needs, so the height
    // is set from the line count: 2 lines at a spacing of 15 pixels reserve 30.
    txtFunc->setMinimumHeight(captionLines * txtFunc->fontMetrics().lineSpacing());
}

void ToolWindowFrame::closeEvent(QCloseEvent* event) {
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void ToolWindowFrame::Form_QueryUnload(bool& cancel) {
    // A further close while the deletion is pending is accepted without repeating the unload
    // steps.
    if (unloaded_) return;
    if (!UnloadRequested) {
        // Only the window's own run is stopped: an idle window's layers may be busy with a function
        // another window started.
        if (FunctionRunning)
            for (std::size_t k = 0; k < layerCombos_.size(); ++k)
                if (const long layer = chosenLayer(k); layer > 0) model::SetLayerStop(layer, true);
        // Started for an idle window too, where the branch below stops it again in the same call.
        // The UnloadRequested test keeps later ticks from repeating the stop requests.
        UnloadTimer->start();
        UnloadRequested = true;
    }
    if (FunctionRunning) {
        cancel = true;
        hide();
    } else {
        // Set before the calls below, which can process events and bring another close back here.
        // It also keeps the destructor from touching the open flag, which a newly opened window of
        // the same kind may have set again by then.
        unloaded_ = true;
        UnloadTimer->stop();
        openFlag_ = false;
        // A failure to bring back the main window is swallowed so that deleteLater is still
        // reached.
        try {
            view::MainForm().Show();
            if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
        } catch (...) {
        }
        // The engine is off the stack (FunctionRunning is clear), so the window can go.
        deleteLater();
    }
    platform::DoEvents();
}

void ToolWindowFrame::UnloadTimer_Timer() {
    // close() leads back through closeEvent to Form_QueryUnload, which cancels again for as long
    // as the run lasts.
    if (UnloadRequested) close();
}

} // namespace analysis
