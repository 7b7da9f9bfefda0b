/*
 * Fills a list with the distinct values of one layer field and returns the picked ones through the
 * shared UniqueValues collection. Showing the window posts Form_Activate, which runs
 * FillUniqueList once under busy_ with Terminate as the only enabled button. The fill appends to
 * UniqueValues, moves the new entries into the list and empties the collection, so that afterwards
 * it receives only what "Add" puts in. A close during the fill raises the layer's stop flag and
 * hides the window; the real close follows when the fill has returned.
 */
#include "tables/frmUnique.h"

#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "platform/text_codec_qt.h"
#include "platform/vb_runtime.h"
#include "tables/unique_request.h"
#include "view/dialog_opener_qt.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/screen_metrics.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace tables {

namespace {

// Holds the raw bytes beside the decoded text shown, so that sorting and the values handed back do
// not depend on the text conversion.
constexpr int BytesRole = Qt::UserRole;

// An entry ordered by the bytes of its sort key, whatever the locale; the value's bytes stay with it.
class UniqueItem : public QTreeWidgetItem {
public:
    UniqueItem(const std::string& key, const std::string& value) {
        setText(0, QString::fromStdString(platform::textFromFileBytes(key)));
        setData(0, BytesRole, QByteArray::fromStdString(key));
        setText(1, QString::fromStdString(platform::textFromFileBytes(value)));
        setData(1, BytesRole, QByteArray::fromStdString(value));
    }
    // The tree's sort calls this operator. It compares column 0 whatever the sort column is, byte
    // by byte, so a key "B" (66) comes before "a" (97).
    bool operator<(const QTreeWidgetItem& other) const override {
        return data(0, BytesRole).toByteArray() < other.data(0, BytesRole).toByteArray();
    }
};

// Gives an empty name for a number that is not a layer slot, so LayerTable is not indexed with it.
std::string layerName(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
}

} // namespace

