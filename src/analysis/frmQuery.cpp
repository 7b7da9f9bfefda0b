/*
 * Supplies the value lists and the common Find run of the data query windows, and the
 * single-condition window built on them. QueryWindow makes the shared controls and owns
 * QueryConditions; a derived window lays out its frames, and its readConditions copies the
 * controls into QueryConditions before a search or a collection. List values are kept twice, as
 * shown text and as bytes, and it is the bytes that are sorted and handed to the conditions. In
 * frmQuery a pick in the value list is copied to the value box, from which the condition takes its
 * value.
 */
#include "analysis/frmQuery.h"
#include "platform/vb_runtime.h"

#include "analysis/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/text_codec.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/screen_metrics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/controls/named_control.h"
#include <cmath>

namespace analysis {

namespace {

using platform::named;

QString shown(const std::string& bytes) {
    return QString::fromStdString(platform::textFromFileBytes(bytes));
}

constexpr int BytesRole = Qt::UserRole;

// Entries ordered by the bytes of their sort key, whatever the locale.
class ValueItem : public QTreeWidgetItem {
public:
    ValueItem(const std::string& key, const std::string& value) {
        setText(0, shown(key));
        // Both columns keep their bytes beside the text: column 0 to sort by, column 1 for
        // valueBytes to return unchanged.
        setData(0, BytesRole, QByteArray::fromStdString(key));
        setText(1, shown(value));
        setData(1, BytesRole, QByteArray::fromStdString(value));
    }
    bool operator<(const QTreeWidgetItem& other) const override {
        return data(0, BytesRole).toByteArray() < other.data(0, BytesRole).toByteArray();
    }
};

// 200 twips per character, in pixels of the screen.
int valueColumnWidth(std::size_t characters) {
    const double twipsPerPixel = view::screenMetrics().TwipsPerPixelX();
    // At 15 twips per pixel, for example, the four letters of "None" give 800 / 15 = 53.3, rounded
    // to 53 pixels.
    return static_cast<int>(std::lround(200.0 * static_cast<double>(characters) / twipsPerPixel));
}

} // namespace

QTreeWidget* makeValueList(QWidget* parent, const QString& name) {
    auto* list = named(new QTreeWidget(parent), name);
    list->setColumnCount(2);
    list->setHeaderLabels({"Key", "Value"});
    list->setRootIsDecorated(false);
    // The key column serves the sorting only; the user sees column 1.
    list->setColumnHidden(0, true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);
    return list;
}

void fillValueList(QTreeWidget* list, const model::UniqueValueStore& values) {
    list->clear();
    // The first value of the store sets the width for the whole list; with no values the old width
    // stays.
    if (!values.empty())
        list->setColumnWidth(1, valueColumnWidth(platform::textFromFileBytes(values.item(0)).size()));
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(values.size()));
    for (const std::string& v : values.items())
        items.push_back(new ValueItem(model::BuildUniqueSortKeys(v), v));
    // The list becomes the owner of the items here, and they are sorted once, when all are in.
    list->addTopLevelItems(items);
    list->sortItems(0, Qt::AscendingOrder);
    // In frmQuery this selection fires currentItemChanged, so filling the list also overwrites the
    // value box with the first value. With no values nothing is selected and the box keeps its
    // text.
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
}

// Leaves one selected entry whose key and value are both "None", so a row without a field still
// has a current item.
void setNoneValueList(QTreeWidget* list) {
    list->clear();
    list->addTopLevelItem(new ValueItem("None", "None"));
    list->setColumnWidth(1, valueColumnWidth(4));
    list->setCurrentItem(list->topLevelItem(0));
}

// Returns the bytes stored by ValueItem, not the shown text; a null item gives an empty value.
std::string valueBytes(const QTreeWidgetItem* item) {
    return item ? item->data(1, BytesRole).toByteArray().toStdString() : std::string();
}

// The number of conditions is fixed here, 1 for frmQuery and 5 for frmNestedQuery. The frames are
// created without layouts: the derived constructor must call layOutLayerFrame and stackFrames,
// once each.
QueryWindow::QueryWindow(QWidget* owner, bool& openFlag, std::size_t conditions)
    : ToolWindowFrame(owner, openFlag, "Query"), QueryConditions(conditions) {
    LayerFrame = named(new QGroupBox(this), "LayerFrame");
    TableFrame = named(new QGroupBox(this), "TableFrame");
    cmbLyr = makeLayerCombo("cmbLyr");
    cmdCrt = makeCriteriaCombo();
    cmdMtd = makeMethodCombo();
    Xlbl = named(new QLabel("Scale", LayerFrame), "Xlbl");
    ScaleText = named(new QLineEdit("0", LayerFrame), "ScaleText");
    watchNumberBox(ScaleText);
    Cmd[1]->setText("Find");
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd1_Click(); });
}

