/*
 * Edits the user's Transverse Mercator systems in model::SpheroidTable through a modal dialog. The
 * table is changed in place while the dialog is open, against a copy that Form_Load takes: Cancel
 * and the close box put the copy back, while OK tests the user systems, corrects the map and
 * measuring references for removed ones and refreshes the other lists. A box that loses the focus
 * goes through eventFilter to Box_Validate, which writes it to the selected record. At list
 * position 0 there is no such record, and the boxes reach the table only through addNew.
 */
#include "coords/frmDatum.h"

#include "coords/FrmCrdCalc.h"
#include "coords/frmCoords.h"
#include "coords/tool_window_flags.h"
#include "layerprops/frmMapPro.h"
#include "layerprops/tool_window_flags.h"
#include "model/current_dir.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/prj_reader.h"
#include "model/spheroid_table.h"
#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/view_model_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/controls/named_control.h"
#include <stdexcept>

namespace coords {

namespace {

constexpr const char* NewSystemCaption = "Configure New Projection System";
// Position k stands for record k + FirstListed, so the user's systems begin at position 1.
// Position 0 falls on the last built-in record; fillProjections replaces its text with
// NewSystemCaption, and the methods here treat it as "new system" and do not write to that record.
constexpr long FirstListed = model::LastBuiltinSystem; // record of list position 0

using platform::named;

QString numberText(double v) {
    return QString::fromStdString(platform::GeneralNumberText(v));
}

// A box converted whole in the locale; a text that is no number is a run-time error of the action.
double direct(const QLineEdit* box) {
    double v = 0;
    // Caught in DatumCmd_Click. addNew converts its boxes while it gathers the arguments, so a bad
    // number ends it before a record is added.
    if (!platform::TryParseLocaleNumber(box->text().toStdString(), v))
        throw std::invalid_argument("number box");
    return v;
}

// An index outside the table throws instead of reading past it. The reference holds only until the
// table grows or shrinks.
model::SpheroidRecord& record(long index) {
    return model::SpheroidTable.at(static_cast<std::size_t>(index));
}

// A reference to a system by table position after the removals, in order: a removed system
// becomes WGS 84, later ones move down by one.
template <typename T> void followRemovals(T& reference, const std::vector<long>& removed) {
    // Each entry is a position as it was at that removal, so the list must be followed in order.
    // With 12 removed twice, 14 becomes 13 and then 12, while 13 becomes 12 and is then removed
    // itself, giving WGS 84.
    long r = reference;
    for (long d : removed) {
        if (r == d)
            r = model::WGS84System;
        else if (r > d)
            r -= 1;
    }
    reference = static_cast<T>(r);
}

} // namespace

void RefreshCoordsCmp() {
    // The casts pick the two tool windows out of all top-level widgets, and the open flags leave
    // out those that are not in use.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* calc = qobject_cast<FrmCrdCalc*>(w); calc && CrdCalcFormOpen) calc->refillSystems();
        if (auto* conv = qobject_cast<frmCoords*>(w); conv && CoordsFormOpen)
            refillSystemList(conv->Coordcmb);
    }
    layerprops::RefreshMapProLists();
}

