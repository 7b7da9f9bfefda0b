#pragma once
// The print dialog of the program and printing the map. The dialog remembers the printer and its
// settings between calls within one run, so each dialog opens with the choice made last; the choice
// becomes the current printer. The map is printed on the current printer, one page per copy: title,
// scale line, edge coordinates and the map drawn at the current scale for the printer's page.
#include "platform/printing.h"

#include <string>

namespace view {

// The outcome of the last dialog: pages, copies, and whether the user cancelled.
struct PrintDialogResultRecord {
    int FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0, Copies = 0;
    bool Cancelled = false;
};
inline PrintDialogResultRecord PrintDlgResult;

// What the dialog keeps between calls: nothing after InitPrintDlg, then the settings chosen last
// and the upper-cased name of that printer.
struct PrinterDialogRecordsState {
    bool Kept = false;
    platform::PrinterSettings Settings;
    std::string ChosenPrinter;
};
inline PrinterDialogRecordsState PrinterDialogRecords;

// Print dialog flags: Print Setup's, and Print Map's (no selection, no page numbers).
inline constexpr int PrintSetupFlags = 464;
inline constexpr int PrintMapFlags = 12;

// Forgets the kept settings (start-up); the next dialog opens with the current printer's.
void InitPrintDlg();
// Shows the print dialog with the flags while PrintDlgOpen is set, and fills PrintDlgResult. A
// failure on the way clears PrintDlgOpen, sets the cancelled flag and is passed on to the caller.
void ShowPrinterDialog(int flags);

// Prints the map copies times on the current printer as the document jobTitle, with title on each
// page; the map is drawn for the printer's page at the current scale and the screen gets back
// exactly its window afterwards (also on failure). False when the document could not be started
// or completed.
bool PrintMapPages(const std::string& jobTitle, const std::string& title, int copies);

} // namespace view
