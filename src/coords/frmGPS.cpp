/*
 * Runs the GPS settings window, whose controls write straight into GpsSettings and the GPS state
 * in view. The constructor builds and connects the controls; showing the window calls Form_Load
 * when it is not yet loaded, which registers it in GPSForm, scans the ports and copies the
 * settings into the controls. Changes of port, recording or link state end in ShowStat, which sets
 * the status text and, through the SetGpsCtrls methods, which controls can be used. Connect_Click
 * and Diconnect_Click switch the main form's GPS timer and leave the port work to GPSConnect and
 * GPSDisconnect, which report back through ShowStat.
 */
#include "coords/frmGPS.h"

#include "coords/combo_list_qt.h"
#include "coords/gps_link.h"
#include "coords/gps_recorder.h"
#include "coords/tool_window_flags.h"
#include "model/current_dir.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/spheroid_table.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "view/drawing_pass.h"
#include "view/gps_state.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/save_file_dialog.h"

#include "platform/controls/named_control.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace coords {

namespace {

using platform::named;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

std::string trimmed(const QLineEdit* box) {
    return platform::TrimBlanks(box->text().toStdString());
}

void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

// The trace's RGB Long (red in the low byte) as a colour name.
QString colourName(long rgb) {
    // Red is the lowest byte, so 255 gives red 255, green 0 and blue 0, and the name "#ff0000".
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF))
        .name();
}

} // namespace

