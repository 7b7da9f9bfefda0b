#pragma once
// The layer properties window: one per layer, modeless, owned by the main window. Its eleven pages
// (General, Color, Selection, Edit, Label, Fields, NetWork, Hyper Link, 3D View, VB Script, Source)
// are loaded from the layer record once; Ok, Apply and "Apply && Run in all Recs." write only the
// controls that differ from the snapshot taken at load and after every Apply, into the window's own
// layer and every layer ticked in the "Apply on Layers" list.
//
// The class is split by role: the frame (load, unload, pages, apply list, command buttons, Apply
// and run) in frmLyrPro.cpp, the pages' controls in frmLyrPro_pages.cpp, the page editors and
// value-class commands in frmLyrPro_editors.cpp, the Fields page's structure editor in
// frmLyrPro_fields.cpp and the VB Script page's palette in frmLyrPro_script.cpp.
#include "layerprops/layer_symbology.h"
#include "layerprops/value_classes.h"
#include "platform/controls/flex_grid.h"
#include "platform/controls/form_events.h"
#include "platform/controls/widget_classes.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QDialog;
class QTabBar;

namespace platform {
class FlexGridView;
}

namespace tables {
class TextEditorControl;
class ComboEditorControl;
class DateEditorControl;
} // namespace tables

namespace view {
class NumberBoxes;
class ProgressPanelControls;
} // namespace view

namespace layerprops {

// The pages, numbered as the tabs.
inline constexpr int GeneralPage = 1;
inline constexpr int ColorPage = 2;
inline constexpr int FieldsPage = 6;
inline constexpr int Page3D = 9;
inline constexpr int ScriptPage = 10;
inline constexpr int SourcePage = 11;
inline constexpr int PageCount = 11;

class frmLyrPro : public platform::UnloadOnceForm<QWidget> {
    Q_OBJECT
public:
    // Loads the window for the layer NextLyrProLayer names.
    explicit frmLyrPro(QWidget* owner);
    ~frmLyrPro() override;

    long LyrProLayer = 0;
    bool fldPanFocus = false;
    bool VBScriptFocus = false;

    // ---- Public members ----
    int ApplyLayersCount() const;
    void RefLyrPro();
    void adjustApplyLyrPro();
    void SetOldValue();
    void InstLyrPro();
    void ApplyOneLyrPro(long LyrProApply);
    void InstCmbField(QComboBox* cmb, long CmbMax);
    void AdjustCmbField(QComboBox* cmb);
    void ApplyAllSlectedLyrPro();
    void ProbTabShow(int ProbTabNo);
    // The layer moved to another index, or went (0): the window follows it.
    void setLayerNo(long layer) { LyrProLayer = layer; }
    void layerRemoved() { LyrProLayer = 0; }
    // Selects page k of the tab strip (its click shows the page).
    void selectTab(int k);

    // ---- Handlers ----
    void Form_Activate();
    void PropTab_Click();
    void Propcmd_Click(int index);
    void DLayerNameList_Click();
    void mnuApplyRun_Click();
    void DScale_Click(int index);
    void LScale_Click(int index);
    void HswUse_Click(int index);
    void LSetRefereMapScale_Click();
    void LFontcmd_Click();
    void BrowseRsw_Click();
    void CFieldValues_Click();
    void ForeColorcmd_Click();
    void FillColorcmd_Click();
    void CDrawMode_Click();
    void CDrawStyle_Click();
    void CFillStyle_Click();
    void CDrawWidth_Change();
    void CFielvalueCmd_Click(int index);
    void CColorcmd_Click(int index);
    // Fields page: the grid, its cell editors and the structure commands.
    void fldPan_GotFocus();
    void fldPan_LeaveCell();
    void fldPan_Scroll();
    void fldPan_DblClick();
    void fldPan_KeyPress(int& keyAscii);
    void fldPan_SelChange();
    void fldTxt_KeyDown(int keyCode, int shift);
    void fldTxt_KeyPress(int& keyAscii);
    void fldCmb_KeyDown(int keyCode, int shift);
    void FldCmd_Click(int index);
    // VB Script page: the palette and the period box.
    void VBFuncListOpt_Click(int index);
    void VBFuncList_DblClick();
    void VBScriptSRC_Validate();

    // The Fields page's grid model (one row per field).
    platform::FlexGrid& fieldGrid() { return fldGrid_; }

    // The unique-values window and the colour-ramp chooser are shown modally through this call
    // (tests answer them here).
    std::function<void(QDialog& window)> showModal;

    // The control values as they stand, and loading them into the controls.
    LyrProValues readControls() const;
    void showValues(const LyrProValues& v);
    // A colour button's colour (its back colour).
    static long buttonColor(const QPushButton* button);
    static void setButtonColor(QPushButton* button, long color);

    ValueClassTable LyrProClassTable;
    LyrProSnapshot LyrProOldValues;

