// The VB Script page of the layer properties window: the palette's categories, putting an item into
// the script at the caret, the period box, and the script's line ends between box and record.
#include "layerprops/frmLyrPro.h"
#include "layerprops/script_palette.h"
#include "layerprops_fixture.h"
#include "tables/script_object.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <memory>

using namespace layerprops;
using model::LayerTable;

namespace {

class ScriptPageTest : public layerprops_testing::LayerPropsFixture {
protected:
    void TearDown() override {
        window.reset();
        LayerPropsFixture::TearDown();
    }
    frmLyrPro& open() {
        LayerTable[1].LastPropTab = ScriptPage;
        NextLyrProLayer = 1;
        window = std::make_unique<frmLyrPro>(nullptr);
        window->show();
        QApplication::processEvents();
        return *window;
    }
    QStringList shownItems() const {
        QStringList items;
        for (int i = 0; i < window->VBFuncList->count(); ++i)
            items << window->VBFuncList->item(i)->text();
        return items;
    }
    // Chooses the category and double-clicks the item as a user does.
    void doubleClick(int category, const QString& item) {
        window->VBFuncListOpt[static_cast<std::size_t>(category)]->click();
        const QList<QListWidgetItem*> found = window->VBFuncList->findItems(item, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item.toStdString();
        window->VBFuncList->setCurrentItem(found[0]);
        window->VBFuncList->scrollToItem(found[0]);
        QApplication::processEvents();
        const QRect at = window->VBFuncList->visualItemRect(found[0]);
        // A view takes a double click only on the item its press went to.
        QTest::mousePress(window->VBFuncList->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(window->VBFuncList->viewport(), Qt::LeftButton, {}, at.center());
    }

    std::unique_ptr<frmLyrPro> window;
};

TEST_F(ScriptPageTest, CategoriesFillThePaletteAndEmphasiseTheirButton) {
    frmLyrPro& w = open();
    struct Case {
        int category;
        int count;
        const char* first;
        const char* last;
    } cases[] = {
        {0, 14, "AREA", "NWBIR79"},
        {1, 10, "Abs(  )", "Tan(  )"},
        {2, 17, "Asc(  )", "UCase(  )"},
        {3, 9, "Date(  )", "Year(  )"},
        {4, 11, "CBool(  )", "CVar(  )"},
        {5, 17, "IF ", "Loop Until "},
        {6, 29, "Area( RecNo , LayerNo )", "RecNo( LayerNo )"},
        {7, 16, "AddVertex X , Y , M , Z , PartNo , RecNo , LayerNo ", "UnDeleteIT  RecNo , LayerNo "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        w.VBFuncListOpt[static_cast<std::size_t>(c.category)]->click();
        const QStringList items = shownItems();
        ASSERT_EQ(items.size(), c.count);
        EXPECT_EQ(items.front().toStdString(), c.first);
        EXPECT_EQ(items.back().toStdString(), c.last);
        for (int k = 0; k < ScriptPaletteCategories; ++k)
            EXPECT_EQ(w.VBFuncListOpt[static_cast<std::size_t>(k)]->font().bold(), k == c.category) << k;
    }
    // The blanks of the templates are part of them.
    w.VBFuncListOpt[6]->click();
    for (const char* item :
         {"GetMaxX( RecNo , LayerNo)", "Inside( LayerNo , Start ) ", "PartsCount( RecNo  ,LayerNo )"})
        EXPECT_TRUE(shownItems().contains(item)) << item;
    w.VBFuncListOpt[5]->click();
    EXPECT_EQ(shownItems().mid(5, 3), (QStringList{"Select Case ", "Case ", "End Select "}));

    // A table without fields gives an empty Fields palette.
    LayerTable[1].Table.FieldCount = 0;
    w.VBFuncListOpt[0]->click();
    EXPECT_TRUE(shownItems().isEmpty());
}

// Every call template starts with the name of a member of the script object.
TEST_F(ScriptPageTest, EveryTemplateNamesAMemberOfTheScriptObject) {
    const auto object = std::make_shared<tables::clsVBS>();
    for (int category : {6, 7})
        for (const std::string& item : ScriptPaletteItems(category, 1)) {
            const std::string name = item.substr(0, item.find_first_of("( "));
            EXPECT_GE(object->findMember(name), 0) << item;
        }
}

// The item goes in at the caret or over the selection; a template ending in ")" leaves the caret
// two characters before its end. Caret positions count characters.
TEST_F(ScriptPageTest, ADoubleClickPutsTheItemIntoTheScriptAtTheCaret) {
    frmLyrPro& w = open();
    struct Case {
        const char* script;
        int selStart, selLength, category;
        const char* item;
        const char* expected;
        int caret;
    } cases[] = {
        {"", 0, 0, 1, "Abs(  )", "Abs(  )", 5},
        {"x = 12", 5, 1, 1, "Int(  )", "x = 1Int(  )", 10},
        {"y = ", 4, 0, 6, "GetMaxX( RecNo , LayerNo)", "y = GetMaxX( RecNo , LayerNo)", 27},
        {"x", 0, 0, 5, "IF ", "IF x", 3},
        {"z = ", 4, 0, 6, "Inside( LayerNo , Start ) ", "z = Inside( LayerNo , Start ) ", 30},
        {"é = ", 4, 0, 1, "Abs(  )", "é = Abs(  )", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        w.VBScripttext->setPlainText(QString::fromUtf8(c.script));
        QTextCursor cursor = w.VBScripttext->textCursor();
        cursor.setPosition(c.selStart);
        cursor.setPosition(c.selStart + c.selLength, QTextCursor::KeepAnchor);
        w.VBScripttext->setTextCursor(cursor);
        doubleClick(c.category, QString::fromUtf8(c.item));
        EXPECT_EQ(w.VBScripttext->toPlainText().toStdString(), c.expected);
        EXPECT_EQ(w.VBScripttext->textCursor().position(), c.caret);
        EXPECT_FALSE(w.VBScripttext->textCursor().hasSelection());
    }
    EXPECT_EQ(w.VBScripttext->toPlainText().left(w.VBScripttext->textCursor().position()),
              QString::fromUtf8("é = Abs( "));
}

TEST_F(ScriptPageTest, ThePeriodBoxKeepsZeroTo250) {
    frmLyrPro& w = open();
    const std::pair<const char*, const char*> cases[] = {
        {"300", "250"}, {"-5", "0"}, {"abc", "0"}, {"", "0"}, {"12", "12"}, {"250", "250"}, {"1x2", "12"},
    };
    for (const auto& [typed, kept] : cases) {
        SCOPED_TRACE(typed);
        w.VBScriptSRC->setText(typed);
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(w.VBScriptSRC, &leave);
        EXPECT_EQ(w.VBScriptSRC->text().toStdString(), kept);
    }
}

// The box shows line feeds, the record keeps CR LF: an untouched script is no change.
TEST_F(ScriptPageTest, TheRecordKeepsCrLfAndAnUntouchedScriptIsNoChange) {
    LayerTable[1].RecordScript = "x = 1\r\ny = 2\r\n";
    frmLyrPro& w = open();
    EXPECT_EQ(w.VBScripttext->toPlainText().toStdString(), "x = 1\ny = 2\n");
    const auto before = layerprops_testing::dumpRecord(LayerTable[1]);
    w.Propcmd[2]->click();
    EXPECT_TRUE(
        layerprops_testing::differences(before, layerprops_testing::dumpRecord(LayerTable[1])).empty());
    EXPECT_FALSE(model::ProjectModified);

    w.VBScripttext->setPlainText("a = 1\nb = 2");
    w.Propcmd[2]->click();
    EXPECT_EQ(LayerTable[1].RecordScript, "a = 1\r\nb = 2");
    EXPECT_TRUE(model::ProjectModified);
}

} // namespace