frmGPS::frmGPS(QWidget* owner) : ToolWindowFrame(owner, GPSFormOpen, "GPS") {
    setObjectName("frmGPS");
    setWindowTitle("GPS Settings");
    // The frame's run buttons and progress panel have no part here.
    for (QWidget* w : {static_cast<QWidget*>(Cmd[1]), static_cast<QWidget*>(Cmd[2]),
                       static_cast<QWidget*>(ProgBar), static_cast<QWidget*>(txtFunc)})
        w->setVisible(false);

    Frame1 = named(new QGroupBox(this), "Frame1");
    TraceOnOfflbl = named(new QLabel("Trace On / Off", Frame1), "TraceOnOfflbl");
    TraceOnOff[1] = named(new QRadioButton("On", Frame1), "TraceOnOff(1)");
    TraceOnOff[0] = named(new QRadioButton("Off", Frame1), "TraceOnOff(0)");
    TraceColorlbl = named(new QLabel("Trace Color", Frame1), "TraceColorlbl");
    ColorCMD = named(new QPushButton(Frame1), "ColorCMD");
    ColorCMD->setFixedSize(40, 20);
    TraceWidthlbl = named(new QLabel("Trace Width", Frame1), "TraceWidthlbl");
    GPSWidth = named(new QSlider(Qt::Horizontal, Frame1), "GPSWidth");
    // Raising the minimum to 1 moves the slider from its initial 0 to 1 and emits valueChanged.
    // The handler is connected further down, so this does not overwrite the stored trace width.
    GPSWidth->setRange(1, 25);
    GPSWidth->setSingleStep(1);
    GPSWidth->setPageStep(1);
    auto* g1 = new QGridLayout(Frame1);
    g1->addWidget(TraceOnOfflbl, 0, 0);
    g1->addWidget(TraceOnOff[1], 0, 1);
    g1->addWidget(TraceOnOff[0], 0, 2);
    g1->addWidget(TraceColorlbl, 1, 0);
    g1->addWidget(ColorCMD, 1, 1);
    g1->addWidget(TraceWidthlbl, 2, 0);
    g1->addWidget(GPSWidth, 2, 1, 1, 2);

    ConnFrame = named(new QGroupBox(this), "ConnFrame");
    ConnectToPortlbl = named(new QLabel("Connect  to  Port", ConnFrame), "ConnectToPortlbl");
    Portcmb = named(new QComboBox(ConnFrame), "Portcmb");
    PortScan = named(new QPushButton("Re-Scan", ConnFrame), "PortScan");
    auto* g2 = new QHBoxLayout(ConnFrame);
    g2->addWidget(ConnectToPortlbl);
    g2->addWidget(Portcmb, 1);
    g2->addWidget(PortScan);

    Frame3 = named(new QGroupBox(this), "Frame3");
    SaveToFile = named(new QCheckBox("Save to Point Shape File", Frame3), "SaveToFile");
    WriteFiletxt = named(new QLineEdit(Frame3), "WriteFiletxt");
    BrowseWF = named(new QPushButton("Browse", Frame3), "BrowseWF");
    AddPointMN = named(new QPushButton("Add a Point Manually", Frame3), "AddPointMN");
    AddPointAuto = named(new QCheckBox("Add a Point Automaticlly every", Frame3), "AddPointAuto");
    IntervalTxt = named(new QLineEdit(Frame3), "IntervalTxt");
    IntervalUnitLbl = named(new QLabel("Seconds", Frame3), "IntervalUnitLbl");
    // The recording controls start disabled. ShowStat enables them once a port is chosen and no
    // link is open.
    for (QWidget* w : {static_cast<QWidget*>(SaveToFile), static_cast<QWidget*>(WriteFiletxt),
                       static_cast<QWidget*>(BrowseWF), static_cast<QWidget*>(AddPointMN),
                       static_cast<QWidget*>(AddPointAuto), static_cast<QWidget*>(IntervalTxt),
                       static_cast<QWidget*>(IntervalUnitLbl)})
        w->setEnabled(false);
    auto* g3 = new QGridLayout(Frame3);
    g3->addWidget(SaveToFile, 0, 0, 1, 3);
    g3->addWidget(WriteFiletxt, 1, 0, 1, 2);
    g3->addWidget(BrowseWF, 1, 2);
    g3->addWidget(AddPointMN, 2, 0, 1, 3);
    g3->addWidget(AddPointAuto, 3, 0);
    g3->addWidget(IntervalTxt, 3, 1);
    g3->addWidget(IntervalUnitLbl, 3, 2);

    Frame4 = named(new QGroupBox(this), "Frame4");
    Connect = named(new QPushButton("Connect", Frame4), "Connect");
    Diconnect = named(new QPushButton("Disconnect", Frame4), "Diconnect");
    Connect->setEnabled(false);
    Diconnect->setEnabled(false);
    auto* g4 = new QHBoxLayout(Frame4);
    g4->addWidget(Connect);
    g4->addWidget(Diconnect);

    CoordFrame = named(new QGroupBox(this), "CoordFrame");
    Coordlbl = named(new QLabel("Coordinates", CoordFrame), "Coordlbl");
    Coordcmb = named(new QComboBox(CoordFrame), "Coordcmb");
    auto* g5 = new QHBoxLayout(CoordFrame);
    g5->addWidget(Coordlbl);
    g5->addWidget(Coordcmb, 1);

    Frame5 = named(new QGroupBox(this), "Frame5");
    auto* g6 = new QGridLayout(Frame5);
    // Builds one caption and box pair and stores both pointers in the members passed by reference.
    // A pair takes two grid columns: column 0 fills 0 and 1, column 2 fills 2 and 3. The button
    // colour marks the boxes as display only.
    const auto display = [this, g6](QLabel*& label, QLineEdit*& box, const char* caption,
                                    const char* labelName, const char* boxName, int row, int column) {
        label = named(new QLabel(caption, Frame5), labelName);
        box = named(new QLineEdit(Frame5), boxName);
        box->setReadOnly(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        box->setPalette(p);
        g6->addWidget(label, row, column);
        g6->addWidget(box, row, column + 1);
    };
    display(LblStat, txtStat, "Status:", "LblStat", "txtStat", 0, 0);
    // Places the status box again, now across columns 1 to 3, so that it is as wide as the two
    // pairs in the rows below.
    g6->addWidget(txtStat, 0, 1, 1, 3);
    txtStat->setText("Not Connected");
    display(lblLat, txtLat, "Lat:", "lblLat", "txtLat", 1, 0);
    display(lblLong, txtLong, "Lon:", "lblLong", "txtLong", 1, 2);
    display(lblAlt, txtAlt, "Alt (m):", "lblAlt", "txtAlt", 2, 0);
    display(lblUTC, txtUTC, "Time:", "lblUTC", "txtUTC", 2, 2);
    display(lblDate, txtDate, "Date:", "lblDate", "txtDate", 3, 0);
    display(lblSpeed, txtSpeed, "Speed (mph):", "lblSpeed", "txtSpeed", 3, 2);

    auto* all = new QVBoxLayout(this);
    for (QGroupBox* frame : {Frame1, ConnFrame, Frame3, Frame4, CoordFrame, Frame5})
        all->addWidget(frame);

    // setChecked does not emit clicked, so Form_Load has to call TraceOnOff_Click itself after
    // choosing a button.
    for (int k = 0; k <= 1; ++k)
        connect(TraceOnOff[static_cast<std::size_t>(k)], &QRadioButton::clicked, this,
                [this, k] { TraceOnOff_Click(k); });
    connect(ColorCMD, &QPushButton::clicked, this, [this] { ColorCMD_Click(); });
    connect(GPSWidth, &QSlider::valueChanged, this, [this] { GPSWidth_Change(); });
    connect(PortScan, &QPushButton::clicked, this, [this] { PortScan_Click(); });
    // This signal, like toggled, textChanged and valueChanged, also fires when code changes the
    // control, so code that fills the controls must block signals or the settings are overwritten.
    connect(Portcmb, &QComboBox::currentIndexChanged, this, [this] { Portcmb_Click(); });
    connect(SaveToFile, &QCheckBox::toggled, this, [this] { SaveToFile_Click(); });
    connect(WriteFiletxt, &QLineEdit::textChanged, this, [this] { WriteFiletxt_Change(); });
    connect(BrowseWF, &QPushButton::clicked, this, [this] { BrowseWF_Click(); });
    connect(AddPointMN, &QPushButton::clicked, this, [this] { AddPointMN_Click(); });
    connect(AddPointAuto, &QCheckBox::toggled, this, [this] { AddPointAuto_Click(); });
    // Leaving the interval box keeps only its number characters.
    watchNumberBox(IntervalTxt);
    connect(IntervalTxt, &QLineEdit::textChanged, this, [this] { IntervalTxt_Change(); });
    connect(Connect, &QPushButton::clicked, this, [this] { Connect_Click(); });
    connect(Diconnect, &QPushButton::clicked, this, [this] { Diconnect_Click(); });
    connect(Coordcmb, &QComboBox::currentIndexChanged, this, [this] { Coordcmb_Click(); });
}

frmGPS::~frmGPS() {
    // ShowGpsStat calls through this pointer, so it must not outlive the window. The test leaves
    // the pointer alone if it has come to name another instance.
    if (GPSForm == this) GPSForm = nullptr;
}

void frmGPS::showEvent(QShowEvent* event) {
    // Qt also sends a show event when a minimised window is restored; loaded_ keeps that from
    // scanning the ports and loading the controls again.
    if (!loaded_) Form_Load();
    ToolWindowFrame::showEvent(event);
}

void frmGPS::Form_Load() {
    loaded_ = true;
    GPSForm = this;
    ToolWindowFrame::Form_Load();
    // While a link is open the port list stays empty: probing would find its own port held.
    if (view::GpsLinkState < GpsConnecting) PortScan_Click();
    {
        // The first item added to an empty list becomes the current one. Unblocked, that would run
        // Coordcmb_Click and replace DisplaySystem before it is copied below.
        const QSignalBlocker quiet(Coordcmb);
        QtComboList list(Coordcmb);
        model::FillSpheroidCombo(list, 0);
    }
    // The controls take the module's settings without writing them back.
    const GpsSettingsRecord s = GpsSettings;
    const int trace = view::GPSTraceOn != 0 ? 1 : 0;
    {
        const QSignalBlocker quiet(TraceOnOff[static_cast<std::size_t>(trace)]);
        TraceOnOff[static_cast<std::size_t>(trace)]->setChecked(true);
    }
    // Sets the bold face to match the choice. Without a layer it also puts the choice back to Off,
    // while GPSTraceOn keeps its value.
    TraceOnOff_Click(trace);
    showTraceColor();
    {
        const QSignalBlocker q1(GPSWidth), q2(SaveToFile), q3(WriteFiletxt), q4(IntervalTxt),
            q5(AddPointAuto), q6(Coordcmb);
        GPSWidth->setValue(std::max<int>(view::GPSTraceStyle.Width, 1));
        SaveToFile->setChecked(s.WriteToFile != 0);
        WriteFiletxt->setText(qs(s.PointFilePath));
        // Interval is kept as text at 20 units to the second, so a stored "100" is shown as 5.
        // IntervalTxt_Change does the reverse.
        IntervalTxt->setText(qs(platform::TrimBlanks(
            platform::GeneralNumberText(platform::ParseLocaleNumberLenient(s.Interval) / 20))));
        AddPointAuto->setChecked(s.AutoAdd != 0);
        Coordcmb->setCurrentIndex(static_cast<int>(s.DisplaySystem));
    }
    // Has to come after the controls are filled: the enabled states depend on the SaveToFile box
    // and the file name, which were not yet loaded when the port scan called ShowStat.
    ShowStat();
}

// Unlocks the port and coordinate controls that SetGpsCtrlsLinked may have locked. ShowStat calls
// it before the method for the link state, so that an open link can lock them again.
void frmGPS::SetGpsCtrlsPortChosen() {
    for (QWidget* w : {static_cast<QWidget*>(PortScan), static_cast<QWidget*>(Portcmb),
                       static_cast<QWidget*>(Coordcmb), static_cast<QWidget*>(Coordlbl)})
        w->setEnabled(true);
}

// Port chosen but no link: the file and interval controls follow the SaveToFile box, and a manual
// point has to wait for a link.
void frmGPS::SetGpsCtrlsReady() {
    const bool recording = SaveToFile->isChecked();
    SaveToFile->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(WriteFiletxt), static_cast<QWidget*>(BrowseWF),
                       static_cast<QWidget*>(IntervalTxt), static_cast<QWidget*>(AddPointAuto),
                       static_cast<QWidget*>(IntervalUnitLbl)})
        w->setEnabled(recording);
    AddPointMN->setEnabled(false);
    Connect->setEnabled(true);
    Diconnect->setEnabled(false);
}

