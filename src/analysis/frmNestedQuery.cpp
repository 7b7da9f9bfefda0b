/*
 * Chains five field rows so that each row's value list depends on the picks above it. A change
 * goes through refreshRowsFrom, which checks the layer and then rebuilds the affected rows from
 * the top down in one locked run; for a row with a field, refreshRow re-reads the conditions,
 * collects the distinct values and takes the first as the new pick. QueryConditions is the shared
 * state from which both the refreshes and the base window's Find work. A field entry with data 0
 * marks an unused row.
 */
#include "analysis/frmNestedQuery.h"

#include "analysis/frmQuery.h"
#include "analysis/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/layer_table.h"
#include "platform/text_codec.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include "platform/controls/named_control.h"
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace analysis {

namespace {

using platform::named;

QString indexed(const char* name, int k) {
    return QString("%1(%2)").arg(name).arg(k);
}

// Strips spaces only, not tabs: in "  ab " the first letter is at 2 and the last at 3, so 3 - 2 +
// 1 = 2 characters remain. Text of spaces alone returns early, as there is no first position to
// cut from.
std::string trimmed(const QString& text) {
    std::string s = text.toStdString();
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

frmNestedQuery::frmNestedQuery(QWidget* owner) : QueryWindow(owner, NestedQueryFormOpen, Rows) {
    setObjectName("frmNestedQuery");
    setWindowTitle("Nested Find by Data");

    layOutLayerFrame(true);

    auto* rows = new QGridLayout(TableFrame);
    for (int k = 0; k < Rows; ++k) {
        LstFld[k] = named(new QComboBox(TableFrame), indexed("LstFld", k));
        LstFld[k]->addItem("None", 0);
        LstUnq[k] = makeValueList(TableFrame, indexed("LstUnq", k));
        TxtVal[k] = named(new QLineEdit(TableFrame), indexed("TxtVal", k));
        UpdateVal[k] = named(new QPushButton("S", TableFrame), indexed("UpdateVal", k));
        UpdateVal[k]->setFixedWidth(28);
        rows->addWidget(LstFld[k], 0, k);
        auto* filter = new QHBoxLayout;
        filter->addWidget(TxtVal[k]);
        filter->addWidget(UpdateVal[k]);
        rows->addLayout(filter, 1, k);
        rows->addWidget(LstUnq[k], 2, k);
        lockWhileRunning({LstFld[k], LstUnq[k]});
        connect(LstFld[k], &QComboBox::currentIndexChanged, this, [this, k] { LstFld_Click(k); });
        // itemClicked comes from the mouse only, so the setCurrentItem of a refresh cannot start
        // another refresh; the keyboard arrives through the event filter installed next.
        connect(LstUnq[k], &QTreeWidget::itemClicked, this, [this, k] { LstUnq_Click(k); });
        LstUnq[k]->installEventFilter(this);
        connect(UpdateVal[k], &QPushButton::clicked, this, [this, k] { UpdateVal_Click(k); });
        connect(TxtVal[k], &QLineEdit::returnPressed, this, [this, k] { UpdateVal_Click(k); });
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Cmd[1]);
    buttons->addWidget(Cmd[2]);
    stackFrames(buttons);

    connect(cmbLyr, &QComboBox::currentIndexChanged, this, [this] { cmbLyr_Click(); });
    Form_Load();
}

// The list has already moved its current entry on the key press, so the release finds the new
// pick. Any key counts, and the event is still passed on.
bool frmNestedQuery::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease)
        for (int k = 0; k < Rows; ++k)
            if (watched == LstUnq[k]) LstUnq_Click(k);
    return ToolWindowFrame::eventFilter(watched, event);
}

void frmNestedQuery::cmbLyr_Click() {
    const long layer = itemData(cmbLyr);
    const bool loaded = layer != 0 && model::IsLayerSlot(layer) &&
                        model::LayerTable[layer].LoadState == model::LayerShapeLoaded;
    for (QComboBox* fields : LstFld) {
        // Without the blocker, clearing and refilling a combo would fire currentIndexChanged and
        // start refreshes halfway through the loop.
        const QSignalBlocker quiet(fields);
        fields->clear();
        fields->addItem("None", 0);
        if (loaded)
            for (int k = 1; k <= model::LayerTable[layer].Table.FieldCount; ++k)
                fields->addItem(
                    QString::fromStdString(platform::textFromFileBytes(model::GetFieldName(layer, k))), k);
        fields->setCurrentIndex(0);
    }
    // Every field is None by now, so these calls only put None into the lists and collect nothing.
    for (int k = 0; k < Rows; ++k)
        LstFld_Click(k);
}

void frmNestedQuery::LstFld_Click(int i) {
    // Reset before the layer check, so a refused refresh leaves None instead of values that belong
    // to the old field.
    for (int k = i; k < Rows; ++k)
        setNoneValueList(LstUnq[k]);
    refreshRowsFrom(i, false);
}

void frmNestedQuery::LstUnq_Click(int i) {
    if (LstUnq[i]->topLevelItemCount() > 0 && i < Rows - 1) LstFld_Click(i + 1);
}

void frmNestedQuery::UpdateVal_Click(int i) {
    refreshRowsFrom(i, true);
}

void frmNestedQuery::refreshRowsFrom(int i, bool filtered) {
    const long layer = itemData(cmbLyr);
    if (layer == 0) return;
    if (model::CheckLayerBusy(layer)) {
        view::LogMessage(" *** Update Unique Values in Layer " + layerName(layer) +
                         " has been canceled *** ");
        return;
    }
    // Clears a stop request left from an earlier run, which would otherwise still be set when this
    // one starts.
    model::SetLayerStop(layer, false);
    runLocked("LstFld_Click", [&] {
        // The order matters: row k is collected under the picks of the rows above, which must be
        // renewed first.
        for (int k = i; k < Rows; ++k)
            refreshRow(k, filtered ? UniqueFilterContains : UniqueFilterAll,
                       filtered ? trimmed(TxtVal[k]->text()) : std::string());
    });
}

void frmNestedQuery::readConditions() {
    for (int k = 0; k < Rows; ++k) {
        QueryCondition& c = QueryConditions[static_cast<std::size_t>(k)];
        c.Layer = itemData(cmbLyr);
        c.Field = static_cast<int>(itemData(LstFld[k]));
        c.Criteria = static_cast<int>(itemData(cmdCrt));
        c.Method = static_cast<int>(itemData(cmdMtd));
        c.Operator = OpEqual;
        // A list without entries keeps the value of its last refresh with entries.
        if (LstUnq[k]->topLevelItemCount() > 0 && LstUnq[k]->currentItem())
            c.Value = valueBytes(LstUnq[k]->currentItem());
        c.MatchCase = 1;
    }
}

void frmNestedQuery::refreshRow(int k, int filterMode, const std::string& filterText) {
    LstUnq[k]->clear();
    const long layer = itemData(cmbLyr);
    if (layer == 0 || itemData(LstFld[k]) == 0) {
        setNoneValueList(LstUnq[k]);
        return;
    }
    // The list of row k is empty at this point, so its stored value stays while the rows above
    // deliver their current picks.
    readConditions();
    model::UniqueValueStore values;
    CollectUniqueValues(values, layer, k, QueryConditions, static_cast<int>(itemData(cmdCrt)), filterMode,
                        filterText, &progressPanel());
    fillValueList(LstUnq[k], values);
    // The row's value is its pick from this refresh; a refresh that finds no entries keeps it.
    if (QTreeWidgetItem* first = LstUnq[k]->currentItem())
        QueryConditions[static_cast<std::size_t>(k)].Value = valueBytes(first);
}

} // namespace analysis
