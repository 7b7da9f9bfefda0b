/*
 * Exercises the dialog service in two forms, one answering from a queue of prepared replies and
 * one built on Qt, along with helpers that translate common-dialog conventions into Qt's. The
 * scripted tests install their service through a scope object, queue replies, ask through
 * dialogs(), then compare the recorded calls and the report of mismatches. The installed service
 * is shared state, so the scope object has to put the former one back. The Qt tests mostly prepare
 * a widget and read its properties, without running it modally.
 */
#include "platform/dialogs.h"
#include "platform/dialogs_qt.h"
#include "platform/scripted_dialogs.h"

#include "../support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// A small routine that asks its questions through the installed service, as windows do.
std::string askAndSave() {
    // No and Cancel both leave here, before the file dialog is asked for, so a script for the
    // "kept" path queues a single reply. The stray blanks must reach the recorder unchanged; the
    // first test compares them.
    if (dialogs().messageBox("  Save changes ?   ", "Save Message Box ", MessageButtons::YesNoCancel,
                             MessageIcon::Question) != MessageResult::Yes)
        return "kept";
    FileDialogRequest req;
    req.title = "Save Layer As";
    req.filter = "Layer files (*.shp)|*.shp|All files (*.*)|*.*";
    req.initialFolder = "/data";
    req.fileName = "roads";
    req.defaultExt = "shp";
    FileDialogResult r = dialogs().saveFile(req);
    return r.accepted ? r.fileName() : "cancelled";
}

