#pragma once
// The Identify window: the attribute values of the record the Identify tool picked, or the map
// position and value of an image pixel, in one text box. The main window creates it at start-up;
// it loads (and registers in IdentifyLink) on first use, stays loaded until the user closes it and
// follows its record when features change (RefIdentifyIfShown).
#include "analysis/identify.h"

#include <QWidget>

class QPlainTextEdit;

namespace analysis {

class frmIdentify : public QWidget, public IdentifyWindow {
    Q_OBJECT
public:
    explicit frmIdentify(QWidget* owner);
    ~frmIdentify() override;

    // Stores layer and record (1-based) in IdentifyLink and fills the window for the hit kind: 1 to 3
    // the record's attributes, 4 the image pixel under PickResult's position; any other kind leaves
    // the text box empty and the caption as it was.
    void InstIdentify(long layer, long record, int kind);
    void RefIdentify() override;
    void unloadWindow() override;

    // The text box with the whole listing, its lines separated by CR LF.
    QPlainTextEdit* FieldList = nullptr;
    // The listing as built, CR LF included (the text box shows it with plain line breaks).
    const std::string& listing() const { return listing_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void setListing(const std::string& text);

    std::string listing_;
    bool loaded_ = false;
};

} // namespace analysis