// Used for both the connecting and the connected state. The port, file, interval and coordinate
// controls are locked, so they cannot be changed from this window while the link runs.
void frmGPS::SetGpsCtrlsLinked() {
    for (QWidget* w :
         {static_cast<QWidget*>(PortScan), static_cast<QWidget*>(Portcmb), static_cast<QWidget*>(SaveToFile),
          static_cast<QWidget*>(WriteFiletxt), static_cast<QWidget*>(BrowseWF),
          static_cast<QWidget*>(IntervalTxt), static_cast<QWidget*>(AddPointAuto),
          static_cast<QWidget*>(IntervalUnitLbl), static_cast<QWidget*>(Connect),
          static_cast<QWidget*>(Coordcmb), static_cast<QWidget*>(Coordlbl)})
        w->setEnabled(false);
    // A manual point needs recording switched on and a file name that is not just blanks.
    AddPointMN->setEnabled(SaveToFile->isChecked() && !trimmed(WriteFiletxt).empty());
    Diconnect->setEnabled(true);
}

// Leaves the port list and Re-Scan as they are, so that a port can still be chosen. ShowStat
// disables the two connection buttons itself.
void frmGPS::SetGpsCtrlsNoPort() {
    for (QWidget* w : {static_cast<QWidget*>(SaveToFile), static_cast<QWidget*>(WriteFiletxt),
                       static_cast<QWidget*>(BrowseWF), static_cast<QWidget*>(IntervalTxt),
                       static_cast<QWidget*>(AddPointAuto), static_cast<QWidget*>(IntervalUnitLbl),
                       static_cast<QWidget*>(AddPointMN)})
        w->setEnabled(false);
}