void QueryWindow::layOutLayerFrame(bool inOneRow) {
    auto* grid = new QGridLayout(LayerFrame);
    const char* const captions[] = {"Layer", "Creteria", "Method"};
    QWidget* const fields[] = {cmbLyr, cmdCrt, cmdMtd, ScaleText};
    for (int k = 0; k < 4; ++k) {
        const int row = inOneRow ? 0 : k;
        // Caption and field form pairs: in one row Method, k = 2, takes columns 4 and 5; stacked,
        // it takes row 2 with columns 0 and 1.
        const int column = inOneRow ? 2 * k : 0;
        // Each caption is made as it is placed, so the frame's children keep their order.
        QWidget* caption = k < 3 ? new QLabel(captions[k], LayerFrame) : static_cast<QWidget*>(Xlbl);
        grid->addWidget(caption, row, column);
        grid->addWidget(fields[k], row, column + 1);
    }
}

void QueryWindow::stackFrames(QHBoxLayout* commands) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LayerFrame);
    layout->addWidget(TableFrame);
    layout->addLayout(commands);
    layout->addWidget(ProgBar);
    layout->addWidget(txtFunc);
}

// An index outside the layer slots gives an empty name instead of reading LayerTable.
std::string QueryWindow::layerName(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
}

void QueryWindow::Cmd1_Click() {
    const long layer = itemData(cmbLyr);
    if (layer != 0) {
        const std::string name = layerName(layer);
        runAction("Cmd_Click", " *** Find Values in Layer " + name + " has been canceled *** ", [&] {
            // Virtual, so each window brings its own conditions; without this call the search
            // would use whatever an earlier refresh or search left behind.
            readConditions();
            // The sign is dropped: -500 counts as 500.
            const double scale =
                std::fabs(platform::ParseLocaleNumberLenient(ScaleText->text().toStdString()));
            // The search is given the last index, not the count: one condition gives 0, five give
            // 4.
            FindByDataQuery(layer, static_cast<int>(itemData(cmdCrt)), static_cast<int>(itemData(cmdMtd)),
                            static_cast<int>(QueryConditions.size()) - 1, QueryConditions, scale,
                            &progressPanel());
            // A stopped search goes unlogged, yet the tables are refreshed in both cases.
            if (!model::IsLayerStopRequested(layer)) view::LogMessage("Find Values in Layer " + name);
            view::MainForm().RefAllTableData();
        });
    }
    endClick();
}

frmQuery::frmQuery(QWidget* owner) : QueryWindow(owner, QueryFormOpen, 1) {
    setObjectName("frmQuery");
    setWindowTitle("Find by Data");

    layOutLayerFrame(false);

    auto* tableGrid = new QGridLayout(TableFrame);
    LstFld = named(new QListWidget(TableFrame), "LstFld");
    LstRel = named(new QListWidget(TableFrame), "LstRel");
    // Operator op takes text op - 1 and carries op as item data, which readConditions reads back.
    for (int op = OpLike; op <= OpNotEqual; ++op) {
        auto* item = new QListWidgetItem(QueryOperatorTexts[op - 1], LstRel);
        item->setData(Qt::UserRole, op);
    }
    TxtVal = named(new QLineEdit("None", TableFrame), "TxtVal");
    Mcase = named(new QCheckBox("Match Case", TableFrame), "Mcase");
    LstUnq = makeValueList(TableFrame, "LstUnq");
    tableGrid->addWidget(new QLabel("Fields", TableFrame), 0, 0);
    tableGrid->addWidget(new QLabel("Relation", TableFrame), 0, 1);
    tableGrid->addWidget(new QLabel("Unique values", TableFrame), 0, 2);
    tableGrid->addWidget(LstFld, 1, 0);
    tableGrid->addWidget(LstRel, 1, 1);
    tableGrid->addWidget(LstUnq, 1, 2, 3, 1);
    tableGrid->addWidget(TxtVal, 2, 0, 1, 2);
    tableGrid->addWidget(Mcase, 3, 0, 1, 2);

    makeCmd0("Update Unique Values");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : Cmd)
        buttons->addWidget(b);

    stackFrames(buttons);

    lockWhileRunning({LstFld, LstRel, LstUnq, TxtVal, Mcase});
    connect(cmbLyr, &QComboBox::currentIndexChanged, this, [this] { cmbLyr_Click(); });
    connect(Cmd[0], &QPushButton::clicked, this, [this] { Cmd0_Click(); });
    // A click or a move with the keyboard copies the entry's value into the value box.
    connect(LstUnq, &QTreeWidget::currentItemChanged, this, [this] { LstUnq_Click(); });

    // Comes after the connections, so a layer chosen here fills the field list through
    // cmbLyr_Click.
    startOnSelectedLayer();

    Form_Load();
    // Selects the first operator, OpLike, so that readConditions finds one from the start.
    LstRel->setCurrentRow(0);
}

