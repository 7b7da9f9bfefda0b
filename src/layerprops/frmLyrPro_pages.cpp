// The controls of the layer properties window's eleven pages, each laid out on its own frame.
#include "layerprops/frmLyrPro.h"
#include "platform/controls/flex_grid_view.h"
#include "view/number_box_qt.h"

#include "platform/controls/named_control.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace layerprops {

namespace {

// Builds the object name of one element of a control array: arrayName("DScaleLMT", 1) gives
// "DScaleLMT(1)". The number in the name is the element's index in its member array, so the two
// must stay in step.
QString arrayName(const char* name, int i) {
    return QString("%1(%2)").arg(name).arg(i);
}

using platform::named;

using platform::label;

QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
    return named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

QLineEdit* line(QWidget* parent, const QString& name) {
    return named(new QLineEdit(parent), name);
}

// Each item carries its own index as data, so the order of the items array decides the number
// behind each caption. Reordering the array changes which number a caption stands for.
template <std::size_t N>
QComboBox* combo(QWidget* parent, const char* name, const std::array<const char*, N>& items) {
    auto* c = named(new QComboBox(parent), name);
    for (std::size_t i = 0; i < N; ++i)
        c->addItem(QString::fromUtf8(items[i]), static_cast<qlonglong>(i));
    // Qt selects the first item as soon as it is added to an empty combo box. Resetting to -1
    // after the loop leaves the box blank; done before the loop it would have no effect.
    c->setCurrentIndex(-1);
    return c;
}

// Starts a field list with the single entry "None" (data 0), which Qt makes current because it is
// the first item. The five combos built here (CFName, LFName, NfactorField, HFName and HtFName)
// are the ones modifyStructure passes to AdjustCmbField after a table's structure has been
// changed.
QComboBox* fieldCombo(QWidget* parent, const char* name) {
    auto* c = named(new QComboBox(parent), name);
    c->addItem("None", 0);
    return c;
}

QSlider* slider(QWidget* parent, const char* name) {
    auto* s = named(new QSlider(Qt::Horizontal, parent), name);
    // The slider clamps any value set on it to this range, so a width outside the limits cannot be
    // shown or read back.
    s->setRange(MinDrawWidth, MaxDrawWidth);
    s->setSingleStep(1);
    // Qt's default page step is 10; with 1, a click in the groove or a Page key moves the width by
    // a single unit, just like an arrow key.
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

QPushButton* colorButton(QWidget* parent, const QString& name) {
    auto* b = named(new QPushButton(parent), name);
    // A flat button normally does not paint its own face, so the automatic background fill is what
    // makes a palette colour visible. The button has no caption, and the minimum width keeps the
    // swatch large enough to see and click.
    b->setAutoFillBackground(true);
    b->setFlat(true);
    b->setMinimumWidth(60);
    return b;
}

// An option group of captions; its buttons are exclusive among themselves.
template <std::size_t N>
void options(QWidget* parent, const char* name, std::array<QRadioButton*, N>& group,
             std::initializer_list<const char*> captions) {
    // Radio buttons with the same parent exclude each other by default. A button group of their
    // own keeps two sets on one page independent: on the 3D page, choosing a height source must
    // not clear the choice of scale. No button is checked here.
    auto* buttons = new QButtonGroup(parent);
    int i = 0;
    for (const char* caption : captions) {
        // The array is indexed without a bounds check, so there must be no more captions than N;
        // with fewer, the remaining pointers stay as they were. The buttons are only created here,
        // and the caller has to place each one in a layout.
        group[static_cast<std::size_t>(i)] =
            named(new QRadioButton(QString::fromUtf8(caption), parent), arrayName(name, i));
        // The id within the group equals the array index, so the group's checked id can be used
        // directly as an index into the array.
        buttons->addButton(group[static_cast<std::size_t>(i)], i);
        ++i;
    }
}

// A labelled row of a grid: caption in column 0, the control in column 1.
void row(QGridLayout* g, int r, QWidget* caption, QWidget* control) {
    g->addWidget(caption, r, 0);
    g->addWidget(control, r, 1);
}

} // namespace

// Fills frames 1 to 11 of PropTabframe; element 0 is not used here. Each builder gives its frame a
// layout, and a widget accepts only one, so this must run once per window. It also has to come
// before wireFieldsPage, which wraps and connects the controls made by buildFieldsPage. The
// controls are children of their frames and are deleted with them, so the members only point to
// them.
void frmLyrPro::buildPages() {
    buildGeneralPage(PropTabframe[1]);
    buildColorPage(PropTabframe[2]);
    buildSelectionPage(PropTabframe[3]);
    buildEditPage(PropTabframe[4]);
    buildLabelPage(PropTabframe[5]);
    buildFieldsPage(PropTabframe[6]);
    buildNetWorkPage(PropTabframe[7]);
    buildHyperLinkPage(PropTabframe[8]);
    build3DPage(PropTabframe[9]);
    buildScriptPage(PropTabframe[10]);
    buildSourcePage(PropTabframe[11]);
}

void frmLyrPro::buildGeneralPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    DVisable = check(page, "DVisable", "Visable");
    g->addWidget(DVisable, 0, 0, 1, 2);
    options(page, "DScale", DScale, {"Always Show", "Show When scale between"});
    g->addWidget(DScale[0], 1, 0, 1, 2);
    g->addWidget(DScale[1], 2, 0, 1, 2);
    const char* scaleCaptions[] = {"Min scale", "Max scale"};
    for (int i = 0; i < 2; ++i) {
        DScalelbl[static_cast<std::size_t>(i)] = label(scaleCaptions[i], arrayName("DScalelbl", i), page);
        DScaleLMT[static_cast<std::size_t>(i)] = line(page, arrayName("DScaleLMT", i));
        // The two limits take rows 3 and 4, directly below the two scale options in rows 1 and 2.
        row(g, 3 + i, DScalelbl[static_cast<std::size_t>(i)], DScaleLMT[static_cast<std::size_t>(i)]);
    }
    DShowVrt = check(page, "DShowVrt", "Show Vertex");
    g->addWidget(DShowVrt, 5, 0, 1, 2);
    DVrtDrawWidth = slider(page, "DVrtDrawWidth");
    row(g, 6, new QLabel("Vertex Width", page), DVrtDrawWidth);
    DLayerNameListlb = label("Apply on Layers ", "DLayerNameListlb", page);
    DLayerNameList = named(new QListWidget(page), "DLayerNameList");
    DLayerNameList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->addWidget(DLayerNameListlb, 0, 2);
    // The list spans rows 1 to 7 beside the settings, which end at row 6. Row 7 holds nothing else
    // and takes the spare height, so the list grows while the settings stay packed at the top.
    g->addWidget(DLayerNameList, 1, 2, 7, 1);
    g->setRowStretch(7, 1);
    g->setColumnStretch(2, 1);
}