    // ---- Controls ----
    QTabBar* PropTab = nullptr;
    std::array<QFrame*, PageCount + 1> PropTabframe{};
    std::array<QPushButton*, 3> Propcmd{};
    // General
    QCheckBox* DVisable = nullptr;
    std::array<QRadioButton*, 2> DScale{};
    std::array<QLabel*, 2> DScalelbl{};
    std::array<QLineEdit*, 2> DScaleLMT{};
    QCheckBox* DShowVrt = nullptr;
    QSlider* DVrtDrawWidth = nullptr;
    QLabel* DLayerNameListlb = nullptr;
    QListWidget* DLayerNameList = nullptr;
    // Color
    QLabel* ThmField = nullptr;
    QComboBox* CFName = nullptr;
    QListWidget* CFieldValues = nullptr;
    std::array<QPushButton*, 5> CFielvalueCmd{};
    std::array<QLabel*, 6> CColorlbl{};
    QPushButton* ForeColorcmd = nullptr;
    QPushButton* FillColorcmd = nullptr;
    QComboBox* CDrawMode = nullptr;
    QComboBox* CDrawStyle = nullptr;
    QSlider* CDrawWidth = nullptr;
    QComboBox* CFillStyle = nullptr;
    // Colour buttons 2..8 of the Selection, Edit, Label and NetWork pages (0 and 1 unused).
    std::array<QPushButton*, 9> CColorcmd{};
    // Selection
    QCheckBox* SSelectable = nullptr;
    QComboBox* SDrawMode = nullptr;
    QComboBox* SDrawStyle = nullptr;
    QSlider* SDrawWidth = nullptr;
    QComboBox* SFillStyle = nullptr;
    // Edit
    QCheckBox* EEditable = nullptr;
    QComboBox* EDrawMode = nullptr;
    QComboBox* EDrawStyle = nullptr;
    QSlider* EDrawWidth = nullptr;
    QSlider* EVertexWidth = nullptr;
    QComboBox* EFillStyle = nullptr;
    // Label
    QCheckBox* LVisible = nullptr;
    QLabel* LField = nullptr;
    QComboBox* LFName = nullptr;
    QLineEdit* LfontName = nullptr;
    QPushButton* LFontcmd = nullptr;
    QCheckBox* LFontBold = nullptr;
    QCheckBox* LFontItalic = nullptr;
    QLineEdit* LFontSize = nullptr;
    QCheckBox* LFontForceSize = nullptr;
    QCheckBox* LSetRefereMapScale = nullptr;
    QLineEdit* LRefereMapScale = nullptr;
    std::array<QRadioButton*, 2> LScale{};
    std::array<QLineEdit*, 2> LScaleLMT{};
    // Fields
    platform::FlexGridView* fldPan = nullptr;
    std::array<QPushButton*, 6> FldCmd{};
    QLineEdit* fldTxt = nullptr;
    QComboBox* fldCmb = nullptr;
    QDateEdit* fldDtp = nullptr;
    QProgressBar* ProgBar = nullptr;
    QLabel* txtFunc = nullptr;
    // NetWork
    QCheckBox* NuseFactor = nullptr;
    QComboBox* NfactorField = nullptr;
    QComboBox* NDrawMode = nullptr;
    QComboBox* NDrawStyle = nullptr;
    QSlider* NDrawWidth = nullptr;
    QComboBox* NFillStyle = nullptr;
    // Hyper Link
    QCheckBox* HVisible = nullptr;
    QComboBox* HFName = nullptr;
    std::array<QRadioButton*, 2> HswUse{};
    QLineEdit* HswName = nullptr;
    QPushButton* BrowseRsw = nullptr;
    // 3D View
    QCheckBox* HtVisible = nullptr;
    std::array<QRadioButton*, 2> HtSource{};
    QLineEdit* HtFixed = nullptr;
    QComboBox* HtFName = nullptr;
    std::array<QRadioButton*, 2> HtScale{};
    std::array<QLineEdit*, 2> HtScaleLMT{};
    // VB Script
    QLineEdit* VBScriptFile = nullptr;
    QPlainTextEdit* VBScripttext = nullptr;
    QLineEdit* VBScriptSRC = nullptr;
    std::array<QRadioButton*, 8> VBFuncListOpt{};
    QListWidget* VBFuncList = nullptr;
    QPushButton* mnuApplyRun = nullptr;
    // Source
    QLineEdit* Fsource = nullptr;
    QLineEdit* FType = nullptr;
    QLineEdit* FSize = nullptr;
    QLineEdit* TopExtend = nullptr;
    QLineEdit* LeftExtend = nullptr;
    QLineEdit* BottomExtend = nullptr;
    QLineEdit* RightExtend = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPages();
    void buildGeneralPage(QFrame* page);
    void buildColorPage(QFrame* page);
    void buildSelectionPage(QFrame* page);
    void buildEditPage(QFrame* page);
    void buildLabelPage(QFrame* page);
    void buildFieldsPage(QFrame* page);
    void buildNetWorkPage(QFrame* page);
    void buildHyperLinkPage(QFrame* page);
    void build3DPage(QFrame* page);
    void buildScriptPage(QFrame* page);
    void buildSourcePage(QFrame* page);
    void Form_Load();
    void Form_Unload() override;
    void SetLyrProCaption();
    void DisableLyrProUI();
    void EnableLyrProUI();
    void fillSourcePage();
    // The class list shown from LyrProClassTable, and the table's selection taken from the list.
    void showClassList();
    void takeClassSelection();
    void chooseButtonColor(QPushButton* button);
    void runModal(QDialog& window);
    void addUniqueValues();
    void applyColorRamp();
    void wireFieldsPage();
    void wireScriptPage();
    // The head cell (row 1 editor kind, 2 maximum length) of a column of the fields grid; 0 when
    // it is no number.
    int fieldHeadCode(int headRow, int col) const;
    void commitFieldCell();
    void showFieldEditor(int keyCode);
    void modifyStructure();

    platform::FlexGrid fldGrid_;
    std::unique_ptr<tables::TextEditorControl> fldTxt_;
    std::unique_ptr<tables::ComboEditorControl> fldCmb_;
    std::unique_ptr<tables::DateEditorControl> fldDtp_;
    std::unique_ptr<view::ProgressPanelControls> progress_;
    view::NumberBoxes* numberBoxes_ = nullptr;
};

} // namespace layerprops
