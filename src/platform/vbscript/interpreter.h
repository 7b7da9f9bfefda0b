#pragma once
// Runs compiled script texts. One Interpreter holds the global names that the texts define
// (variables, constants, procedures), the host's objects and the Err object; texts run one after
// another at global scope and see what earlier texts defined.
#include "platform/coarse_clock.h"
#include "platform/vbscript/ast.h"
#include "platform/vbscript/builtins.h"
#include "platform/vbscript/run_limits.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::vbscript {

class ErrObject;

// The script's Err object.
struct ErrState {
    int number = 0;
    std::string description;
    std::string source;
};

// A global variable: a Const is one until a Dim of its name makes it a variable again.
struct GlobalVar {
    Variant value;
    bool isConst = false;
};

class Interpreter {
public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Runtime runtime;
    // Called every `abortInterval` statements and loop turns, and at the latest `abortPeriod` after
    // the last call while the script runs (large values built by built-ins count as time passing);
    // true ends the run with a run-time error that On Error Resume Next cannot trap.
    std::function<bool()> abortCheck;
    int abortInterval = 4096;
    std::chrono::milliseconds abortPeriod{50};
    // The memory budget of a run and the poll that large values call.
    RunLimits limits;

    // Forgets every global name, procedure and object; refused (error 5) while a script runs.
    void reset();
    void addObject(const std::string& name, std::shared_ptr<HostObject> object, bool addMembers);
    // A global `Dim name` followed by `name = value`; raises "Expected identifier" for a name that
    // is no identifier or a reserved word. The variable keeps its place until reset().
    GlobalVar& declareGlobal(std::string_view name, Variant value);
    // declareGlobal for a variable it gave before, without the lookup by name.
    void assignGlobal(GlobalVar& var, Variant value);
    // Counts the resets: a variable given before the last one is gone.
    std::uint64_t resets() const { return resets_; }
    // Runs a compiled text; raises ScriptError (with the failing line) on a run-time error.
    void run(const Unit& unit);
    Variant evaluate(const Expr& expression);

    ErrState errState;

private:
    struct Frame {
        const Procedure* proc = nullptr;
        std::vector<Variant> slots;
        std::vector<Variant*> refs; // the storage of each slot: its own or a ByRef argument's
        bool resumeNext = false;
        bool explicitNames = false;
        std::vector<Variant> withObjects; // the objects of the running With blocks, innermost last
    };
    enum class Flow { Normal, ExitDo, ExitFor, ExitProc };

    const GlobalRef& resolve(const Expr& e);
    Variant* createGlobal(const std::string& name);
    // Statements and loop turns between two looks at the clock.
    static constexpr int kStepsPerClockRead = 64;
    void tick() {
        if (++steps_ >= kStepsPerClockRead) poll();
    }
    // Calls the abort check when its interval or its period has passed, and measures the memory.
    void poll();
    void checkAbort();

    Flow execBlock(const Block& block);
    Flow exec(const Stmt& s);
    Flow execFor(const Stmt& s);
    Flow execForEach(const Stmt& s);
    Flow execDo(const Stmt& s);
    Flow execWith(const Stmt& s);
    void execDim(const Stmt& s);
    void execReDim(const Stmt& s);
    void execErase(const Stmt& s);
    void execConst(const Stmt& s);
    void execCall(const Expr& target);

    Variant eval(const Expr& e);
    Variant evalValue(const Expr& e); // objects replaced by their default member
    Variant defaultValue(const Variant& object);
    bool condition(const Expr& e);
    bool conditionAt(const Expr& e, int line); // errors belong to `line` (an ElseIf, a Loop While)
    Variant evalName(const Expr& e);
    Variant evalMember(const Expr& e);
    Variant index(const Variant& holder, const Expr& e);
    std::vector<std::int32_t> indexes(const std::vector<ExprPtr>& args);

    Variant* storageForWrite(const Expr& e, bool declaring);
    Variant* byRefTarget(const Expr& e);
    void assign(const Expr& target, Variant value);

    Variant callProcedure(const Procedure& proc, const std::vector<ExprPtr>& args);
    Variant callBuiltin(const Builtin& builtin, const std::vector<ExprPtr>& args);
    Variant invokeMember(HostObject& object, int member, const std::vector<ExprPtr>& args);
    void assignMember(HostObject& object, int member, const std::vector<ExprPtr>& args, const Variant& value);
    std::shared_ptr<HostObject> objectOf(const Expr& e);

    std::deque<GlobalVar> globalStore_; // stable addresses: ByRef arguments and caches point here
    std::unordered_map<std::string, GlobalVar*> globals_;
    std::unordered_map<std::string, std::shared_ptr<Procedure>> procedures_;
    std::unordered_map<std::string, std::shared_ptr<HostObject>> objects_;
    std::vector<std::shared_ptr<HostObject>> memberObjects_; // added with their members global
    std::shared_ptr<ErrObject> errObject_;
    std::uint64_t generation_ = 1;

    Frame globalFrame_;
    Frame* frame_ = &globalFrame_;
    int depth_ = 0;
    int steps_ = 0;
    int stepsSinceAbort_ = 0;
    CoarseClock::time_point lastAbort_;
    std::uint64_t resets_ = 0;

    class RunScope;
    int activeRuns_ = 0; // nesting of run/evaluate (a host member may call back into the engine)
    std::vector<std::shared_ptr<Procedure>> retiredProcedures_;
    std::vector<std::shared_ptr<HostObject>> retiredObjects_;
};

} // namespace platform::vbscript