frmUnique::frmUnique(QWidget* parent) : QDialog(parent) {
    setObjectName("frmUnique");
    setWindowTitle("Unique Values");
    setModal(true);
    lblUnique = new QLabel("Unique Values", this);
    lblUnique->setObjectName("lblUnique");
    LstUnq = new QTreeWidget(this);
    LstUnq->setObjectName("LstUnq");
    LstUnq->setColumnCount(2);
    LstUnq->setHeaderLabels({"Key", "Value"});
    LstUnq->setRootIsDecorated(false);
    LstUnq->setColumnHidden(0, true);
    LstUnq->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, the tree would order entries as they are inserted. FillUniqueList sorts
    // once instead, after adding them all.
    LstUnq->setSortingEnabled(false);
    const char* captions[] = {"Add", "Cancel", "Terminate"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Cmd[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        Cmd[static_cast<std::size_t>(i)]->setObjectName(QString("Cmd(%1)").arg(i));
        buttons->addWidget(Cmd[static_cast<std::size_t>(i)]);
        connect(Cmd[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    Cmd[2]->setEnabled(false);
    ProgBar = new QProgressBar(this);
    ProgBar->setObjectName("ProgBar");
    ProgBar->setVisible(false);
    txtFunc = new QLabel(this);
    txtFunc->setObjectName("txtFunc");
    txtFunc->setVisible(false);
    panel_ = std::make_unique<view::ProgressPanelControls>(ProgBar, txtFunc);
    // Started by the first close request. Every 100 ms it calls close() again, which is refused
    // for as long as the fill runs.
    UnloadTimer = new QTimer(this);
    UnloadTimer->setObjectName("UnloadTimer");
    UnloadTimer->setInterval(100);
    connect(UnloadTimer, &QTimer::timeout, this, [this] { UnloadTimer_Timer(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblUnique);
    layout->addWidget(LstUnq, 1);
    layout->addWidget(ProgBar);
    layout->addWidget(txtFunc);
    layout->addLayout(buttons);

    // SetUniqueCondition writes to element 0 without a size test, so this one condition must exist
    // before the first fill.
    conditions_.resize(1);
    UniqueFormOpen = true;
}

frmUnique::~frmUnique() {
    UniqueFormOpen = false;
}

void frmUnique::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is filled once the window stands on the screen.
    if (fillPending_) QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

// Fills the list once in the window's life. busy_ keeps out a second activation while the fill
// runs, and fillPending_, cleared only after the fill has returned, keeps out later ones.
void frmUnique::Form_Activate() {
    if (!fillPending_ || busy_) return;
    Cmd[0]->setEnabled(false);
    Cmd[1]->setEnabled(false);
    Cmd[2]->setEnabled(true);
    busy_ = true;
    FillUniqueList();
    busy_ = false;
    fillPending_ = false;
    Cmd[2]->setEnabled(false);
    Cmd[0]->setEnabled(true);
    Cmd[1]->setEnabled(true);
    // Closed during the fill: the unload that waited for it runs now, before a modal caller's loop
    // returns (the timer would tick only in a later event loop).
    if (unloadRequested_) UnloadTimer_Timer();
}

// FillUniqueList calls this right after clearing the list, when there is no current item, so Value
// is empty at that point.
void frmUnique::SetUniqueCondition() {
    analysis::QueryCondition& c = conditions_[0];
    c.Layer = UniqueRequest.Layer;
    c.Field = UniqueRequest.Field;
    c.Operator = analysis::OpEqual;
    c.MatchCase = 1;
    // With condition 0 no earlier condition applies, so the value restricts nothing.
    const QTreeWidgetItem* item = LstUnq->currentItem();
    c.Value = item ? item->data(1, BytesRole).toByteArray().toStdString() : std::string();
}

void frmUnique::FillUniqueList() {
    // New values are appended behind those the caller holds, so this size marks where they begin.
    // With 3 held and 5 found the size goes from 3 to 8, and entries 3 to 7 are listed.
    const std::size_t earlier = UniqueValues.size();
    LstUnq->clear();
    const long layer = UniqueRequest.Layer;
    if (layer != 0 && UniqueRequest.Field != 0) {
        SetUniqueCondition();
        // The collection skips the values it already holds: those the caller put in.
        analysis::CollectUniqueValues(UniqueValues, layer, 0, conditions_, 1, analysis::UniqueFilterAll, "",
                                      panel_.get());
        QList<QTreeWidgetItem*> items;
        for (std::size_t k = earlier; k < UniqueValues.size(); ++k) {
            const std::string value = platform::TrimBlanks(UniqueValues.item(k));
            if (k == earlier) {
                // The first new value alone sets the column width, at 200 twips per byte. With 15
                // twips per pixel, a value of 12 bytes gives 2400 / 15 = 160 pixels.
                const double twipsPerPixel = view::screenMetrics().TwipsPerPixelX();
                LstUnq->setColumnWidth(1, static_cast<int>(std::lround(
                                              200.0 * static_cast<double>(value.size()) / twipsPerPixel)));
            }
            items.push_back(new UniqueItem(model::ValueSortKey(value), value));
        }
        LstUnq->addTopLevelItems(items);
        LstUnq->sortItems(0, Qt::AscendingOrder);
        // The values now live in the list's items. Without this, "Add" would append the picks
        // behind the full set and the caller could not tell them apart.
        UniqueValues.clear();
    } else {
        LstUnq->addTopLevelItem(new UniqueItem("", "None"));
    }
    // The list starts with nothing picked.
    LstUnq->setCurrentItem(LstUnq->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    LstUnq->clearSelection();
}

void frmUnique::Cmd_Click(int index) {
    switch (index) {
    case 0:
        // Picks are returned in list order, from the stored bytes and not the shown text. With
        // nothing picked the window just closes, as with "Cancel".
        for (int k = 0; k < LstUnq->topLevelItemCount(); ++k) {
            const QTreeWidgetItem* item = LstUnq->topLevelItem(k);
            if (!item->isSelected()) continue;
            const std::string value = item->data(1, BytesRole).toByteArray().toStdString();
            UniqueValues.add(value, value);
        }
        close();
        break;
    case 1:
        close();
        break;
    case 2: {
        const long layer = UniqueRequest.Layer;
        // The fill may have ended between the click and this test; then there is nothing to stop
        // and no question is asked.
        if (!model::IsLayerBusy(layer)) break;
        const std::string name = layerName(layer);
        const std::string text = "  Would you like to Terminate " + model::LayerTable[layer].BusyFunction +
                                 " Function in layer " + name + " ?   \n";
        if (platform::dialogs().messageBox(text, name + " : Unique Message Box ",
                                           platform::MessageButtons::YesNo) == platform::MessageResult::Yes) {
            model::SetLayerStop(layer, true);
            platform::DoEvents();
        }
        break;
    }
    default:
        break;
    }
}

// Closes in two stages. While the fill runs, FillUniqueList is still on the call stack and uses
// these widgets, so the event is refused and the window only hidden. unloadRequested_ remembers
// the request for Form_Activate and the timer, and keeps repeated closes from raising the stop
// flag again.
void frmUnique::closeEvent(QCloseEvent* event) {
    if (!unloadRequested_) {
        // Only the window's own fill is stopped: another function may run on the layer meanwhile.
        if (busy_) model::SetLayerStop(UniqueRequest.Layer, true);
        UnloadTimer->start();
        unloadRequested_ = true;
    }
    if (busy_) {
        event->ignore();
        hide();
        return;
    }
    // With no fill running, the timer started above is stopped in the same call and does not tick.
    UnloadTimer->stop();
    // Lowered here as well as in the destructor, since a closed dialog object can live on until
    // its owner destroys it.
    UniqueFormOpen = false;
    event->accept();
    QDialog::closeEvent(event);
    hide();
    view::ReturnToOpener(*this);
    platform::DoEvents();
}

void frmUnique::UnloadTimer_Timer() {
    if (unloadRequested_) close();
}

} // namespace tables
