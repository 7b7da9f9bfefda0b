#pragma once
// The identify link: what the Identify window lists for a record or an image pixel, keeping that
// window in step when features change, and the feature hyperlinks of the HyperLink tool.
//
// The window (frmIdentify) registers itself in IdentifyLink (tool_window_flags.h) at its load and
// leaves it at its unload; everything here reaches it only through the IdentifyWindow interface.
#include "analysis/tool_window_flags.h"

#include <map>
#include <string>
#include <utility>

namespace analysis {

// What the link asks of the loaded Identify window.
class IdentifyWindow {
public:
    virtual ~IdentifyWindow() = default;
    // Fills the window again with the attribute listing of IdentifyLink's layer and record.
    virtual void RefIdentify() = 0;
    // Closes the window (its unload clears IdentifyLink).
    virtual void unloadWindow() = 0;
};

// The caption over a record's listing: "RecNo " + record + " in " + the layer's name.
std::string IdentifyCaption(long layer, long record);
// The attribute listing of a record (1-based): per field its trimmed name, two blanks for each
// character it is shorter than 9, a TAB, ":   ", the trimmed value (dates dd/mm/yyyy) and CR LF.
// A record without a table row lists its fields with empty values.
std::string IdentifyListing(long layer, long record);
// The listing of an image pixel: the map position (x, y) and the value.
std::string RasterPixelListing(double x, double y, int value);
// The value shown for the map position (x, y): the elevation whose ramp colour the drawn map shows
// at that pixel; 0 when there is no drawn map or the pixel lies outside it.
int RasterPixelValue(double x, double y);

// When the Identify window shows layer: its record is kept within the layer's feature count and the
// window refreshed, or the window closes when the layer has no feature left. Otherwise nothing.
void RefIdentifyIfShown(long layer);

// Opens the hyperlink of the feature last picked (PickResult): the trimmed value of the layer's
// hyperlink field, opened as a document (mode 0) or handed as the one argument to the layer's
// program (mode 1). Nothing when the layer's hyperlink is off, its field is out of range or its
// program path is blank. A program that does not start is logged as a notice.
//
// A project file can name any program and any table any value, so a stranger's project must not
// run a command on one click: before the program that a project file named starts for the first
// time on a layer, the user is asked, with the program and the value on the first lines and the
// project's texts on one line with nothing hidden; the answer is kept for that layer's file and
// program only (HyperlinkProgramAnswers) and forgotten when the project is closed or another one
// opened. A value beginning with "-" or "+" is never passed (a program
// would take it for an option). The desktop opens only web and mail addresses and local documents,
// never a program, judged and opened as one normalised target (platform::desktopDocument). Each
// refusal is a message box.
void OpenFeatureHyperlink();

// The answers given for programs that project files named, by layer path and program: true to
// start. Two layers of one file share an answer (the project chose the table and the program for
// both alike); Save Layer As gives the layer a new path, which asks again.
inline std::map<std::pair<std::string, std::string>, bool> HyperlinkProgramAnswers;
// Forgets them: closing a project and opening one (frmMap::clearProj) call it, so that a Yes never
// reaches the layers of a later project.
void ClearHyperlinkAnswers();

} // namespace analysis