void frmGPS::ShowStat() {
    const std::string port = std::to_string(GpsSettings.ComPort);
    if (GpsSettings.ComPort != 0) {
        SetGpsCtrlsPortChosen();
        // Derived here from ComPort each time; Connect_Click uses it as the starting link state,
        // so ShowStat must have run after the last change of port.
        GpsSettings.GpsPortChosen = 1;
        switch (view::GpsLinkState) {
        case GpsConnecting:
            SetGpsCtrlsLinked();
            txtStat->setText(qs("Connecting to Port COM" + port));
            break;
        case GpsConnected:
            SetGpsCtrlsLinked();
            txtStat->setText(qs("Connected to Port COM" + port));
            break;
        // Takes in GpsInitial as well as GpsReady, so a chosen port reads as ready even before the
        // first connection.
        default:
            SetGpsCtrlsReady();
            txtStat->setText(qs("Ready to Connect to Port COM" + port));
            break;
        }
    } else {
        SetGpsCtrlsNoPort();
        GpsSettings.GpsPortChosen = 0;
        Connect->setEnabled(false);
        Diconnect->setEnabled(false);
        txtStat->setText("Not Connected");
    }
}

void frmGPS::ShowFix(const GpsFixTexts& t) {
    txtUTC->setText(qs(t.txtUTC));
    txtLat->setText(qs(t.txtLat));
    txtLong->setText(qs(t.txtLong));
    txtAlt->setText(qs(t.txtAlt));
    // A fix without speed and date leaves the previous texts of these two boxes standing.
    if (t.hasSpeedAndDate) {
        txtSpeed->setText(qs(t.txtSpeed));
        txtDate->setText(qs(t.txtDate));
    }
}