void frmLyrPro::buildColorPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    ThmField = label("Thematic Field", "ThmField", page);
    CFName = fieldCombo(page, "CFName");
    row(g, 0, ThmField, CFName);
    CFieldValues = named(new QListWidget(page), "CFieldValues");
    CFieldValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The entry for all values is put in first, so it sits at row 0, ahead of any values added
    // later.
    CFieldValues->addItem(AllValuesText);
    g->addWidget(CFieldValues, 1, 0, 6, 2);
    // Created without a parent; addLayout below hands it to the grid, which then owns it. The
    // buttons themselves already belong to the page.
    auto* commands = new QHBoxLayout;
    // The position of a caption is the index of its command in CFielvalueCmd, so "Up" is 2 and
    // "Apply Color Ramp" is 4. Code that acts on the index depends on this order.
    const char* captions[] = {"Add", "Remove", "Up", "Down", "Apply Color Ramp"};
    for (int i = 0; i < 5; ++i) {
        CFielvalueCmd[static_cast<std::size_t>(i)] =
            named(new QPushButton(captions[i], page), arrayName("CFielvalueCmd", i));
        commands->addWidget(CFielvalueCmd[static_cast<std::size_t>(i)]);
    }
    g->addLayout(commands, 7, 0, 1, 4);
    const char* styleCaptions[] = {"Draw Fore Color", "Draw Fill Color", "Draw Mode",
                                   "Draw Style",      "Draw Width",      "Draw Fill Style"};
    for (int i = 0; i < 6; ++i)
        CColorlbl[static_cast<std::size_t>(i)] = label(styleCaptions[i], arrayName("CColorlbl", i), page);
    ForeColorcmd = colorButton(page, "ForeColorcmd");
    FillColorcmd = colorButton(page, "FillColorcmd");
    CDrawMode = combo(page, "CDrawMode", DrawModeNames);
    CDrawStyle = combo(page, "CDrawStyle", PenStyleNames);
    CDrawWidth = slider(page, "CDrawWidth");
    CFillStyle = combo(page, "CFillStyle", FillStyleNames);
    // Paired by position with styleCaptions: both lists must keep the same order and length, or a
    // label ends up beside the wrong editor. The six pairs fill rows 1 to 6, the same rows the
    // value list spans on the left.
    QWidget* editors[] = {ForeColorcmd, FillColorcmd, CDrawMode, CDrawStyle, CDrawWidth, CFillStyle};
    for (int i = 0; i < 6; ++i) {
        g->addWidget(CColorlbl[static_cast<std::size_t>(i)], 1 + i, 2);
        g->addWidget(editors[i], 1 + i, 3);
    }
    g->setColumnStretch(1, 1);
}

