/*
 * Edits the map's projection and the measuring projection in two parallel groups of controls, and
 * carries them to and from view::MapViewState. The constructor builds both groups and ends with
 * Form_Load, which fills them from the stored record. A button press goes through Propcmd_Click,
 * which hands runPropertyCommand a step that checks the zones and then calls Apply. Apply copies
 * the defining group over the other one, writes the record, and has the scale recomputed and the
 * map redrawn. MapProFormOpen and openWindow are set on loading and reset on unloading, so that
 * RefreshMapProLists can reach the live window.
 */
#include "layerprops/frmMapPro.h"

#include "layerprops/map_projection.h"
#include "layerprops/property_commands_qt.h"
#include "layerprops/tool_window_flags.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/controls/named_control.h"
#include "view/combo_list_qt.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/view_window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace layerprops {

namespace {

using platform::named;

// These must stay 0 and 1: Apply finds the other group as 1 - from, and the hemisphere buttons of
// a group sit at 2 * group and 2 * group + 1.
constexpr int MapGroup = 0;
constexpr int MeasureGroup = 1;

// The window while it is loaded (there is one at most).
frmMapPro* openWindow = nullptr;

// Gives a control array's element its object name: "lbl" and 7 become "lbl(7)".
QString arrayName(const char* name, int i) {
    return QString("%1(%2)").arg(name).arg(i);
}

using platform::label;

// The list position of a stored system: item k is record k + 1.
void selectSystem(QComboBox* list, int record) {
    // Record 1 selects item 0. Record 0, or one beyond the end of the list, gives -1, which leaves
    // the list with no selection.
    const int k = record - 1;
    list->setCurrentIndex(k >= 0 && k < list->count() ? k : -1);
}

// The inverse of selectSystem: item 0 gives record 1, and an empty selection (-1) gives 0.
std::uint8_t systemOfList(const QComboBox* list) {
    return static_cast<std::uint8_t>(list->currentIndex() + 1);
}

// The result of ZoneOfText is not looked at here, because on the button path zonesValid has
// accepted both boxes before Apply reads them.
std::uint8_t zoneOfBox(const QLineEdit* box) {
    int zone = 0;
    ZoneOfText(box->text().toStdString(), zone);
    return static_cast<std::uint8_t>(zone);
}

} // namespace

