/*
 * Lets the user choose an elevation tile, shows its header values in boxes and converts it with
 * the values those boxes then hold. A chosen path runs through browse and chooseTile into the
 * boxes; the change of HgtFile then opens the boxes that the shared DemKind allows. Edits to the
 * interval or the clip corners rework the counts on the way. convert reads the boxes back and runs
 * the conversion locked, while terminate and closeEvent reach it through the slot in DemLayer.
 */
#include "terrain/FrmHGT.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/elevation_tiles.h"
#include "terrain/tool_window_flags.h"
#include "view/message_log.h"

#include "platform/controls/named_control.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace terrain {

namespace {

using platform::trimmedText;

using platform::label;

QLineEdit* box(const QString& name, QWidget* parent) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    return b;
}

// An editable box has the window background, a greyed one the button face and is disabled.
void setEditable(QWidget* control, bool editable) {
    QPalette p = control->palette();
    const QPalette standard = control->style()->standardPalette();
    const QColor colour = editable ? standard.color(QPalette::Active, QPalette::Base)
                                   : standard.color(QPalette::Active, QPalette::Button);
    // A disabled control draws from the Disabled group, so the colour goes into all three groups;
    // otherwise the look after setEnabled(false) would depend on the palette the control had
    // before.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, colour);
    control->setPalette(p);
    control->setEnabled(editable);
}

// Leaves an equal text alone, because QLineEdit::setText moves the cursor to the end and drops the
// selection and undo history even then.
void setText(QLineEdit* box, const std::string& text) {
    if (box->text().toStdString() != text) box->setText(QString::fromStdString(text));
}

// Where tiles can be obtained: an information page, two folders of tiles and a search page.
const char* const tileSources[4] = {
    "https://www2.jpl.nasa.gov/srtm/",
    "https://dds.cr.usgs.gov/srtm/version2_1/SRTM1/",
    "https://dds.cr.usgs.gov/srtm/version2_1/SRTM3/",
    "https://search.earthdata.nasa.gov/search?q=ASTER%20GDEM",
};

} // namespace

