/*
 * Gathers two layers, a relation, a tolerance and ticked field names from its controls and hands
 * them to FindByLocation in one run. The layer combos decide which field names can be ticked, the
 * relation decides whether the data-transfer box is usable, and ApplyEnablingRule joins that to
 * the frame's own rule. While FunctionRunning is set, the field list and the box are left alone,
 * so the choices of a run survive to its end. Cmd1_Click hands over the ticked names first and
 * then starts the search.
 */
#include "analysis/frmLocation.h"

#include "analysis/find_by_location.h"
#include "analysis/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/check_list.h"
#include "model/layer_table.h"
#include "model/table_services.h"
#include "platform/text_codec.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include "platform/controls/named_control.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace analysis {

namespace {

using platform::named;

// The field list as the table services fill and read it: item texts are field names as the table
// holds them (kept with the item), shown through the text codec.
class FieldCheckList : public model::CheckList {
public:
    explicit FieldCheckList(QListWidget* list) : list_(list) {}
    void clear() override { list_->clear(); }
    void addItem(const std::string& text) override {
        // Giving list_ as parent appends the item and makes the list its owner, so nothing here
        // deletes it.
        auto* item = new QListWidgetItem(QString::fromStdString(platform::textFromFileBytes(text)), list_);
        // The name's own bytes travel with the item, because the shown text has been through the
        // codec and need not convert back to the same bytes.
        item->setData(Qt::UserRole, QByteArray::fromStdString(text));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    int itemCount() const override { return list_->count(); }
    std::string itemText(int k) const override {
        // k counts from 1 while Qt rows count from 0; it must lie in 1..itemCount(), as item()
        // gives null outside that range.
        return list_->item(k - 1)->data(Qt::UserRole).toByteArray().toStdString();
    }
    bool itemChecked(int k) const override { return list_->item(k - 1)->checkState() == Qt::Checked; }

private:
    // Borrowed from the window; the adapter itself lives only for one fill or one read.
    QListWidget* list_;
};

constexpr const char* RefusalNotice = " *** Find by Location has been canceled *** ";

// What each relation asks of a feature of the searched layer (A) and one of the To Layer (B).
QString relationHint(int relation) {
    switch (relation) {
    case RelIntersect:
        return "The outlines of A and B touch or cross. A point or line inside a polygon that does not touch "
               "its "
               "outline does not intersect it: choose \"Completely inside\" or \"Inside or Intersect\" for "
               "that.";
    case RelNotIntersect:
        return "The outlines of A and B neither touch nor cross (a point inside a polygon counts here).";
    case RelCompletelyInside:
        return "A lies inside B without touching B's outline.";
    case RelCompletelyOutside:
        return "No part of A lies inside B or on its outline.";
    case RelInsideOrIntersect:
        return "A lies inside B or on its outline, and never leaves it.";
    case RelOutsideOrIntersect:
        return "Some part of A lies outside B.";
    case RelCompletelyContain:
        return "B lies inside A without touching A's outline.";
    case RelContainOrIntersect:
        return "Some part of B lies inside A or on its outline.";
    case RelOverlap:
        return "A crosses B's outline away from the vertices (a point: lies inside B).";
    default:
        return {};
    }
}

} // namespace

frmLocation::frmLocation(QWidget* owner) : ToolWindowFrame(owner, LocationFormOpen, "Query") {
    setObjectName("frmLocation");
    setWindowTitle("Find and Data Transfer by Location");

    FrmcmbLyr = makeLayerCombo("FrmcmbLyr");
    tocmbLyr = makeLayerCombo("tocmbLyr");
    cmdCrt = makeCriteriaCombo();
    cmdMtd = makeMethodCombo();
    cmdCrtTo = named(new QComboBox(this), "cmdCrtTo");
    cmdCrtTo->addItem("All Features", 1);
    cmdCrtTo->addItem("Selected Features", 2);
    cmdRel = named(new QComboBox(this), "cmdRel");
    // Relation r sits at index r - 1, so Overlap, 9, is item 8; the item data carries the number
    // that FindByLocation takes.
    for (int r = RelIntersect; r <= RelOverlap; ++r) {
        cmdRel->addItem(LocationRelationTexts[r - 1], r);
        cmdRel->setItemData(r - 1, relationHint(r), Qt::ToolTipRole);
    }
    // The chosen relation's meaning stays in sight: "Intersect" is a contact of outlines, which a
    // point inside a polygon does not make.
    const auto showHint = [this] { cmdRel->setToolTip(cmdRel->currentData(Qt::ToolTipRole).toString()); };
    connect(cmdRel, &QComboBox::currentIndexChanged, this, showHint);
    // Item 0 became current before the connection existed, so its hint is set by hand.
    showHint();
    ApplyDataTrans = named(new QCheckBox(this), "ApplyDataTrans");
    FldNames = named(new QListWidget(this), "FldNames");
    // Only the ticks count: no item is ever highlighted.
    FldNames->setSelectionMode(QAbstractItemView::NoSelection);
    const char* captions[] = {"Find in", "Creteria", "Method", "Relation", "To Layer"};
    // The grids below place these labels by number, so lbl[3], Relation, ends up in the To Layer
    // group.
    for (int k = 0; k <= 4; ++k)
        lbl[static_cast<std::size_t>(k)] = named(new QLabel(captions[k], this), QString("lbl(%1)").arg(k));
    lbl[7] = named(new QLabel("Note : ", this), "lbl(7)");
    lbl[8] =
        named(new QLabel("Data Transfer is a very powerfull tool, So please use it carefully. To undo Data "
                         "Transfer, Do not Save Changes and Reload layer from layers menu",
                         this),
              "lbl(8)");
    lbl[8]->setWordWrap(true);
    lbl[9] = named(new QLabel("Creteria", this), "lbl(9)");
    buildToleranceGroup("Map Units ( 1 Meter = almost 0.00001 Decimal Degree )");
    Cmd[1]->setText("Find");

    auto* findIn = named(new QGroupBox(this), "FindFrame");
    auto* findGrid = new QGridLayout(findIn);
    findGrid->addWidget(lbl[0], 0, 0);
    findGrid->addWidget(FrmcmbLyr, 0, 1);
    findGrid->addWidget(lbl[1], 1, 0);
    findGrid->addWidget(cmdCrt, 1, 1);
    findGrid->addWidget(lbl[2], 2, 0);
    findGrid->addWidget(cmdMtd, 2, 1);
    auto* toLayer = named(new QGroupBox(this), "ToFrame");
    auto* toGrid = new QGridLayout(toLayer);
    toGrid->addWidget(lbl[4], 0, 0);
    toGrid->addWidget(tocmbLyr, 0, 1);
    toGrid->addWidget(lbl[9], 1, 0);
    toGrid->addWidget(cmdCrtTo, 1, 1);
    toGrid->addWidget(lbl[3], 2, 0);
    toGrid->addWidget(cmdRel, 2, 1);
    auto* transfer = named(new QGroupBox(this), "DataTransFrame");
    auto* transferGrid = new QGridLayout(transfer);
    transferGrid->addWidget(ApplyDataTrans, 0, 0, 1, 2);
    transferGrid->addWidget(FldNames, 1, 0, 1, 2);
    transferGrid->addWidget(lbl[7], 2, 0, Qt::AlignTop);
    transferGrid->addWidget(lbl[8], 2, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(findIn);
    groups->addWidget(toLayer);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Cmd[1]);
    buttons->addWidget(Cmd[2]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(ToleranceFrame);
    layout->addWidget(transfer);
    layout->addLayout(buttons);
    layout->addWidget(ProgBar);
    layout->addWidget(txtFunc);

    // cmdCrtTo stays free during a run: a change of it counts for the next one.
    lockWhileRunning({cmdRel, ApplyDataTrans, FldNames});
    connect(FrmcmbLyr, &QComboBox::currentIndexChanged, this, [this] { LayerCombo_Click(); });
    connect(tocmbLyr, &QComboBox::currentIndexChanged, this, [this] { LayerCombo_Click(); });
    connect(cmdRel, &QComboBox::currentIndexChanged, this, [this] { cmdRel_Click(); });
    connect(ApplyDataTrans, &QCheckBox::clicked, this, [this] { ApplyDataTrans_Click(); });
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd1_Click(); });

