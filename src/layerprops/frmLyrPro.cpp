/*
 * Runs the window that shows one layer's properties and applies them to that layer and to the
 * others ticked in its list. Loading fills the controls from the layer's record and then takes a
 * snapshot of them; applying reads the controls, passes them on with the snapshot layer by layer,
 * and takes a new snapshot. LyrProLayer names the window's layer and is copied from
 * NextLyrProLayer during construction, so that variable has to be set first. readControls and
 * showValues mirror each other: a property added to one needs its line in the other.
 */
#include "layerprops/frmLyrPro.h"

#include "layerprops/property_commands_qt.h"
#include "layerprops/script_palette.h"
#include "layerprops/tool_window_flags.h"
#include "model/layer_table.h"
#include "model/shape_type_names.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/do_events.h"
#include "platform/text_codec.h"
#include "platform/vb_runtime.h"
#include "tables/cell_editors_qt.h"
#include "tables/table_structure.h"
#include "view/layer_list.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/number_box_qt.h"
#include "view/progress_panel_qt.h"
#include "view/screen_metrics.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

namespace layerprops {

namespace {

// The order is the page order: the caption at index k belongs to page k + 1, so moving a caption
// means changing the page numbers too.
constexpr const char* TabCaptions[PageCount] = {"General", "Color",     "Selection", "Edit  ",
                                                "Label",   "Fields",    "NetWork",   "Hyper Link",
                                                "3D View", "VB Script", "Source"};

QString shown(const std::string& bytes) {
    return QString::fromStdString(platform::textFromFileBytes(bytes));
}

std::string typed(const QString& text) {
    return text.toStdString();
}

// The index of the option that is on, -1 when none.
template <std::size_t N> int optionOn(const std::array<QRadioButton*, N>& group) {
    for (std::size_t i = 0; i < N; ++i)
        if (group[i]->isChecked()) return static_cast<int>(i);
    // The -1 survives a round trip: setOption answers it by turning the whole group off.
    return -1;
}

// Turns option k on (none for k outside the group), raising its click as a user's click would.
template <std::size_t N> void setOption(std::array<QRadioButton*, N>& group, int k) {
    // A click is used because setChecked raises no clicked signal, and the handlers of these
    // options are connected to clicked.
    if (k >= 0 && static_cast<std::size_t>(k) < N) {
        group[static_cast<std::size_t>(k)]->click();
        return;
    }
    for (QRadioButton* b : group) {
        QButtonGroup* g = b->group();
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // for the change and put back at once.
        if (g) g->setExclusive(false);
        b->setChecked(false);
        if (g) g->setExclusive(true);
    }
}

void setListIndex(QComboBox* c, int k) {
    // An index outside the list leaves the box with nothing chosen: index 7 in a list of 5 entries
    // becomes -1, and readStyle then returns -1 for it.
    c->setCurrentIndex(k >= 0 && k < c->count() ? k : -1);
}

// The counterpart of showStyle, with the controls in the same order; the callers must pass the
// same set to both, or one group's style would be applied to another.
StyleControls readStyle(const QPushButton* fore, const QPushButton* fill, const QComboBox* mode,
                        const QComboBox* style, const QSlider* width, const QComboBox* fillStyle) {
    StyleControls s;
    s.ForeColor = frmLyrPro::buttonColor(fore);
    s.FillColor = frmLyrPro::buttonColor(fill);
    s.DrawMode = mode->currentIndex();
    s.DrawStyle = style->currentIndex();
    s.DrawWidth = width->value();
    s.FillStyle = fillStyle->currentIndex();
    return s;
}

void showStyle(const StyleControls& s, QPushButton* fore, QPushButton* fill, QComboBox* mode,
               QComboBox* style, QSlider* width, QComboBox* fillStyle) {
    frmLyrPro::setButtonColor(fore, s.ForeColor);
    frmLyrPro::setButtonColor(fill, s.FillColor);
    setListIndex(mode, s.DrawMode);
    setListIndex(style, s.DrawStyle);
    width->setValue(s.DrawWidth);
    setListIndex(fillStyle, s.FillStyle);
}

} // namespace

frmLyrPro::frmLyrPro(QWidget* owner) : UnloadOnceForm(owner, Qt::Window) {
    setObjectName("frmLyrPro");
    // Closing the window also deletes it, so a pointer kept to it is no longer valid after a
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(" Layer Prorperties  : ");

    PropTab = new QTabBar(this);
    PropTab->setObjectName("PropTab");
    for (const char* caption : TabCaptions)
        PropTab->addTab(caption);
    auto* pages = new QWidget(this);
    auto* stack = new QGridLayout(pages);
    stack->setContentsMargins(0, 0, 0, 0);
    // There is one frame more than there are tabs: pages count from 1, and frame 0 belongs to no
    // tab. All frames lie in the same grid cell and start hidden; ProbTabShow brings up the one
    // wanted.
    for (int k = 0; k <= PageCount; ++k) {
        PropTabframe[static_cast<std::size_t>(k)] = new QFrame(pages);
        PropTabframe[static_cast<std::size_t>(k)]->setObjectName(QString("PropTabframe(%1)").arg(k));
        PropTabframe[static_cast<std::size_t>(k)]->setFrameShape(QFrame::StyledPanel);
        stack->addWidget(PropTabframe[static_cast<std::size_t>(k)], 0, 0);
        PropTabframe[static_cast<std::size_t>(k)]->hide();
    }
    fldGrid_.TwipsPerPixelX = view::screenMetrics().TwipsPerPixelX();
    fldGrid_.TwipsPerPixelY = view::screenMetrics().TwipsPerPixelY();
    // The pages' controls have to exist before the connections below and Form_Load use them.
    buildPages();
    wireFieldsPage();
    wireScriptPage();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char* captions[] = {"Ok", "Cancel", "Apply"};
    for (int i = 0; i < 3; ++i) {
        Propcmd[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        Propcmd[static_cast<std::size_t>(i)]->setObjectName(QString("Propcmd(%1)").arg(i));
        buttons->addWidget(Propcmd[static_cast<std::size_t>(i)]);
        connect(Propcmd[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { Propcmd_Click(i); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PropTab);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    // Number boxes keep only number characters once the focus leaves them.
    numberBoxes_ = new view::NumberBoxes(this, nullptr);
    for (QLineEdit* box : {DScaleLMT[0], DScaleLMT[1], LScaleLMT[0], LScaleLMT[1], LRefereMapScale})
        numberBoxes_->watchBox(box);

    // currentChanged is raised by setCurrentIndex as well as by the user, so this one connection
    // also serves selectTab. Form_Load blocks it while it sets the first tab.
    connect(PropTab, &QTabBar::currentChanged, this, [this] { PropTab_Click(); });
    // itemClicked comes from the mouse and not from setSelected, which is why adjustApplyLyrPro
    // sets the caption itself.
    connect(DLayerNameList, &QListWidget::itemClicked, this, [this] { DLayerNameList_Click(); });
    connect(mnuApplyRun, &QPushButton::clicked, this, [this] { mnuApplyRun_Click(); });
    for (int i = 0; i < 2; ++i) {
        connect(DScale[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { DScale_Click(i); });
        connect(LScale[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { LScale_Click(i); });
        connect(HswUse[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { HswUse_Click(i); });
    }
    connect(LSetRefereMapScale, &QCheckBox::clicked, this, [this] { LSetRefereMapScale_Click(); });
    connect(LFontcmd, &QPushButton::clicked, this, [this] { LFontcmd_Click(); });
    connect(BrowseRsw, &QPushButton::clicked, this, [this] { BrowseRsw_Click(); });
    connect(CFieldValues, &QListWidget::itemClicked, this, [this] { CFieldValues_Click(); });
    connect(ForeColorcmd, &QPushButton::clicked, this, [this] { ForeColorcmd_Click(); });
    connect(FillColorcmd, &QPushButton::clicked, this, [this] { FillColorcmd_Click(); });
    // activated is raised by a user's choice and not by setCurrentIndex, so code can set these
    // three boxes without running their handlers.
    connect(CDrawMode, &QComboBox::activated, this, [this] { CDrawMode_Click(); });
    connect(CDrawStyle, &QComboBox::activated, this, [this] { CDrawStyle_Click(); });
    connect(CFillStyle, &QComboBox::activated, this, [this] { CFillStyle_Click(); });
    // Unlike the boxes above, the slider raises valueChanged for a value set by code too, so
    // CDrawWidth_Change must cope with being called while a value is merely being shown.
    connect(CDrawWidth, &QSlider::valueChanged, this, [this] { CDrawWidth_Change(); });
    for (int i = 0; i < 5; ++i)
        connect(CFielvalueCmd[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { CFielvalueCmd_Click(i); });
    // readControls uses these buttons in pairs, outline colour first: 2 and 3 for the selection, 4
    // and 5 for editing, 6 and 7 for the network page; 8 is the label colour.
    for (int i = 2; i <= 8; ++i)
        connect(CColorcmd[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { CColorcmd_Click(i); });

    // Loading comes last, because showValues clicks options and relies on the connections above to
    // run their handlers.
    Form_Load();
}

frmLyrPro::~frmLyrPro() {
    // Done first, while all members are still alive; by the time a base class destructor runs they
    // are gone.
    unloadOnce();
    // The callbacks are emptied before the grid's view is deleted, so that nothing raised during
    // the teardown calls into a half-destroyed window.
    fldGrid_.LeaveCell = fldGrid_.SelChange = fldGrid_.Scroll = nullptr;
    // The grid's view shows the grid model, which goes before the base class deletes the children.
    delete fldPan;
    fldPan = nullptr;
}

// ---- Load, activation, unload ----

void frmLyrPro::Form_Load() {
    // ProbTabShow moves the focus into the field grid or the script box only when its flag is set.
    // Both stay off while the window loads and are turned on by Form_Activate, so showing the
    // first page does not pull the focus.
    fldPanFocus = false;
    VBScriptFocus = false;
    // The count and the PropWindowOpen mark set here are taken back in Form_Unload; a change to
    // one side needs the same change on the other.
    LyrProWindowCount += 1;
    LyrProLayer = NextLyrProLayer;
    if (model::IsLayerSlot(LyrProLayer)) model::LayerTable[LyrProLayer].PropWindowOpen = true;
    // The controls are filled before the pages are measured below, so that size hints depending on
    // content take the loaded values into account.
    InstLyrPro();

    // Used to turn the design size from twips into pixels: at 15 twips a pixel, 9900 by 5500 gives
    // 660 by 367 (366.67 rounded).
    const double tx = view::screenMetrics().TwipsPerPixelX(), ty = view::screenMetrics().TwipsPerPixelY();
    // The design size, grown to what the pages ask for: every tab in one row, no control cut.
    const QSize design(static_cast<int>(std::lround(9900 / tx)), static_cast<int>(std::lround(5500 / ty)));
    PropTab->setUsesScrollButtons(false);
    // Only the shown page counts in the layout: the pages' area takes the room the largest asks for.
    QSize pages;
    // expandedTo takes the larger width and the larger height separately: pages of 400 by 300 and
    // 350 by 500 ask for 400 by 500.
    for (QFrame* page : PropTabframe)
        pages = pages.expandedTo(page->minimumSizeHint());
    // Frame 0's parent is the area that holds all the frames. Its minimum has to be set before
    // sizeHint is read in the next line.
    PropTabframe[0]->parentWidget()->setMinimumSize(pages);
    resize(design.expandedTo(sizeHint()));

    const int tab =
        model::IsLayerSlot(LyrProLayer) ? model::LayerTable[LyrProLayer].LastPropTab : GeneralPage;
    {
        // Blocked so that the page is shown once, by the ProbTabShow call below. That call is
        // needed anyway: if the strip already stands on the tab, setting it raises no signal.
        const QSignalBlocker quiet(PropTab);
        if (tab >= 1 && tab <= PageCount) PropTab->setCurrentIndex(tab - 1);
    }
    ProbTabShow(tab);
    // Only a vector layer with its table can have its structure changed.
    if (!model::IsLayerSlot(LyrProLayer) ||
        model::LayerTable[LyrProLayer].LoadState != model::LayerShapeLoaded)
        FldCmd[4]->setEnabled(false);
    for (QLineEdit* box :
         {DScaleLMT[0], DScaleLMT[1], LScaleLMT[0], LScaleLMT[1], HswName, VBScriptSRC, VBScriptFile})
        box->selectAll();
    fldCmb->setCurrentIndex(0);
}

bool frmLyrPro::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

void frmLyrPro::Form_Activate() {
    fldPanFocus = true;
    VBScriptFocus = true;
}

void frmLyrPro::Form_Unload() {
    // The count is held at 0, so an unload without a matching load cannot make it negative.
    LyrProWindowCount = std::max(0, LyrProWindowCount - 1);
    // The slot is tested again because layers may have been removed since the window was loaded.
    if (LyrProLayer >= 1 && model::IsLayerSlot(LyrProLayer))
        model::LayerTable[LyrProLayer].PropWindowOpen = false;
    view::MainForm().Show();
    if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
}

// ---- Pages ----

void frmLyrPro::selectTab(int k) {
    // Pages count from 1 and the strip from 0, so page 3 is strip index 2. A number outside the
    // pages changes nothing.
    if (k < 1 || k > PageCount) return;
    if (PropTab->currentIndex() == k - 1)
        PropTab_Click(); // the strip shows it already: the click still shows the page
    else
        PropTab->setCurrentIndex(k - 1);
}

void frmLyrPro::PropTab_Click() {
    ProbTabShow(PropTab->currentIndex() + 1);
}

void frmLyrPro::ProbTabShow(int ProbTabNo) {
    if (!model::IsLayerSlot(LyrProLayer)) return;
    // Every other page is hidden, not only the one in LastPropTab: a window asked for another page
    // through LayerProrperties finds LastPropTab already changed.
    for (QFrame* f : PropTabframe)
        f->hide();
    // Stored before the checks below, so the record keeps the page asked for even when that page
    // stays empty. DisableLyrProUI later finds the frame to disable through this value.
    model::LayerTable[LyrProLayer].LastPropTab = ProbTabNo;
    if (ProbTabNo < 1 || ProbTabNo > PageCount) return;
    QFrame* page = PropTabframe[static_cast<std::size_t>(ProbTabNo)];
    // The Fields and Source pages describe one layer: with no or several layers ticked they stay empty.
    if ((ProbTabNo == FieldsPage || ProbTabNo == SourcePage) && ApplyLayersCount() != 1) return;
    page->show();
    page->raise();
    if (ProbTabNo == FieldsPage && fldPanFocus) fldPan->setFocus();
    if (ProbTabNo == ScriptPage && VBScriptFocus) VBScripttext->setFocus();
}

// ---- Apply list and caption ----

int frmLyrPro::ApplyLayersCount() const {
    int n = 0;
    // Row i - 1 of the list stands for layer i. adjustApplyLyrPro builds that order and the apply
    // loops depend on it, so the list must not be sorted. A layer without a row counts as not
    // ticked.
    for (long i = 1; i <= model::LayerCount; ++i) {
        const QListWidgetItem* item = DLayerNameList->item(static_cast<int>(i - 1));
        if (item && item->isSelected()) ++n;
    }
    return n;
}

void frmLyrPro::adjustApplyLyrPro() {
    const QSignalBlocker quiet(DLayerNameList);
    DLayerNameList->clear();
    // With PropMulti set, the layers selected in the main window's list start ticked as well;
    // otherwise just the window's own layer does.
    const bool multi = model::IsLayerSlot(LyrProLayer) && model::LayerTable[LyrProLayer].PropMulti;
    for (long i = 1; i <= model::LayerCount; ++i) {
        DLayerNameList->addItem(shown(model::LayerTable[i].Name));
        if (multi && view::MainForm().LayerListSelected(i))
            DLayerNameList->item(static_cast<int>(i - 1))->setSelected(true);
    }
    // item returns null when the window's layer has no row, as for layer 0, which would be row -1;
    // nothing is then made current.
    if (QListWidgetItem* own = DLayerNameList->item(static_cast<int>(LyrProLayer - 1))) {
        // The Current flag moves the current row without touching the selection. A plain
        // setCurrentItem could undo the ticks set in the loop.
        DLayerNameList->setCurrentItem(own, QItemSelectionModel::Current);
        own->setSelected(true);
    }
    SetLyrProCaption();
}

void frmLyrPro::SetLyrProCaption() {
    // The name is that of the current row: the window's own layer after loading, the row clicked
    // last afterwards. Without a current row it is empty.
    const QListWidgetItem* current = DLayerNameList->currentItem();
    const std::string name = current ? typed(current->text()) : std::string();
    setWindowTitle(QString::fromStdString(LyrProCaption(ApplyLayersCount(), name)));
}

void frmLyrPro::DLayerNameList_Click() {
    SetLyrProCaption();
}

// ---- Loading, snapshot, applying ----

void frmLyrPro::InstLyrPro() {
    adjustApplyLyrPro();
    // The class table is loaded before showValues, which builds the class list and runs its click
    // handler.
    LyrProClassTable.load(LyrProLayer);
    showValues(LoadLyrProValues(LyrProLayer));
    tables::FillFieldGrid(fldGrid_, LyrProLayer);
    fldPan->refresh();
    fillSourcePage();
    // Taken last, when the handlers clicked by showValues have run, so that the snapshot equals
    // what a newly loaded window shows.
    SetOldValue();
}

void frmLyrPro::fillSourcePage() {
    if (!model::IsLayerSlot(LyrProLayer)) return;
    const model::LayerRecord& r = model::LayerTable[LyrProLayer];
    // The picture asks for grouped thousands and ten fixed decimals, so that 1234.5 reads
    // 1,234.5000000000.
    const char* picture = "###,###,###,##0.0000000000";
    Fsource->setText(shown(r.Path));
    FType->setText(QString::fromStdString(model::ShapeTypeName(LyrProLayer)));
    FSize->setText(QString::number(r.Shape.FeatureCount));
    TopExtend->setText(QString::fromStdString(platform::FormatNumber(r.Shape.ShpHeader.Ymax, picture)));
    LeftExtend->setText(QString::fromStdString(platform::FormatNumber(r.Shape.ShpHeader.Xmin, picture)));
    BottomExtend->setText(QString::fromStdString(platform::FormatNumber(r.Shape.ShpHeader.Ymin, picture)));
    RightExtend->setText(QString::fromStdString(platform::FormatNumber(r.Shape.ShpHeader.Xmax, picture)));
}

// Re-reads just the visibility and the path from the record, so edits waiting in the other
// controls are kept.
void frmLyrPro::RefLyrPro() {
    if (!model::IsLayerSlot(LyrProLayer)) return;
    DVisable->setChecked(model::LayerTable[LyrProLayer].Visible);
    Fsource->setText(shown(model::LayerTable[LyrProLayer].Path));
}

// Copies the state of the controls, not of the record. Taken while an edit is still unapplied, it
// would hold that edit and lose the earlier value, so it belongs after a load or a finished apply.
void frmLyrPro::SetOldValue() {
    TakeLyrProSnapshot(readControls(), LyrProClassTable, LyrProOldValues);
}

// LyrProApply is the layer to change, LyrProLayer the one the window was loaded from; they are
// equal when the window applies to its own layer. The controls are read afresh at each call.
void frmLyrPro::ApplyOneLyrPro(long LyrProApply) {
    ApplyLyrProValues(LyrProApply, LyrProLayer, readControls(), LyrProOldValues, LyrProClassTable);
}

void frmLyrPro::ApplyAllSlectedLyrPro() {
    // The window's own layer is applied even when its row is not ticked.
    ApplyOneLyrPro(LyrProLayer);
    for (long i = 1; i <= model::LayerCount; ++i) {
        const QListWidgetItem* item = DLayerNameList->item(static_cast<int>(i - 1));
        if (item && item->isSelected()) ApplyOneLyrPro(i);
    }
    // Renewed after the loop and not inside it, so that each ticked layer is applied against the
    // same old values.
    SetOldValue();
    view::DrawLayerLegendIcons();
    view::RedrawMap();
}

void frmLyrPro::DisableLyrProUI() {
    PropTab->setEnabled(false);
    for (QPushButton* b : Propcmd)
        b->setEnabled(false);
    // Disabling the page in LastPropTab is enough, since the other frames are hidden and the
    // disabled strip cannot bring them up. Without a layer slot the harmless frame 0 is taken.
    const int last = model::IsLayerSlot(LyrProLayer) ? model::LayerTable[LyrProLayer].LastPropTab : 0;
    if (last >= 0 && last <= PageCount) PropTabframe[static_cast<std::size_t>(last)]->setEnabled(false);
}

void frmLyrPro::EnableLyrProUI() {
    // All frames are enabled, not just the one in LastPropTab, because that value may have changed
    // since the page was disabled.
    for (QFrame* f : PropTabframe)
        f->setEnabled(true);
    for (QPushButton* b : Propcmd)
        b->setEnabled(true);
    PropTab->setEnabled(true);
}

void frmLyrPro::Propcmd_Click(int index) {
    // The index is 0 for Ok, 1 for Cancel and 2 for Apply, as the constructor numbers the buttons.
    // The controls are disabled around the apply so that no second command can start from them
    // meanwhile.
    runPropertyCommand(*this, index, [this] {
        DisableLyrProUI();
        ApplyAllSlectedLyrPro();
        EnableLyrProUI();
        return true;
    });
}

void frmLyrPro::mnuApplyRun_Click() {
    ApplyOneLyrPro(LyrProLayer);
    for (long i = 1; i <= model::LayerCount; ++i) {
        const QListWidgetItem* item = DLayerNameList->item(static_cast<int>(i - 1));
        if (!item || !item->isSelected()) continue;
        ApplyOneLyrPro(i);
        // Noted before the table is opened, because a window the user already had open must stay
        // open afterwards.
        const bool wasOpen = model::LayerTable[i].TableWindowOpen;
        view::MainForm().OpenAttributeTable(i, 1);
        // These turns let the events queued by opening the table run before its window is taken
        // away again.
        for (int turn = 0; turn < 5; ++turn)
            platform::DoEvents();
        // The window may have gone during the turns; the list is read again on the next pass.
        if (i <= model::LayerCount && !wasOpen) view::MainForm().unInstFrmTbl(i);
        platform::DoEvents();
    }
    platform::DoEvents();
    platform::DoEvents();
    SetOldValue();
    view::DrawLayerLegendIcons();
    view::RedrawMap();
}

// ---- Controls and values ----

long frmLyrPro::buttonColor(const QPushButton* button) {
    // The colour comes from the property that setButtonColor stores, not from the style sheet. A
    // button never given a colour yields 0, which is black.
    return button->property("backColor").toLongLong();
}

// The colour holds red in its lowest byte, then green, then blue: 0x0080FF has red 255, green 128
// and blue 0 and is painted as #ff8000.
void frmLyrPro::setButtonColor(QPushButton* button, long color) {
    button->setProperty("backColor", static_cast<qlonglong>(color));
    const QColor c(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                   static_cast<int>((color >> 16) & 0xFF));
    button->setStyleSheet(QString("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

// Nothing is checked or converted to a number here: scales, sizes and heights leave as typed text.
// An option group with none on and a list with nothing chosen both give -1.
LyrProValues frmLyrPro::readControls() const {
    LyrProValues v;
    v.DVisable = DVisable->isChecked();
    v.DScale = optionOn(DScale);
    v.DScaleLMT = {typed(DScaleLMT[0]->text()), typed(DScaleLMT[1]->text())};
    v.DShowVrt = DShowVrt->isChecked();
    v.DVrtDrawWidth = DVrtDrawWidth->value();
    v.CFName = CFName->currentIndex();
    v.SSelectable = SSelectable->isChecked();
    v.Sel = readStyle(CColorcmd[2], CColorcmd[3], SDrawMode, SDrawStyle, SDrawWidth, SFillStyle);
    v.EEditable = EEditable->isChecked();
    v.Edit = readStyle(CColorcmd[4], CColorcmd[5], EDrawMode, EDrawStyle, EDrawWidth, EFillStyle);
    v.EVertexWidth = EVertexWidth->value();
    v.LVisible = LVisible->isChecked();
    v.LFName = LFName->currentIndex();
    v.LfontName = typed(LfontName->text());
    v.LFontBold = LFontBold->isChecked();
    v.LFontItalic = LFontItalic->isChecked();
    v.LFontSize = typed(LFontSize->text());
    v.LFontForceSize = LFontForceSize->isChecked();
    v.LSetRefereMapScale = LSetRefereMapScale->isChecked();
    v.LRefereMapScale = typed(LRefereMapScale->text());
    v.LabelColor = buttonColor(CColorcmd[8]);
    v.LScale = optionOn(LScale);
    v.LScaleLMT = {typed(LScaleLMT[0]->text()), typed(LScaleLMT[1]->text())};
    v.NuseFactor = NuseFactor->isChecked();
    v.NfactorField = NfactorField->currentIndex();
    v.Net = readStyle(CColorcmd[6], CColorcmd[7], NDrawMode, NDrawStyle, NDrawWidth, NFillStyle);
    v.HVisible = HVisible->isChecked();
    v.HFName = HFName->currentIndex();
    v.HswUse = optionOn(HswUse);
    v.HswName = typed(HswName->text());
    v.HtVisible = HtVisible->isChecked();
    v.HtFixed = typed(HtFixed->text());
    v.HtFName = HtFName->currentIndex();
    v.HtSource = optionOn(HtSource);
    v.HtScale = optionOn(HtScale);
    v.HtScaleLMT = {typed(HtScaleLMT[0]->text()), typed(HtScaleLMT[1]->text())};
    v.VBScriptSRC = typed(VBScriptSRC->text());
    v.VBFuncListOpt = optionOn(VBFuncListOpt);
    // ScriptTextForRecord and the ScriptTextForBox call in showValues are the two directions of
    // one conversion and have to be changed together.
    v.VBScripttext = ScriptTextForRecord(typed(VBScripttext->toPlainText()));
    v.VBScriptFile = typed(VBScriptFile->text());
    return v;
}

void frmLyrPro::showValues(const LyrProValues& v) {
    DVisable->setChecked(v.DVisable);
    // The option is clicked before its limits are filled in, so the loaded texts are what remains
    // if the handler changes the boxes. The label scale and the hyperlink switch below keep the
    // same order.
    setOption(DScale, v.DScale);
    for (std::size_t i = 0; i < 2; ++i)
        DScaleLMT[i]->setText(shown(v.DScaleLMT[i]));
    DShowVrt->setChecked(v.DShowVrt);
    DVrtDrawWidth->setValue(v.DVrtDrawWidth);

    InstCmbField(CFName, v.CFName);
    showClassList();
    // Called by hand because filling the list raises no itemClicked.
    CFieldValues_Click();

    SSelectable->setChecked(v.SSelectable);
    showStyle(v.Sel, CColorcmd[2], CColorcmd[3], SDrawMode, SDrawStyle, SDrawWidth, SFillStyle);
    EEditable->setChecked(v.EEditable);
    showStyle(v.Edit, CColorcmd[4], CColorcmd[5], EDrawMode, EDrawStyle, EDrawWidth, EFillStyle);
    EVertexWidth->setValue(v.EVertexWidth);

    LVisible->setChecked(v.LVisible);
    InstCmbField(LFName, v.LFName);
    LfontName->setText(shown(v.LfontName));
    LFontBold->setChecked(v.LFontBold);
    LFontItalic->setChecked(v.LFontItalic);
    LFontSize->setText(shown(v.LFontSize));
    LFontForceSize->setChecked(v.LFontForceSize);
    // Setting the box raises its click, as a user's tick would: the reference scale follows it.
    if (LSetRefereMapScale->isChecked() != v.LSetRefereMapScale) LSetRefereMapScale->click();
    // Has to follow the click above, whose handler may write to this box. That click toggles, so
    // it is made just when the tick differs from the wanted state.
    LRefereMapScale->setText(shown(v.LRefereMapScale));
    setButtonColor(CColorcmd[8], v.LabelColor);
    setOption(LScale, v.LScale);
    for (std::size_t i = 0; i < 2; ++i)
        LScaleLMT[i]->setText(shown(v.LScaleLMT[i]));

    NuseFactor->setChecked(v.NuseFactor);
    InstCmbField(NfactorField, v.NfactorField);
    showStyle(v.Net, CColorcmd[6], CColorcmd[7], NDrawMode, NDrawStyle, NDrawWidth, NFillStyle);

    HVisible->setChecked(v.HVisible);
    InstCmbField(HFName, v.HFName);
    setOption(HswUse, v.HswUse);
    HswName->setText(shown(v.HswName));

    HtVisible->setChecked(v.HtVisible);
    HtFixed->setText(shown(v.HtFixed));
    InstCmbField(HtFName, v.HtFName);
    setOption(HtSource, v.HtSource);
    setOption(HtScale, v.HtScale);
    for (std::size_t i = 0; i < 2; ++i)
        HtScaleLMT[i]->setText(shown(v.HtScaleLMT[i]));

    VBScriptSRC->setText(shown(v.VBScriptSRC));
    setOption(VBFuncListOpt, v.VBFuncListOpt);
    VBScripttext->setPlainText(shown(ScriptTextForBox(v.VBScripttext)));
    VBScriptFile->setText(shown(v.VBScriptFile));
}

} // namespace layerprops