void frmGPS::TraceOnOff_Click(int index) {
    QRadioButton* on = TraceOnOff[1];
    QRadioButton* off = TraceOnOff[0];
    if (model::LayerCount < 1) {
        // Nothing to trace on: Off stays chosen and the setting as it was.
        const QSignalBlocker quiet(off);
        // The two buttons share Frame1 as parent and exclude each other, so checking Off also
        // unchecks On.
        off->setChecked(true);
        setBold(off, true);
        setBold(on, false);
        return;
    }
    if (index == 1) {
        view::GPSTraceOn = 1;
        setBold(on, true);
        setBold(off, false);
    } else {
        view::GPSTraceOn = 0;
        setBold(off, true);
        setBold(on, false);
        view::mapPictures().EditPicCls();
    }
}

void frmGPS::showTraceColor() {
    ColorCMD->setStyleSheet("background-color: " + colourName(view::GPSTraceStyle.Color));
}

void frmGPS::ColorCMD_Click() {
    platform::ColorDialogRequest request;
    request.color = view::GPSTraceStyle.Color;
    const platform::ColorDialogResult chosen = platform::dialogs().chooseColor(request);
    // Cancelling the dialog keeps the old colour.
    if (chosen.accepted) view::GPSTraceStyle.Color = chosen.color;
    showTraceColor();
}

void frmGPS::GPSWidth_Change() {
    // The slider's range of 1 to 25 fits the one-byte width.
    view::GPSTraceStyle.Width = static_cast<std::uint8_t>(GPSWidth->value());
}