    // Runs after the connections, so that a layer chosen here already reaches LayerCombo_Click.
    startOnSelectedLayer();

    Form_Load();
    // Fills the field list and the caption once even if no combo index has changed since the
    // connections were made.
    LayerCombo_Click();
}

// Relations 2, 4 and 6 fail here: as complements they name no feature of B whose record could be
// copied.
bool frmLocation::transferPossible() const {
    return canRun() && IsDataTransferRelation(static_cast<int>(itemData(cmdRel)));
}

void frmLocation::showTransferList(bool shown) {
    FldNames->setVisible(shown);
    lbl[7]->setVisible(shown);
    lbl[8]->setVisible(shown);
}

void frmLocation::ApplyDataTrans_Click() {
    // Without a pair of layers the list keeps its present visibility.
    if (itemData(FrmcmbLyr) == 0 || itemData(tocmbLyr) == 0) return;
    const bool ticked = ApplyDataTrans->isChecked();
    showTransferList(ticked);
    if (ticked) FldNames->setEnabled(true);
}

void frmLocation::ApplyEnablingRule() {
    ToolWindowFrame::ApplyEnablingRule();
    // The rule may be applied while the constructor is still making controls; the pointers start
    // as null, and cmdRel_Click needs all three.
    if (ApplyDataTrans && FldNames && cmdRel) cmdRel_Click();
}