frmMapPro::frmMapPro(QWidget* owner) : UnloadOnceForm(owner, Qt::Window) {
    setObjectName("frmMapPro");
    // Closing the window also deletes it, so a pointer to it must not be kept beyond Form_Unload.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Map Projection Definition");

    SrcFrame = named(new QGroupBox("Defined  Map Projection", this), "SrcFrame");
    MeasFrame = named(new QGroupBox("Measuring Projetion", this), "MeasFrame");
    QGroupBox* frames[2] = {SrcFrame, MeasFrame};
    // A layout built with a widget as its parent installs itself there, so the frames need no
    // setLayout call.
    QGridLayout* grids[2] = {new QGridLayout(SrcFrame), new QGridLayout(MeasFrame)};

    Label1 = label("Note", "Label1", SrcFrame);
    Label2 =
        label("Defined Map Projection will be used to Define Map Coordinates System", "Label2", SrcFrame);
    Label3 = label("Note", "Label3", MeasFrame);
    Label4 = label("Measuring Projection will be used to calculate Length, Area, Distance, and Scale  ",
                   "Label4", MeasFrame);
    Label2->setWordWrap(true);
    Label4->setWordWrap(true);
    grids[MapGroup]->addWidget(Label1, 0, 0);
    grids[MapGroup]->addWidget(Label2, 0, 1, 1, 4);
    grids[MeasureGroup]->addWidget(Label3, 0, 0);
    grids[MeasureGroup]->addWidget(Label4, 0, 1, 1, 4);

    // Units: the map's is a choice, the measuring one is always metres.
    lbl[0] = label("Unit", arrayName("lbl", 0), SrcFrame);
    MapUnit = named(new QComboBox(SrcFrame), "MapUnit");
    MapUnit->addItems({"Decimal Degrees", "Meters"});
    // Qt selects the first entry when items go into an empty list; this clears it, so that no unit
    // shows until Form_Load sets the stored one.
    MapUnit->setCurrentIndex(-1);
    Label5 = label("Geography", "Label5", SrcFrame);
    grids[MapGroup]->addWidget(lbl[0], 1, 0);
    grids[MapGroup]->addWidget(MapUnit, 1, 1, 1, 2);
    grids[MapGroup]->addWidget(Label5, 1, 3, 1, 2);
    lbl[7] = label("Unit", arrayName("lbl", 7), MeasFrame);
    MapUnitlbl = label("Meters", "MapUnitlbl", MeasFrame);
    grids[MeasureGroup]->addWidget(lbl[7], 1, 0);
    grids[MeasureGroup]->addWidget(MapUnitlbl, 1, 1, 1, 2);

    // The system labels are lbl(1) and lbl(6), the unit labels lbl(0) and lbl(7). Slots 2 to 5
    // stay null, so a loop over lbl has to test each pointer.
    const int systemLabel[2] = {1, 6};
    for (int g = 0; g < 2; ++g) {
        QWidget* frame = frames[g];
        QGridLayout* grid = grids[g];
        lbl[static_cast<std::size_t>(systemLabel[g])] =
            label("Coordinates System : ", arrayName("lbl", systemLabel[g]), frame);
        MapCoords[g] = named(new QComboBox(frame), arrayName("MapCoords", g));
        grid->addWidget(lbl[static_cast<std::size_t>(systemLabel[g])], 2, 0);
        grid->addWidget(MapCoords[g], 2, 1, 1, 4);

        Label10[g] = label("Zone", arrayName("Label10", g), frame);
        ZoneTxt[g] = named(new QLineEdit("1", frame), arrayName("ZoneTxt", g));
        ZoneTxt[g]->setMaximumWidth(60);
        // The filter brings the box's loss of focus to eventFilter, which calls ZoneTxt_Validate.
        ZoneTxt[g]->installEventFilter(this);
        ZoneLbl[g] = label("( 1 - 60 )", arrayName("ZoneLbl", g), frame);
        zoneErr[g] = label("Error", arrayName("zoneErr", g), frame);
        zoneErr[g]->setStyleSheet("color: red");
        zoneErr[g]->setVisible(false);
        grid->addWidget(Label10[g], 3, 0);
        grid->addWidget(ZoneTxt[g], 3, 1);
        grid->addWidget(ZoneLbl[g], 3, 2);
        grid->addWidget(zoneErr[g], 3, 3);

        Label12[g] = label("Hemisphere", arrayName("Label12", g), frame);
        auto* pair = new QButtonGroup(frame);
        for (int j = 0; j < 2; ++j) {
            // The map's pair is 0 and 1, the measuring pair 2 and 3: g = 1 with j = 1 gives 3, the
            // measuring "S".
            const int i = 2 * g + j;
            Hemisphere[static_cast<std::size_t>(i)] =
                named(new QRadioButton(j == 0 ? "N" : "S", frame), arrayName("Hemisphere", i));
            pair->addButton(Hemisphere[static_cast<std::size_t>(i)]);
            grid->addWidget(Hemisphere[static_cast<std::size_t>(i)], 4, 1 + j);
        }
        // Each pair starts with "N" on. As the two buttons exclude each other, checking one later
        // is enough to clear the other.
        Hemisphere[static_cast<std::size_t>(2 * g)]->setChecked(true);
        grid->addWidget(Label12[g], 4, 0);
        grid->setColumnStretch(4, 1);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char* captions[] = {"Ok", "Cancel", "Apply"};
    for (int i = 0; i < 3; ++i) {
        Propcmd[static_cast<std::size_t>(i)] =
            named(new QPushButton(captions[i], this), arrayName("Propcmd", i));
        buttons->addWidget(Propcmd[static_cast<std::size_t>(i)]);
        // The index is captured by value, since i is gone by the time a button is clicked.
        connect(Propcmd[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { Propcmd_Click(i); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SrcFrame);
    layout->addWidget(MeasFrame);
    layout->addLayout(buttons);

    // activated fires on a choice by the user but not on setCurrentIndex, which is why Form_Load
    // calls MapUnit_Click itself.
    connect(MapUnit, &QComboBox::activated, this, [this] { MapUnit_Click(); });
    // Has to come last, because it writes into the controls created above.
    Form_Load();
}

// The unloading starts here because a virtual call from the base class's destructor would no
// longer reach this class's Form_Unload.
frmMapPro::~frmMapPro() {
    unloadOnce();
}

void frmMapPro::Form_Load() {
    MapProFormOpen = true;
    openWindow = this;
    // Both lists are filled before anything is selected, since selectSystem accepts only records
    // within the list's present count.
    for (QComboBox* list : MapCoords) {
        view::QtComboList items(list);
        model::FillSpheroidCombo(items, 1);
    }
    // A reference to the shared settings, not a copy: whatever CompleteMapProjection changes
    // through it takes effect at once, without Ok or Apply.
    view::MapProjectionSettingsRecord& s = view::MapViewState.MapProjectionSettings;
    CompleteMapProjection(s);
    selectSystem(MapCoords[MapGroup], s.MapCrs);
    ZoneTxt[MapGroup]->setText(QString::number(s.MapZone));
    setSouth(MapGroup, s.MapHemisphere != 0);
    MapUnit->setCurrentIndex(s.MapUnit < MapUnit->count() ? s.MapUnit : -1);
    // Sets which controls show for the unit and also selects the measuring system, which is not
    // done elsewhere in Form_Load. With no valid unit it returns at once.
    MapUnit_Click();
    ZoneTxt[MeasureGroup]->setText(QString::number(s.MeasureZone));
    setSouth(MeasureGroup, s.MeasureHemisphere != 0);
}

void frmMapPro::Form_Unload() {
    MapProFormOpen = false;
    // Without this, RefreshMapProLists would be left with a pointer to a deleted window.
    if (openWindow == this) openWindow = nullptr;
    // The destructor starts the unloading, and an exception that leaves a destructor ends the
    // program, so errors from the main form stop here.
    try {
        view::MainForm().Show();
        if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
    } catch (...) {
    }
}

void frmMapPro::setSouth(int group, bool south) {
    Hemisphere[static_cast<std::size_t>(2 * group + (south ? 1 : 0))]->setChecked(true);
}

void frmMapPro::MapUnit_Click() {
    const view::MapProjectionSettingsRecord& s = view::MapViewState.MapProjectionSettings;
    const int unit = MapUnit->currentIndex();
    if (unit != 0 && unit != 1) return;
    const bool metres = unit == 1;
    // In metres the map's own system defines the measuring one; in degrees only the measuring
    // system is chosen.
    for (QWidget* w : {static_cast<QWidget*>(MapCoords[MapGroup]), static_cast<QWidget*>(ZoneTxt[MapGroup]),
                       static_cast<QWidget*>(ZoneLbl[MapGroup]), static_cast<QWidget*>(Hemisphere[0]),
                       static_cast<QWidget*>(Hemisphere[1])})
        w->setVisible(metres);
    // The measuring controls are disabled, not hidden: in metres their values stay readable, and
    // Apply replaces them with the map's.
    for (QWidget* w :
         {static_cast<QWidget*>(MapCoords[MeasureGroup]), static_cast<QWidget*>(ZoneTxt[MeasureGroup]),
          static_cast<QWidget*>(ZoneLbl[MeasureGroup]), static_cast<QWidget*>(Hemisphere[2]),
          static_cast<QWidget*>(Hemisphere[3]), static_cast<QWidget*>(MapUnitlbl)})
        w->setEnabled(!metres);
    // The measuring system returns to the stored one at each choice of unit, so a selection not
    // yet applied is dropped. Zone and hemisphere return only in metres; in degrees they keep what
    // the user entered.
    selectSystem(MapCoords[MeasureGroup], s.MeasureCrs);
    if (metres) {
        ZoneTxt[MeasureGroup]->setText(QString::number(s.MeasureZone));
        setSouth(MeasureGroup, s.MeasureHemisphere != 0);
    }
}

bool frmMapPro::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (int g = 0; g < 2; ++g)
            if (watched == ZoneTxt[static_cast<std::size_t>(g)]) ZoneTxt_Validate(g);
    // The event is only observed; passing it on lets the box handle its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

// Only strips characters when the user leaves the box. Whether the zone is acceptable is decided
// by zonesValid when a command is carried out.
void frmMapPro::ZoneTxt_Validate(int index) {
    if (index < 0 || index > 1) return;
    QLineEdit* box = ZoneTxt[static_cast<std::size_t>(index)];
    box->setText(QString::fromStdString(model::KeepNumberChars(box->text().toStdString())));
}

// Both boxes must pass in either unit, even the one Apply is about to overwrite. When the map's
// zone fails, the measuring one is not tested and its error label stays as it was.
bool frmMapPro::zonesValid() {
    int zone = 0;
    if (!ZoneOfText(ZoneTxt[MapGroup]->text().toStdString(), zone)) {
        zoneErr[MapGroup]->setVisible(true);
        return false;
    }
    zoneErr[MapGroup]->setVisible(false);
    if (!ZoneOfText(ZoneTxt[MeasureGroup]->text().toStdString(), zone)) {
        zoneErr[MeasureGroup]->setVisible(true);
        return false;
    }
    zoneErr[MeasureGroup]->setVisible(false);
    return true;
}

// The step returns false when a zone was refused, in which case Apply has not run and the settings
// are untouched.
void frmMapPro::Propcmd_Click(int index) {
    runPropertyCommand(*this, index, [this] {
        if (!zonesValid()) return false;
        Apply(MapUnit->currentIndex());
        return true;
    });
}

// Any n other than 0 or 1, such as the -1 of an empty unit list, writes no settings; the scale is
// still updated and the map redrawn.
void frmMapPro::Apply(int n) {
    view::MapViewStateRecord& state = view::MapViewState;
    if (n == 0 || n == 1) {
        // The group that defines the projection is copied into the other one, so that in metres
        // the measuring projection is the map's and in degrees the map's bytes follow the
        // measuring ones.
        const int from = n == 1 ? MapGroup : MeasureGroup, to = 1 - from;
        // Copying the bare index works because Form_Load fills both lists with the same call, so a
        // position means the same system in each.
        MapCoords[static_cast<std::size_t>(to)]->setCurrentIndex(
            MapCoords[static_cast<std::size_t>(from)]->currentIndex());
        ZoneTxt[static_cast<std::size_t>(to)]->setText(ZoneTxt[static_cast<std::size_t>(from)]->text());
        setSouth(to, Hemisphere[static_cast<std::size_t>(2 * from + 1)]->isChecked());

        // Read after the copying above, so both halves of the record carry the same system, zone
        // and hemisphere.
        view::MapProjectionSettingsRecord wanted;
        wanted.MapUnit = static_cast<std::uint8_t>(n);
        wanted.MapCrs = systemOfList(MapCoords[MapGroup]);
        wanted.MapZone = zoneOfBox(ZoneTxt[MapGroup]);
        wanted.MapHemisphere = Hemisphere[1]->isChecked() ? HemisphereSouth : HemisphereNorth;
        // The measuring unit is metres whatever n is.
        wanted.MeasureUnit = 1;
        wanted.MeasureCrs = systemOfList(MapCoords[MeasureGroup]);
        wanted.MeasureZone = zoneOfBox(ZoneTxt[MeasureGroup]);
        wanted.MeasureHemisphere = Hemisphere[3]->isChecked() ? HemisphereSouth : HemisphereNorth;
        WriteMapProjection(wanted);
    }
    const view::MapWindowExtentRecord& w = state.MapWindowExtent;
    // Follows WriteMapProjection because the scale is computed in the measuring projection, and
    // precedes the redraw so that the map is drawn at the new scale.
    view::UpdateMapScale(state.MapPixelSize.PixelsWide, state.MapPixelSize.PixelsHigh, w.Left, w.Top, w.Right,
                         w.Bottom);
    view::RedrawMap();
}

void frmMapPro::refillSystemLists() {
    for (QComboBox* list : MapCoords)
        view::refillSystemList(list);
}

void RefreshMapProLists() {
    if (MapProFormOpen && openWindow) openWindow->refillSystemLists();
}

} // namespace layerprops
