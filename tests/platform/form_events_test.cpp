// The load and unload events the windows take from their form base: Form_Load on every show by the
// program, Form_Unload on every close, and for a window loaded as it is built, one unload whether it
// is closed, destroyed, or both.
#include "platform/controls/form_events.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Counts {
    int loads = 0;
    int unloads = 0;
};

template <class Base> class CountingForm : public Base {
public:
    explicit CountingForm(Counts& counts) : counts_(counts) {}
    void Form_Load() override { ++counts_.loads; }
    void Form_Unload() override { ++counts_.unloads; }

private:
    Counts& counts_;
};

class BuiltWindow : public platform::UnloadOnceForm<QWidget> {
public:
    explicit BuiltWindow(Counts& counts) : counts_(counts) { ++counts_.loads; }
    ~BuiltWindow() override { unloadOnce(); }
    void Form_Unload() override { ++counts_.unloads; }

private:
    Counts& counts_;
};

TEST(FormEventsTest, AWindowLoadsOnEveryShowAndUnloadsOnEveryClose) {
    Counts c;
    CountingForm<platform::Form<QWidget>> w(c);
    w.show();
    EXPECT_EQ(c.loads, 1);
    w.close();
    EXPECT_EQ(c.unloads, 1);
    w.show();
    w.close();
    EXPECT_EQ(c.loads, 2);
    EXPECT_EQ(c.unloads, 2);
}

TEST(FormEventsTest, ADialogUnloadsOnceForEveryWayOfClosing) {
    Counts c;
    CountingForm<platform::Form<QDialog>> d(c);
    d.show();
    d.accept();
    d.show();
    d.close(); // the title bar: QDialog turns it into reject(), which passes done()
    d.show();
    d.reject();
    EXPECT_EQ(c.loads, 3);
    EXPECT_EQ(c.unloads, 3);
}

TEST(FormEventsTest, AWindowLoadedAsItIsBuiltUnloadsOnce) {
    Counts closedFirst;
    {
        BuiltWindow w(closedFirst);
        w.show();
        w.close();
        EXPECT_EQ(closedFirst.unloads, 1);
        w.close();
    }
    EXPECT_EQ(closedFirst.unloads, 1);

    Counts neverClosed;
    { BuiltWindow w(neverClosed); }
    EXPECT_EQ(neverClosed.loads, 1);
    EXPECT_EQ(neverClosed.unloads, 1);
}

} // namespace
