/*
 * Sets up a window that takes a height layer, a contour interval, a base height and an output
 * name, and starts the building of the contours. Changes to the output name or the interval
 * re-evaluate ApplyEnablingRule, while a new height layer first refills the height fields. Browse
 * supplies the output name, Build makes the files and passes their path to BuildContours, and
 * Terminate addresses the chosen height layer.
 */
#include "terrain/frmContour.h"

#include "model/layer_table.h"
#include "platform/vb_runtime.h"
#include "terrain/contour_builder.h"
#include "terrain/tool_window_flags.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace terrain {

namespace {

const char* const Operation = "Contour Surface(s) Analysis";
const char* const CanceledNotice = " *** Contour Surface(s) Analysis has been canceled *** ";

// Shared by ApplyEnablingRule and build, so the interval tested for zero is the same float that
// the run receives.
float boxNumber(const QLineEdit* box) {
    return static_cast<float>(platform::ParseLocaleNumberLenient(box->text().trimmed().toStdString()));
}

} // namespace

frmContour::frmContour(QWidget* owner) : SurfaceToolWindow(owner, SurfaceFormsOpen[1], Operation) {
    setWindowTitle(Operation);

    frmLayerFrame = makePanel("frmLayerFrame");
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    cmdCrt = makeCriteriaCombo();
    makeSurfOptions(3, "Do not Build Surface, and Use Height Layer as Surface");

    // The frame of the two numbers keeps its given name; it is not the frame's tolerance group.
    QFrame* numberFrame = makePanel("ToleranceFrame");
    // The starting interval of 1 already meets the non-zero condition for Build, so a new window
    // waits just for the layer, the height source and the name.
    ContInterval = named(new QLineEdit("1", this), "ContInterval");
    BaseContour = named(new QLineEdit("0", this), "BaseContour");
    watchNumberBox(ContInterval);
    watchNumberBox(BaseContour);

    toLayerFrame = makePanel("toLayerFrame");
    ToShpLyr = named(new QLineEdit(this), "ToShpLyr");
    lockWhileRunning({HeightField, ContInterval, BaseContour, ToShpLyr});

    routeCommands("Browse", "Build", [this](int k) { Cmd_Click(k); });
    connect(FrmcmbLyr, &QComboBox::currentIndexChanged, this, [this] { FrmcmbLyr_Click(); });
    connect(HeightField, &QComboBox::currentIndexChanged, this, [this] { HeightField_Click(); });
    connect(ToShpLyr, &QLineEdit::textChanged, this, [this] { ToShpLyr_Change(); });
    // The interval is watched because Build depends on it; BaseContour has no such connection,
    // since any base is accepted by the rule.
    connect(ContInterval, &QLineEdit::textChanged, this, [this] { ContInterval_Change(); });

    // "Unit (s)" appears twice because a widget can sit in one layout cell only: lbl[5] stands
    // beside the interval and lbl[6] beside the base.
    makeLabels({"Height Layer", "Height Field", "Height Creteria", "Contour Interval", "Base Contour",
                "Unit (s)", "Unit (s)", "Contour Layer", "Note : "});

    layOutLayerRows(frmLayerFrame, FrmcmbLyr, HeightField, cmdCrt);
    layOutRows(numberFrame, 3, {{lbl[3], ContInterval, lbl[5]}, {lbl[4], BaseContour, lbl[6]}});
    layOutRows(toLayerFrame, 3, {{lbl[7], ToShpLyr, Cmd[0]}});

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 3);
    grid->addWidget(SurfOptionFrame, 1, 0, 1, 3);
    grid->addWidget(numberFrame, 2, 0, 1, 3);
    grid->addWidget(toLayerFrame, 3, 0, 1, 3);
    layOutFooter(grid, 4, lbl[8],
                 "Contour Surface(s) Analysis is a very powerfull tool, So please use it carefully. ");

    Form_Load();
    // ApplyEnablingRule sets Cmd[1] and leaves Cmd[0] alone, so Browse is enabled here, whatever
    // layer is chosen.
    Cmd[0]->setEnabled(true);
    SurfOption_Click(1);
}

void frmContour::FrmcmbLyr_Click() {
    if (FunctionRunning) return;
    fillHeightField(HeightField, itemData(FrmcmbLyr));
    HeightField_Click();
}

void frmContour::ToShpLyr_Change() {
    ApplyEnablingRule();
}

void frmContour::ContInterval_Change() {
    ApplyEnablingRule();
}

void frmContour::ApplyEnablingRule() {
    if (FunctionRunning || !HeightField || !ToShpLyr || !ContInterval) return;
    const bool chosen = itemData(FrmcmbLyr) != 0;
    // An interval of 0 would put no distance between contour levels, so "0" keeps Build disabled
    // while "0.5" allows it.
    Cmd[1]->setEnabled(chosen && !trimmedText(ToShpLyr).empty() && boxNumber(ContInterval) != 0 &&
                       heightChosen(HeightField));
    // The casts give the braced list one element type; with QComboBox and QLineEdit pointers
    // mixed, the loop would not compile. ToShpLyr is left out, so a name can be entered before a
    // layer is chosen.
    for (QWidget* w : {static_cast<QWidget*>(cmdCrt), static_cast<QWidget*>(HeightField),
                       static_cast<QWidget*>(ContInterval), static_cast<QWidget*>(BaseContour)})
        w->setEnabled(chosen);
}

void frmContour::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browseNewShape("NewContour", ToShpLyr); }, [this] { build(); },
                        [this] { terminateSurfaceRun(itemData(FrmcmbLyr), Operation); }});
}

void frmContour::build() {
    const long layer = itemData(FrmcmbLyr);
    if (layer <= 0) return;
    const long criteria = itemData(cmdCrt);
    const long field = heightSource(HeightField);
    const float interval = boxNumber(ContInterval);
    const float base = boxNumber(BaseContour);
    const int method = chosenMethod();
    runSurface(CanceledNotice, [&] {
        // MakeContourShapeFile is passed as it is, because it needs nothing from the height layer,
        // unlike the 2D to 3D window, which wraps its maker to add a layer. When no path comes
        // back, BuildContours is not called.
        const std::string path = makeOutputFiles(ToShpLyr, CanceledNotice, MakeContourShapeFile);
        if (!path.empty()) BuildContours(layer, criteria, field, interval, base, path, method, form_);
    });
}

} // namespace terrain