frmDatum::frmDatum(QWidget* owner) : QDialog(owner) {
    setObjectName("frmDatum");
    setWindowTitle("Configure New Transverse Mercator Projection");
    setModal(true);
    // The event filter is what brings a box to Box_Validate. Number boxes start at "0" because
    // addNew needs a number in each of them; the two name boxes start empty.
    auto box = [this](QWidget* parent, const QString& name, const char* initial = "0") {
        auto* b = named(new QLineEdit(initial, parent), name);
        b->installEventFilter(this);
        return b;
    };

    auto* top = named(new QGroupBox(this), "Frame1");
    auto* topRow = new QHBoxLayout(top);
    MapProjCmb = named(new QComboBox(top), "MapProjCmb");
    topRow->addWidget(MapProjCmb, 1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Datum Name", this), 0, 0);
    CrdName = box(this, "CrdName", "");
    grid->addWidget(CrdName, 0, 1, 1, 3);

    auto* spheroid = named(new QGroupBox("Spheroid Data", this), "Frame2");
    auto* sg = new QGridLayout(spheroid);
    MapSpheroidCmb = named(new QComboBox(spheroid), "MapSpheroidCmb");
    sg->addWidget(MapSpheroidCmb, 0, 0, 1, 4);
    sg->addWidget(new QLabel("Spheroid Name", spheroid), 1, 0);
    SphName = box(spheroid, "SphName", "");
    sg->addWidget(SphName, 1, 1, 1, 3);
    sg->addWidget(new QLabel("Semi Major Axis", spheroid), 2, 0);
    SMA = box(spheroid, "SMA");
    sg->addWidget(SMA, 2, 1);
    sg->addWidget(new QLabel("Semi Minor Axis", spheroid), 3, 0);
    SMB = box(spheroid, "SMB");
    sg->addWidget(SMB, 3, 1);
    sg->addWidget(new QLabel("Flattening", spheroid), 4, 0);
    Flattining = box(spheroid, "Flattining");
    sg->addWidget(Flattining, 4, 1);
    ReCalcAxis[0] = named(new QPushButton("ReCalc Minor Axis", spheroid), "ReCalcAxis(0)");
    ReCalcAxis[1] = named(new QPushButton("ReCalc Flattening", spheroid), "ReCalcAxis(1)");
    sg->addWidget(ReCalcAxis[0], 3, 2);
    sg->addWidget(ReCalcAxis[1], 4, 2);

    auto* projection = named(new QGroupBox(this), "Frame3");
    auto* pg = new QGridLayout(projection);
    // Pointers to the members let the loop below create the boxes and store each in its own
    // member.
    const std::pair<const char*, QLineEdit**> fields[] = {{"False Easting", &FEast},
                                                          {"False Northing", &FNorth},
                                                          {"Central Meridian", &CM},
                                                          {"Scale_Factor", &SF},
                                                          {"Latitude Of Origin", &LatOrg}};
    // Same order as fields: entry i is the object name of the box that entry i of fields points
    // to.
    const char* names[] = {"FEast", "FNorth", "CM", "SF", "LatOrg"};
    for (int i = 0; i < 5; ++i) {
        pg->addWidget(new QLabel(fields[i].first, projection), i, 0);
        *fields[i].second = box(projection, names[i]);
        pg->addWidget(*fields[i].second, i, 1);
    }

    auto* shift = named(new QGroupBox("To WGS84 Transformations", this), "Frame4");
    auto* shiftRow = new QHBoxLayout(shift);
    // Trans is counted from 1, here as in Box_Validate and addNew.
    for (int i = 1; i <= 7; ++i) {
        Trans[i] = box(shift, QString("Trans(%1)").arg(i));
        shiftRow->addWidget(Trans[i]);
    }

    // The position of a caption is the index DatumCmd_Click switches on, so the order here and the
    // cases there must change together.
    const char* captions[] = {"Add New", "Load Prj Files", "Remove", "OK", "Cancel"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        DatumCmd[i] = named(new QPushButton(captions[i], this), QString("DatumCmd(%1)").arg(i));
        buttons->addWidget(DatumCmd[i]);
        connect(DatumCmd[i], &QPushButton::clicked, this, [this, i] { DatumCmd_Click(i); });
    }
    // Takes OK out of the buttons that Return in a box can press.
    DatumCmd[3]->setAutoDefault(false);
    DatumCmd[1]->setEnabled(false);
    for (int i = 0; i < 2; ++i)
        connect(ReCalcAxis[i], &QPushButton::clicked, this, [this, i] { ReCalcAxis_Click(i); });

    auto* note = new QVBoxLayout;
    note->addWidget(new QLabel("Note : ", this));
    auto* noteText =
        new QLabel("Configure New Transverse Mercator Projection works only with Transverse Mercator "
                   "projections   -  For more information kindly please visit :-",
                   this);
    noteText->setWordWrap(true);
    note->addWidget(noteText);
    Text4 = named(new QLineEdit("https://epsg.io", this), "Text4");
    Text4->setReadOnly(true);
    note->addWidget(Text4);

    auto* all = new QVBoxLayout(this);
    all->addWidget(top);
    all->addLayout(grid);
    all->addWidget(spheroid);
    all->addWidget(projection);
    all->addWidget(shift);
    all->addLayout(buttons);
    all->addLayout(note);

    projList_ = std::make_unique<QtComboList>(MapProjCmb);
    // Connected before Form_Load, which relies on this signal to set the buttons for the first
    // entry.
    connect(MapProjCmb, &QComboBox::currentIndexChanged, this, [this] { MapProjCmb_Click(); });
    connect(MapSpheroidCmb, &QComboBox::currentIndexChanged, this, [this] { MapSpheroidCmb_Click(); });
    Form_Load();
}

// Covers a dialog destroyed without Form_Unload: the view must give up its pointer to projList_
// before that member is destroyed.
frmDatum::~frmDatum() {
    if (!unloaded_) {
        DatumFormOpen = false;
        view::setDatumProjectionCombo(nullptr);
    }
}

void frmDatum::Form_Load() {
    DatumFormOpen = true;
    // Lends the projection list to the view, so that the .prj reader can add to it and select in
    // it. Form_Unload or the destructor takes it back.
    view::setDatumProjectionCombo(projList_.get());
    // The copy Cancel returns to, so it must be taken before any box or button can change the
    // table.
    model::SpheroidTableSaved = model::SpheroidTable;
    removed_.clear();
    {
        const QSignalBlocker quiet(MapSpheroidCmb);
        QtComboList list(MapSpheroidCmb);
        model::FillBuiltinSpheroidCombo(list, 0);
        // The list starts at record 0, so position k is record k. Position 0 gives up its record
        // to the prompt, and MapSpheroidCmb_Click ignores it.
        list.setListText(0, "Select Spheroid");
        MapSpheroidCmb->setCurrentIndex(0);
    }
    fillProjections();
    // After the refill position 0 may already be current, and selecting it again would send no
    // signal. The step through -1, which MapProjCmb_Click ignores, forces one.
    MapProjCmb->setCurrentIndex(-1);
    MapProjCmb->setCurrentIndex(0);
}

// Refills without signals, so MapProjCmb_Click does not run on a half-built list. The callers
// select an entry afterwards, and that fills the boxes and sets the buttons.
void frmDatum::fillProjections() {
    const QSignalBlocker quiet(MapProjCmb);
    model::FillSpheroidCombo(*projList_, FirstListed);
    projList_->setListText(0, NewSystemCaption);
}

int frmDatum::position() const {
    return MapProjCmb->currentIndex();
}

void frmDatum::MapProjCmb_Click() {
    const int k = position();
    if (k < 0) return;
    if (k == 0) {
        // The boxes keep what they show: the last system viewed is the start of a new one.
        DatumCmd[0]->setEnabled(true);
        DatumCmd[1]->setEnabled(true);
        DatumCmd[2]->setEnabled(false);
        return;
    }
    {
        const QSignalBlocker quiet(MapSpheroidCmb);
        MapSpheroidCmb->setCurrentIndex(0);
    }
    // Adding and loading are offered only at position 0, removing only on a user's system.
    DatumCmd[0]->setEnabled(false);
    DatumCmd[1]->setEnabled(false);
    DatumCmd[2]->setEnabled(true);
    const model::SpheroidRecord& r = record(k + FirstListed);
    CrdName->setText(QString::fromStdString(platform::textFromFileBytes(r.Name)));
    // In a user's record Code holds the spheroid name; Box_Validate writes it back to the same
    // field.
    SphName->setText(QString::fromStdString(platform::textFromFileBytes(r.Code)));
    SMA->setText(numberText(r.SemiMajor));
    SMB->setText(numberText(r.SemiMinor));
    Flattining->setText(numberText(r.InvFlattening));
    CM->setText(numberText(r.CentralMeridian));
    SF->setText(numberText(r.ScaleFactor));
    FEast->setText(numberText(r.FalseEasting));
    FNorth->setText(numberText(r.FalseNorthing));
    LatOrg->setText(numberText(r.LatitudeOfOrigin));
    // The order must match Trans 1 to 7 as Box_Validate reads them: three shifts, three rotations
    // in arc seconds, then the scale.
    const double shift[] = {r.ShiftDX, r.ShiftDY, r.ShiftDZ, r.RotXSec, r.RotYSec, r.RotZSec, r.ShiftScale};
    for (int i = 1; i <= 7; ++i)
        Trans[i]->setText(numberText(shift[i - 1]));
}

// Copies only the spheroid's name, axes and flattening into the boxes; the projection and the
// shift to WGS 84 stay as they are.
void frmDatum::MapSpheroidCmb_Click() {
    const int k = MapSpheroidCmb->currentIndex();
    if (k < 1) return;
    const model::SpheroidRecord& r = record(k);
    // A built-in record's Name serves as the spheroid name here, whereas MapProjCmb_Click takes it
    // from Code.
    SphName->setText(QString::fromStdString(platform::textFromFileBytes(r.Name)));
    SMA->setText(numberText(r.SemiMajor));
    SMB->setText(numberText(r.SemiMinor));
    Flattining->setText(numberText(r.InvFlattening));
    // Written to an existing system only when the user leaves the boxes.
    const QSignalBlocker quiet(MapSpheroidCmb);
    MapSpheroidCmb->setCurrentIndex(0);
}

// Index 0 derives the minor axis from the major axis and flattening, index 1 the flattening from
// both axes. The Flattining box holds the inverse value, about 298.257 for WGS 84, not the small
// fraction.
void frmDatum::ReCalcAxis_Click(int index) {
    // A box that holds no number leaves the target box unchanged.
    double a = 0, other = 0;
    if (!platform::TryParseLocaleNumber(SMA->text().toStdString(), a)) return;
    if (index == 0) {
        if (!platform::TryParseLocaleNumber(Flattining->text().toStdString(), other)) return;
        // Setting the text does not write to the record; as with a picked spheroid, that happens
        // when the box is left.
        SMB->setText(numberText(model::CalcSemiMinorAxis(a, other)));
    } else {
        if (!platform::TryParseLocaleNumber(SMB->text().toStdString(), other)) return;
        Flattining->setText(numberText(model::CalcInvFlattening(a, other)));
    }
}

// The event is passed on to the base class, so the box still handles its own loss of focus.
bool frmDatum::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) Box_Validate(box);
    return QDialog::eventFilter(watched, event);
}

