#pragma once
// The frame of the tool windows that run a long engine over whole layers (find by data, nested find
// by data, find by location, snap, combine parts, divide, convert, and the surface and network
// builders). A window derives from ToolWindowFrame, builds its own controls in its constructor,
// hands the frame the controls the frame drives (useLayerCombos, useCriteriaMethod,
// buildToleranceGroup, lockWhileRunning) and ends its constructor with Form_Load().
//
// What the frame gives every window:
//  - the open flag (one of the tool folder's tool_window_flags.h), True from Form_Load until the
//    final unload;
//  - layer combos: "None" (item data 0), then the admitted layers 1..LayerCount with their layer
//    index as item data. Positions are not indexes: every reader takes itemData();
//  - the criteria and method combos with their item data, and the enabling rule over them: a window
//    cannot run while a layer combo stands on "None", or with "Inside Selected Features" and "Add to
//    Selection", or with "Outside Selected Features" and "Clear From Selection";
//  - the tolerance group (ToleranceFrame, ApplyTolerance, Tolerance, lbl(5), lbl(6)), its start value
//    by the map unit, its enabling and toleranceValue() (0 when not ticked);
//  - number boxes that keep only number characters when they lose the focus;
//  - the run protocol of the action button: startRun refuses a busy layer with the window's notice,
//    clears the stop requests and locks; finishRun unlocks. runLocked wraps a run;
//  - "Terminate" (Cmd(2)): asks once and sets the stop request of the target layer (and of a busy
//    second layer), which the running engine sees at its next poll;
//  - closing: an idle window unloads at once (the main window is shown again, its canvas focused,
//    and the window deleted later). A close during a run asks the engine to stop and hides the
//    window; UnloadTimer (100 ms) closes it again and the first tick after the engine has returned
//    completes the unload. The window is never deleted while its engine is on the stack. An idle
//    close sets no stop request, so it never ends a function another window started on the layer.
//
// Engines report into progressPanel(): the bar and txtFunc are shown while the run lasts; at the end
// only the bar is hidden, so txtFunc keeps the result line.
//
// How a tool window declares its rows and commands (docs/tool-windows.md says the same at length):
//  1. Make the controls in tab order: the frame's combos (makeLayerCombo, makeCriteriaCombo), the
//     window's own controls named with platform::named, then routeCommands(browse caption or null,
//     action caption, the window's Cmd_Click) for Cmd(0) and Cmd(1) (and Terminate, unless the
//     frame's question about the busy layer serves), then the captions (platform::label, or
//     makeLabels for lbl(0), lbl(1), ...).
//  2. Declare the rows of each grid: {caption, field} spans the field to the last column,
//     {caption, field, end} puts end (a Browse button, a unit) in the last column, and a null
//     caption leaves the first column empty. layOutRows places them and returns the next row;
//     layOutCommands puts Cmd(1), Cmd(2), ProgBar and txtFunc below.
//  3. End with Form_Load().
//  For example, an export window with a layer, a criteria and an output file:
//      FrmcmbLyr = makeLayerCombo("FrmcmbLyr");
//      cmdCrt = makeCriteriaCombo();
//      ToKML = platform::named(new QLineEdit(this), "ToKML");
//      routeCommands("Browse", "Convert", [this](int k) { Cmd_Click(k); });
//      auto* grid = new QGridLayout(this);
//      const int next = layOutRows(grid, 0, 3,
//                                  {{label("From Layer", "lbl(0)", this), FrmcmbLyr},
//                                   {label("Creteria", "lbl(1)", this), cmdCrt},
//                                   {label("Google KML File", "lbl(2)", this), ToKML, Cmd[0]}});
//      layOutCommands(grid, next, 3);
//      Form_Load();
#include "model/progress_panel.h"
#include "platform/controls/widget_classes.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGridLayout;

namespace view {
class NumberBoxes;
}

