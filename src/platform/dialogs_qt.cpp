/*
 * Puts the questions of the Dialogs service to the user through Qt's dialogs and turns the answers
 * back into the Qt-free result types. Each question first passes canShowModal; if that refuses, a
 * DismissedDialogs member answers instead. Otherwise message, input and file dialogs are made on
 * the stack, filled from the request by a prepare function and run modally, while colour and font
 * use Qt's static getters. Text crosses between UTF-8 and QString in qs and ss, and filter numbers
 * count from 1 on the outside and from 0 in the lists.
 */
#include "platform/dialogs_qt.h"
#include "platform/visible_text.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>
#include <cstdio>

namespace platform {

namespace {

// Passing the length keeps text after an embedded NUL, which a conversion from a C string would
// cut off.
QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string ss(const QString& s) {
    return s.toUtf8().toStdString();
}

// A text longer than this many lines would make a box taller than a screen shows (the buttons out of
// reach, the end of the text unread): it is shown whole in a read-only plain-text box that scrolls,
// in the place of the box's label.
constexpr qsizetype ScrolledTextLines = 25;

// Call it after the box has its text and icon, since it swaps the finished label for the scrolling
// view. The label is found by the object name Qt gives it internally; if that lookup or the grid
// layout fails, the box simply keeps its label. A text with 24 line feeds stays in the label, one
// with 25 scrolls.
void scrollLongText(QMessageBox& box, const std::string& text) {
    QString shown = qs(text);
    if (shown.count(QLatin1Char('\n')) < ScrolledTextLines) return;
    // The pairs go first; replacing single carriage returns first would turn each CR LF into two
    // line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid) return;
    auto* view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("messageText"));
    view->setReadOnly(true);
    view->setPlainText(shown);
    view->setMinimumSize(560, 360);
    // On success the layout hands over the label's old item, which then belongs to this function;
    // null means that the label was not in the grid and the view has no place.
    QLayoutItem* replaced = grid->replaceWidget(label, view);
    if (!replaced) {
        delete view;
        return;
    }
    delete replaced; // the layout's item, not the label
    // The label is still a child of the box, so without this it would be drawn over the view.
    label->hide();
}

QString titleOr(const std::string& title) {
    return title.empty() ? QApplication::applicationName() : qs(title);
}

// A modal dialog on the offscreen platform (test runs, batch use) could never be answered; it is
// refused as cancelled instead of hanging, with a line on stderr naming it.
bool canShowModal(const char* what, const std::string& title) {
    // Without an application object no widget can be made, so that case is refused too.
    if (qApp && QGuiApplication::platformName() != QLatin1String("offscreen")) return true;
    std::fprintf(stderr, "vexil: %s \"%s\" not shown (no interactive display); answered as cancelled\n", what,
                 platform::visibleText(title).c_str());
    return false;
}

// One entry of a common-dialog filter ("Layer files (*.shp)" and "*.shp") as a Qt name filter.
QString qtNameFilter(QString description, const QString& patterns) {
    description = description.trimmed();
    // Drops a pattern list already in the description, because Qt reads the globs from the
    // parentheses added below. "Layer files (*.shp;*.dbf)" with "*.shp;*.dbf" becomes "Layer files
    // (*.shp *.dbf)". A description that is nothing but parentheses is kept, as open is then 0.
    if (description.endsWith(')')) {
        auto open = description.lastIndexOf('(');
        if (open > 0) description = description.left(open).trimmed();
    }
    QStringList globs;
    for (const QString& p : patterns.split(';', Qt::SkipEmptyParts)) {
        QString g = p.trimmed();
        // As a plain glob "*.*" demands a dot, which would leave out files without an extension.
        globs << (g == QLatin1String("*.*") ? QStringLiteral("*") : g);
    }
    if (globs.isEmpty()) globs << QStringLiteral("*");
    return description + " (" + globs.join(' ') + ")";
}

// The filters must be the list the dialog was prepared with, because the chosen entry is found
// again by its text. Two entries with the same text both report the lower number. If nothing
// matches, as with an empty list, the requested number stays.
FileDialogResult runFileDialog(QFileDialog& dlg, const FileDialogRequest& request,
                               const QStringList& filters) {
    FileDialogResult result;
    result.filterIndex = request.filterIndex;
    if (dlg.exec() != QDialog::Accepted) return result;
    for (const QString& f : dlg.selectedFiles())
        result.fileNames.push_back(ss(f));
    result.accepted = !result.fileNames.empty();
    auto chosen = filters.indexOf(dlg.selectedNameFilter());
    if (chosen >= 0) result.filterIndex = static_cast<int>(chosen) + 1;
    return result;
}

// Texts of message boxes and input boxes come from files and scripts: Qt would render markup in
// them, so a name could hide or fake the words of a question. They are shown as plain text.
void showLabelsAsPlainText(QWidget& dialog) {
    // Only labels that exist by now are found, so callers set their texts first.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

} // namespace

void prepareQtMessageBox(QMessageBox& box, const MessageBoxRequest& request) {
    box.setWindowTitle(titleOr(request.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(qs(request.text));
    switch (request.icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // The escape button must agree with dismissedAnswer for the same set of buttons, so that
    // Escape and a box that could not be shown give the same reply. Yes is the default button in
    // both sets that have it.
    switch (request.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    showLabelsAsPlainText(box);
    scrollLongText(box, request.text);
}

void prepareQtInputDialog(QInputDialog& dlg, const InputBoxRequest& request) {
    dlg.setWindowTitle(titleOr(request.title));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setLabelText(qs(request.prompt));
    dlg.setTextValue(qs(request.defaultText));
    showLabelsAsPlainText(dlg);
}

namespace {

// Keeps no state between questions. The active window becomes the parent, so a dialog stands in
// front of the window the user is working in.
class QtDialogs : public Dialogs {
public:
    MessageResult messageBox(const MessageBoxRequest& request) override {
        if (!canShowModal("message box", request.title)) return dismissed.messageBox(request);
        QMessageBox box(QApplication::activeWindow());
        prepareQtMessageBox(box, request);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageResult::Yes;
        case QMessageBox::No:
            return MessageResult::No;
        case QMessageBox::Ok:
            return MessageResult::Ok;
        default:
            // Cancel arrives here as well, and dismissedAnswer returns Cancel for the only set
            // that offers it.
            return dismissedAnswer(request.buttons);
        }
    }

    InputBoxResult inputBox(const InputBoxRequest& request) override {
        if (!canShowModal("input box", request.title)) return dismissed.inputBox(request);
        QInputDialog dlg(QApplication::activeWindow());
        prepareQtInputDialog(dlg, request);
        if (dlg.exec() != QDialog::Accepted) return {};
        // An empty text confirmed with OK comes back with accepted set, which tells it apart from
        // a cancelled box.
        return {true, ss(dlg.textValue())};
    }

    FileDialogResult openFile(const FileDialogRequest& request) override {
        if (!canShowModal("open file dialog", request.title)) return dismissed.openFile(request);
        QStringList filters = qtNameFilters(request.filter);
        QFileDialog dlg(QApplication::activeWindow());
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // multiSelect is tested first and its mode takes only existing files, so fileMustExist
        // counts only for a single choice.
        dlg.setFileMode(request.multiSelect     ? QFileDialog::ExistingFiles
                        : request.fileMustExist ? QFileDialog::ExistingFile
                                                : QFileDialog::AnyFile);
        prepareQtFileDialog(dlg, request);
        return runFileDialog(dlg, request, filters);
    }

    FileDialogResult saveFile(const FileDialogRequest& request) override {
        if (!canShowModal("save file dialog", request.title)) return dismissed.saveFile(request);
        QStringList filters = qtNameFilters(request.filter);
        QFileDialog dlg(QApplication::activeWindow());
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the opposite of the request's flag, hence the negation.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        prepareQtFileDialog(dlg, request);
        return runFileDialog(dlg, request, filters);
    }

    ColorDialogResult chooseColor(const ColorDialogRequest& request) override {
        if (!canShowModal("colour dialog", request.title)) return dismissed.chooseColor(request);
        QColor chosen = QColorDialog::getColor(qtColorFromRgbLong(request.color),
                                               QApplication::activeWindow(), qs(request.title));
        // getColor reports a cancelled dialog as an invalid colour.
        if (!chosen.isValid()) return {false, request.color};
        return {true, rgbLongFromQtColor(chosen)};
    }

    FontDialogResult chooseFont(const FontChoice& initial, const std::string& title) override {
        if (!canShowModal("font dialog", title)) return dismissed.chooseFont(initial, title);
        QFont font(qs(initial.name));
        // Qt accepts only point sizes above 0; with any other value the font keeps its default
        // size.
        if (initial.size > 0) font.setPointSizeF(initial.size);
        font.setBold(initial.bold);
        font.setItalic(initial.italic);
        font.setUnderline(initial.underline);
        font.setStrikeOut(initial.strikeout);
        bool ok = false;
        QFont chosen = QFontDialog::getFont(&ok, font, QApplication::activeWindow(), qs(title));
        if (!ok) return {false, initial};
        FontChoice out;
        out.name = ss(chosen.family());
        out.size = chosen.pointSizeF();
        out.bold = chosen.bold();
        out.italic = chosen.italic();
        out.underline = chosen.underline();
        out.strikeout = chosen.strikeOut();
        return {true, out};
    }

    using Dialogs::messageBox;

private:
    DismissedDialogs dismissed;
};

} // namespace

QStringList qtNameFilters(const std::string& filter) {
    QStringList parts = qs(filter).split('|');
    QStringList out;
    // Descriptions and patterns come in pairs, and a last part without a partner is dropped:
    // "A|*.a|B" gives one filter. An empty string splits into one empty part and so gives none.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << qtNameFilter(parts[i], parts[i + 1]);
    return out;
}

void prepareQtFileDialog(QFileDialog& dlg, const FileDialogRequest& request) {
    QStringList filters = qtNameFilters(request.filter);
    dlg.setWindowTitle(qs(request.title));
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // A number outside 1..size falls back to the first entry, which also keeps the list access
        // below in range.
        int index =
            request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
        dlg.selectNameFilter(filters[index - 1]);
    }
    if (!request.initialFolder.empty()) dlg.setDirectory(qs(request.initialFolder));
    QString ext = qs(request.defaultExt);
    // Qt wants the bare suffix: "*.shp" and ".shp" both become "shp", while "*.*" shrinks to
    // nothing and sets no suffix.
    while (ext.startsWith('.') || ext.startsWith('*'))
        ext.remove(0, 1);
    if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
    // A name made of wildcards only chooses the files shown, as in the common dialog.
    QString name = qs(request.fileName);
    if (!name.isEmpty() && !name.contains('*') && !name.contains('?')) dlg.selectFile(name);
}

// For 0x0080FF the low byte gives red 255, the next green 128 and the third blue 0; bits above the
// third byte are ignored.
QColor qtColorFromRgbLong(long rgb) {
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

// The reverse packing: red 255, green 128, blue 0 give 255 + 128 * 256 = 33023. Alpha is not
// carried over.
long rgbLongFromQtColor(const QColor& color) {
    return static_cast<long>(color.red()) | (static_cast<long>(color.green()) << 8) |
           (static_cast<long>(color.blue()) << 16);
}

namespace {

class PlainTextLabels : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends Polish once, before a widget is first shown, so a format set earlier is
        // overridden and one set later stays. Returning false lets the event go on to its
        // receiver.
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched)) label->setTextFormat(Qt::PlainText);
        return false;
    }
};

} // namespace

// The filter is a child of the application and goes with it; deleting the returned object earlier
// ends the filtering.
QObject* showEveryLabelAsPlainText(QCoreApplication& app) {
    auto* filter = new PlainTextLabels(&app);
    app.installEventFilter(filter);
    return filter;
}

// Built on the first call and kept until the program ends, so setDialogs, which takes no
// ownership, can be given its address.
Dialogs& qtDialogs() {
    static QtDialogs instance;
    return instance;
}

} // namespace platform