FrmHGT::FrmHGT(QWidget* owner) : ToolWindowFrame(owner, HGTFormOpen, "HGT") {
    setWindowTitle("Convert (ASTER & SRTM) DEM to Tin Shape file");
    HgtFile = box("HgtFile", this);
    LonTxt = box("LonTxt", this);
    LatTxt = box("LatTxt", this);
    IntervalTxt = box("IntervalTxt", this);
    PointsTxt = box("PointsTxt", this);
    ClipChk = new QCheckBox("Clip", this);
    ClipChk->setObjectName("ClipChk");
    for (int k = 0; k < 2; ++k) {
        clpLonTxt[k] = box(QString("clpLonTxt(%1)").arg(k), this);
        clpLatTxt[k] = box(QString("clpLatTxt(%1)").arg(k), this);
    }
    ClpPoints = label("0", "ClpPoints", this);
    for (int k = 0; k < 4; ++k) {
        Text[k] = box(QString("Text%1").arg(k + 1), this);
        Text[k]->setText(tileSources[k]);
        Text[k]->setReadOnly(true);
    }
    lockWhileRunning({HgtFile});

    // Terminate stops the conversion's own slot, not a layer of a combo.
    routeCommands("Browse", "Convert", [this](int k) { Cmd_Click(k); });
    // textChanged also fires for text set by code, so a path put in by chooseTile updates the
    // button and boxes like a typed one.
    connect(HgtFile, &QLineEdit::textChanged, this, [this] { HgtFile_Change(); });
    connect(ClipChk, &QCheckBox::clicked, this, [this] { ClipChk_Click(); });
    connect(IntervalTxt, &QLineEdit::textChanged, this, [this] { IntervalTxt_Change(); });
    connect(LonTxt, &QLineEdit::editingFinished, this, [this] { LonTxt_Validate(); });
    connect(LatTxt, &QLineEdit::editingFinished, this, [this] { LatTxt_Validate(); });
    connect(IntervalTxt, &QLineEdit::editingFinished, this, [this] { IntervalTxt_Validate(); });
    connect(PointsTxt, &QLineEdit::editingFinished, this, [this] { PointsTxt_Validate(); });
    for (int k = 0; k < 2; ++k) {
        connect(clpLonTxt[k], &QLineEdit::editingFinished, this, [this, k] { clpLonTxt_Validate(k); });
        connect(clpLatTxt[k], &QLineEdit::editingFinished, this, [this, k] { clpLatTxt_Validate(k); });
    }

    // Row numbers are fixed by hand: a new row means renumbering those after it, down to the
    // commands in row 10. The two group boxes have grids of their own.
    auto* grid = new QGridLayout(this);
    layOutRows(grid, 0, 5, {{label("DEM File", "lblHgtFile", this), HgtFile, Cmd[0]}});

    auto* geometry = new QGroupBox(this);
    geometry->setObjectName("GeometryFrame");
    auto* g = new QGridLayout(geometry);
    g->addWidget(label("Lon", "lblLon", geometry), 0, 0);
    // Made with the window as parent; adding it to this layout moves it into the group box, as
    // with the other boxes below.
    g->addWidget(LonTxt, 0, 1);
    g->addWidget(label("Lat", "lblLat", geometry), 0, 2);
    g->addWidget(LatTxt, 0, 3);
    g->addWidget(label("Interval", "lblInterval", geometry), 1, 0);
    g->addWidget(IntervalTxt, 1, 1);
    g->addWidget(label("Arc Seconds", "lblArcSeconds", geometry), 1, 2);
    g->addWidget(label("No. of Points", "lblPoints", geometry), 2, 0);
    g->addWidget(PointsTxt, 2, 1);
    grid->addWidget(geometry, 1, 0, 1, 5);

    auto* clip = new QGroupBox(this);
    clip->setObjectName("ClipFrame");
    auto* c = new QGridLayout(clip);
    c->addWidget(ClipChk, 0, 0);
    c->addWidget(label("Lon (dd)", "lblClipLon", clip), 0, 1);
    c->addWidget(label("Lat (dd)", "lblClipLat", clip), 0, 2);
    c->addWidget(label("Left - Top", "lblLeftTop", clip), 1, 0);
    c->addWidget(clpLonTxt[0], 1, 1);
    c->addWidget(clpLatTxt[0], 1, 2);
    c->addWidget(label("Right - Bottom", "lblRightBottom", clip), 2, 0);
    c->addWidget(clpLonTxt[1], 2, 1);
    c->addWidget(clpLatTxt[1], 2, 2);
    c->addWidget(label("No. of Clip Points", "lblClipPoints", clip), 3, 0);
    c->addWidget(ClpPoints, 3, 1);
    grid->addWidget(clip, 2, 0, 1, 5);

    grid->addWidget(label("Shuttle Radar Topography Mission (SRTM)", "lblSrtm", this), 3, 0, 1, 5);
    grid->addWidget(Text[0], 4, 0, 1, 5);
    grid->addWidget(label("1 Arc Second interval for USA", "lblSrtm1", this), 5, 0, 1, 2);
    grid->addWidget(Text[1], 5, 2, 1, 3);
    grid->addWidget(label("3 Arc Seconds interval for World", "lblSrtm3", this), 6, 0, 1, 2);
    grid->addWidget(Text[2], 6, 2, 1, 3);
    grid->addWidget(
        label("Advanced Spaceborne Thermal Emission and Reflection Radiometer (ASTER)", "lblAster", this), 7,
        0, 1, 5);
    grid->addWidget(label("1 Arc Seconds interval for World", "lblAster1", this), 8, 0, 1, 2);
    grid->addWidget(Text[3], 8, 2, 1, 3);
    layOutRows(grid, 9, 5,
               {{label("Note : ", "lblNote", this),
                 label("Convert (ASTER & SRTM) DEM to Tin Shape file is Producing Tin of Elevation Points",
                       "lblNoteText", this)}});
    layOutCommands(grid, 10, 5);

    // Comes after the controls exist. The two settings below follow it so that they are the ones
    // that stand: Browse enabled, and the boxes greyed until a path is entered.
    Form_Load();
    Cmd[0]->setEnabled(true);
    HideAllTxt();
}

void FrmHGT::ApplyEnablingRule() {
    // During a run Convert keeps the state the run gave it; without this test a path in the box
    // would enable it again.
    if (FunctionRunning) return;
    Cmd[1]->setEnabled(!trimmedText(HgtFile).empty());
}

void FrmHGT::ShowClip() {
    for (QLineEdit* b : {clpLonTxt[0], clpLatTxt[0], clpLonTxt[1], clpLatTxt[1]})
        setEditable(b, true);
    ClpPoints->setEnabled(true);
}