void frmQuery::cmbLyr_Click() {
    LstFld->clear();
    const long layer = itemData(cmbLyr);
    if (layer == 0 || !model::IsLayerSlot(layer) ||
        model::LayerTable[layer].LoadState != model::LayerShapeLoaded) {
        // Field number 0 stands for no field; the fields of a loaded layer count from 1.
        auto* none = new QListWidgetItem("None", LstFld);
        none->setData(Qt::UserRole, 0);
    } else {
        for (int k = 1; k <= model::LayerTable[layer].Table.FieldCount; ++k) {
            auto* item = new QListWidgetItem(shown(model::GetFieldName(layer, k)), LstFld);
            item->setData(Qt::UserRole, k);
        }
    }
    LstFld->setCurrentRow(0);
}

// Replaces the frame's rule rather than extending it: outside a run only the two action buttons
// follow canRun().
void frmQuery::ApplyEnablingRule() {
    if (FunctionRunning) return;
    const bool can = canRun();
    Cmd[0]->setEnabled(can);
    Cmd[1]->setEnabled(can);
}

void frmQuery::readConditions() {
    QueryCondition& c = QueryConditions[0];
    c.Layer = itemData(cmbLyr);
    const QListWidgetItem* field = LstFld->currentItem();
    c.Field = field ? field->data(Qt::UserRole).toInt() : 0;
    c.Criteria = static_cast<int>(itemData(cmdCrt));
    c.Method = static_cast<int>(itemData(cmdMtd));
    const QListWidgetItem* rel = LstRel->currentItem();
    c.Operator = rel ? rel->data(Qt::UserRole).toInt() : 0;
    // As long as the box still shows the picked entry's text, the entry's own bytes are used,
    // since the shown text need not convert back to them. Editing the box makes the typed text
    // count instead.
    c.Value = TxtVal->text() == pickedShown_ ? pickedBytes_ : TxtVal->text().toStdString();
    c.MatchCase = Mcase->isChecked() ? 1 : 0;
}

void frmQuery::Cmd0_Click() {
    const long layer = itemData(cmbLyr);
    if (layer != 0) {
        const std::string name = layerName(layer);
        runAction("Cmd_Click", " *** Update Unique Values in Layer " + name + " has been canceled *** ", [&] {
            refreshValueList();
            if (!model::IsLayerStopRequested(layer))
                view::LogMessage("Update Unique Values in Layer " + name);
        });
    }
    endClick();
}

void frmQuery::refreshValueList() {
    LstUnq->clear();
    // The field and criteria come from the controls as they are now, so a changed field needs no
    // separate step before the update.
    readConditions();
    model::UniqueValueStore values;
    // Index 0 is the only condition here, so no pick in a row above narrows the values, unlike in
    // the nested window.
    CollectUniqueValues(values, QueryConditions[0].Layer, 0, QueryConditions, QueryConditions[0].Criteria,
                        UniqueFilterAll, "", &progressPanel());
    fillValueList(LstUnq, values);
}

void frmQuery::LstUnq_Click() {
    const QTreeWidgetItem* item = LstUnq->currentItem();
    // With no current entry, as in an emptied list, the box and the remembered pick stay as they
    // were.
    if (!item) return;
    // Bytes and shown text must be stored as a pair: readConditions compares the box with the text
    // to decide whether the bytes still apply.
    pickedBytes_ = valueBytes(item);
    pickedShown_ = item->text(1);
    TxtVal->setText(pickedShown_);
}

} // namespace analysis
