#pragma once
// The script control through which the program runs user scripts in VBScript: Reset, Language,
// AllowUI, AddObject, ExecuteStatement, Eval and the Error object. A whole text is compiled before
// any of it runs, so a syntax error anywhere runs nothing. Texts run at global scope and see the
// variables and procedures that earlier texts defined until Reset.
//
// The engine is a sandbox: it has no way to create objects or to reach files, processes, the
// registry or the network; the only objects a script sees are the ones the host adds. An abort
// check, called every few thousand statements and every 50 ms, lets the host stop an endless loop;
// the native stack and the memory a run takes are bounded (run_limits.h).
//
// Numbers become text and text numbers with the locale's decimal separator of the shared VB runtime
// (platform::DecimalSeparator in "platform/vb_runtime.h"), as everywhere else in the program.
#include "platform/vbscript/host_object.h"
#include "platform/vbscript/script_ui.h"
#include "platform/vbscript/variant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::vbscript {

class Interpreter;
struct Unit;
struct Expr;
struct GlobalVar;

// The Error object: the last failure of ExecuteStatement or Eval (Number 0 after a success).
struct ScriptControlError {
    int Number = 0;
    std::string Description;
    std::string Source; // "Microsoft VBScript runtime error" or "... compilation error"
    // 1-based line within the text: a CR, an LF or a CR LF pair ends one line (as GetTextLine
    // counts). 0 for a failure that belongs to no line.
    int Line = 0;
    void Clear() { *this = {}; }
};

// A text compiled once and run many times (Run).
class CompiledScript {
public:
    explicit CompiledScript(std::shared_ptr<Unit> unit);
    ~CompiledScript();
    const Unit& unit() const { return *unit_; }

private:
    std::shared_ptr<Unit> unit_;
};

// An expression compiled once and evaluated many times (Evaluate).
class CompiledExpression {
public:
    explicit CompiledExpression(std::unique_ptr<Expr> expr);
    ~CompiledExpression();
    const Expr& expr() const { return *expr_; }

private:
    std::unique_ptr<Expr> expr_;
};

// A global variable that DeclareGlobal made, held by a host that hands it a new value and reads it
// back many times (once per record of a table) without looking its name up each time.
class GlobalVariable {
public:
    explicit operator bool() const { return var_ != nullptr; }

private:
    friend class ScriptControl;
    std::string name_;
    GlobalVar* var_ = nullptr;
    std::uint64_t resets_ = 0; // the control's resets when var_ was taken
};

class ScriptControl {
public:
    ScriptControl();
    ~ScriptControl();
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    // Discards every variable, procedure and added object, and the Error object. A host member
    // that calls Reset while a script runs gets error 5 instead.
    void Reset();
    const std::string& Language() const { return language_; }
    // Only "VBScript" (any case) is a language of this control; false for anything else.
    bool setLanguage(const std::string& language);
    bool AllowUI() const;
    void setAllowUI(bool allow);

    // Makes `object` a global name of the scripts; with addMembers its members are global names
    // too (`Area` as well as `name.Area`). A variable the script declares with the same name as a
    // member hides the member; `name.member` still reaches it. False (error 424) for a null object.
    bool AddObject(const std::string& name, std::shared_ptr<HostObject> object, bool addMembers = false);

    // Declares a global variable (as a global `Dim name` does: an existing one keeps its storage)
    // and assigns value to it, without compiling any text, so a host can hand the same names new
    // values many times at the cost of a lookup. False (error 1010, "Expected identifier") when name
    // is not a plain identifier or is a reserved word; nothing is declared then.
    bool DeclareGlobal(std::string_view name, Variant value);
    // DeclareGlobal, giving the variable for SetGlobal and GlobalValue; an empty one (and the error
    // of DeclareGlobal) when the name is refused.
    GlobalVariable DeclareGlobalVariable(std::string_view name, Variant value);
    // DeclareGlobal of the variable's name, without the lookup (after a Reset, with it).
    bool SetGlobal(GlobalVariable& variable, Variant value);
    // The variable's value as the script left it: what Eval of its name gives. Empty after a Reset.
    const Variant& GlobalValue(const GlobalVariable& variable) const;

    // Runs a text at global scope. False on a compilation or run-time error; Error() tells which.
    // A host member may call back into the control (ExecuteStatement, Eval) while a script runs.
    bool ExecuteStatement(std::string_view text);
    // Evaluates an expression at global scope; false on an error (result then Empty).
    bool Eval(std::string_view expression, Variant& result);
    const ScriptControlError& Error() const { return error_; }

    // Compile once, run many times.
    std::shared_ptr<const CompiledScript> Compile(std::string_view text);
    bool Run(const CompiledScript& script);
    std::shared_ptr<const CompiledExpression> CompileExpression(std::string_view expression);
    bool Evaluate(const CompiledExpression& expression, Variant& result);

    // Host settings.
    void setUi(ScriptUi* ui); // MsgBox and InputBox go here when AllowUI is set
    // Called every few thousand statements and at least every 50 ms of running (a built-in busy
    // with a large value counts); returning true stops the script with run-time error 18, "User
    // interrupt occurred", which On Error Resume Next does not trap.
    void setAbortCheck(std::function<bool()> check);
    // The memory one run may add to the program (kDefaultScriptMemory unless set): beyond it the
    // script fails with run-time error 7, "Out of memory".
    void setMemoryLimit(std::size_t bytes);
    // Between these two calls every run shares one memory budget, whose zero is taken at the first
    // call: what a run leaves in the script's variables counts against the runs after it (a host
    // that runs a script once per record of a table). Calls nest.
    void beginSharedMemoryBudget();
    void endSharedMemoryBudget();

private:
    void fail(const class ScriptError& e);
    template <typename Body> bool guarded(Body body);

    std::unique_ptr<Interpreter> interpreter_;
    std::string language_ = "VBScript";
    ScriptControlError error_;
};

// One memory budget for the runs of a control while the guard lives.
class SharedMemoryBudget {
public:
    explicit SharedMemoryBudget(ScriptControl& control) : control_(control) {
        control_.beginSharedMemoryBudget();
    }
    ~SharedMemoryBudget() { control_.endSharedMemoryBudget(); }
    SharedMemoryBudget(const SharedMemoryBudget&) = delete;
    SharedMemoryBudget& operator=(const SharedMemoryBudget&) = delete;

private:
    ScriptControl& control_;
};

} // namespace platform::vbscript