void FrmHGT::HideClip() {
    for (QLineEdit* b : {clpLonTxt[0], clpLatTxt[0], clpLonTxt[1], clpLatTxt[1]})
        setEditable(b, false);
    ClpPoints->setEnabled(false);
}

void FrmHGT::AdjustClip() {
    if (ClipChk->isChecked())
        ShowClip();
    else
        HideClip();
}

void FrmHGT::ShowAllTxt() {
    for (QLineEdit* b : {LonTxt, LatTxt, IntervalTxt, PointsTxt})
        setEditable(b, true);
    ClipChk->setEnabled(true);
    AdjustClip();
}

void FrmHGT::HideAllTxt() {
    for (QLineEdit* b : {LonTxt, LatTxt, IntervalTxt, PointsTxt})
        setEditable(b, false);
    ClipChk->setEnabled(false);
    // Greys the clip boxes even when ClipChk is ticked; the tick stays, so a later AdjustClip
    // opens them again.
    HideClip();
}

// A DemKind other than 1 or 2 changes nothing, so the boxes keep the state they had.
void FrmHGT::ShowTxt() {
    if (DemKind == 1) {
        ShowAllTxt();
    } else if (DemKind == 2) {
        // Greys everything first, ClipChk included, so ClipChk has to be enabled again afterwards;
        // the corner, interval and point boxes stay greyed.
        HideAllTxt();
        ClipChk->setEnabled(true);
        AdjustClip();
    }
}

// Sets the button without testing FunctionRunning, so it relies on HgtFile not being edited during
// a run.
void FrmHGT::HgtFile_Change() {
    if (trimmedText(HgtFile).empty()) {
        Cmd[1]->setEnabled(false);
        HideAllTxt();
    } else {
        Cmd[1]->setEnabled(true);
        ShowTxt();
    }
}

void FrmHGT::ClipChk_Click() {
    AdjustClip();
}

void FrmHGT::recomputeClipCount() {
    double interval = 0, left = 0, top = 0, right = 0, bottom = 0;
    const std::pair<QLineEdit*, double*> inputs[] = {{IntervalTxt, &interval},
                                                     {clpLonTxt[0], &left},
                                                     {clpLatTxt[0], &top},
                                                     {clpLonTxt[1], &right},
                                                     {clpLatTxt[1], &bottom}};
    for (const auto& [b, value] : inputs)
        if (!platform::TryParseLocaleNumber(b->text().toStdString(), *value)) return;
    ClpPoints->setText(QString::number(DemPointCount(interval, left, top, right, bottom)));
}

void FrmHGT::IntervalTxt_Change() {
    const double interval = platform::ParseLocaleNumberLenient(IntervalTxt->text().toStdString());
    // Zero would divide by zero below, so the points and the clip count stay as they are while
    // such a text is typed.
    if (interval == 0) return;
    // A degree has 3600 arc seconds and both its edges carry a sample, hence the 1 added: interval
    // 1 gives 3601 points, interval 3 gives 3600 / 3 + 1 = 1201.
    setText(PointsTxt, platform::TrimBlanks(platform::GeneralNumberText(3600 / interval + 1)));
    // Called directly, since setText on PointsTxt does not emit editingFinished.
    recomputeClipCount();
}

namespace {

void keepNumberChars(QLineEdit* b) {
    setText(b, model::KeepNumberChars(b->text().toStdString()));
}

} // namespace

// No recount follows: recomputeClipCount does not read the corner boxes LonTxt and LatTxt.
void FrmHGT::LonTxt_Validate() {
    keepNumberChars(LonTxt);
}

void FrmHGT::LatTxt_Validate() {
    keepNumberChars(LatTxt);
}

void FrmHGT::IntervalTxt_Validate() {
    keepNumberChars(IntervalTxt);
    recomputeClipCount();
}

void FrmHGT::PointsTxt_Validate() {
    keepNumberChars(PointsTxt);
    recomputeClipCount();
}

void FrmHGT::clpLonTxt_Validate(int index) {
    keepNumberChars(clpLonTxt[static_cast<std::size_t>(index)]);
    recomputeClipCount();
}

void FrmHGT::clpLatTxt_Validate(int index) {
    keepNumberChars(clpLatTxt[static_cast<std::size_t>(index)]);
    recomputeClipCount();
}

void FrmHGT::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browse(); }, [this] { convert(); }, [this] { terminate(); }});
}

void FrmHGT::browse() {
    view::LockLayerList();
    // Whatever happens after the lock (a file that cannot be read among it), drag-and-drop comes back.
    try {
        chooseTile();
    } catch (...) {
    }
    // Reached on success, cancel and failure alike, so the lock has its unlock.
    view::UnlockLayerList();
}

