/*
 * Sets up a window that picks a height layer, a 2D layer and an output name, then starts the
 * conversion that drapes the 2D layer over the height surface. The constructor creates and
 * connects the widgets before it loads the form. Edits to the 2D layer or the output name go
 * straight to ApplyEnablingRule, which decides whether Convert can be pressed. On Convert, the
 * choices are read into locals, the output files are made, and their path is handed to
 * Convert2DTo3D.
 */
#include "terrain/frm2Dto3D.h"

#include "model/layer_table.h"
#include "terrain/convert_3d.h"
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

const char* const CanceledNotice = " *** Convert 2D to 3D Surface(s) Analysis has been canceled *** ";

} // namespace

// Entry 2 of SurfaceFormsOpen belongs to this window; the contour and area windows pass 1 and 3. A
// number used twice would make two windows share one entry.
frm2Dto3D::frm2Dto3D(QWidget* owner)
    : SurfaceToolWindow(owner, SurfaceFormsOpen[2], "Convert 2D to 3D Surface Analysis") {
    setWindowTitle("Convert 2D to 3D Surface(s) Analysis");

    frmLayerFrame = makePanel("frmLayerFrame");
    // The 2D layer's combo is the frame's first layer combo, so its busy test comes first.
    F2DcmbLyr = makeLayerCombo("F2DcmbLyr");
    HcmbLyr = makeLayerCombo("HcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    HcmdCrt = makeCriteriaCombo();
    HcmdCrt->setObjectName("HcmdCrt");
    f2DcmdCrt = makeCriteriaCombo();
    f2DcmdCrt->setObjectName("f2DcmdCrt");
    makeSurfOptions(3, "Do not Build Surface, and Use Height Layer as Surface ");

    toLayerFrame = makePanel("toLayerFrame");
    ToShpLyr = named(new QLineEdit(this), "ToShpLyr");
    lockWhileRunning({HeightField, ToShpLyr});

    routeCommands("Browse", "Convert", [this](int k) { Cmd_Click(k); });
    connect(HcmbLyr, &QComboBox::currentIndexChanged, this, [this] { HcmbLyr_Click(); });
    connect(F2DcmbLyr, &QComboBox::currentIndexChanged, this, [this] { F2DcmbLyr_Click(); });
    connect(HeightField, &QComboBox::currentIndexChanged, this, [this] { HeightField_Click(); });
    connect(ToShpLyr, &QLineEdit::textChanged, this, [this] { ToShpLyr_Change(); });

    // The order of the texts fixes the lbl indexes used below: "From 2D Layer" is lbl[3], "To 3D
    // Layer" lbl[5] and the note lbl[6]. A text inserted earlier shifts them all.
    makeLabels({"Height Layer", "Height Field", "Height Creteria", "From 2D Layer", "From 2D Creteria",
                "To 3D Layer", "Note : "});
    // The frame of the 2D layer keeps its given name.
    QFrame* fromFrame = makePanel("ToleranceFrame");

    layOutLayerRows(frmLayerFrame, HcmbLyr, HeightField, HcmdCrt);
    layOutRows(fromFrame, 2, {{lbl[3], F2DcmbLyr}, {lbl[4], f2DcmdCrt}});
    layOutRows(toLayerFrame, 3, {{lbl[5], ToShpLyr, Cmd[0]}});

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 3);
    grid->addWidget(fromFrame, 1, 0, 1, 3);
    grid->addWidget(SurfOptionFrame, 2, 0, 1, 3);
    grid->addWidget(toLayerFrame, 3, 0, 1, 3);
    layOutFooter(
        grid, 4, lbl[6],
        "Convert 2D to 3D Surface(s) Analysis is a very powerfull tool, So please use it carefully. ");

    Form_Load();
    Cmd[0]->setEnabled(true);
    SurfOption_Click(1);
}

// HeightField_Click is called directly because Qt emits no index change when a refilled combo ends
// on the same index. During a run the list is left as it is.
void frm2Dto3D::HcmbLyr_Click() {
    if (FunctionRunning) return;
    fillHeightField(HeightField, itemData(HcmbLyr));
    HeightField_Click();
}

void frm2Dto3D::F2DcmbLyr_Click() {
    ApplyEnablingRule();
}

void frm2Dto3D::ToShpLyr_Change() {
    ApplyEnablingRule();
}

void frm2Dto3D::ApplyEnablingRule() {
    // ToShpLyr and f2DcmdCrt start as null, so a call that arrives while the constructor is still
    // creating widgets ends here.
    if (FunctionRunning || !HeightField || !ToShpLyr || !f2DcmdCrt) return;
    const bool height = itemData(HcmbLyr) != 0;
    const bool source = itemData(F2DcmbLyr) != 0;
    Cmd[1]->setEnabled(height && source && !trimmedText(ToShpLyr).empty() && heightChosen(HeightField));
    HcmdCrt->setEnabled(height);
    HeightField->setEnabled(height);
    f2DcmdCrt->setEnabled(source);
}

void frm2Dto3D::Cmd_Click(int index) {
    // Terminate's question names the 2D layer; the stop goes to both layers.
    runCmdClick(index, {[this] { browseNewShape("New2Dto3D", ToShpLyr); }, [this] { convert(); },
                        [this] {
                            terminateSurfaceRun(itemData(F2DcmbLyr), "Convert 2D to 3D Surface Analysis",
                                                itemData(HcmbLyr));
                        }});
}

void frm2Dto3D::convert() {
    const long heightLayer = itemData(HcmbLyr);
    const long sourceLayer = itemData(F2DcmbLyr);
    // Cmd_Click is public, so a call can come without the button being enabled; with a layer
    // missing, nothing is created.
    if (heightLayer <= 0 || sourceLayer <= 0) return;
    const long heightCriteria = itemData(HcmdCrt);
    const long sourceCriteria = itemData(f2DcmdCrt);
    const long field = heightSource(HeightField);
    const int method = chosenMethod();
    // The lambda captures the locals above by reference, so runSurface must call it before it
    // returns. They hold the choices as they stood at the click.
    runSurface(CanceledNotice, [&] {
        // The files are made from the 2D layer, not the height layer. An empty path skips the
        // conversion.
        const std::string path = makeOutputFiles(
            ToShpLyr, CanceledNotice, [&](const std::string& p) { Make3DShapeFile(sourceLayer, p); });
        if (!path.empty())
            Convert2DTo3D(heightLayer, heightCriteria, field, sourceLayer, sourceCriteria, path, method,
                          form_);
    });
}

} // namespace terrain
