// The print dialog's memory between calls, its cancel, and its failure path.
#include "platform/printing.h"
#include "view/print_map.h"
#include "view/tool_window_flags.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace view;

namespace {

// A printer whose dialog answers from a list (empty settings name: cancel) and remembers what it
// was offered; the dialog can also fail.
class FakePrinting : public platform::Printing {
public:
    std::vector<platform::PrinterSettings> answers;
    std::vector<platform::PrinterSettings> offered;
    platform::PrinterSettings current{"Office Laser", 1};
    bool fail = false;

    platform::PrinterSettings currentPrinter() override { return current; }
    bool printDialog(int, platform::PrinterSettings& settings) override {
        if (fail) throw std::runtime_error("no printer");
        offered.push_back(settings);
        const platform::PrinterSettings answer = answers.at(offered.size() - 1);
        if (answer.deviceName.empty()) return false;
        settings = answer;
        current = answer;
        return true;
    }
    double pageWidthTwips() override { return 0; }
    double pageHeightTwips() override { return 0; }
    std::unique_ptr<platform::PrintJob> startJob(const std::string&) override { return nullptr; }
};

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPrintDlg();
        PrintDlgResult = PrintDialogResultRecord{};
        PrintDlgOpen = false;
    }
    FakePrinting printer;
    platform::ScopedPrinting installed{printer};
};

TEST_F(PrintDialogTest, TheNextDialogOpensWithTheLastChoiceAndCancelChangesNothing) {
    platform::PrinterSettings chosen{"Plotter", 3};
    chosen.orientation = 2;
    printer.answers = {chosen, {}, chosen};
    ShowPrinterDialog(PrintMapFlags);
    EXPECT_FALSE(PrintDlgResult.Cancelled);
    EXPECT_EQ(PrintDlgResult.Copies, 3);
    EXPECT_EQ(PrinterDialogRecords.ChosenPrinter, "PLOTTER");
    EXPECT_EQ(printer.offered.at(0).deviceName, "Office Laser");

    // The program's current printer changes in between; the dialog still offers the last choice.
    printer.current = platform::PrinterSettings{"Office Laser", 1};
    ShowPrinterDialog(PrintSetupFlags);
    EXPECT_EQ(printer.offered.at(1).deviceName, "Plotter");
    EXPECT_EQ(printer.offered.at(1).copies, 3);
    EXPECT_EQ(printer.offered.at(1).orientation, 2);
    EXPECT_TRUE(PrintDlgResult.Cancelled);
    EXPECT_EQ(PrintDlgResult.Copies, 3); // the earlier result stays
    EXPECT_FALSE(PrintDlgOpen);

    // Cancel does not forget the choice either.
    ShowPrinterDialog(PrintMapFlags);
    EXPECT_EQ(printer.offered.at(2).deviceName, "Plotter");
}

TEST_F(PrintDialogTest, AFailingDialogClearsTheOpenFlagAndReachesTheCaller) {
    printer.fail = true;
    EXPECT_THROW(ShowPrinterDialog(PrintMapFlags), std::runtime_error);
    EXPECT_FALSE(PrintDlgOpen);
    EXPECT_TRUE(PrintDlgResult.Cancelled);
    // A later dialog opens again.
    printer.fail = false;
    printer.answers = {platform::PrinterSettings{"Office Laser", 2}};
    ShowPrinterDialog(PrintMapFlags);
    EXPECT_EQ(PrintDlgResult.Copies, 2);
}

} // namespace
