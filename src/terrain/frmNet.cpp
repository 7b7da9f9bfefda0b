/*
 * Lets the user pick two points on a network layer and shows the shortest route between them.
 * Choosing a layer loads its node table, From or To arms the canvas pick, and the canvas hands
 * each hit back through the InstNet callback in NetToolState, a global record that outlives the
 * window. Run passes the stored route points to GetShortestPath, and ShowRoute reads the result
 * from the layer's Net state. The layer, field and pick handlers return early while
 * FunctionRunning is set, so a search keeps the inputs it started with.
 */
#include "terrain/frmNet.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/network_state.h"
#include "platform/text_codec.h"
#include "platform/vb_runtime.h"
#include "terrain/net_tool_state.h"
#include "terrain/network_files.h"
#include "terrain/shortest_path.h"
#include "terrain/tool_window_flags.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include "platform/controls/named_control.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

namespace terrain {

namespace {

constexpr int NetworkPickMode = 16;
constexpr int NetworkPickCursor = 10;

using platform::named;

// Gives control array members their object names: "cmdptn" and 3 become "cmdptn(3)".
QString indexed(const char* name, int k) {
    return QString("%1(%2)").arg(name).arg(k);
}

QString numberText(double value) {
    return QString::fromStdString(platform::GeneralNumberText(value));
}

std::string layerName(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
}

} // namespace

frmNet::frmNet(QWidget* owner) : ToolWindowFrame(owner, NetFormOpen, "NetWork") {
    setWindowTitle("Shortest Path NetWork");
    // Drops what an earlier window left, its callback included, before the handlers connected
    // below can read it.
    ClearNetToolState();

    // A type 23 layer is accepted here, but LoadNetwork reads network files for types 3 and 13
    // alone, so such a layer keeps an empty node table.
    cmbLyr = makeLayerCombo("cmbLyr", {3, 13, 23});
    cmbFld = named(new QComboBox(this), "cmbFld");
    const char* captions[] = {"Layer", "Length", "Route", "Fields"};
    for (int k = 0; k < 4; ++k)
        Lbl[static_cast<std::size_t>(k)] = named(new QLabel(captions[k], this), indexed("Lbl", k));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Lbl[0], 0, 0);
    grid->addWidget(cmbLyr, 0, 1, 1, 3);
    grid->addWidget(Lbl[3], 1, 0);
    grid->addWidget(cmbFld, 1, 1, 1, 3);

    const char* pointCaptions[] = {"", "From", "To"};
    for (int k = 1; k <= 2; ++k) {
        const auto i = static_cast<std::size_t>(k);
        LblFld[i] = named(new QLabel(pointCaptions[k], this), indexed("LblFld", k));
        TxtFld[i] = named(new QLineEdit("--", this), indexed("TxtFld", k));
        LblX[i] = named(new QLabel("X = ", this), indexed("LblX", k));
        TxtX[i] = named(new QLineEdit(this), indexed("TxtX", k));
        LblY[i] = named(new QLabel("Y = ", this), indexed("LblY", k));
        TxtY[i] = named(new QLineEdit(this), indexed("TxtY", k));
        cmdptn[i] = named(new QPushButton(pointCaptions[k], this), indexed("cmdptn", k));
        connect(cmdptn[i], &QPushButton::clicked, this, [this, k] { cmdptn_Click(k); });
        // Each point takes two grid rows: From gets rows 2 and 3, To gets 4 and 5, which leaves
        // row 6 for the route fields.
        const int row = 2 + (k - 1) * 2;
        grid->addWidget(LblFld[i], row, 0);
        grid->addWidget(TxtFld[i], row, 1, 1, 2);
        grid->addWidget(cmdptn[i], row, 3);
        grid->addWidget(LblX[i], row + 1, 0);
        grid->addWidget(TxtX[i], row + 1, 1);
        grid->addWidget(LblY[i], row + 1, 2);
        grid->addWidget(TxtY[i], row + 1, 3);
    }
    for (int k = 0; k <= 1; ++k)
        TxtRoute[static_cast<std::size_t>(k)] = named(new QLineEdit("0", this), indexed("TxtRoute", k));
    grid->addWidget(Lbl[1], 6, 0);
    grid->addWidget(TxtRoute[0], 6, 1);
    grid->addWidget(Lbl[2], 6, 2);
    grid->addWidget(TxtRoute[1], 6, 3);
    ListPath = named(new QPlainTextEdit(this), "ListPath");
    grid->addWidget(ListPath, 7, 0, 1, 4);