namespace {

// The six style editors of a page: fore and fill colour buttons, draw mode, style, width and fill.
struct StylePage {
    QGridLayout* grid;
    QWidget* page;
    // Starts at 1 because the pages that use this put their check box in row 0. After the last add
    // it is the first free row, which the builders use as the stretching row: six adds on the
    // selection page fill rows 1 to 6 and leave 7.
    int row = 1;
    void add(QWidget* caption, QWidget* control) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
};

} // namespace

void frmLyrPro::buildSelectionPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    SSelectable = check(page, "SSelectable", "Selectable    ( Snap To )");
    g->addWidget(SSelectable, 0, 0, 1, 2);
    StylePage p{g, page};
    // CColorcmd is one array shared by several pages: 2 and 3 belong to selection, 4 and 5 to
    // editing, 6 and 7 to the network and 8 to the label font. These builders leave elements 0 and
    // 1 unset, since the colour page has ForeColorcmd and FillColorcmd instead.
    CColorcmd[2] = colorButton(page, arrayName("CColorcmd", 2));
    CColorcmd[3] = colorButton(page, arrayName("CColorcmd", 3));
    SDrawMode = combo(page, "SDrawMode", DrawModeNames);
    SDrawStyle = combo(page, "SDrawStyle", PenStyleNames);
    SDrawWidth = slider(page, "SDrawWidth");
    SFillStyle = combo(page, "SFillStyle", FillStyleNames);
    p.add(new QLabel("Select Fore Color", page), CColorcmd[2]);
    p.add(new QLabel("Select Fill Color", page), CColorcmd[3]);
    p.add(new QLabel("Select Draw Mode", page), SDrawMode);
    p.add(new QLabel("Select Draw Style", page), SDrawStyle);
    p.add(new QLabel("Select Draw Width", page), SDrawWidth);
    p.add(new QLabel("Select Fill Style", page), SFillStyle);
    g->setRowStretch(p.row, 1);
    g->setColumnStretch(1, 1);
}

void frmLyrPro::buildEditPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    EEditable = check(page, "EEditable", "Editable   ( Snap From )");
    g->addWidget(EEditable, 0, 0, 1, 2);
    StylePage p{g, page};
    CColorcmd[4] = colorButton(page, arrayName("CColorcmd", 4));
    CColorcmd[5] = colorButton(page, arrayName("CColorcmd", 5));
    EDrawMode = combo(page, "EDrawMode", DrawModeNames);
    EDrawStyle = combo(page, "EDrawStyle", PenStyleNames);
    EDrawWidth = slider(page, "EDrawWidth");
    EVertexWidth = slider(page, "EVertexWidth");
    EFillStyle = combo(page, "EFillStyle", FillStyleNames);
    p.add(new QLabel("Edit Fore Color", page), CColorcmd[4]);
    p.add(new QLabel("Edit Fill Color", page), CColorcmd[5]);
    p.add(new QLabel("Edit Draw Mode", page), EDrawMode);
    p.add(new QLabel("Edit Draw Style", page), EDrawStyle);
    p.add(new QLabel("Edit Draw Width", page), EDrawWidth);
    p.add(new QLabel("Edit Vertex Width ", page), EVertexWidth);
    // The hint has no caption, so it bypasses add and must advance the row itself. It takes row 7
    // under the vertex width; without the increment the fill style would land in the same row
    // instead of row 8.
    g->addWidget(new QLabel("(Snap Area)                Press Shift + Move to Snap ", page), p.row++, 1);
    p.add(new QLabel("Edit Fill Style", page), EFillStyle);
    g->setRowStretch(p.row, 1);
    g->setColumnStretch(1, 1);
}

