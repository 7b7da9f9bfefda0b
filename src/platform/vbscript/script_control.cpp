/*
 * Puts a host-facing control in front of one Interpreter, which holds the globals, procedures and
 * limits that successive texts share. Work that can fail runs inside guarded, which turns a caught
 * exception into the Error object and a false or null result. ExecuteStatement and Eval are a
 * compile step followed by a run step, and the second starts only if the first gave a result. A
 * GlobalVariable handle points straight at the interpreter's storage and is followed only while
 * its reset count equals the interpreter's.
 */
#include "platform/vbscript/script_control.h"

#include "platform/vbscript/errors.h"
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/parser.h"

#include <new>

namespace platform::vbscript {

CompiledScript::CompiledScript(std::shared_ptr<Unit> unit) : unit_(std::move(unit)) {}
CompiledScript::~CompiledScript() = default;
CompiledExpression::CompiledExpression(std::unique_ptr<Expr> expr) : expr_(std::move(expr)) {}
// Defined here because unique_ptr needs the complete Expr to delete it, and the header only
// declares the name.
CompiledExpression::~CompiledExpression() = default;

ScriptControl::ScriptControl() : interpreter_(std::make_unique<Interpreter>()) {
    interpreter_->runtime.allowUi = true;
}

ScriptControl::~ScriptControl() = default;

void ScriptControl::Reset() {
    guarded([&] { interpreter_->reset(); });
}

bool ScriptControl::setLanguage(const std::string& language) {
    // A refused name leaves language_ and the Error object as they were.
    if (!equalsNoCase(language, "VBScript")) return false;
    language_ = "VBScript";
    return true;
}

bool ScriptControl::AllowUI() const {
    return interpreter_->runtime.allowUi;
}
void ScriptControl::setAllowUI(bool allow) {
    interpreter_->runtime.allowUi = allow;
}
void ScriptControl::setUi(ScriptUi* ui) {
    // Only the pointer is kept, so the ScriptUi must stay alive as long as scripts may use it.
    interpreter_->runtime.ui = ui;
}
void ScriptControl::setAbortCheck(std::function<bool()> check) {
    interpreter_->abortCheck = std::move(check);
}
void ScriptControl::setMemoryLimit(std::size_t bytes) {
    interpreter_->limits.memoryLimit = bytes;
}
void ScriptControl::beginSharedMemoryBudget() {
    interpreter_->limits.hold();
}
void ScriptControl::endSharedMemoryBudget() {
    interpreter_->limits.release();
}

bool ScriptControl::AddObject(const std::string& name, std::shared_ptr<HostObject> object, bool addMembers) {
    return guarded([&] { interpreter_->addObject(name, std::move(object), addMembers); });
}

bool ScriptControl::DeclareGlobal(std::string_view name, Variant value) {
    return guarded([&] { interpreter_->declareGlobal(name, std::move(value)); });
}

GlobalVariable ScriptControl::DeclareGlobalVariable(std::string_view name, Variant value) {
    GlobalVariable variable;
    // If the declaration throws, var_ stays null and the handle returned is the empty one.
    if (guarded([&] { variable.var_ = &interpreter_->declareGlobal(name, std::move(value)); })) {
        variable.name_ = std::string(name);
        variable.resets_ = interpreter_->resets();
    }
    return variable;
}

bool ScriptControl::SetGlobal(GlobalVariable& variable, Variant value) {
    // A Reset discards the globals, so a var_ taken under an older count must not be followed.
    if (variable && variable.resets_ == interpreter_->resets())
        return guarded([&] { interpreter_->assignGlobal(*variable.var_, std::move(value)); });
    // Declared before a Reset (or never): by its name, as DeclareGlobal does.
    const std::string name = variable.name_;
    // This renews the pointer and the count in place, so the next call takes the direct path
    // again. On failure the handle becomes empty and loses its name too.
    variable = DeclareGlobalVariable(name, std::move(value));
    return static_cast<bool>(variable);
}

const Variant& ScriptControl::GlobalValue(const GlobalVariable& variable) const {
    // The result is a reference, so the Empty value needs static storage. For a current handle the
    // reference is to the live variable and must not be kept across a Reset.
    static const Variant empty;
    return variable && variable.resets_ == interpreter_->resets() ? variable.var_->value : empty;
}

void ScriptControl::fail(const ScriptError& e) {
    error_.Number = e.number;
    error_.Description = e.description;
    error_.Source = e.source;
    error_.Line = e.line;
}

// Runs `body`, turning every failure into the Error object.
template <typename Body> bool ScriptControl::guarded(Body body) {
    error_.Clear();
    try {
        body();
        error_.Clear(); // a nested call from a host member may have set it
        return true;
    } catch (const ScriptError& e) {
        fail(e);
    } catch (const std::bad_alloc&) {
        fail(ScriptError(err::OutOfMemory));
    } catch (const std::exception&) {
        fail(ScriptError(err::InternalError));
    }
    return false;
}

bool ScriptControl::ExecuteStatement(std::string_view text) {
    auto compiled = Compile(text);
    // After a compile error Run must not be called, since its guarded would clear the error.
    return compiled && Run(*compiled);
}

bool ScriptControl::Eval(std::string_view expression, Variant& result) {
    result = Variant();
    auto compiled = CompileExpression(expression);
    return compiled && Evaluate(*compiled, result);
}

std::shared_ptr<const CompiledScript> ScriptControl::Compile(std::string_view text) {
    std::shared_ptr<const CompiledScript> compiled;
    guarded([&] {
        // The lexer's stop check after every slice of a long text holds at compile time too: a script
        // of megabytes is stopped while it is being read, not only once it runs.
        const ActiveRunLimits active(interpreter_->limits);
        // Assigned only once compileUnit has returned, so a throw leaves compiled null, which is
        // what callers test.
        compiled = std::make_shared<CompiledScript>(compileUnit(text));
    });
    return compiled;
}

bool ScriptControl::Run(const CompiledScript& script) {
    return guarded([&] { interpreter_->run(script.unit()); });
}

std::shared_ptr<const CompiledExpression> ScriptControl::CompileExpression(std::string_view expression) {
    std::shared_ptr<const CompiledExpression> compiled;
    guarded([&] {
        const ActiveRunLimits active(interpreter_->limits);
        compiled = std::make_shared<CompiledExpression>(compileExpression(expression));
    });
    return compiled;
}

bool ScriptControl::Evaluate(const CompiledExpression& expression, Variant& result) {
    // Emptied first, so a failed evaluation does not leave the previous value behind.
    result = Variant();
    return guarded([&] { result = interpreter_->evaluate(expression.expr()); });
}

} // namespace platform::vbscript