void frmGPS::PortScan_Click() {
    {
        // Unblocked, clearing and refilling the list would run Portcmb_Click and set ComPort to 0
        // before findData looks for it, and the user's port would be lost on each scan.
        const QSignalBlocker quiet(Portcmb);
        Portcmb->clear();
        Portcmb->addItem("None", 0);
        // IsComPortFree opens and closes each port in turn, so a port that is held, even by this
        // link, is not listed.
        for (int port = 1; port <= 16; ++port)
            if (IsComPortFree(port)) Portcmb->addItem(qs("COM" + std::to_string(port)), port);
        const int chosen = Portcmb->findData(GpsSettings.ComPort);
        // A port that is no longer free falls back to "None"; the Portcmb_Click below then stores
        // 0 as ComPort.
        Portcmb->setCurrentIndex(chosen >= 0 ? chosen : 0);
    }
    Portcmb_Click();
}

void frmGPS::Portcmb_Click() {
    // The port number is the item's data, not its position: with only COM3 and COM7 free, position
    // 2 means port 7.
    GpsSettings.ComPort = static_cast<int>(itemData(Portcmb));
    ShowStat();
}

void frmGPS::SaveToFile_Click() {
    GpsSettings.WriteToFile = SaveToFile->isChecked() ? 1 : 0;
    // Refreshes the file and interval controls, whose enabled state follows this box.
    ShowStat();
}

void frmGPS::WriteFiletxt_Change() {
    GpsSettings.PointFilePath = WriteFiletxt->text().toStdString();
}

void frmGPS::BrowseWF_Click() {
    const platform::FileDialogRequest request =
        view::NewShapeFileRequest("Make New GPS Point Shape File", "NewGPSpoint");
    const std::string path = view::AskSaveFile(request, "shp");
    if (!path.empty()) {
        WriteFiletxt->setText(qs(path));
        GpsSettings.PointFilePath = WriteFiletxt->text().toStdString();
    } else {
        // A cancelled dialog returns no path, so the message names the file that was suggested.
        view::LogMessage(" *** Write GPS to " +
                         model::GetFileTitle(model::ChangeFileExt(request.fileName, "shp")) +
                         " has been canceled *** ");
    }
}

void frmGPS::AddPointMN_Click() {
    // The button is already enabled while the link is connecting, so the state is tested again and
    // a click before GpsConnected adds nothing.
    if (view::GpsLinkState == GpsConnected && GpsSettings.WriteToFile != 0) AddGPSPoint();
}

void frmGPS::AddPointAuto_Click() {
    GpsSettings.AutoAdd = AddPointAuto->isChecked() ? 1 : 0;
}

void frmGPS::IntervalTxt_Change() {
    // Runs on each edit and stores the seconds times 20 as text: 5 becomes "100".
    GpsSettings.Interval = platform::GeneralNumberText(
        platform::ParseLocaleNumberLenient(IntervalTxt->text().toStdString()) * 20);
}

void frmGPS::Connect_Click() {
    // GpsPortChosen is 1 with a port and 0 without, and is taken over as the link state.
    // GPSConnect opens the port only from GpsReady.
    view::GpsLinkState = GpsSettings.GpsPortChosen;
    if (view::GpsLinkState == GpsReady) {
        view::MainForm().SetGPSTimerEnabled(true);
        GPSConnect();
    }
}

void frmGPS::Diconnect_Click() {
    if (view::GpsLinkState > GpsReady) {
        view::MainForm().SetGPSTimerEnabled(false);
        GPSDisconnect();
    }
    // Scans after the link is closed, because IsComPortFree refuses the port the link still holds.
    // The scan also fills a list left empty when the window was loaded during a link.
    PortScan_Click();
}

void frmGPS::Coordcmb_Click() {
    // An empty list has index -1, which is stored as 0.
    GpsSettings.DisplaySystem = std::max(Coordcmb->currentIndex(), 0);
}

} // namespace coords
