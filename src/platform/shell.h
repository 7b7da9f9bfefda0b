#pragma once
// The desktop shell: open a document or a web address with the program the desktop associates with
// it, and start a program with one argument. Windows and model code reach it through shell(); the
// application installs the Qt implementation (shell_qt.h) at start-up, tests install a
// RecordingShell. Until one is installed every request is refused (NoShell).
//
// Nothing here builds a command line for a shell: the target is handed over as one URL and the
// argument as one element of an argument list, so neither can change what is run.
//
// This header is free of Qt so that Qt-free code can open documents too. Texts are UTF-8.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a local file (path) or an address with a scheme (https:, mailto:, file:…) with the
    // desktop's associated program. True when the desktop accepted the request.
    virtual bool openDocument(const std::string& target) = 0;
    // Told, later and on the main thread, that the program a request started ended at once with a
    // failure (a browser that could not show the page): the target, and the reason.
    using EndedAtOnce = std::function<void(const std::string& target, const std::string& why)>;
    // Opens as openDocument, and tells endedAtOnce when the desktop's program fails within seconds
    // of its start. A shell that cannot tell only opens.
    virtual bool openDocumentWatched(const std::string& target, EndedAtOnce endedAtOnce) {
        (void)endedAtOnce;
        return openDocument(target);
    }
    // Starts program detached with argument as its only argument (none when empty). True when it started.
    virtual bool startProgram(const std::string& program, const std::string& argument) = 0;
    // Why the last refused request failed, in the platform's words ("" when it gave none).
    virtual std::string lastError() const { return {}; }
};

// The fallback of shell(): opens nothing, starts nothing, and says so (false).
class NoShell final : public Shell {
public:
    bool openDocument(const std::string&) override { return false; }
    bool startProgram(const std::string&, const std::string&) override { return false; }
};

// The installed shell (never null: NoShell until one is installed).
Shell& shell();
// Installs a shell (not owned; nullptr restores the fallback); returns the previously installed
// one (nullptr when the fallback was in place).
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
    bool openDocumentWatched(const std::string& target, EndedAtOnce endedAtOnce) override;
    bool startProgram(const std::string& program, const std::string& argument) override;
    // The program of the last watched request fails at once: its watcher is told why.
    void endLastAtOnce(const std::string& why);

    const std::vector<Call>& calls() const { return calls_; }
    // The documents opened, in order.
    std::vector<std::string> openedDocuments() const;
    void setResult(bool ok) { result_ = ok; }
    bool result() const { return result_; }
    // The reason lastError() gives for a refused request.
    void setError(std::string text) { error_ = std::move(text); }
    std::string lastError() const override { return result_ ? std::string() : error_; }
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
    std::string watchedTarget_;
    EndedAtOnce endedAtOnce_;
    bool result_ = true;
    std::string error_;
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