void frmLyrPro::buildLabelPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    LVisible = check(page, "LVisible", "Show Label");
    g->addWidget(LVisible, 0, 0, 1, 2);
    LField = label("Label Field Name", "LField", page);
    LFName = fieldCombo(page, "LFName");
    row(g, 1, LField, LFName);
    auto* font = new QHBoxLayout;
    LfontName = line(page, "LfontName");
    // Wide enough for a long font name, which the box shows whole.
    LfontName->setMinimumWidth(
        LfontName->fontMetrics().horizontalAdvance(QStringLiteral("Microsoft Sans Serif")) +
        LfontName->fontMetrics().averageCharWidth() * 2);
    LFontcmd = named(new QPushButton("...", page), "LFontcmd");
    font->addWidget(LfontName, 1);
    font->addWidget(LFontcmd);
    g->addWidget(new QLabel("Font Name", page), 2, 0);
    g->addLayout(font, 2, 1);
    LFontBold = check(page, "LFontBold", "Font Bold");
    LFontItalic = check(page, "LFontItalic", "Font Italic");
    g->addWidget(LFontBold, 3, 0);
    g->addWidget(LFontItalic, 3, 1);
    LFontSize = line(page, "LFontSize");
    row(g, 4, new QLabel("Font Size", page), LFontSize);
    CColorcmd[8] = colorButton(page, arrayName("CColorcmd", 8));
    row(g, 5, new QLabel("Font Color", page), CColorcmd[8]);
    LFontForceSize = check(page, "LFontForceSize", "Force Size to Fit Polyline length and Polygon width");
    g->addWidget(LFontForceSize, 6, 0, 1, 2);
    LSetRefereMapScale = check(page, "LSetRefereMapScale", "Refere Font Size to this Map Scale");
    LRefereMapScale = line(page, "LRefereMapScale");
    // The scale box starts at 0 and disabled, which matches its check box, since a new QCheckBox
    // is unchecked.
    LRefereMapScale->setText("0");
    LRefereMapScale->setEnabled(false);
    row(g, 7, LSetRefereMapScale, LRefereMapScale);
    options(page, "LScale", LScale, {"Always Show Label", "Show Label When scale between"});
    // The scale options and limits use columns 2 and 3, in rows 0 to 3, beside the font settings.
    // Columns 1 and 3 have equal stretch, so the two halves share the extra width.
    g->addWidget(LScale[0], 0, 2, 1, 2);
    g->addWidget(LScale[1], 1, 2, 1, 2);
    const char* scaleCaptions[] = {"Min scale", "Max scale"};
    for (int i = 0; i < 2; ++i) {
        LScaleLMT[static_cast<std::size_t>(i)] = line(page, arrayName("LScaleLMT", i));
        g->addWidget(new QLabel(scaleCaptions[i], page), 2 + i, 2);
        g->addWidget(LScaleLMT[static_cast<std::size_t>(i)], 2 + i, 3);
    }
    g->setRowStretch(8, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

void frmLyrPro::buildFieldsPage(QFrame* page) {
    auto* layout = new QVBoxLayout(page);
    // The view works on the window's own fldGrid_, the same object the row commands and cell
    // editors change, so the grid's contents live in fldGrid_ and not in the widget.
    fldPan = new platform::FlexGridView(fldGrid_, page);
    fldPan->setObjectName("fldPan");
    layout->addWidget(fldPan, 1);
    // The grid's cell editors: shown over the current cell once the grid can be edited.
    fldTxt = line(page, "fldTxt");
    // The three editors stay out of the layout so that they can be moved freely over a cell. They
    // must be children of the page, because showFieldEditor works out the grid's position in the
    // coordinates of fldPan's parent. Without hide they would appear with the page, at its top
    // left corner.
    fldTxt->hide();
    fldCmb = named(new QComboBox(page), "fldCmb");
    // The data of each type is the character code of its first letter: 67 is C, 68 is D, 76 is L
    // and 78 is N.
    const std::pair<const char*, int> types[] = {
        {"Character", 67}, {"Date", 68}, {"Logical", 76}, {"Numeric", 78}};
    for (const auto& [text, code] : types)
        fldCmb->addItem(text, code);
    fldCmb->hide();
    // No column of this grid edits a date; the picker is there for the grid routines.
    fldDtp = named(new QDateEdit(page), "fldDtp");
    fldDtp->hide();
    auto* commands = new QHBoxLayout;
    // The order must match the constants FldInsert to FldAppend, because wireFieldsPage passes the
    // button's index straight to FldCmd_Click. "Modify Structure" is therefore 4 and "Append" 5,
    // although Append is also a row command.
    const char* captions[] = {"Insert", "Delete", "Up", "Down", "Modify Structure", "Append"};
    for (int i = 0; i < 6; ++i) {
        FldCmd[static_cast<std::size_t>(i)] =
            named(new QPushButton(captions[i], page), arrayName("FldCmd", i));
        commands->addWidget(FldCmd[static_cast<std::size_t>(i)]);
    }
    layout->addLayout(commands);
    ProgBar = named(new QProgressBar(page), "ProgBar");
    // A hidden widget takes no space in the layout, so the bar leaves no gap until it is shown.
    // Together with txtFunc it forms the progress display that modifyStructure passes on while the
    // table is rebuilt.
    ProgBar->hide();
    txtFunc = label("", "txtFunc", page);
    layout->addWidget(ProgBar);
    layout->addWidget(txtFunc);
}

void frmLyrPro::buildNetWorkPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    NuseFactor =
        check(page, "NuseFactor",
              "Use NetWork Factor ( to be multiplied by the length of each feature in calculating the "
              "shortest path )");
    g->addWidget(NuseFactor, 0, 0, 1, 2);
    StylePage p{g, page};
    NfactorField = fieldCombo(page, "NfactorField");
    CColorcmd[6] = colorButton(page, arrayName("CColorcmd", 6));
    CColorcmd[7] = colorButton(page, arrayName("CColorcmd", 7));
    NDrawMode = combo(page, "NDrawMode", DrawModeNames);
    NDrawStyle = combo(page, "NDrawStyle", PenStyleNames);
    NDrawWidth = slider(page, "NDrawWidth");
    NFillStyle = combo(page, "NFillStyle", FillStyleNames);
    p.add(new QLabel("NetWork Factor Field", page), NfactorField);
    p.add(new QLabel("NetWork Fore Color", page), CColorcmd[6]);
    p.add(new QLabel("NetWork Fill Color", page), CColorcmd[7]);
    p.add(new QLabel("NetWork Draw Mode", page), NDrawMode);
    p.add(new QLabel("NetWork Draw Style", page), NDrawStyle);
    p.add(new QLabel("NetWork Draw Width", page), NDrawWidth);
    p.add(new QLabel("NetWork Fill Style", page), NFillStyle);
    // Seven adds fill rows 1 to 7, so the stretch falls on the empty row 8 and keeps the editors
    // together at the top.
    g->setRowStretch(p.row, 1);
    g->setColumnStretch(1, 1);
}