void frmLocation::LayerCombo_Click() {
    // A refill adds its items unticked, so the list must not be rebuilt under a run.
    if (FunctionRunning) return;
    if (!canRun()) {
        FldNames->clear();
    } else {
        FieldCheckList list(FldNames);
        model::FillFieldsInBoth(list, itemData(FrmcmbLyr), itemData(tocmbLyr));
    }
    composeTransferCaption();
}

// A relation without a positive contact (or a window that cannot run) keeps the box disabled, its
// tick as it was; so a run's unlock leaves it disabled as well.
void frmLocation::cmdRel_Click() {
    if (FunctionRunning) return;
    if (!transferPossible()) {
        ApplyDataTrans->setEnabled(false);
        showTransferList(false);
    } else {
        ApplyDataTrans->setEnabled(true);
        // Brings the list in line with the tick that was kept while the box was disabled.
        ApplyDataTrans_Click();
    }
}

// Data flows against the search: the To Layer (B) is the source and the "Find in" layer (A)
// receives, hence the crossed combos.
void frmLocation::composeTransferCaption() {
    ApplyDataTrans->setText(
        "  Apply Data Transfer by Location for Checked Similar Fields Names\n  From layer :  " +
        tocmbLyr->currentText() + "\n  To    layer :  " + FrmcmbLyr->currentText());
}

void frmLocation::Cmd1_Click() {
    const long a = itemData(FrmcmbLyr), b = itemData(tocmbLyr);
    if (a != 0 && b != 0) {
        runAction("Cmd_Click", RefusalNotice, [&] {
            FieldCheckList list(FldNames);
            // Must precede the search: FindByLocation takes no field names and copies those in
            // model::DataTransferFields at each hit.
            model::ListCheckedFieldNames(list);
            const std::string name = model::LayerTable[a].Name;
            // A tick may remain on a box disabled for relation 2, 4 or 6 and still passes 1;
            // FindByLocation copies for data-transfer relations only, so no value changes. Entry 1
            // of cmdCrtTo makes allReference true, entry 2 limits B to its selected features.
            FindByLocation(a, b, static_cast<int>(itemData(cmdCrt)), static_cast<int>(itemData(cmdMtd)),
                           static_cast<int>(itemData(cmdRel)), itemData(cmdCrtTo) == 1, &progressPanel(),
                           toleranceValue(), ApplyDataTrans->isChecked() ? 1 : 0);
            // A stopped search writes no success line, but the tables are refreshed either way, as
            // hits found before the stop are merged into A's selection.
            if (!model::IsLayerStopRequested(a)) view::LogMessage("Find by Location in Layer " + name);
            view::MainForm().RefAllTableData();
        });
    }
    // Runs for a click without a pair of layers too, where no search was started.
    endClick();
}

} // namespace analysis
