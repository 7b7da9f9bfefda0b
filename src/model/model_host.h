#pragma once
// The seam through which Qt-free model code reaches the rest of the program: it logs a message,
// yields, asks a question, and tells the view that a layer's list item or legend needs refreshing.
// The default host does nothing (logging is dropped, questions answer their default); the
// application installs the message log and the main window's services, tests install a recorder.
// Later subsystems add their hooks here as virtual functions with a do-nothing default, rather than
// inventing a second seam.
#include <string>

namespace model {

class ComboList;

// Answers of a question, in the message-box sense.
enum class HostAnswer { Ok, Cancel, Yes, No };
// Buttons of a question.
enum class HostButtons { Ok, YesNo, YesNoCancel };

class ModelHost {
public:
    virtual ~ModelHost() = default;

    // One message for the message log (the log adds its own line end and prompt).
    virtual void logMessage(const std::string& message) { (void)message; }
    // The yield of long operations; the default forwards to platform::DoEvents().
    virtual void doEvents();
    // A question to the user; the default answers defaultAnswer without asking.
    virtual HostAnswer ask(const std::string& text, const std::string& title, HostButtons buttons,
                           HostAnswer defaultAnswer) {
        (void)text, (void)title, (void)buttons;
        return defaultAnswer;
    }
    // The layer's list item (name, marks, colour) or its legend icon must be redrawn.
    virtual void refreshLayerItem(long layer) { (void)layer; }
    virtual void refreshLayerLegend(long layer) { (void)layer; }
    // True while the map is drawn on the screen (not into an image or onto the printer page); the
    // busy protocol blocks table windows only then.
    virtual bool outputIsScreen() { return true; }
    // Disables (block) or re-enables the panels of the layer's attribute-table window, and of the
    // Edit Feature window when it shows that layer, while a long function runs on the layer.
    virtual void blockTable(long layer, bool block) { (void)layer, (void)block; }
    // An image layer's footprint (feature slot 0) and layer box must be rebuilt from the image's
    // placement.
    virtual void updateImageFootprint(long layer) { (void)layer; }
    // Vertices were inserted (shift +1) or deleted (shift -1) at index in a part; the vertex being
    // edited on the map must keep its point (see ApplyEditVertexShift in extents.h).
    virtual void shiftEditVertexIndex(long layer, long feature, long part, long index, int shift) {
        (void)layer, (void)feature, (void)part, (void)index, (void)shift;
    }
    // The projection list (MapProjCmb) of the coordinate-system editor while it is open, for the .prj
    // reader to refill; nullptr while the editor does not exist or is closed.
    virtual ComboList* datumProjectionCombo() { return nullptr; }
};

// The installed host (never null: a do-nothing host until one is installed).
ModelHost& modelHost();
// Installs host (nullptr restores the do-nothing host); returns the previous one. The host is not owned.
ModelHost* setModelHost(ModelHost* host);

// Shorthands that model code uses.
inline void LogMessage(const std::string& message) { modelHost().logMessage(message); }
inline void YieldToEvents() { modelHost().doEvents(); }

} // namespace model
