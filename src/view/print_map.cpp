#include "view/print_map.h"

#include "platform/vb_runtime.h"
#include "view/draw_picture_dc.h"
#include "view/drawing_pass.h"
#include "view/labels.h"
#include "view/map_view_state.h"
#include "view/save_image.h"
#include "view/screen_metrics.h"
#include "view/tool_window_flags.h"

#include <algorithm>

namespace view {

namespace {

// The screen gets its window back when printing ends, also by an exception.
struct ScreenAgain {
    ~ScreenAgain() { SetOutputTarget(OutputScreen, MapViewState.MapScale, 0, 0); }
};

} // namespace

void InitPrintDlg() {
    PrinterDialogRecords = PrinterDialogRecordsState{};
}

void ShowPrinterDialog(int flags) {
    PrintDlgOpen = true;
    try {
        platform::Printing& printer = platform::printing();
        // The first dialog of a run opens with the current printer; later ones with the last choice.
        platform::PrinterSettings settings =
            PrinterDialogRecords.Kept ? PrinterDialogRecords.Settings : printer.currentPrinter();
        settings.fromPage = 1, settings.toPage = 1, settings.minPage = 1, settings.maxPage = 2;
        if (!printer.printDialog(flags, settings)) {
            PrintDlgResult.Cancelled = true;
            PrintDlgOpen = false;
            return;
        }
        PrintDlgResult.Cancelled = false;
        PrinterDialogRecords.Kept = true;
        PrinterDialogRecords.Settings = settings;
        PrinterDialogRecords.ChosenPrinter = platform::upperAscii(settings.deviceName);
        PrintDlgResult.Copies = settings.copies;
        PrintDlgResult.FromPage = settings.fromPage;
        PrintDlgResult.ToPage = settings.toPage;
        PrintDlgResult.MaxPage = settings.maxPage;
        PrintDlgResult.MinPage = settings.minPage;
    } catch (...) {
        PrintDlgResult.Cancelled = true;
        PrintDlgOpen = false;
        throw;
    }
    PrintDlgOpen = false;
}

bool PrintMapPages(const std::string& jobTitle, const std::string& title, int copies) {
    std::unique_ptr<platform::PrintJob> job = platform::printing().startJob(jobTitle);
    if (!job) return false;
    ScreenAgain screenAgain;
    SetOutputTarget(OutputPrinter, MapViewState.MapScale, 0, 0);
    const double twipsPerPixel = screenMetrics().TwipsPerPixelX();
    for (int copy = 1; copy <= std::max(1, copies); ++copy) {
        // Each copy is one page; a page is started only for the next copy, so none stays blank.
        if (copy > 1) job->newPage();
        DrawMapTitleLines(title);
        DrawEdgeCoordinates(0, MapTextSize, true, false, MapTextFont);
        job->drawPicture(DrawPictureHdc(), 10 * twipsPerPixel, 10 * twipsPerPixel, twipsPerPixel);
    }
    return job->end();
}

} // namespace view
