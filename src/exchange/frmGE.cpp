/*
 * Builds the Google Earth tool window and turns its button clicks into calls to the link functions
 * in google_earth_link. The link answers along two ways: it writes the camera into the boxes
 * through ShowCamera, and it leaves the outcome in platform::GEConnected, which CheckConn turns
 * into the status text and button captions. Handlers that may change the connection therefore end
 * with CheckConn. Importing an image first refreshes the view bounds, then has the link write the
 * files, and last adds the picture to the map as a layer.
 */
#include "exchange/frmGE.h"

#include "exchange/tool_window_flags.h"
#include "model/current_dir.h"
#include "model/file_services.h"
#include "model/path_services.h"
#include "platform/dialogs.h"
#include "platform/earth/earth_link.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/controls/named_control.h"
#include <cmath>

namespace exchange {

namespace {

// Logged when the file dialog gives no name and also when writing the image or adding its layer
// fails.
constexpr const char* CancelNotice = " *** Save Screen Shot has been canceled *** ";

using platform::named;

// The parent widget owns the button, so the member pointers are never deleted by hand.
QPushButton* button(const char* caption, const char* name, QWidget* parent) {
    return named(new QPushButton(caption, parent), name);
}

using platform::label;

double boxNumber(const QLineEdit* box) {
    return platform::ParseLocaleNumberLenient(box->text().toStdString());
}

QString numberText(double v) {
    return QString::fromStdString(platform::GeneralNumberText(v));
}

// The numbered steps of the download help ("&&" shows one "&").
const char* const downloadSteps[] = {
    "1 - Login to Google Earth 4.3 or later versions ( It must be installed in your Computer ).",
    "2 - Refresh Coords to Get Google Earth position.",
    "3 - Enter your coords and zoom.",
    "4 - Press Goto.",
    "5 - Import Rectified Image (will capture B&&W Google Earth map). ",
    "6 - Inside Google Earth press save image to overwrite the B&&W image file",
    "7 - Inside this Software, Reload Layer from Layers menu to get colored Rectified Image .",
    "8 - Use Up, Down, Right, Left buttons to navigate. ",
    "9 - Layers menu -> Goto Layer in Google will find your layer area in Google",
    "10 - Edit menu -> Goto Feature in Google will find your Feature area in Google",
    "11 - Check Shift Maps,If you use Google version 5 or Later to adjust Maps ",
    "12 - Send us your Feedback, if you faced any problem  ",
};

const char* const settingsText =
    "Before you synchronize the map with Google Earth, open Google Earth and set:\r\n"
    "View -> Show Navigation -> Never\r\n"
    "View -> Reset -> Tilt and Compass\r\n"
    "Tools -> Options -> 3D view:\r\n"
    "    Show Lat/Long: Decimal Degrees\r\n"
    "    Units of Measurement: Meters, Kilometers\r\n"
    "    Elevation Exaggeration: 0.01\r\n"
    "    Use high quality terrain: off\r\n"
    "    Show 3D imagery: off\r\n"
    "    Show photo-realistic atmosphere: off\r\n"
    "Tools -> Options -> Navigation:\r\n"
    "    Do not automatically tilt while zooming\r\n"
    "    Gradually slow the Earth when I let go: off\r\n"
    "During Sync be sure that Google Earth is NOT Maximized and is NOT Fullscreen.\r\n"
    "Send us your feedback through the project's issue tracker.";

} // namespace

// All the controls are made before the calls at the end of the constructor, because CheckConn
// writes to txtFunc, LoginCmd, ShiftMapChk and ShiftMaps.
frmGE::frmGE(QWidget* owner) : ToolWindowFrame(owner, GEFormOpen, "Google Earth") {
    setWindowTitle("Download from Google Earth 4.3 or later");
    // The frame's run buttons and progress bar have no use here: nothing runs long.
    for (QWidget* w :
         {static_cast<QWidget*>(Cmd[1]), static_cast<QWidget*>(Cmd[2]), static_cast<QWidget*>(ProgBar)})
        w->hide();

    LatTxt = named(new QLineEdit("0", this), "LatTxt(0)");
    LngTxt = named(new QLineEdit("0", this), "LngTxt(0)");
    AltTxt = named(new QLineEdit("0", this), "AltTxt(0)");
    for (QLineEdit* box : {LatTxt, LngTxt, AltTxt})
        watchNumberBox(box);
    LoginCmd = button("Login Google", "LoginCmd", this);
    GotoCmd = button("Go to", "GotoCmd", this);
    RefreshCoordsCmd = button("Refresh Coords", "RefreshCoordsCmd", this);
    UpCmd = button("Up", "UpCmd", this);
    DownCmd = button("Down", "DownCmd", this);
    LeftCmd = button("Left", "LeftCmd", this);
    RightCmd = button("Right", "RightCmd", this);
    SaveScreenShotCmd = button("Import Rectified Image", "SaveScreenShotCmd", this);
    ShiftMapChk = named(new QCheckBox("Shift Maps for Google Version 5", this), "ShiftMapChk");
    // The same number as GEDefaultShiftFactor in google_earth_link.h; a change to one belongs in
    // both.
    ShiftMaps = named(new QLineEdit("0.9545", this), "ShiftMaps");
    // Disabled to match the box beside it, which starts unticked; ShiftMapChk_Click keeps the two
    // in step from then on.
    ShiftMaps->setEnabled(false);
    ShiftMaps->setMinimumWidth(70);
    cmdHelpDownloadBtn = button("Show Download Help", "cmdHelpDownloadBtn", this);
    cmdHelpSetting = button("Show Google Settings Help", "cmdHelpSetting", this);

    DownloadFrame = named(new QFrame(this), "DownloadFrame");
    auto* steps = new QVBoxLayout(DownloadFrame);
    // The bound must equal the number of entries in downloadSteps; the labels are named from
    // lblHelp(1) to lblHelp(12).
    for (int i = 0; i < 12; ++i) {
        // A doubled "&" is one shown "&" (and no mnemonic).
        auto* line = label(QString::fromUtf8(downloadSteps[i]).replace("&&", "&"),
                           QString("lblHelp(%1)").arg(i + 1), DownloadFrame);
        // Fixed as plain text so that QLabel does not test the steps for rich text.
        line->setTextFormat(Qt::PlainText);
        steps->addWidget(line);
    }
    // Both help panels start hidden, in agreement with downloadHelpShown_ and settingHelpShown_,
    // which start false.
    DownloadFrame->hide();
    SettingFram = named(new QFrame(this), "SettingFram");
    auto* settingsLayout = new QVBoxLayout(SettingFram);
    auto* settings = named(new QPlainTextEdit(QString::fromUtf8(settingsText), SettingFram), "txtSettings");
    settings->setReadOnly(true);
    settingsLayout->addWidget(settings);
    SettingFram->hide();

    txtFunc->setVisible(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label("Lat", "lblLat", this), 0, 0);
    grid->addWidget(LatTxt, 0, 1);
    grid->addWidget(LoginCmd, 0, 3);
    grid->addWidget(label("Lon", "lblLon", this), 1, 0);
    grid->addWidget(LngTxt, 1, 1);
    grid->addWidget(RefreshCoordsCmd, 1, 3);
    grid->addWidget(label("Scale Zoom", "lblAlt", this), 2, 0);
    grid->addWidget(AltTxt, 2, 1);
    grid->addWidget(label("m", "lblAltUnit", this), 2, 2);
    grid->addWidget(GotoCmd, 2, 3);
    auto* pad = new QGridLayout;
    pad->addWidget(UpCmd, 0, 1);
    pad->addWidget(LeftCmd, 1, 0);
    pad->addWidget(RightCmd, 1, 2);
    pad->addWidget(DownCmd, 2, 1);
    // The four arrows form a cross in their own small grid, which spans the three coordinate rows.
    grid->addLayout(pad, 0, 4, 3, 1);
    grid->addWidget(ShiftMapChk, 3, 0, 1, 2);
    grid->addWidget(ShiftMaps, 3, 2);
    grid->addWidget(label("%", "lblShiftUnit", this), 3, 3);
    grid->addWidget(SaveScreenShotCmd, 3, 4);
    grid->addWidget(txtFunc, 4, 0, 1, 5);
    grid->addWidget(label("Note : ", "lblNote", this), 5, 0);
    grid->addWidget(label("Download from Google is producing Rectified and Geo-Refrenced JPG Images",
                          "lblNoteText", this),
                    5, 1, 1, 4);
    grid->addWidget(cmdHelpDownloadBtn, 6, 0, 1, 2);
    grid->addWidget(cmdHelpSetting, 6, 2, 1, 3);
    grid->addWidget(DownloadFrame, 7, 0, 1, 5);
    grid->addWidget(SettingFram, 8, 0, 1, 5);
    // Row 9 holds nothing and takes the spare height, so the controls stay together at the top.
    grid->setRowStretch(9, 1);

    connect(LoginCmd, &QPushButton::clicked, this, [this] { LoginCmd_Click(); });
    connect(GotoCmd, &QPushButton::clicked, this, [this] { GotoCmd_Click(); });
    connect(RefreshCoordsCmd, &QPushButton::clicked, this, [this] { RefreshCoordsCmd_Click(); });
    connect(UpCmd, &QPushButton::clicked, this, [this] { UpCmd_Click(); });
    connect(DownCmd, &QPushButton::clicked, this, [this] { DownCmd_Click(); });
    connect(LeftCmd, &QPushButton::clicked, this, [this] { LeftCmd_Click(); });
    connect(RightCmd, &QPushButton::clicked, this, [this] { RightCmd_Click(); });
    connect(SaveScreenShotCmd, &QPushButton::clicked, this, [this] { SaveScreenShotCmd_Click(); });
    // Qt emits clicked for a user's click but not for setChecked, so code that sets the tick must
    // call ShiftMapChk_Click itself, as CheckConn does.
    connect(ShiftMapChk, &QCheckBox::clicked, this, [this] { ShiftMapChk_Click(); });
    connect(cmdHelpDownloadBtn, &QPushButton::clicked, this, [this] { cmdHelpDownloadBtn_Click(); });
    connect(cmdHelpSetting, &QPushButton::clicked, this, [this] { cmdHelpSetting_Click(); });

    Form_Load();
    // Set only when the controls exist, since the link calls CheckConn and ShowCamera through this
    // pointer.
    GEForm = this;
    CheckConn();
    resize(width(), ShortHeight);
}

// The pointer is cleared only if it still names this window; a later window may have put itself
// there, and that one must stay reachable.
frmGE::~frmGE() {
    if (GEForm == this) GEForm = nullptr;
}

// A repeated show of a window that is already registered stops early. Otherwise CheckConn would
// run again and, while connected, set the shift tick anew over the user's choice.
void frmGE::showEvent(QShowEvent* event) {
    ToolWindowFrame::showEvent(event);
    if (GEFormOpen && GEForm == this) return;
    GEFormOpen = true;
    GEForm = this;
    CheckConn();
}

// Shows the state of platform::GEConnected and changes nothing in the link. While connected, each
// call also sets the shift tick from the version: 5 or later ticks it, while an earlier version or
// a failed version read unticks it.
void frmGE::CheckConn() {
    QPalette palette = txtFunc->palette();
    if (platform::GEConnected) {
        palette.setColor(QPalette::WindowText, QColor(0, 128, 0));
        txtFunc->setText("Google Earth is Connected");
        LoginCmd->setText("Logout Google");
        long version = 0;
        const bool five = platform::GEApp().majorVersion(version) && version >= 5;
        ShiftMapChk->setChecked(five);
        // setChecked does not emit clicked, so the handler is called here to enable or disable the
        // factor box.
        ShiftMapChk_Click();
    } else {
        palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
        txtFunc->setText("Google Earth is not Connected");
        LoginCmd->setText("Login Google");
    }
    txtFunc->setPalette(palette);
}

// Called by the link through GEForm. The altitude arrives already converted from the camera's
// range by GEAltitudeOfRange.
void frmGE::ShowCamera(double lat, double lon, double altitude) {
    LatTxt->setText(numberText(lat));
    LngTxt->setText(numberText(lon));
    AltTxt->setText(numberText(altitude));
}

// GEConnectToggle does not tell the window about its result, so the captions are brought up to
// date here, whether it connected, disconnected or failed.
void frmGE::LoginCmd_Click() {
    GEConnectToggle();
    CheckConn();
}

void frmGE::GotoCmd_Click() {
    // The altitude is cut to whole metres: 1500.7 flies to 1500, and 0.5 becomes 0, which keeps
    // the current range. The two false arguments ask for the success line and for the busy test.
    GEGotoLatLon(boxNumber(LatTxt), boxNumber(LngTxt), std::floor(boxNumber(AltTxt)), false, false);
    CheckConn();
}

void frmGE::RefreshCoordsCmd_Click() {
    // The boxes are filled through ShowCamera during this call; the CheckConn after it shows a
    // link that was dropped by a failed read.
    GERefreshCoords(false);
    CheckConn();
}

void frmGE::ShiftMapChk_Click() {
    ShiftMaps->setEnabled(ShiftMapChk->isChecked());
}

void frmGE::dropConnection() {
    // The flag is cleared before CheckConn, which reads it to choose the text.
    platform::GEConnected = false;
    platform::GEApp().release();
    CheckConn();
}

// north and east are -1, 0 or 1. The extents are read afresh, so the step fits the current zoom,
// and a failed read drops the connection. Steps are shorter than the view, which leaves an
// overlap: for a view 10 degrees high and 20 wide the step is 8.5 up or 19 sideways. With the box
// ticked at 0.9545 the shares are 0.7636 and 0.85905, so 7.636 and 17.181 degrees.
void frmGE::pan(int north, int east) {
    if (!platform::GEConnected) return;
    platform::GEViewBoundsRecord b;
    if (!platform::GEApp().viewExtents(b)) return dropConnection();
    const bool ticked = ShiftMapChk->isChecked();
    const double s = boxNumber(ShiftMaps);
    const double f = ticked ? s * 0.8 : 0.85, g = ticked ? s * 0.9 : 0.95;
    GEPanView(north * (b.North - b.South) * f, east * (b.East - b.West) * g);
    CheckConn();
}

void frmGE::UpCmd_Click() {
    pan(1, 0);
}
void frmGE::DownCmd_Click() {
    pan(-1, 0);
}
void frmGE::LeftCmd_Click() {
    pan(0, -1);
}
void frmGE::RightCmd_Click() {
    pan(0, 1);
}

// A factor of 1 makes GESaveRectifiedImage use the full view extents, with nothing cut from the
// edges.
double frmGE::shiftFactor() const {
    return ShiftMapChk->isChecked() ? boxNumber(ShiftMaps) : 1.0;
}

void frmGE::SaveScreenShotCmd_Click() {
    if (!platform::GEConnected) {
        view::LogMessage(" *** Google Earth is not connected , Please Login Google Earth -> Tools Menu *** ");
        return;
    }
    long progress = 0;
    const bool read = platform::GEApp().streamingProgress(progress);
    // Stricter than the link's own busy test: a progress that was read must be exactly 100. A
    // failed read is not reported as busy but goes on to the disconnect below.
    if (read && progress != 100) {
        view::LogMessage(" *** Google Earth is busy, Please wait and try again later *** ");
        return;
    }
    platform::FileDialogResult chosen;
    // After a failed progress read no dialog is shown, and chosen stays empty.
    if (read) {
        platform::FileDialogRequest request;
        request.title = "Save Rectified Image";
        request.filter = "Images files (*.jpg)|*.jpg|All files (*.*)|*.*";
        request.filterIndex = 1;
        request.defaultExt = "jpg";
        request.initialFolder = model::CurrentDir;
        request.fileName = model::MakeUniqueFileName(model::CurrentDir, "GE_", "jpg");
        request.overwritePrompt = true;
        view::LockLayerList();
        chosen = platform::dialogs().saveFile(request);
        view::UnlockLayerList();
    }
    // Reached by a failed progress read as well as by a dismissed dialog; both end the connection
    // and log the same notice.
    if (!chosen.accepted || chosen.fileName().empty()) {
        dropConnection();
        view::LogMessage(CancelNotice);
        return;
    }
    const std::string file = chosen.fileName();
    // The next save starts in the folder chosen now, and its proposed file name is made unique
    // there.
    model::CurrentDir = model::GetFileDir(file);
    try {
        // Must come before the save: it stores the current extents in platform::GEViewBounds, from
        // which GESaveRectifiedImage places the picture. Without it the image would be placed by
        // the bounds of an earlier view.
        GERefreshCoords(false);
        if (!GESaveRectifiedImage(file, shiftFactor())) {
            view::LogMessage(CancelNotice);
            return;
        }
        // The save emptied its temporary layer slot, so the finished file is loaded here as a
        // layer of its own.
        view::MainForm().AddShape(file, false);
    } catch (...) {
        view::LogMessage(CancelNotice);
    }
}

void frmGE::setHeight(bool tall) {
    // The layout first takes in the panel just shown or hidden, so that its minimum allows the height.
    layout()->activate();
    resize(width(), tall ? TallHeight : ShortHeight);
}

// At most one help panel is open: showing this one closes the other and resets its caption. When
// this one is hidden the other is closed already, so the window can go back to its short height.
void frmGE::cmdHelpDownloadBtn_Click() {
    downloadHelpShown_ = !downloadHelpShown_;
    DownloadFrame->setVisible(downloadHelpShown_);
    cmdHelpDownloadBtn->setText(downloadHelpShown_ ? "Hide Download Help" : "Show Download Help");
    if (downloadHelpShown_) {
        settingHelpShown_ = false;
        SettingFram->hide();
        cmdHelpSetting->setText("Show Google Settings Help");
    }
    setHeight(downloadHelpShown_);
}

// The mirror of cmdHelpDownloadBtn_Click; a change to the flags, panels or captions in one is
// needed in the other.
void frmGE::cmdHelpSetting_Click() {
    settingHelpShown_ = !settingHelpShown_;
    SettingFram->setVisible(settingHelpShown_);
    cmdHelpSetting->setText(settingHelpShown_ ? "Hide Google Settings Help" : "Show Google Settings Help");
    if (settingHelpShown_) {
        downloadHelpShown_ = false;
        DownloadFrame->hide();
        cmdHelpDownloadBtn->setText("Show Download Help");
    }
    setHeight(settingHelpShown_);
}

} // namespace exchange