namespace analysis {

class ToolWindowFrame : public QWidget {
    Q_OBJECT
public:
    // openFlag: the window's flag in its tool folder's tool_window_flags.h. titleWord: the word of
    // the "Terminate" question's title (" : Query Message Box ").
    ToolWindowFrame(QWidget* owner, bool& openFlag, std::string titleWord);
    ~ToolWindowFrame() override;

    // Set from the action button's start until the engine has returned.
    bool FunctionRunning = false;
    // Set at the first close request; never cleared while the window lives.
    bool UnloadRequested = false;

    // Cmd(0) (a third button, optional), Cmd(1) the action, Cmd(2) "Terminate"; made by the frame,
    // placed by the window. Cmd(1) and Cmd(2) start disabled; Cmd(0) is created by makeCmd0.
    std::array<QPushButton*, 3> Cmd{};
    QProgressBar* ProgBar = nullptr;
    QLabel* txtFunc = nullptr;
    QTimer* UnloadTimer = nullptr;
    // The tolerance group; null until buildToleranceGroup.
    QGroupBox* ToleranceFrame = nullptr;
    QCheckBox* ApplyTolerance = nullptr;
    QLineEdit* Tolerance = nullptr;
    std::array<QLabel*, 10> lbl{}; // lbl(5) "Tolerance", lbl(6) the unit note; others the window's own

    // The frame's load: flags, the open flag, every combo filled and put on its first item (which
    // runs the enabling rule), the tolerance start value. The window calls it once, last in its
    // constructor.
    void Form_Load();
    // The action button's click is the window's; "Terminate" is the frame's.
    void Cmd2_Click();
    // The close request: see the header comment. Runs from closeEvent and from UnloadTimer.
    void Form_QueryUnload(bool& cancel);
    void UnloadTimer_Timer();

    // The item data of the combo's current item (0 when nothing is chosen).
    static long itemData(const QComboBox* combo);
    // The engine's tolerance: the parsed Tolerance text when ApplyTolerance is ticked, else 0.
    double toleranceValue() const;
    model::ProgressPanel& progressPanel();

    // True when the window may run: the enabling rule over the layer combos, criteria and method.
    bool canRun() const;
    // The enabling rule applied to the controls; a window with more buttons overrides it.
    virtual void ApplyEnablingRule();
    // The tolerance rule (click of ApplyTolerance).
    void ApplyTolerance_Click();

    // One row of a window's grid, declared by the window: lead in the first column (its caption,
    // or a control), field beside it across the remaining columns, or up to end, which takes the
    // last column (a Browse button, a unit). A null lead leaves the first column empty.
    struct Row {
        QWidget* lead = nullptr;
        QWidget* field = nullptr;
        QWidget* end = nullptr;
    };
    // Lays rows into grid from row first, over columns columns; returns the row after the last.
    static int layOutRows(QGridLayout* grid, int first, int columns, std::initializer_list<Row> rows);
    // A frame's own grid holding rows from its top.
    static QGridLayout* layOutRows(QWidget* frame, int columns, std::initializer_list<Row> rows);
    // The commands under the rows: the action and Terminate buttons in the last two columns of row,
    // then the progress bar and txtFunc across all columns.
    void layOutCommands(QGridLayout* grid, int row, int columns);
    // A two-column window's foot from row on: the note's caption (at its top) beside the note, then
    // the commands.
    void layOutNoteAndCommands(QGridLayout* grid, int row, QLabel* caption, QLabel* note);
    // Keeps the room of ProgBar and of captionLines lines of txtFunc from the start, shown or not, so
    // that the rows above never move or squeeze when a run shows its bar and its result; the caption
    // takes the width the other rows give and never asks for more.
    void keepRoomForRunRows(int captionLines);
    // The window opens with its first layer list on the layer selected in the layer list (where the
    // list takes it) instead of "None".
    void startOnSelectedLayer() { startsOnSelectedLayer_ = true; }

