#pragma once

// The load and unload events of a form. Form_Load runs each time the program shows the window (not
// when the window system merely maps it again); Form_Unload runs when the window closes. A window
// derives from Form<QWidget> or Form<QDialog> in place of the Qt class and defines the two.

#include <QCloseEvent>
#include <QDialog>
#include <QShowEvent>
#include <QWidget>

#include <utility>

namespace platform {

template <class Window> class Form : public Window {
public:
    using Window::Window;
    virtual void Form_Load() = 0;
    virtual void Form_Unload() = 0;

protected:
    void showEvent(QShowEvent* event) override {
        Window::showEvent(event);
        if (!event->spontaneous()) Form_Load();
    }
    void closeEvent(QCloseEvent* event) override {
        Form_Unload();
        Window::closeEvent(event);
    }
};

// Every way of closing a dialog (its buttons, Escape, the title bar) passes done(), so it unloads there.
template <> class Form<QDialog> : public QDialog {
public:
    using QDialog::QDialog;
    virtual void Form_Load() = 0;
    virtual void Form_Unload() = 0;
    void done(int result) override {
        Form_Unload();
        QDialog::done(result);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        if (!event->spontaneous()) Form_Load();
    }
};

// A window that loads as it is built and unloads once: when it closes or, never closed, when it is
// destroyed. Its destructor calls unloadOnce(), as a base class can no longer reach Form_Unload there.
template <class Window> class UnloadOnceForm : public Window {
public:
    using Window::Window;
    virtual void Form_Unload() = 0;

protected:
    bool unloaded() const { return unloaded_; }
    void unloadOnce() {
        if (!std::exchange(unloaded_, true)) Form_Unload();
    }
    void closeEvent(QCloseEvent* event) override {
        unloadOnce();
        Window::closeEvent(event);
    }

private:
    bool unloaded_ = false;
};

} // namespace platform
