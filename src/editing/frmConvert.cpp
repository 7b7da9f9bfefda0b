/*
 * Lets the user pick a source layer, a target path and a shape type, and writes the converted copy
 * as a new shapefile. The layer choice rebuilds the field list, a non-blank path opens the type
 * choice, and the Group By tick opens the grouping controls. Layer, type and path changes lead to
 * ApplyEnablingRule, which decides whether Convert can be clicked. The layer and path handlers
 * return early while FunctionRunning is set, so the controls are not rebuilt under a run.
 */
#include "editing/frmConvert.h"

#include "editing/convert_feature.h"
#include "editing/convert_layer.h"
#include "editing/tool_window_flags.h"
#include "model/current_dir.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shape_type_names.h"
#include "platform/controls/named_control.h"
#include "platform/dialogs.h"
#include "view/message_log.h"
#include "view/save_file_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <utility>

namespace editing {

using platform::named;
using platform::trimmedText;

frmConvert::frmConvert(QWidget* owner) : ToolWindowFrame(owner, ConvertFormOpen, "Convert") {
    setObjectName("frmConvert");
    setWindowTitle("Convert Shape Type and Grouping");

    frmLayerFrame = named(new QGroupBox(this), "frmLayerFrame");
    toLayerFrame = named(new QGroupBox(this), "toLayerFrame");
    groupingFrame = named(new QGroupBox(this), "ToleranceFrame");
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr");
    cmdCrt = makeCriteriaCombo();
    ToShpLyr = named(new QLineEdit(this), "ToShpLyr");
    toTypLyr = named(new QComboBox(this), "toTypLyr");
    // Filled before the signal of toTypLyr is connected, so adding the rows does not run
    // ApplyEnablingRule on a half-built window.
    for (const auto& [caption, code] : model::NewLayerTypeChoices)
        toTypLyr->addItem(caption, static_cast<int>(code));
    GroupBy = named(new QCheckBox("Group By", this), "GroupBy");
    GroupByField = named(new QComboBox(this), "GroupByField");
    SumNum = named(new QCheckBox("Sum Numerical Fields", this), "SumNum");
    const char* captions[] = {"From Layer",   "Creteria",       "Layer Type", "Layer Type",
                              "To New Layer", "Group by Field", " "};
    for (int k = 0; k < 7; ++k)
        Lbl[static_cast<std::size_t>(k)] = named(new QLabel(captions[k], this), QString("Lbl(%1)").arg(k));
    Label1 = named(new QLabel("Note : ", this), "Label1");
    Label2 = named(new QLabel("Convert ShapeType and Grouping is a very powerfull tool, So please use it "
                              "carefully. ",
                              this),
                   "Label2");
    Label2->setWordWrap(true);
    lockWhileRunning({ToShpLyr, toTypLyr, GroupBy, GroupByField, SumNum, Lbl[5]});

    routeCommands(
        "Browse", "Convert", [this](int k) { Cmd_Click(k); }, false);
    connect(FrmcmbLyr, &QComboBox::currentIndexChanged, this, [this] { FrmcmbLyr_Click(); });
    connect(toTypLyr, &QComboBox::currentIndexChanged, this, [this] { ApplyEnablingRule(); });
    connect(ToShpLyr, &QLineEdit::textChanged, this, [this] { ToShpLyr_Change(); });
    connect(GroupBy, &QCheckBox::clicked, this, [this] { GroupBy_Click(); });

    layOutRows(frmLayerFrame, 2, {{Lbl[0], FrmcmbLyr}, {Lbl[1], cmdCrt}, {Lbl[2], Lbl[6]}});
    layOutRows(toLayerFrame, 3, {{Lbl[4], ToShpLyr, Cmd[0]}, {Lbl[3], toTypLyr}});
    layOutRows(groupingFrame, 2, {{GroupBy, SumNum}, {Lbl[5], GroupByField}});

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 2);
    grid->addWidget(toLayerFrame, 1, 0, 1, 2);
    grid->addWidget(groupingFrame, 2, 0, 1, 2);
    layOutNoteAndCommands(grid, 3, Label1, Label2);

    startOnSelectedLayer();

    Form_Load();
    Cmd[0]->setEnabled(true);
    cmdCrt->setCurrentIndex(0);
    toTypLyr->setCurrentIndex(0);
    // Called directly because currentIndexChanged is not emitted when the index stays the same;
    // without it the field list, type name and grouping controls could remain unset for the layer
    // the window opens on.
    FrmcmbLyr_Click();
}