// Writes one box to the selected record. The value goes in without a test, since a system may be
// unusable while it is being edited; finish tests them all on OK.
void frmDatum::Box_Validate(QLineEdit* box) {
    const int k = position();
    if (box == CrdName || box == SphName) {
        if (k >= 1) {
            model::SpheroidRecord& r = record(k + FirstListed);
            (box == CrdName ? r.Name : r.Code) = box->text().toStdString();
            if (box == CrdName) {
                // The list shows the name too, so its entry is renamed along with the record.
                const QSignalBlocker quiet(MapProjCmb);
                MapProjCmb->setItemText(k, box->text());
            }
        }
        // Names leave before the number filter below, which would strip their letters.
        return;
    }
    box->setText(QString::fromStdString(model::KeepNumberChars(box->text().toStdString())));
    // For a new system the box is only tidied up; there is no record to write to yet.
    if (k < 1) return;
    model::SpheroidRecord& r = record(k + FirstListed);
    const double v = platform::ParseLocaleNumberLenient(box->text().toStdString());
    // Where the record keeps a value twice, both fields are set together: the one northing box
    // serves north and south, and each rotation is kept in arc seconds and in radians. A rotation
    // of 3600 is one degree, about 0.01745 radians; setting only one field would leave the two in
    // disagreement.
    if (box == SMA)
        r.SemiMajor = v;
    else if (box == SMB)
        r.SemiMinor = v;
    else if (box == Flattining)
        r.InvFlattening = v;
    else if (box == CM)
        r.CentralMeridian = v;
    else if (box == SF)
        r.ScaleFactor = v;
    else if (box == FEast)
        r.FalseEasting = v;
    else if (box == FNorth)
        r.FalseNorthing = r.FalseNorthingSouth = v;
    else if (box == LatOrg)
        r.LatitudeOfOrigin = v;
    else if (box == Trans[1])
        r.ShiftDX = v;
    else if (box == Trans[2])
        r.ShiftDY = v;
    else if (box == Trans[3])
        r.ShiftDZ = v;
    else if (box == Trans[4])
        r.RotXSec = v, r.RotXRad = model::ArcSecToRad(v);
    else if (box == Trans[5])
        r.RotYSec = v, r.RotYRad = model::ArcSecToRad(v);
    else if (box == Trans[6])
        r.RotZSec = v, r.RotZRad = model::ArcSecToRad(v);
    else if (box == Trans[7])
        r.ShiftScale = v;
}

