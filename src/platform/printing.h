#pragma once
// The printer: the print dialog that picks a printer and its settings, the current printer's page,
// and print jobs that put pictures on pages. Windows and view code reach it through printing(); the
// application installs the Qt implementation (printing_qt.h) at start-up, tests install a scripted
// one whose printer writes a PDF file. Until one is installed there is no printer: the dialog is
// cancelled and no job starts (NoPrinting).
//
// This header is free of Qt so that the print layout of the map can be Qt-free too. Page sizes and
// positions are in twips (1440 to the inch).
#include "platform/gdi/gdi.h"

#include <memory>
#include <string>

namespace platform {

// The settings of a printer as the print dialog shows and returns them.
struct PrinterSettings {
    std::string deviceName; // the printer's name
    int copies = 1;
    int fromPage = 1, toPage = 1, minPage = 1, maxPage = 2;
    int orientation = 1; // 1 portrait, 2 landscape
    int duplex = 1;      // 1 simplex, 2 long edge, 3 short edge
    int paperSize = 9;   // the platform's paper codes: 8 A3, 9 A4, 11 A5, 1 Letter ...
    bool operator==(const PrinterSettings&) const = default;
};

// One document being printed: pictures placed on pages, a new page, the end.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    // Paints the image that the device context draws into with its top-left corner at (x, y), at
    // twipsPerPixel twips for each of its pixels.
    virtual void drawPicture(HDC source, double xTwips, double yTwips, double twipsPerPixel) = 0;
    virtual void newPage() = 0;
    // Ends the document; true when it was handed over complete.
    virtual bool end() = 0;
};

class Printing {
public:
    virtual ~Printing() = default;
    // The current printer's settings.
    virtual PrinterSettings currentPrinter() = 0;
    // Shows the print dialog with the dialog flags, opening with settings; the choice comes back in
    // settings and becomes the current printer. False when the user cancelled (settings unchanged).
    virtual bool printDialog(int flags, PrinterSettings& settings) = 0;
    // The printable page of the current printer, in twips.
    virtual double pageWidthTwips() = 0;
    virtual double pageHeightTwips() = 0;
    // Starts a document named title on the current printer; nullptr when it cannot start.
    virtual std::unique_ptr<PrintJob> startJob(const std::string& title) = 0;
};

// The fallback of printing(): no printer, every dialog cancelled, no job.
class NoPrinting final : public Printing {
public:
    PrinterSettings currentPrinter() override { return {}; }
    bool printDialog(int, PrinterSettings&) override { return false; }
    double pageWidthTwips() override { return 0; }
    double pageHeightTwips() override { return 0; }
    std::unique_ptr<PrintJob> startJob(const std::string&) override { return nullptr; }
};

// The installed printing service (never null: NoPrinting until one is installed).
Printing& printing();
// Installs a service (not owned; nullptr restores the fallback); returns the previous one.
Printing* setPrinting(Printing* service);

// Installs a printing service for the lifetime of the guard and restores the previous one.
class ScopedPrinting {
public:
    explicit ScopedPrinting(Printing& service) : previous_(setPrinting(&service)) {}
    ~ScopedPrinting() { setPrinting(previous_); }
    ScopedPrinting(const ScopedPrinting&) = delete;
    ScopedPrinting& operator=(const ScopedPrinting&) = delete;

private:
    Printing* previous_;
};

} // namespace platform
