#pragma once
// The desktop shell: open a document or a web address with the program the desktop associates with
// it, and start a program with one argument. Windows and model code reach it through shell(); the
// application uses the Qt implementation (shell_qt.h), tests install a RecordingShell.
//
// Nothing here builds a command line for a shell: the target is handed over as one URL and the
// argument as one element of an argument list, so neither can change what is run.
//
// This header is free of Qt so that Qt-free code can open documents too. Texts are UTF-8.
#include <string>
#include <vector>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a local file (path) or an address with a scheme (https:, mailto:, file:…) with the
    // desktop's associated program. True when the desktop accepted the request.
    virtual bool openDocument(const std::string& target) = 0;
    // Starts program detached with argument as its only argument (none when empty). True when it started.
    virtual bool startProgram(const std::string& program, const std::string& argument) = 0;
};

// The installed shell (never null). Until one is installed it is the Qt implementation.
Shell& shell();
// Installs a shell (not owned; nullptr restores the Qt one); returns the previously installed one
// (nullptr when that was the Qt default).
Shell* setShell(Shell* service);

// A shell for tests: records every request and does nothing; the answer is result().
class RecordingShell : public Shell {
public:
    enum class Kind { OpenDocument, StartProgram };
    struct Call {
        Kind kind;
        std::string target; // the document, or the program
        std::string argument;
    };

    bool openDocument(const std::string& target) override;
    bool startProgram(const std::string& program, const std::string& argument) override;

    const std::vector<Call>& calls() const { return calls_; }
    // The documents opened, in order.
    std::vector<std::string> openedDocuments() const;
    void setResult(bool ok) { result_ = ok; }
    bool result() const { return result_; }
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
    bool result_ = true;
};

// Installs a shell for the lifetime of the guard and restores the previous one.
class ScopedShell {
public:
    explicit ScopedShell(Shell& service) : previous_(setShell(&service)) {}
    ~ScopedShell() { setShell(previous_); }
    ScopedShell(const ScopedShell&) = delete;
    ScopedShell& operator=(const ScopedShell&) = delete;

private:
    Shell* previous_;
};

} // namespace platform