    // Run and Terminate are the frame's action and Terminate buttons.
    cmdptn[3] = Cmd[1];
    cmdptn[4] = Cmd[2];
    cmdptn[3]->setObjectName("cmdptn(3)");
    cmdptn[3]->setText("Run");
    cmdptn[4]->setObjectName("cmdptn(4)");
    // Run alone is connected here; the click on Terminate is left to the frame.
    connect(cmdptn[3], &QPushButton::clicked, this, [this] { cmdptn_Click(3); });
    grid->addWidget(cmdptn[3], 8, 2);
    grid->addWidget(cmdptn[4], 8, 3);
    grid->addWidget(ProgBar, 9, 0, 1, 4);
    grid->addWidget(txtFunc, 10, 0, 1, 4);
    lockWhileRunning({cmbFld, cmdptn[1], cmdptn[2]});

    connect(cmbLyr, &QComboBox::currentIndexChanged, this, [this] { cmbLyr_Click(); });
    connect(cmbFld, &QComboBox::currentIndexChanged, this, [this] { cmbFld_Click(); });

    Form_Load();
    // Set after Form_Load, because the combos are already connected and their handlers may change
    // the same state while the form loads. The window starts with no points picked and the next
    // pick going to From.
    NetToolState.NetPickIndex = 1;
    NetToolState.NetLayer = itemData(cmbLyr);
    NetToolState.RoutePoints = {};
    // The callback captures this, so it must be emptied before the window is gone; closeEvent and
    // the destructor both do so.
    NetToolState.InstNet = [this] { InstNet(); };
}

frmNet::~frmNet() {
    // Covers a window destroyed without a close event, after which the canvas would otherwise call
    // into a dead object.
    NetToolState.InstNet = nullptr;
}

bool frmNet::layerUsable(long layer) const {
    return layer > 0 && model::IsLayerSlot(layer) &&
           model::LayerTable[layer].LoadState == model::LayerShapeLoaded;
}

void frmNet::ApplyEnablingRule() {
    // cmdptn[1] is null until the constructor has made the buttons, so an earlier call does
    // nothing.
    if (FunctionRunning || !cmdptn[1]) return;
    const bool usable = layerUsable(itemData(cmbLyr));
    const auto& points = NetToolState.RoutePoints;
    for (int k : {1, 2, 4})
        cmdptn[static_cast<std::size_t>(k)]->setEnabled(usable);
    // A route needs both of its points.
    cmdptn[3]->setEnabled(usable && points[1].OtherRecord != 0 && points[2].OtherRecord != 0);
}

// Records and fields count from 1 here, while ReadDbfRecord counts records from 0, so record 1 is
// read as row 0. A number outside the table gives an empty text, which also covers field 0, the
// "None" entry. The blanks are trimmed from the raw bytes before they are decoded.
QString frmNet::fieldText(long layer, long record, long field) const {
    if (!model::IsLayerSlot(layer) || record < 1 || field < 1 ||
        field > model::LayerTable[layer].Table.FieldCount)
        return {};
    model::ReadDbfRecord(layer, record - 1);
    const std::string text = platform::TrimBlanks(model::GetDbfFieldText(layer, static_cast<int>(field)));
    return QString::fromStdString(platform::textFromFileBytes(text));
}

void frmNet::clearPoints() {
    for (int k = 1; k <= 2; ++k) {
        const auto i = static_cast<std::size_t>(k);
        TxtX[i]->clear();
        TxtY[i]->clear();
        TxtFld[i]->clear();
    }
    // Sets OtherRecord back to 0 for both points, which is what ApplyEnablingRule reads to keep
    // Run disabled.
    NetToolState.RoutePoints = {};
}

void frmNet::cmbLyr_Click() {
    if (FunctionRunning) return;
    const long layer = itemData(cmbLyr);
    {
        const QSignalBlocker quiet(cmbFld);
        cmbFld->clear();
        // LoadNetwork returns without touching the table when a network file is missing, so the
        // old table is erased first and cannot pass for the current one.
        EraseNodeTable(layer);
        if (!layerUsable(layer)) {
            cmbFld->addItem("None", 0);
        } else {
            const long fields = model::LayerTable[layer].Table.FieldCount;
            for (long k = 1; k <= fields; ++k)
                cmbFld->addItem(QString::fromStdString(platform::textFromFileBytes(
                                    model::GetFieldName(layer, static_cast<int>(k)))),
                                static_cast<qlonglong>(k));
            LoadNetwork(layer);
        }
        // Picked points hold record numbers of the layer they came from, so a change of layer
        // discards them. Choosing the same layer again keeps them.
        if (layer != NetToolState.NetLayer) {
            NetToolState.NetLayer = layer;
            NetToolState.LabelField = 1;
            clearPoints();
        }
        // A combo selects its first item by itself when filled, so selecting 0 later would be no
        // change and raise no signal. Going to -1 while signals are blocked makes the next
        // selection a real change that runs cmbFld_Click.
        cmbFld->setCurrentIndex(-1);
    }
    cmbFld->setCurrentIndex(0);
    ApplyEnablingRule();
}