void frmConvert::FrmcmbLyr_Click() {
    if (!GroupByField || FunctionRunning) return;
    try {
        GroupByField->clear();
        const long layer = itemData(FrmcmbLyr);
        if (layer > 0 && model::IsLayerSlot(layer)) {
            const int n = model::LayerTable[layer].Table.FieldCount;
            // Fields count from 1 and are added in order, so a row's index plus 1 is its field
            // number. convert() relies on this: sorting the list or putting a row in front would
            // select the wrong field.
            for (int k = 1; k <= n; ++k)
                GroupByField->addItem(QString::fromStdString(model::GetFieldName(layer, k)), k);
            Lbl[6]->setText(QString::fromStdString(model::ShapeTypeName(layer)));
            // GroupBy must be enabled first: GroupBy_Click tests isEnabled() as well as the tick,
            // and would otherwise keep the grouping controls disabled after a switch from no layer
            // to a real one.
            GroupBy->setEnabled(true);
            GroupBy_Click();
        } else {
            GroupByField->addItem("None", 0);
            for (QWidget* w : {static_cast<QWidget*>(GroupBy), static_cast<QWidget*>(GroupByField),
                               static_cast<QWidget*>(SumNum), static_cast<QWidget*>(Lbl[5])})
                w->setEnabled(false);
        }
        ApplyEnablingRule();
        GroupByField->setCurrentIndex(0);
    } catch (...) {
        // A layer removed meanwhile leaves the list as far as it got.
    }
}

void frmConvert::ToShpLyr_Change() {
    if (FunctionRunning) return;
    // Spaces alone count as an empty path, so they leave the type choice disabled.
    toTypLyr->setEnabled(!trimmedText(ToShpLyr).empty());
    ApplyEnablingRule();
}

void frmConvert::GroupBy_Click() {
    const bool on = GroupBy->isChecked() && GroupBy->isEnabled();
    for (QWidget* w :
         {static_cast<QWidget*>(GroupByField), static_cast<QWidget*>(SumNum), static_cast<QWidget*>(Lbl[5])})
        w->setEnabled(on);
}

void frmConvert::ApplyEnablingRule() {
    // The null tests allow a call before the constructor has made these two boxes. FrmcmbLyr is
    // made earlier than both, so it needs no test of its own.
    if (!toTypLyr || !ToShpLyr || FunctionRunning) return;
    Cmd[1]->setEnabled(itemData(FrmcmbLyr) != 0 && itemData(toTypLyr) != 0 && !trimmedText(ToShpLyr).empty());
}

void frmConvert::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browse(); }, [this] { convert(); }});
}

void frmConvert::browse() {
    // A cancelled or failed dialog leaves the path as it was.
    const std::string path =
        view::AskSaveFile(view::NewShapeFileRequest("Make New Shape Layer", "NewShape"), "shp");
    // setText emits textChanged, so ToShpLyr_Change opens the type choice just as for a typed
    // path.
    if (!path.empty()) ToShpLyr->setText(QString::fromStdString(path));
}

void frmConvert::convert() {
    const long source = itemData(FrmcmbLyr);
    if (source == 0) return;
    const long type = itemData(toTypLyr);
    const int criteria = static_cast<int>(itemData(cmdCrt));
    // -1 means no grouping. Otherwise the row index becomes the field number: the third row has
    // index 2 and gives field 3.
    const int groupField = GroupBy->isChecked() ? GroupByField->currentIndex() + 1 : -1;
    const int mode = SumNum->isChecked() ? ConvertAddAttributes : ConvertCopyAttributes;
    runAction("Cmd_Click", ConvertCanceledNotice, [&] {
        const std::string path = model::ChangeFileExt(trimmedText(ToShpLyr), "shp");
        ToShpLyr->setText(QString::fromStdString(path));
        // The target file is made before any shapes are converted into it. A non-zero error code
        // from either the shape or the table side then ends the action with the cancelled notice
        // instead of converting.
        MakeConvertShapeFile(source, path, type);
        if (model::ShpIOError == 0 && model::DbfError == 0)
            ConvertLayerShapes(source, path, criteria, &progressPanel(), groupField, mode);
        else
            view::LogMessage(ConvertCanceledNotice);
    });
    // GroupByField, SumNum and Lbl[5] are on the lockWhileRunning list, but their resting state
    // depends on the tick; this sets them by the grouping rule again once the run is over.
    GroupBy_Click();
}

} // namespace editing
