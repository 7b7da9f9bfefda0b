/*
 * Collects the choices for a TIN surface and hands them to the builder. ApplyEnablingRule opens
 * Build once a layer, a height source and an output name are present. build copies the choices,
 * then lets runSurface make the empty output files and call BuildTinSurfaceLayer on them. Running,
 * stopping and much of the layout come from SurfaceToolWindow.
 */
#include "terrain/frmTinSurf.h"

#include "model/layer_table.h"
#include "model/shape_types.h"
#include "terrain/tin_builder.h"
#include "terrain/tool_window_flags.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace terrain {

namespace {

const char* const CanceledNotice = " *** Build Tin Surface(s) has been canceled *** ";

} // namespace

frmTinSurf::frmTinSurf(QWidget* owner)
    : SurfaceToolWindow(owner, SurfaceFormsOpen[0], "Build Tin Surface(s)") {
    setWindowTitle("Build Tin Surface(s)");

    frmLayerFrame = makePanel("frmLayerFrame");
    HcmbLyr = makeLayerCombo("HcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    HcmdCrt = makeCriteriaCombo();
    HcmdCrt->setObjectName("HcmdCrt");

    makeSurfOptions(2);

    toLayerFrame = makePanel("toLayerFrame");
    ToShpLyr = named(new QLineEdit(this), "ToShpLyr");
    lockWhileRunning({HeightField, ToShpLyr});

    // Terminate stops the surface run as well as the height layer's loading.
    routeCommands("Browse", "Build", [this](int k) { Cmd_Click(k); });
    connect(HcmbLyr, &QComboBox::currentIndexChanged, this, [this] { HcmbLyr_Click(); });
    connect(HeightField, &QComboBox::currentIndexChanged, this, [this] { HeightField_Click(); });
    connect(ToShpLyr, &QLineEdit::textChanged, this, [this] { ToShpLyr_Change(); });

    makeLabels({"Height Layer", "Height Field", "Height Creteria", "Tin Surface Layer", "Note : "});

    layOutLayerRows(frmLayerFrame, HcmbLyr, HeightField, HcmdCrt);
    layOutRows(toLayerFrame, 3, {{lbl[3], ToShpLyr, Cmd[0]}});

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 3);
    grid->addWidget(SurfOptionFrame, 1, 0, 1, 3);
    grid->addWidget(toLayerFrame, 2, 0, 1, 3);
    layOutFooter(grid, 3, lbl[4],
                 "Building Tin Surface Analysis is a very powerfull tool, So please use it carefully. ");

    Form_Load();
    Cmd[0]->setEnabled(true);
    // setChecked raises no clicked signal, so the option's handler is called by hand to match the
    // mark.
    SurfOption[1]->setChecked(true);
    SurfOption_Click(1);
}

void frmTinSurf::HcmbLyr_Click() {
    if (FunctionRunning) return;
    const long layer = itemData(HcmbLyr);
    // The fields are refilled before HeightField_Click runs, so that handler works on the new
    // layer's list and not the previous one.
    fillHeightField(HeightField, layer);
    const bool chosen = layer > 0 && model::IsLayerSlot(layer);
    HcmdCrt->setEnabled(chosen);
    HeightField->setEnabled(chosen);
    HeightField_Click();
}

void frmTinSurf::ToShpLyr_Change() {
    ApplyEnablingRule();
}

void frmTinSurf::ApplyEnablingRule() {
    // The handlers can run while the constructor is still creating controls; the null tests make
    // such a call harmless.
    if (FunctionRunning || !HeightField || !ToShpLyr) return;
    // The name is trimmed, so one made of blanks alone leaves Build disabled.
    const bool can = itemData(HcmbLyr) != 0 && !trimmedText(ToShpLyr).empty() && heightChosen(HeightField);
    Cmd[1]->setEnabled(can);
    const bool chosen = itemData(HcmbLyr) != 0;
    HcmdCrt->setEnabled(chosen);
    HeightField->setEnabled(chosen);
}

void frmTinSurf::Cmd_Click(int index) {
    // The position in this list is the button index: 0 browses, 1 builds, 2 terminates.
    runCmdClick(index, {[this] { browseNewShape("NewTin", ToShpLyr); }, [this] { build(); },
                        [this] { terminateSurfaceRun(itemData(HcmbLyr), "Build Tin Surface(s)"); }});
}

void frmTinSurf::build() {
    const long layer = itemData(HcmbLyr);
    if (layer <= 0) return;
    // The choices are read before runSurface starts, so the run uses these values whatever the
    // controls show later. The lambda refers to them by reference and is valid only until build
    // returns.
    const long criteria = itemData(HcmdCrt);
    const long field = heightSource(HeightField);
    const int method = chosenMethod();
    runSurface(CanceledNotice, [&] {
        const std::string path = makeOutputFiles(ToShpLyr, CanceledNotice, MakeTinShapeFile);
        // An empty path means there are no output files to fill, so the builder is not called.
        if (!path.empty()) BuildTinSurfaceLayer(layer, criteria, field, path, method, form_);
    });
}

} // namespace terrain