void frmNet::cmbFld_Click() {
    if (FunctionRunning) return;
    const long field = itemData(cmbFld);
    if (field == NetToolState.LabelField) return;
    NetToolState.LabelField = field;
    for (int k = 1; k <= 2; ++k) {
        const long record = NetToolState.RoutePoints[static_cast<std::size_t>(k)].OtherRecord;
        // A point not yet picked keeps the text it has; a picked one is labelled again from the
        // layer it was picked in.
        if (record != 0)
            TxtFld[static_cast<std::size_t>(k)]->setText(
                fieldText(NetToolState.LastPickLayer, record, field));
    }
}

void frmNet::InstNet() {
    if (FunctionRunning) return;
    const view::PickHit& hit = view::MapViewState.PickResult;
    NetToolState.LastPickLayer = hit.Layer;
    // Any index other than 2 counts as the start point, so i stays within 1 and 2.
    const int k = NetToolState.NetPickIndex == 2 ? 2 : 1;
    const auto i = static_cast<std::size_t>(k);
    model::NetLink& point = NetToolState.RoutePoints[i];
    // A segment hit names the segment's end vertex, a vertex hit the vertex: either is the number of
    // the segment the search enters by.
    point = {hit.Feature, hit.X, hit.Y, hit.Vertex};
    TxtX[i]->setText(numberText(hit.X));
    TxtY[i]->setText(numberText(hit.Y));
    TxtFld[i]->setText(fieldText(hit.Layer, hit.Feature, itemData(cmbFld)));
    ApplyEnablingRule();
}

// No exception gets out of the click: a failure is logged, and endClick runs after success and
// failure alike.
void frmNet::cmdptn_Click(int index) {
    try {
        if (index == 1 || index == 2)
            armPick(index);
        else if (index == 3)
            run();
    } catch (...) {
        view::LogMessage(" *** Error in cmdptn_Click *** ");
    }
    endClick();
}

void frmNet::armPick(int index) {
    const long layer = itemData(cmbLyr);
    if (layer <= 0 || model::CheckLayerBusy(layer)) return;
    // Clears a stop request left from an earlier run. The busy check comes first, so the stop of a
    // layer still at work is not withdrawn.
    model::SetLayerStop(layer, false);
    NetToolState.NetPickIndex = index;
    // The pick stays armed for any number of clicks until the window closes.
    view::MapViewState.ViewRecord.ViewAction = NetworkPickMode;
    view::MainForm().SetEditPicCursor(NetworkPickCursor);
}

void frmNet::run() {
    const long layer = itemData(cmbLyr);
    if (layer <= 0) return;
    const std::string name = layerName(layer);
    runAction("cmdptn_Click", " *** Get Shortest Path in Layer " + name + " has been canceled *** ", [&] {
        TxtRoute[1]->setText("0");
        // Empties the old route before the search, so ShowRoute cannot present it as the new
        // result.
        model::ClearShortestPath(layer);
        ListPath->setPlainText(" Kindly, Please Wait ");
        GetShortestPath(layer, NetToolState.RoutePoints);
        ShowRoute(layer);
        view::LogMessage("Get Shortest Path in Layer " + name);
    });
}

void frmNet::ShowRoute(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerNetState& net = model::LayerTable[layer].Net;
    TxtRoute[1]->setText(numberText(net.RouteLength));
    QString lines;
    // Pieces are numbered from 1 and entry 0 is skipped. The loop obeys both the count and the
    // vector's size: a PieceCount of 5 with a vector of 4 entries reads pieces 1 to 3.
    for (long k = 1; k <= net.PieceCount && static_cast<std::size_t>(k) < net.Pieces.size(); ++k)
        lines += fieldText(layer, net.Pieces[static_cast<std::size_t>(k)].Record, NetToolState.LabelField) +
                 "\r\n";
    ListPath->setPlainText(lines);
    ListPath->moveCursor(QTextCursor::End);
    view::RedrawMap();
}

void frmNet::closeEvent(QCloseEvent* event) {
    const long layer = itemData(cmbLyr);
    ToolWindowFrame::closeEvent(event);
    // The frame can refuse the close; the pick callback and node table must then stay as they are.
    if (!event->isAccepted()) return;
    // The canvas gets its map tool back and the node table goes.
    NetToolState.InstNet = nullptr;
    // An exception must not leave a Qt event handler, so a failure while the canvas is restored is
    // swallowed and the close goes on.
    try {
        view::MapViewStateRecord& s = view::MapViewState;
        s.ViewRecord.ViewAction = s.ToolMode;
        view::MainForm().SetEditPicCursor(s.ToolMode);
        if (layer <= model::LayerCount) EraseNodeTable(layer);
    } catch (...) {
    }
}

} // namespace terrain