void FrmHGT::chooseTile() {
    platform::FileDialogRequest request;
    request.title = "Convert (ASTER & SRTM) DEM to Tin Shape file ";
    request.filter = "TIFF files (*.tif)|*.tif|Hgt files (*.hgt)|*.hgt|All files (*.*)|*.*";
    request.filterIndex = 1;
    request.fileMustExist = true;
    const std::string typed = trimmedText(HgtFile);
    request.initialFolder = typed.empty() ? model::CurrentDir : model::GetFileDir(typed);
    request.fileName = typed.empty() ? std::string() : model::GetFileTitle(typed);
    const platform::FileDialogResult chosen = platform::dialogs().openFile(request);
    if (chosen.accepted && !chosen.fileName().empty()) {
        const std::string path = chosen.fileName();
        model::CurrentDir = model::GetFileDir(path);
        // Filled with the current texts, so a value ReadDemFileInfo does not set goes back into
        // its box unchanged.
        DemFileInfoBoxes boxes{LonTxt->text().toStdString(),       LatTxt->text().toStdString(),
                               IntervalTxt->text().toStdString(),  PointsTxt->text().toStdString(),
                               clpLonTxt[0]->text().toStdString(), clpLatTxt[0]->text().toStdString(),
                               clpLonTxt[1]->text().toStdString(), clpLatTxt[1]->text().toStdString(),
                               ClpPoints->text().toStdString()};
        // Works on the copy: if it throws, browse catches the exception and no box has been
        // touched, though CurrentDir already points to the tile's folder.
        ReadDemFileInfo(path, boxes);
        // The boxes the interval's change reads first, the interval, then the count the header gave.
        setText(LonTxt, boxes.Lon);
        setText(LatTxt, boxes.Lat);
        setText(clpLonTxt[0], boxes.ClipLeft);
        setText(clpLatTxt[0], boxes.ClipTop);
        setText(clpLonTxt[1], boxes.ClipRight);
        setText(clpLatTxt[1], boxes.ClipBottom);
        setText(PointsTxt, boxes.Points);
        // A changed interval runs IntervalTxt_Change at once, which counts from the clip boxes;
        // they have to hold the new corners by now.
        setText(IntervalTxt, boxes.Interval);
        // Written after the interval, whose handler may have put its own count here.
        ClpPoints->setText(QString::fromStdString(boxes.ClipCount));
        // Set last: a changed path runs HgtFile_Change, and ShowTxt then opens boxes that already
        // hold this tile's values.
        HgtFile->setText(QString::fromStdString(path));
    }
}

void FrmHGT::convert() {
    // Cmd_Click is public, so the call can come without a click on the button; a disabled Convert
    // must not start a run.
    if (!Cmd[1]->isEnabled()) return;
    const auto number = [](const QLineEdit* b) {
        return platform::ParseLocaleNumberLenient(b->text().toStdString());
    };
    runLocked("Cmd_Click", [&] {
        // Greying keeps the texts, so the boxes can still be read for the call below.
        HideAllTxt();
        setEditable(HgtFile, false);
        ConvertDemToPointShape(trimmedText(HgtFile), number(LonTxt), number(LatTxt), number(IntervalTxt),
                               number(PointsTxt), ClipChk->isChecked() ? 1 : 0, number(clpLonTxt[0]),
                               number(clpLatTxt[0]), number(clpLonTxt[1]), number(clpLatTxt[1]),
                               &progressPanel());
    });
    ShowTxt();
    setEditable(HgtFile, true);
}

void FrmHGT::terminate() {
    // Copied once, so that the tests and the question concern the same slot even if DemLayer
    // changes meanwhile.
    const long slot = DemLayer;
    if (model::IsTempLayerSlot(slot) && model::IsLayerBusy(slot)) askToStopLayer(slot, "HGT");
}

// Sets the stop flag without the question terminate asks; once UnloadRequested is set, the stop is
// not requested again.
void FrmHGT::closeEvent(QCloseEvent* event) {
    // The first close during a run stops the conversion at its next sample; what was written is saved.
    if (!UnloadRequested && FunctionRunning && model::IsTempLayerSlot(DemLayer))
        model::SetLayerStop(DemLayer, true);
    // The frame gets every close, with the stop flag already set when a run is to end.
    ToolWindowFrame::closeEvent(event);
}

} // namespace terrain
