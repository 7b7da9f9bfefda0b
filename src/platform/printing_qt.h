#pragma once
// The Qt printers: the application's (QPrintDialog over a QPrinter of the system's printers), and a
// scripted one for tests whose dialog answers from a queue of replies and whose printer writes a PDF.
#include "platform/printing.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace platform {

// The application's printer (main() installs one): a QPrinter as the current printer, its page, the
// print dialog on it and the print jobs.
class QtPrinting : public Printing {
public:
    QtPrinting();
    ~QtPrinting() override;
    PrinterSettings currentPrinter() override;
    bool printDialog(int flags, PrinterSettings& settings) override;
    double pageWidthTwips() override;
    double pageHeightTwips() override;
    std::unique_ptr<PrintJob> startJob(const std::string& title) override;

protected:
    // Shows the dialog on the printer that holds the offered settings; true when accepted.
    virtual bool runDialog(int flags);
    QPrinter& printer() { return *printer_; }
    void applySettings(const PrinterSettings& settings);

private:
    std::unique_ptr<QPrinter> printer_;
    std::string fileName_; // the printer name shown for a printer that writes a file
};

// For tests: the dialog records what it was offered and answers with the next queued choice (a
// cancel when none is queued, noted in errors()); documents go to the PDF file pdfPath.
class ScriptedPrinting final : public QtPrinting {
public:
    struct DialogCall {
        int flags = 0;
        PrinterSettings offered;
    };
    explicit ScriptedPrinting(const std::string& pdfPath);

    void reply(PrinterSettings chosen) { replies_.push_back(Reply{false, std::move(chosen)}); }
    void replyCancel() { replies_.push_back(Reply{true, {}}); }
    const std::vector<DialogCall>& calls() const { return calls_; }
    const std::vector<std::string>& errors() const { return errors_; }
    int jobsStarted() const { return jobs_; }
    std::unique_ptr<PrintJob> startJob(const std::string& title) override;

protected:
    bool runDialog(int flags) override;

private:
    struct Reply {
        bool cancel = false;
        PrinterSettings chosen;
    };
    std::deque<Reply> replies_;
    std::vector<DialogCall> calls_;
    std::vector<std::string> errors_;
    int jobs_ = 0;
};

} // namespace platform