void frmDatum::DatumCmd_Click(int index) {
    // A box that does not convert, or a cancelled dialog, ends the action without a message.
    try {
        switch (index) {
        case 0:
            addNew();
            break;
        case 1:
            loadPrjFiles();
            break;
        case 2:
            remove();
            break;
        case 3:
            finish(true);
            break;
        case 4:
            finish(false);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

void frmDatum::addNew() {
    // A name of blanks only ends the action without a message.
    if (CrdName->text().trimmed().isEmpty()) return;
    // The dialog has one northing box, so the same value is passed for north and south.
    const double fn = direct(FNorth);
    // The record is appended first and tested afterwards, because coordinateSystemProblem works on
    // a finished record.
    model::AddSpheroidRecord(CrdName->text().toStdString(), SphName->text().toStdString(), direct(SMA),
                             direct(SMB), direct(Flattining), direct(FEast), fn, fn, direct(CM), direct(SF),
                             direct(LatOrg), direct(Trans[1]), direct(Trans[2]), direct(Trans[3]),
                             direct(Trans[4]), direct(Trans[5]), direct(Trans[6]), direct(Trans[7]));
    // A system the conversions cannot compute with (a scale factor of 0 sends every point to the
    // meridian or to infinity) is not added.
    if (const std::string reason = model::coordinateSystemProblem(model::SpheroidTable.back());
        !reason.empty()) {
        // Only the record just appended goes, so no other position moves. The boxes keep their
        // text for correction.
        model::SpheroidTable.pop_back();
        view::LogMessage(" *** The coordinate system " + CrdName->text().toStdString() +
                         " can not be added: " + reason + " *** ");
        return;
    }
    fillProjections();
    // The new record is the last one, so it stands at the end of the list. Selecting it runs
    // MapProjCmb_Click, which shows the stored values and enables Remove.
    MapProjCmb->setCurrentIndex(MapProjCmb->count() - 1);
}

void frmDatum::loadPrjFiles() {
    view::LockLayerList();
    platform::FileDialogRequest request;
    request.title = "Load Prj File";
    request.filter = "Prj files (*.Prj)|*.prj|All files (*.*)|*.*";
    request.filterIndex = 1;
    request.initialFolder = model::CurrentDir;
    request.fileName = "*.prj";
    request.defaultExt = "prj";
    request.multiSelect = true;
    request.fileMustExist = true;
    const platform::FileDialogResult result = platform::dialogs().openFile(request);
    // A cancelled dialog skips the reading but still reaches UnlockLayerList.
    if (result.accepted)
        // Each system read is appended and selected by the reader through the projection list.
        for (const std::string& path : result.fileNames)
            model::LoadPrjProjection(path);
    view::UnlockLayerList();
}

void frmDatum::remove() {
    int k = position();
    if (k < 1) return;
    const long index = k + FirstListed;
    // When nothing was deleted, removed_ must not grow, or followRemovals would shift references
    // for a removal that did not happen.
    if (!model::DeleteSpheroidRecord(index)) return;
    // Recorded as the position at this moment, before later removals move it, which is how
    // followRemovals reads it.
    removed_.push_back(index);
    fillProjections();
    // The next system moves up into the place of the removed one. Removing the last entry, say 3
    // of 0 to 3, leaves 0 to 2 and selects 2; with no user's system left, position 0 is selected.
    if (k > MapProjCmb->count() - 1) k = MapProjCmb->count() - 1;
    // Forces the change signal as in Form_Load, because position k now stands for another record
    // even if the index is the same.
    MapProjCmb->setCurrentIndex(-1);
    MapProjCmb->setCurrentIndex(k);
}

// The first user system the conversions cannot compute with, after the boxes of an existing one
// were edited: its list position and why, or -1 when every system can be kept.
int frmDatum::unusableSystem(std::string& reason) const {
    // Built-in records are not tested. The search stops at the first problem, so reason belongs to
    // the position returned.
    for (long index = FirstListed + 1; index <= model::spheroidUpperBound(); ++index) {
        reason = model::coordinateSystemProblem(record(index));
        if (!reason.empty()) return static_cast<int>(index - FirstListed);
    }
    return -1;
}

void frmDatum::finish(bool keep) {
    if (keep) {
        // OK keeps the window open on a system that would convert to no numbers.
        std::string reason;
        if (const int k = unusableSystem(reason); k >= 0) {
            view::LogMessage(" *** The coordinate system " + record(k + FirstListed).Name +
                             " can not be kept: " + reason + " *** ");
            // Selects the faulty system so that its values can be corrected. The table, the saved
            // copy and removed_ stay as they are, and Cancel still works.
            MapProjCmb->setCurrentIndex(k);
            return;
        }
        model::ProjectModified = true;
        auto& settings = view::MapViewState.MapProjectionSettings;
        // Done before RefreshCoordsCmp, so the refilled lists meet settings that already fit the
        // new positions.
        followRemovals(settings.MapCrs, removed_);
        followRemovals(settings.MeasureCrs, removed_);
        model::SpheroidTableSaved.assign(1, model::SpheroidRecord{});
        RefreshCoordsCmp();
    } else {
        // The old table brings back the old positions, so the map and measuring references,
        // untouched until OK, fit again without followRemovals.
        model::SpheroidTable = model::SpheroidTableSaved;
        model::SpheroidTableSaved.assign(1, model::SpheroidRecord{});
    }
    removed_.clear();
    Form_Unload();
}

void frmDatum::Form_Unload() {
    if (unloaded_) return;
    // Set before done, so that a close or reject following from it does not run finish a second
    // time.
    unloaded_ = true;
    DatumFormOpen = false;
    view::setDatumProjectionCombo(nullptr);
    // A failure while bringing back the main window is dropped, so that the dialog still closes.
    try {
        view::MainForm().Show();
        view::MainForm().LayerListSetFocus();
    } catch (...) {
    }
    // The result is Rejected after OK as well, so a caller cannot tell from it whether changes
    // were kept.
    done(QDialog::Rejected);
}

void frmDatum::closeEvent(QCloseEvent* event) {
    // The close box acts as "Cancel".
    if (!unloaded_) finish(false);
    event->accept();
}

// The first call, for example from Escape, acts as Cancel and restores the table. After the unload
// it only passes to the base class.
void frmDatum::reject() {
    if (!unloaded_)
        finish(false);
    else
        QDialog::reject();
}

} // namespace coords