TEST(ScriptedDialogs, AnswersFromTheQueueAndRecordsTheQuestions) {
    ScriptedDialogs script;
    ScopedDialogs installed(script);
    // Replies are matched to questions in queue order and have to be there before askAndSave()
    // runs: a question that finds no reply is answered as cancelled and counted as an error.
    script.reply(DialogReply::button(MessageResult::Yes));
    script.reply(DialogReply::saveFile("/data/roads2.shp", 2));
    EXPECT_EQ(askAndSave(), "/data/roads2.shp");
    // A fatal check, because the lines below index the first two calls and would read past the end
    // of a shorter list.
    ASSERT_EQ(script.calls().size(), 2u);
    EXPECT_EQ(script.calls()[0].kind, DialogKind::MessageBox);
    EXPECT_EQ(script.calls()[0].title, "Save Message Box ");
    EXPECT_EQ(script.calls()[0].text, "  Save changes ?   ");
    EXPECT_EQ(script.calls()[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(script.calls()[0].icon, MessageIcon::Question);
    EXPECT_EQ(script.calls()[1].kind, DialogKind::SaveFile);
    EXPECT_EQ(script.calls()[1].file.initialFolder, "/data");
    EXPECT_EQ(script.calls()[1].file.fileName, "roads");
    EXPECT_EQ(script.expectAllAnswered(), "");

    // A cancelled dialog is a reply too.
    script.clear();
    script.reply(DialogReply::button(MessageResult::Yes));
    script.reply(DialogReply::cancelled(DialogKind::SaveFile));
    EXPECT_EQ(askAndSave(), "cancelled");
    script.reply(DialogReply::cancelled(DialogKind::MessageBox));
    EXPECT_EQ(askAndSave(), "kept");
    EXPECT_EQ(script.expectAllAnswered(), "");
}

TEST(ScriptedDialogs, CancelAnswersPerBoxKind) {
    ScriptedDialogs script;
    ScopedDialogs installed(script);
    // A cancelled box still answers with one of its own buttons: lacking a Cancel button, YesNo
    // gives No and Ok gives Ok, so callers get no value outside the buttons they asked for.
    const std::pair<MessageButtons, MessageResult> cases[] = {
        {MessageButtons::Ok, MessageResult::Ok},
        {MessageButtons::YesNo, MessageResult::No},
        {MessageButtons::YesNoCancel, MessageResult::Cancel}};
    for (const auto& [buttons, answer] : cases) {
        script.reply(DialogReply::cancelled(DialogKind::MessageBox));
        EXPECT_EQ(dialogs().messageBox("t", "x", buttons), answer);
    }
    script.reply(DialogReply::cancelled(DialogKind::InputBox));
    InputBoxResult in = dialogs().inputBox({"Name", "Input", "default"});
    EXPECT_FALSE(in.accepted);
    // Cancelling yields an empty text, not the offered "default"; accepted is what tells it from a
    // user who confirmed an empty box.
    EXPECT_EQ(in.text, "");
    script.reply(DialogReply::cancelled(DialogKind::Color));
    ColorDialogResult colour = dialogs().chooseColor({0x00FF00, ""});
    EXPECT_FALSE(colour.accepted);
    EXPECT_EQ(colour.color, 0x00FF00); // the given colour comes back
    FontChoice arial{"Arial", 14, true, false, false, false};
    script.reply(DialogReply::cancelled(DialogKind::Font));
    FontDialogResult font = dialogs().chooseFont(arial);
    EXPECT_FALSE(font.accepted);
    EXPECT_EQ(font.font, arial);
    EXPECT_EQ(script.expectAllAnswered(), "");
}

TEST(ScriptedDialogs, AnswersEveryKind) {
    ScriptedDialogs script;
    ScopedDialogs installed(script);
    script.reply(DialogReply::text("New name"));
    script.reply(DialogReply::openFiles({"/d/a.shp", "/d/b.shp"}));
    script.reply(DialogReply::color(0x123456));
    FontChoice times{"Times", 9.5, false, true, true, false};
    script.reply(DialogReply::font(times));

    EXPECT_EQ(dialogs().inputBox({"Prompt", "Title", "old"}).text, "New name");
    EXPECT_EQ(script.calls()[0].defaultText, "old");
    FileDialogRequest open;
    open.title = "Add Layer";
    // Needed for the reply with two names; the next test shows such a reply refused when the
    // request lacks it.
    open.multiSelect = true;
    open.filterIndex = 3;
    FileDialogResult files = dialogs().openFile(open);
    EXPECT_TRUE(files.accepted);
    EXPECT_EQ(files.fileNames, (std::vector<std::string>{"/d/a.shp", "/d/b.shp"}));
    EXPECT_EQ(files.filterIndex, 3); // the request's index when the reply names none
    EXPECT_EQ(dialogs().chooseColor({0, "Colour"}).color, 0x123456);
    EXPECT_EQ(dialogs().chooseFont({}).font, times);
    EXPECT_EQ(script.expectAllAnswered(), "");
}

TEST(ScriptedDialogs, UnexpectedQuestionsAreCancelledAndReported) {
    ScriptedDialogs script;
    ScopedDialogs installed(script);
    // No reply queued.
    EXPECT_EQ(dialogs().messageBox("Sure?", "Q", MessageButtons::YesNo), MessageResult::No);
    // A reply of the wrong kind.
    script.reply(DialogReply::color(5));
    EXPECT_FALSE(dialogs().openFile({}).accepted);
    // Two files for a single-selection dialog; Yes for an OK box.
    script.reply(DialogReply::openFiles({"/a", "/b"}));
    EXPECT_FALSE(dialogs().openFile({}).accepted);
    script.reply(DialogReply::button(MessageResult::Yes));
    // Yes is not a button of this box, so the reply gives way to the box's cancel answer, Ok.
    EXPECT_EQ(dialogs().messageBox("Done", "Q"), MessageResult::Ok);
    // One error for each question above: no reply, a colour for a file dialog, two files where one
    // was allowed, and Yes for an OK box.
    EXPECT_EQ(script.errors().size(), 4u);
    script.reply(DialogReply::text("left over"));
    EXPECT_NE(script.expectAllAnswered().find("never asked for"), std::string::npos);
}

TEST(Dialogs, InstallingAndRestoring) {
    // Nothing installed: the fallback dismisses every dialog (the application installs the Qt one).
    Dialogs* before = &dialogs();
    EXPECT_NE(before, &qtDialogs());
    EXPECT_EQ(dialogs().messageBox("x", "t", MessageButtons::YesNoCancel), MessageResult::Cancel);
    EXPECT_FALSE(dialogs().saveFile({}).accepted);
    ScriptedDialogs outer, inner;
    {
        ScopedDialogs a(outer);
        EXPECT_EQ(&dialogs(), &outer);
        {
            // Scopes nest: leaving this one brings back outer, the service it replaced, rather
            // than the fallback.
            ScopedDialogs b(inner);
            EXPECT_EQ(&dialogs(), &inner);
        }
        EXPECT_EQ(&dialogs(), &outer);
    }
    EXPECT_EQ(&dialogs(), before);
}

// On the offscreen platform no modal dialog could be answered: the Qt service refuses at once.
TEST(QtDialogs, OffscreenDialogsAnswerCancelledWithoutBlocking) {
    Dialogs& qt = qtDialogs();
    EXPECT_EQ(qt.messageBox("x", "t", MessageButtons::YesNo), MessageResult::No);
    EXPECT_EQ(qt.messageBox("x", "t", MessageButtons::YesNoCancel), MessageResult::Cancel);
    EXPECT_FALSE(qt.inputBox({}).accepted);
    EXPECT_FALSE(qt.openFile({}).accepted);
    EXPECT_FALSE(qt.saveFile({}).accepted);
    EXPECT_EQ(qt.chooseColor({0xABCDEF, ""}).color, 0xABCDEF);
    EXPECT_EQ(qt.chooseFont({"Arial", 10}).font.name, "Arial");
}

TEST(QtDialogs, CommonDialogFiltersBecomeQtNameFilters) {
    // Bars separate descriptions from patterns, so four pieces make two entries. The pattern "*.*"
    // turns into a bare "*", because Qt's wildcard would demand a dot and hide names without an
    // extension.
    EXPECT_EQ(qtNameFilters("Layer files (*.shp)|*.shp|All files (*.*)|*.*"),
              QStringList({"Layer files (*.shp)", "All files (*)"}));
    // The pattern half counts, not the text in the description's parentheses.
    EXPECT_EQ(qtNameFilters("Prj files (*.Prj)|*.prj"), QStringList({"Prj files (*.prj)"}));
    // Semicolons between patterns become the blanks Qt expects, and the trailing "broken", a
    // description with no pattern after it, yields no entry.
    EXPECT_EQ(qtNameFilters("Images|*.jpg;*.png|broken"), QStringList({"Images (*.jpg *.png)"}));
    EXPECT_TRUE(qtNameFilters("").isEmpty());
}

TEST(QtDialogs, FileDialogTakesTheRequestSettings) {
    testing_support::TempDir dir;
    FileDialogRequest req;
    req.title = "Save Layer As";
    req.filter = "Layer files (*.shp)|*.shp|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*";
    // Counts from 1, so 2 picks the bitmap entry, which sits at position 1 in Qt's list.
    req.filterIndex = 2;
    req.initialFolder = dir.path().string();
    req.defaultExt = "shp";
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    prepareQtFileDialog(dlg, req);
    EXPECT_EQ(dlg.windowTitle(), "Save Layer As");
    EXPECT_EQ(dlg.nameFilters().size(), 3);
    EXPECT_EQ(dlg.selectedNameFilter(), "Bitmap files (*.bmp)");
    EXPECT_EQ(dlg.directory().absolutePath().toStdString(), dir.path().string());
    EXPECT_EQ(dlg.defaultSuffix(), "shp");

    req.filterIndex = 9; // out of range: the first entry
    // A wildcard is no usable extension: Qt would append it to names typed without one, so the
    // suffix stays empty.
    req.defaultExt = "*";
    QFileDialog other;
    other.setOption(QFileDialog::DontUseNativeDialog);
    prepareQtFileDialog(other, req);
    EXPECT_EQ(other.selectedNameFilter(), "Layer files (*.shp)");
    EXPECT_EQ(other.defaultSuffix(), "");
}

// Texts from files must not render as markup: a layer name could otherwise hide the words of a
// question ("<!--" swallows the rest of the box) or fake them.
TEST(QtDialogs, BoxesAndLabelsShowTextsAsPlainText) {
    const std::string name = "<b>x.shp</b> has an old index. Rebuild it now?<!--";
    QMessageBox box;
    prepareQtMessageBox(box,
                        {name + " start script", "Question", MessageButtons::YesNo, MessageIcon::Question});
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    // The box's format is one property and the format of the label that draws the text another, so
    // the label is looked up by its words and checked too.
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text().contains("start script")) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    EXPECT_EQ(box.text().toStdString(), name + " start script");

    QInputDialog input;
    prepareQtInputDialog(input, {name, "Input", "<i>default</i>"});
    EXPECT_EQ(input.labelText().toStdString(), name);
    int prompts = 0;
    for (QLabel* label : input.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Counts the labels that carry the prompt, since the format check alone would also pass if
        // no label were found.
        prompts += label->text().toStdString() == name;
    }
    EXPECT_EQ(prompts, 1);

    // A text of many lines scrolls, whole and plain, in place of the label.
    std::string listing = "Run these scripts?\r\n";
    for (int k = 1; k <= 60; ++k)
        listing += "    ' <b>line</b> " + std::to_string(k) + "\r\n";
    QMessageBox longBox;
    prepareQtMessageBox(longBox, {listing, "Question", MessageButtons::YesNo, MessageIcon::Warning});
    auto* scrolled = longBox.findChild<QPlainTextEdit*>("messageText");
    ASSERT_NE(scrolled, nullptr);
    EXPECT_TRUE(scrolled->isReadOnly());
    // QPlainTextEdit gives line ends back as a single \n, so the expected text has its \r\n pairs
    // folded before the two are compared.
    EXPECT_EQ(scrolled->toPlainText().toStdString(),
              QString::fromStdString(listing).replace("\r\n", "\n").toStdString());
    // Unlike exec(), show() returns at once; the visibility and the scroll range checked below
    // depend on the box being shown and laid out.
    longBox.show();
    EXPECT_TRUE(scrolled->isVisible());
    EXPECT_GT(scrolled->verticalScrollBar()->maximum(), 0);
    QDir().mkpath("screenshots");
    EXPECT_TRUE(longBox.grab().save("screenshots/long_message_box.png"));
    for (QLabel* label : longBox.findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text().contains("line 60"));
    EXPECT_EQ(box.findChild<QPlainTextEdit*>("messageText"), nullptr);

    // Every label of the program, once polished.
    std::unique_ptr<QObject> filter(showEveryLabelAsPlainText(*QCoreApplication::instance()));
    QLabel label(QString::fromStdString(name));
    // Delivers the polish event now, without showing the label. The filter has to be alive at this
    // point, and its unique_ptr ends it with the test.
    label.ensurePolished();
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(QtDialogs, RgbLongsHaveRedInTheLowByte) {
    QColor c = qtColorFromRgbLong(0x00CC8811); // blue CC, green 88, red 11
    EXPECT_EQ(c.red(), 0x11);
    EXPECT_EQ(c.green(), 0x88);
    EXPECT_EQ(c.blue(), 0xCC);
    EXPECT_EQ(rgbLongFromQtColor(c), 0x00CC8811);
    // Pure red is the low byte alone, 255; with red in the top byte it would be 0xFF0000, or
    // 16711680.
    EXPECT_EQ(rgbLongFromQtColor(QColor(255, 0, 0)), 255);
}

TEST(Dialogs, CommonDialogFileNameJoinsASelection) {
    using namespace std::string_literals;
    EXPECT_EQ(commonDialogFileName({}), "");
    EXPECT_EQ(commonDialogFileName({"/d/a.shp"}), "/d/a.shp");
    // Several files become their folder and then the bare names, with a NUL between the pieces.
    // The s suffix keeps the literal's full length; a plain one would end at the first NUL.
    EXPECT_EQ(commonDialogFileName({"/d/a.shp", "/d/b.shp"}), "/d\0a.shp\0b.shp"s);
    EXPECT_EQ(commonDialogFileName({"/a.shp", "/b.shp"}), "/\0a.shp\0b.shp"s);
}

} // namespace
