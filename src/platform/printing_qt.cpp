/*
 * Keeps one QPrinter as the current printer and translates between it and PrinterSettings in both
 * directions, so a dialog starts from the offered settings and its outcome is read back. startJob
 * hands out a job that paints images onto that same printer at positions given in twips. The job
 * borrows the printer by reference, so it must be gone before the QtPrinting that made it. The
 * scripted variant swaps the dialog for queued replies and the output for a PDF; the rest runs
 * through the same code.
 */
#include "platform/printing_qt.h"

#include "platform/gdi/gdi_qt.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

constexpr double TwipsPerPoint = 20.0;
constexpr double TwipsPerInch = 1440.0;

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The platform's paper codes of the sizes a map is printed on, and Qt's.
struct PaperCode {
    int code;
    QPageSize::PageSizeId id;
};
// Searched in both directions: by id when the printer is read, by code when settings are applied.
// A size missing here is no error: the reader falls back to a given code and the writer leaves the
// page size alone.
constexpr PaperCode paperCodes[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3},  {9, QPageSize::A4},
    {11, QPageSize::A5},    {66, QPageSize::A2},   {70, QPageSize::A6},
};

int paperCodeOf(QPageSize::PageSizeId id, int otherwise) {
    for (const PaperCode& p : paperCodes)
        if (p.id == id) return p.code;
    return otherwise;
}

class QtPrintJob final : public PrintJob {
public:
    QtPrintJob(QPrinter& printer, int copies) : printer_(printer), copies_(copies) {}
    ~QtPrintJob() override { end(); }

    bool begin() { return painter_.begin(&printer_); }

    void drawPicture(HDC source, double xTwips, double yTwips, double twipsPerPixel) override {
        const QImage* image = imageOfDC(source);
        if (!image || !painter_.isActive()) return;
        // At 96 dots per inch one twip is 96 / 1440 = 1/15 unit, so x = 1440 twips lands at 96
        // units and an image of 15 twips per pixel is drawn at scale 1.
        const double unitsPerTwip = printer_.resolution() / TwipsPerInch;
        painter_.save();
        // Translating before scaling keeps the offset in page units; the other way round it would
        // be multiplied by the image scale too.
        painter_.translate(xTwips * unitsPerTwip, yTwips * unitsPerTwip);
        painter_.scale(twipsPerPixel * unitsPerTwip, twipsPerPixel * unitsPerTwip);
        painter_.drawImage(0, 0, *image);
        painter_.restore();
    }
    void newPage() override {
        if (painter_.isActive()) printer_.newPage();
    }
    // Puts back the copy count that startJob replaced with 1, so the printer reports the chosen
    // number again. Later calls, including the destructor's, find the painter inactive and return
    // the first result.
    bool end() override {
        if (!painter_.isActive()) return ended_;
        ended_ = painter_.end();
        printer_.setCopyCount(copies_);
        return ended_;
    }

private:
    QPrinter& printer_;
    QPainter painter_;
    int copies_;
    bool ended_ = false;
};

} // namespace

QtPrinting::QtPrinting() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QtPrinting::~QtPrinting() = default;

PrinterSettings QtPrinting::currentPrinter() {
    QPrinter& p = *printer_;
    PrinterSettings s;
    s.deviceName = p.outputFormat() == QPrinter::NativeFormat ? p.printerName().toStdString() : fileName_;
    s.copies = p.copyCount();
    s.fromPage = p.fromPage() > 0 ? p.fromPage() : 1;
    s.toPage = p.toPage() > 0 ? p.toPage() : 1;
    s.orientation = p.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    switch (p.duplex()) {
    case QPrinter::DuplexLongSide:
        s.duplex = 2;
        break;
    case QPrinter::DuplexShortSide:
        s.duplex = 3;
        break;
    default:
        s.duplex = 1;
    }
    s.paperSize = paperCodeOf(p.pageLayout().pageSize().id(), s.paperSize);
    return s;
}

void QtPrinting::applySettings(const PrinterSettings& s) {
    QPrinter& p = *printer_;
    // A name the system does not know leaves the printer as it is; a file printer keeps its file and
    // only remembers the name.
    if (p.outputFormat() != QPrinter::NativeFormat)
        fileName_ = s.deviceName;
    else if (!s.deviceName.empty())
        p.setPrinterName(qs(s.deviceName));
    p.setCopyCount(std::max(1, s.copies));
    p.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    p.setDuplex(s.duplex == 2   ? QPrinter::DuplexLongSide
                : s.duplex == 3 ? QPrinter::DuplexShortSide
                                : QPrinter::DuplexNone);
    for (const PaperCode& code : paperCodes)
        if (code.code == s.paperSize) p.setPageSize(QPageSize(code.id));
}

bool QtPrinting::printDialog(int flags, PrinterSettings& settings) {
    // The settings go to the printer before the dialog is shown; a cancelled dialog leaves the
    // caller's copy unchanged, but the printer keeps what was applied.
    applySettings(settings);
    if (!runDialog(flags)) return false;
    const std::string offeredName = settings.deviceName;
    settings = currentPrinter();
    // A printer that writes a file reports the name last applied, so a choice with an empty name
    // would lose it; the offered name then stands in.
    if (settings.deviceName.empty()) settings.deviceName = offeredName;
    return true;
}

bool QtPrinting::runDialog(int flags) {
    QPrintDialog dialog(printer_.get(), QApplication::activeWindow());
    // PD_NOSELECTION (4) and PD_NOPAGENUMS (8): the map has neither a selection nor page numbers.
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    if (flags & 4) options &= ~QAbstractPrintDialog::PrintSelection;
    if (flags & 8) options &= ~QAbstractPrintDialog::PrintPageRange;
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

double QtPrinting::pageWidthTwips() {
    return printer_->pageLayout().paintRect(QPageLayout::Point).width() * TwipsPerPoint;
}

double QtPrinting::pageHeightTwips() {
    return printer_->pageLayout().paintRect(QPageLayout::Point).height() * TwipsPerPoint;
}

std::unique_ptr<PrintJob> QtPrinting::startJob(const std::string& title) {
    QPrinter& p = *printer_;
    p.setDocName(qs(title));
    // The map's pages are repeated by the caller for each copy; the printer prints each page once.
    const int copies = p.copyCount();
    p.setCopyCount(1);
    auto job = std::make_unique<QtPrintJob>(p, copies);
    if (!job->begin()) {
        // The failed job's painter is not active, so its end() would not put the count back.
        p.setCopyCount(copies);
        return nullptr;
    }
    return job;
}

ScriptedPrinting::ScriptedPrinting(const std::string& pdfPath) {
    // With a format other than native, applySettings only remembers device names, so a scripted
    // choice does not move the output to another printer.
    printer().setOutputFormat(QPrinter::PdfFormat);
    printer().setOutputFileName(qs(pdfPath));
    printer().setResolution(96);
    printer().setPageSize(QPageSize(QPageSize::A4));
}

bool ScriptedPrinting::runDialog(int flags) {
    // printDialog has already applied the offered settings, so this records them as the printer
    // holds them, with copies raised to at least 1.
    calls_.push_back(DialogCall{flags, currentPrinter()});
    if (replies_.empty()) {
        errors_.push_back("print dialog without a reply");
        return false;
    }
    Reply r = std::move(replies_.front());
    replies_.pop_front();
    if (r.cancel) return false;
    applySettings(r.chosen);
    return true;
}

std::unique_ptr<PrintJob> ScriptedPrinting::startJob(const std::string& title) {
    ++jobs_;
    return QtPrinting::startJob(title);
}

} // namespace platform