    // The Terminate question about layer: "  Would you like to Terminate <function> Function in
    // layer <name> ?   " titled "<name> : <titleWord> Message Box "; true on Yes, false without
    // asking when layer names no slot.
    static bool confirmTerminate(long layer, const std::string& titleWord);
    // The question, and on Yes the layer's stop request set and one yield; true on Yes.
    static bool askToStopLayer(long layer, const std::string& titleWord);

protected:
    // Shape types admitted by a layer combo; an empty list admits every layer.
    using ShapeTypes = std::vector<long>;
    // A layer combo: "None" plus the admitted layers, filled at load. The first one given is the
    // target layer that "Terminate" stops; the second one, when given, the reference layer.
    QComboBox* makeLayerCombo(const char* name, ShapeTypes admitted = {});
    // The criteria ("Creteria") and method combos with their item data.
    QComboBox* makeCriteriaCombo();
    QComboBox* makeMethodCombo();
    // A combo whose click runs the enabling rule (a window's own combos).
    void runsEnablingRule(QComboBox* combo);
    // The tolerance group with the unit note of the window ("Map Unites ( ... )").
    QGroupBox* buildToleranceGroup(const char* unitNote);
    QPushButton* makeCmd0(const char* caption);
    // The window's commands: Cmd(0) made with browseCaption (none when null), Cmd(1) captioned
    // actionCaption, and their clicks routed to click(index); with ownTerminate, "Terminate" too
    // goes to click(2) in place of the frame's question about a busy layer.
    void routeCommands(const char* browseCaption, const char* actionCaption,
                       const std::function<void(int)>& click, bool ownTerminate = true);
    // Captions lbl(0), lbl(1), ... in this order, made on the window.
    void makeLabels(std::initializer_list<const char*> captions);
    // A text box cleaned on focus loss (KeepNumberChars: digits, "-" and the decimal separator).
    void watchNumberBox(QLineEdit* box);
    // Controls disabled while a run lasts (the frame's combos and tolerance group are added by the
    // frame itself).
    void lockWhileRunning(std::initializer_list<QWidget*> inputs);

    // The layer chosen in layer combo k (0 target, 1 reference); 0 when none or no such combo.
    long chosenLayer(std::size_t k) const;

    // Steps 1 to 4 of a run: false when a layer combo stands on "None", or (after CheckLayerBusy's
    // notice and the window's refusalNotice) when a chosen layer is busy. Otherwise the chosen
    // layers' stop requests are cleared and the window is locked.
    bool startRun(const std::string& refusalNotice);
    // The run's end: unlocked again (the enabling rule and the tolerance rule reapplied).
    void finishRun();
    // startRun, then run, then finishRun (also when run throws: " *** Error in <handler> *** " is
    // logged). False when startRun refused.
    bool runAction(const std::string& handlerName, const std::string& refusalNotice,
                   const std::function<void()>& run);
    // Locks for a run and unlocks when it returns, also when it throws (logged as the handler's
    // error); busy checks and stop requests are the caller's business.
    void runLocked(const std::string& handlerName, const std::function<void()>& run);
    // The end of every Cmd click: the window takes the focus unless a close was requested.
    void endClick();
    // A Cmd click of a converter window: the action of button index (actions[index]; none past the
    // list), an error in it logged as " *** Error in Cmd_Click *** ", then endClick.
    void runCmdClick(int index, std::initializer_list<std::function<void()>> actions);

    void closeEvent(QCloseEvent* event) override;

private:
    bool startsOnSelectedLayer_ = false;
    void setLocked(bool locked);
    void fillLayerCombo(QComboBox* combo, const ShapeTypes& admitted);

    bool& openFlag_;
    std::string titleWord_;
    std::vector<std::pair<QComboBox*, ShapeTypes>> layerCombos_;
    QComboBox* criteria_ = nullptr;
    QComboBox* method_ = nullptr;
    std::vector<QComboBox*> ruleCombos_;
    std::vector<QWidget*> lockedInputs_;
    std::unique_ptr<model::ProgressPanel> panel_;
    view::NumberBoxes* numberBoxes_ = nullptr; // owned by the window, made with the first number box
    bool unloaded_ = false;
};

} // namespace analysis