void frmLyrPro::buildHyperLinkPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    HVisible = check(page, "HVisible", "Identify Hyper Link");
    g->addWidget(HVisible, 0, 0, 1, 3);
    HFName = fieldCombo(page, "HFName");
    g->addWidget(new QLabel("Hyper Field Name", page), 1, 0);
    g->addWidget(HFName, 1, 1, 1, 2);
    options(page, "HswUse", HswUse,
            {"Open URL in Internet Explorer", "Open Using another Software ( please select )"});
    g->addWidget(HswUse[0], 2, 0, 1, 3);
    g->addWidget(HswUse[1], 3, 0, 1, 3);
    HswName = line(page, "HswName");
    BrowseRsw = named(new QPushButton("Browse", page), "BrowseRsw");
    // The program name shares row 4 with its Browse button, directly under the second option,
    // which it belongs to.
    g->addWidget(HswName, 4, 0, 1, 2);
    g->addWidget(BrowseRsw, 4, 2);
    g->setRowStretch(5, 1);
    g->setColumnStretch(1, 1);
}

void frmLyrPro::build3DPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    HtVisible = check(page, "HtVisible", "Show Height");
    g->addWidget(HtVisible, 0, 0, 1, 2);
    options(page, "HtSource", HtSource, {"Fixed Height", "Get Height from field"});
    HtFixed = line(page, "HtFixed");
    HtFName = fieldCombo(page, "HtFName");
    // The radio buttons take the place of captions here, so each height source stands in the same
    // row as the control that supplies its value.
    row(g, 1, HtSource[0], HtFixed);
    row(g, 2, HtSource[1], HtFName);
    options(page, "HtScale", HtScale, {"Always Show Height", "Show Height When scale Factor between"});
    g->addWidget(HtScale[0], 3, 0, 1, 2);
    g->addWidget(HtScale[1], 4, 0, 1, 2);
    const char* scaleCaptions[] = {"Min Sacale Factor", "Max Sacale Factor"};
    for (int i = 0; i < 2; ++i) {
        HtScaleLMT[static_cast<std::size_t>(i)] = line(page, arrayName("HtScaleLMT", i));
        row(g, 5 + i, new QLabel(scaleCaptions[i], page), HtScaleLMT[static_cast<std::size_t>(i)]);
    }
    g->setRowStretch(7, 1);
    g->setColumnStretch(1, 1);
}

void frmLyrPro::buildScriptPage(QFrame* page) {
    auto* g = new QGridLayout(page);
    g->addWidget(label("1 - Download VB Script Code from this URL ( to be executed at the Beginning )",
                       "Label3", page),
                 0, 0, 1, 4);
    VBScriptFile = line(page, "VBScriptFile");
    g->addWidget(VBScriptFile, 1, 0, 1, 4);
    g->addWidget(label("2 - VB Script Code ( to be executed in each record )", "Label4", page), 2, 0, 1, 4);
    VBScripttext = named(new QPlainTextEdit(page), "VBScripttext");
    // Script lines stay unbroken and long ones scroll sideways, so a line on screen is always a
    // real line of the script.
    VBScripttext->setLineWrapMode(QPlainTextEdit::NoWrap);
    g->addWidget(VBScripttext, 3, 0, 1, 3);
    auto* palette = named(new QGroupBox(page), "FuncListFrm");
    auto* paletteLayout = new QGridLayout(palette);
    options(palette, "VBFuncListOpt", VBFuncListOpt,
            {"Fields", "Number", "String", "Date", "Conversion", "Logic", "GIS Funcs", "GIS Subs"});
    // Fills two columns row by row: index 5, "Logic", goes to row 2, column 1. Eight options use
    // rows 0 to 3, which is why the function list starts at row 4; another pair of options would
    // need the list moved down.
    for (int i = 0; i < 8; ++i)
        paletteLayout->addWidget(VBFuncListOpt[static_cast<std::size_t>(i)], i / 2, i % 2);
    VBFuncList = named(new QListWidget(palette), "VBFuncList");
    paletteLayout->addWidget(VBFuncList, 4, 0, 1, 2);
    g->addWidget(palette, 3, 3);
    auto* period = new QHBoxLayout;
    // When this box loses focus, eventFilter calls VBScriptSRC_Validate, so its text is checked on
    // leaving the box and not at each key.
    VBScriptSRC = line(page, "VBScriptSRC");
    VBScriptSRC->setMaximumWidth(60);
    period->addWidget(label("Run Every", "Label6", page));
    period->addWidget(VBScriptSRC);
    period->addWidget(label("Minutes", "Label5", page));
    period->addStretch(1);
    period->addWidget(label("QVX Prefix is Reserved", "Label2", page));
    g->addLayout(period, 4, 0, 1, 3);
    // The doubled ampersand shows as one "&"; a single one would be taken as the marker of a
    // shortcut key.
    mnuApplyRun = named(new QPushButton("Apply && Run in all Recs.", page), "mnuApplyRun");
    g->addWidget(mnuApplyRun, 4, 3);
    // Row 3 holds both the script text and the function palette, so these two take all the spare
    // height while the rows around them keep their size.
    g->setRowStretch(3, 1);
    g->setColumnStretch(0, 1);
}

void frmLyrPro::buildSourcePage(QFrame* page) {
    auto* g = new QGridLayout(page);
    // Read-only rather than disabled, so the text can still be selected and copied, for example a
    // long file path.
    auto readOnly = [page](const char* name) {
        QLineEdit* box = line(page, name);
        box->setReadOnly(true);
        return box;
    };
    Fsource = readOnly("Fsource");
    FType = readOnly("FType");
    FSize = readOnly("FSize");
    TopExtend = readOnly("TopExtend");
    LeftExtend = readOnly("LeftExtend");
    BottomExtend = readOnly("BottomExtend");
    RightExtend = readOnly("RightExtend");
    row(g, 0, new QLabel("File Source", page), Fsource);
    row(g, 1, new QLabel("Shape File Type", page), FType);
    row(g, 2, new QLabel("Shape File Size", page), FSize);
    row(g, 3, new QLabel("Top Extend", page), TopExtend);
    row(g, 4, new QLabel("Left Extend", page), LeftExtend);
    row(g, 5, new QLabel("Bottom Extend", page), BottomExtend);
    row(g, 6, new QLabel("Right Extend", page), RightExtend);
    g->setRowStretch(7, 1);
    g->setColumnStretch(1, 1);
}

} // namespace layerprops
