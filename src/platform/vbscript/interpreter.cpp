/*
 * Executes parsed scripts by walking their statement and expression trees. run() and evaluate()
 * enter through a RunScope, execBlock steps through statements and traps errors, and eval computes
 * values, coming back to execBlock when an expression calls a script procedure. Names without a
 * local slot go through resolve, which caches its answer in the tree node until generation_
 * changes, so code that adds or replaces a global, procedure or object has to renew that number.
 * Control leaves a block early in two ways: a Flow value for Exit statements and a ScriptError for
 * failures.
 */
#include "platform/vbscript/interpreter.h"

#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/err_object.h"
#include "platform/vbscript/errors.h"
#include "platform/vbscript/number_text.h"
#include "platform/vbscript/parser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <stdexcept>
#include <utility>

namespace platform::vbscript {

namespace {

// Generations are unique across interpreters, so that a node cached by one never matches another.
std::uint64_t newGeneration() {
    // Atomic because interpreters on different threads may draw from it at the same time. It is
    // incremented before use, so the first generation handed out is 2.
    static std::atomic<std::uint64_t> counter{1};
    return ++counter;
}

// Limit on nested script calls. callProcedure tests the native stack as well, since large
// expressions can use that up long before 1000 calls.
constexpr int kMaxCallDepth = 1000;

bool isComparison(BinOp op) {
    return op == BinOp::Eq || op == BinOp::Ne || op == BinOp::Lt || op == BinOp::Gt || op == BinOp::Le ||
           op == BinOp::Ge;
}

// Arguments evaluated into a small inline buffer for the common short calls.
class ArgBuffer {
public:
    explicit ArgBuffer(std::size_t n) : n_(n) {
        // Up to four arguments stay in small_. With five, n_ exceeds small_.size(), and the same
        // test in operator[] and span() then selects big_, so n_ must not change after
        // construction.
        if (n > small_.size()) big_.resize(n);
    }
    Variant& operator[](std::size_t i) { return n_ > small_.size() ? big_[i] : small_[i]; }
    std::span<Variant> span() {
        return n_ > small_.size() ? std::span<Variant>(big_) : std::span<Variant>(small_.data(), n_);
    }

private:
    std::size_t n_;
    std::array<Variant, 4> small_;
    std::vector<Variant> big_;
};

} // namespace

Interpreter::Interpreter() : errObject_(std::make_shared<ErrObject>(errState)) {
    generation_ = newGeneration();
    // The callback captures this, so the interpreter has to stay at its address for as long as
    // limits can call it.
    limits.poll = [this](bool slice) {
        // A slice of a built-in's work counts as the statements between two stop checks.
        if (slice) stepsSinceAbort_ += abortInterval;
        // After a slice the count has reached abortInterval, so poll() goes on to its checks
        // without waiting for abortPeriod.
        poll();
    };
    // Eval sees the global names whichever procedure calls it; a syntax error in its text is a
    // run-time error of the calling line.
    runtime.eval = [this](const std::string& text) {
        ExprPtr expression;
        try {
            expression = compileExpression(text);
        } catch (ScriptError& e) {
            // With the line cleared, execBlock stamps the error with the line of the statement
            // that called Eval, in place of a position inside the evaluated text.
            e.compile = false;
            e.line = 0;
            throw;
        }
        // Lookups during the evaluation read frame_, so it is pointed at the global frame; Restore
        // puts the calling procedure's frame back even when eval throws.
        Frame* saved = frame_;
        frame_ = &globalFrame_;
        struct Restore {
            Frame*& frame;
            Frame* saved;
            ~Restore() { frame = saved; }
        } restore{frame_, saved};
        return eval(*expression);
    };
}

Interpreter::~Interpreter() = default;

void Interpreter::reset() {
    // A host member cannot pull the ground from under the script that called it.
    if (activeRuns_ > 0) raise(err::InvalidCall);
    globals_.clear();
    globalStore_.clear();
    procedures_.clear();
    objects_.clear();
    memberObjects_.clear();
    errState = {};
    globalFrame_ = Frame{};
    frame_ = &globalFrame_;
    depth_ = 0;
    // Cached GlobalRefs still hold pointers into the containers cleared above. The new generation
    // makes them stale, so they are looked up again instead of followed.
    generation_ = newGeneration();
    ++resets_;
}

void Interpreter::addObject(const std::string& name, std::shared_ptr<HostObject> object, bool addMembers) {
    if (!object) raise(err::ObjectRequired);
    auto& slot = objects_[toLowerAscii(name)];
    // GlobalRef holds plain pointers to objects, so a replaced object is parked while a running
    // script or one of its own members may still be using it.
    if (slot && activeRuns_ > 0) retiredObjects_.push_back(slot);
    slot = object;
    // The order of these calls matters: when two objects expose the same member name, resolve
    // takes the first one in this list.
    if (addMembers) memberObjects_.push_back(std::move(object));
    generation_ = newGeneration();
}

GlobalVar& Interpreter::declareGlobal(std::string_view name, Variant value) {
    // The name becomes a key that scripts look up, so text that could not be written as an
    // identifier is refused. An existing variable or constant of that name is overwritten rather
    // than reported.
    if (!isPlainIdentifier(name)) raise(err::ExpectedIdentifier);
    const std::string lower = toLowerAscii(name);
    auto it = globals_.find(lower);
    if (it == globals_.end()) {
        createGlobal(std::string(name));
        it = globals_.find(lower);
    }
    assignGlobal(*it->second, std::move(value));
    return *it->second;
}

void Interpreter::assignGlobal(GlobalVar& var, Variant value) {
    // Nodes may have cached the name as Const, which refuses writes. Dropping the flag needs a new
    // generation so that they find a plain variable.
    if (var.isConst) {
        var.isConst = false;
        generation_ = newGeneration();
    }
    // A plain copy of an array Variant shares its ArrayData through the shared pointer; copyValue
    // gives the variable elements of its own.
    if (value.isArray()) value = copyValue(value);
    var.value = std::move(value);
}

// Entering the engine, possibly again from inside a host member: the caller's frame, call depth
// and global error mode come back on the way out, and procedures or objects replaced meanwhile
// stay alive until the outermost run ends (the script that called the member may be one of them).
class Interpreter::RunScope {
public:
    explicit RunScope(Interpreter& in)
        : in_(in), frame_(in.frame_), depth_(in.depth_), resumeNext_(in.globalFrame_.resumeNext),
          explicitNames_(in.globalFrame_.explicitNames) {
        // Just the outermost entry starts the counters afresh. A nested one, made from a host
        // member, goes on with the current depth and step count, so nesting does not restart the
        // limits.
        if (in.activeRuns_++ == 0) {
            in.depth_ = 0;
            in.stepsSinceAbort_ = 0;
            in.lastAbort_ = CoarseClock::now();
        }
        in.frame_ = &in.globalFrame_;
    }
    ~RunScope() {
        // Being a destructor, this also runs when an error leaves the engine, so a failed run
        // hands back the same state as a finished one.
        in_.frame_ = frame_;
        in_.depth_ = depth_;
        in_.globalFrame_.resumeNext = resumeNext_;
        in_.globalFrame_.explicitNames = explicitNames_;
        if (--in_.activeRuns_ == 0) {
            in_.retiredProcedures_.clear();
            in_.retiredObjects_.clear();
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    Interpreter& in_;
    // Initialized from in_, so it has to be declared after it. Its lifetime is that of the run.
    ActiveRunLimits limits_{in_.limits};
    Frame* frame_;
    int depth_;
    bool resumeNext_, explicitNames_;
};

void Interpreter::poll() {
    stepsSinceAbort_ += steps_;
    steps_ = 0;
    const auto now = CoarseClock::now();
    // Two triggers share this gate: enough steps, or enough time since the last check. If neither
    // is reached, the call has merely folded steps_ into the running count.
    if (stepsSinceAbort_ < abortInterval && now - lastAbort_ < abortPeriod) return;
    // Both marks are reset before the checks because those may throw; otherwise the next poll
    // after a stop would find the old values still due.
    stepsSinceAbort_ = 0;
    lastAbort_ = now;
    limits.check();
    checkAbort();
}

void Interpreter::checkAbort() {
    if (abortCheck && abortCheck()) {
        ScriptError e(err::UserInterrupt);
        e.trappable = false;
        throw e;
    }
}

// The lookup order decides what hides what: globals, procedures, named objects, err, members of
// objects added with addMembers, and built-ins last. A script variable named like a built-in
// therefore hides it. The result is kept in the node: one cached at generation 7 is returned
// directly until generation_ differs from 7.
const GlobalRef& Interpreter::resolve(const Expr& e) {
    if (e.cacheGeneration == generation_) return e.cache;
    GlobalRef r;
    if (auto it = globals_.find(e.lower); it != globals_.end()) {
        r.kind = it->second->isConst ? GlobalRef::Const : GlobalRef::Var;
        // Points at the value inside the GlobalVar, so assigning a new value needs no new
        // generation, while a change between Var and Const does.
        r.var = &it->second->value;
    } else if (auto p = procedures_.find(e.lower); p != procedures_.end()) {
        r.kind = GlobalRef::Proc;
        r.proc = p->second.get();
    } else if (auto o = objects_.find(e.lower); o != objects_.end()) {
        r.kind = GlobalRef::Object;
        r.object = o->second.get();
    } else if (e.lower == "err") {
        r.kind = GlobalRef::Object;
        r.object = errObject_.get();
    } else {
        for (const auto& object : memberObjects_) {
            int id = object->findMember(e.lower);
            if (id >= 0) {
                r.kind = GlobalRef::Member;
                r.object = object.get();
                r.member = id;
                break;
            }
        }
        if (r.kind == GlobalRef::Unknown) {
            if (const Builtin* b = findBuiltin(e.lower)) {
                r.kind = GlobalRef::Builtin;
                r.builtin = b;
            }
        }
    }
    // An Unknown result is cached too, so whoever creates the name later must renew generation_ or
    // this node would go on missing it.
    e.cache = r;
    e.cacheGeneration = generation_;
    return e.cache;
}

Variant* Interpreter::createGlobal(const std::string& name) {
    std::string lower = toLowerAscii(name);
    auto it = globals_.find(lower);
    if (it != globals_.end()) {
        it->second->isConst = false;
        return &it->second->value;
    }
    // globals_, cached GlobalRefs and running For loops keep plain pointers to this element, so
    // globalStore_ must be a container whose elements stay in place as it grows.
    GlobalVar& g = globalStore_.emplace_back();
    globals_[lower] = &g;
    generation_ = newGeneration();
    return &g.value;
}

void Interpreter::run(const Unit& unit) {
    RunScope scope(*this);
    for (const auto& proc : unit.procedures) {
        auto& slot = procedures_[proc->lower];
        // activeRuns_ already counts this run, so a value above 1 means that an outer run is under
        // way and may be executing the procedure being replaced.
        if (slot && activeRuns_ > 1) retiredProcedures_.push_back(slot);
        slot = proc;
    }
    // Cached lookups may point at replaced procedures, or may have resolved a new procedure's name
    // to something else. A text without procedures leaves the generation alone here, so its nodes
    // can stay resolved when it is run again.
    if (!unit.procedures.empty()) generation_ = newGeneration();
    // Global Dims take effect before the text runs; a name declared again keeps its value, so the
    // same declarations can be run for every record.
    for (const auto& name : unit.globalNames) {
        auto it = globals_.find(toLowerAscii(name));
        if (it == globals_.end())
            createGlobal(name);
        else if (it->second->isConst) {
            // A name that an earlier run made Const becomes an ordinary variable again, and nodes
            // that cached it as Const have to notice.
            it->second->isConst = false;
            generation_ = newGeneration();
        }
    }
    // Each text starts with error trapping off and its own Option Explicit setting; RunScope
    // brings back the modes of an outer text afterwards.
    globalFrame_.resumeNext = false;
    globalFrame_.explicitNames = unit.optionExplicit;
    execBlock(unit.body);
}

Variant Interpreter::evaluate(const Expr& expression) {
    RunScope scope(*this);
    return eval(expression);
}

// ---- statements ------------------------------------------------------------------------------

Interpreter::Flow Interpreter::execBlock(const Block& block) {
    for (const auto& s : block) {
        Flow flow;
        try {
            tick();
            flow = exec(*s);
        } catch (ScriptError& e) {
            if (e.line == 0) e.line = s->line; // the innermost statement names the line
            // callProcedure has restored frame_ by the time an error gets here from a callee. A
            // procedure without On Error Resume Next is therefore abandoned as a whole, and a
            // caller that has it sees one failed statement.
            if (!frame_->resumeNext || !e.trappable) throw;
            errState = {e.number, e.description, e.source};
            // Goes on with the following statement of this same block. When the condition of an If
            // or the header of a loop fails, that is the statement after the whole construct, not
            // its body.
            continue;
        }
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::exec(const Stmt& s) {
    // Nested blocks recurse through exec, so exhaustion is turned into a script error here while
    // there is still stack left to raise it.
    if (nativeStackNearlyFull()) raise(err::OutOfStack);
    switch (s.kind) {
    case StmtKind::Assign: {
        Variant v = eval(*s.value);
        // Without Set an object gives way to the value of its default member, so `x = Err` stores
        // a number; Set below keeps the reference itself.
        if (v.isObject()) v = defaultValue(v);
        assign(*s.target, std::move(v));
        return Flow::Normal;
    }
    case StmtKind::Set: {
        Variant v = eval(*s.value);
        if (!v.isObject()) raise(err::ObjectRequired);
        assign(*s.target, std::move(v));
        return Flow::Normal;
    }
    case StmtKind::Call:
        execCall(*s.target);
        return Flow::Normal;
    case StmtKind::Dim:
        execDim(s);
        return Flow::Normal;
    case StmtKind::ReDim:
        execReDim(s);
        return Flow::Normal;
    case StmtKind::Erase:
        execErase(s);
        return Flow::Normal;
    case StmtKind::Const:
        execConst(s);
        return Flow::Normal;
    case StmtKind::If:
        // Conditions are evaluated in order up to the first true one, so later ones have no
        // effects. Each carries its own line, which lets an error in an ElseIf name that line
        // rather than the If's.
        for (std::size_t k = 0; k < s.conditions.size(); ++k)
            if (conditionAt(*s.conditions[k], s.conditionLines[k])) return execBlock(s.branches[k]);
        return s.hasElse ? execBlock(s.elseBlock) : Flow::Normal;
    case StmtKind::Select: {
        // The subject is evaluated once, whereas case values are evaluated one at a time until one
        // matches; those after the match do not run.
        Variant subject = evalValue(*s.value);
        bool subjectLiteral = s.value->isLiteral();
        char sep = DecimalSeparator();
        for (const auto& clause : s.cases) {
            // The handler spans the clause body too, but execBlock has already stamped errors from
            // there, so clause.line goes to failures of the case values.
            try {
                for (const auto& value : clause.values)
                    if (compareValues(subject, evalValue(*value), sep, subjectLiteral, value->isLiteral()) ==
                        0)
                        return execBlock(clause.body);
            } catch (ScriptError& e) {
                if (e.line == 0) e.line = clause.line;
                throw;
            }
        }
        return s.hasElse ? execBlock(s.elseBlock) : Flow::Normal;
    }
    case StmtKind::For:
        return execFor(s);
    case StmtKind::ForEach:
        return execForEach(s);
    case StmtKind::Do:
    case StmtKind::While:
        return execDo(s);
    case StmtKind::Exit:
        // The Flow value climbs through the enclosing blocks until a matching loop consumes it.
        // For an Exit Do in a For inside a Do, execFor returns ExitDo unchanged and execDo ends on
        // it.
        switch (s.exitKind) {
        case ExitKind::Do:
            return Flow::ExitDo;
        case ExitKind::For:
            return Flow::ExitFor;
        default:
            return Flow::ExitProc;
        }
    case StmtKind::OnErrorResumeNext:
        // The mode belongs to the frame, so setting it in a procedure has no effect on the caller
        // and ends with the call.
        frame_->resumeNext = true;
        errState = {};
        return Flow::Normal;
    case StmtKind::OnErrorGoto0:
        frame_->resumeNext = false;
        errState = {};
        return Flow::Normal;
    case StmtKind::Randomize: {
        if (s.value) {
            Variant seed = evalValue(*s.value);
            randomize(runtime, &seed, DecimalSeparator());
        } else {
            randomize(runtime, nullptr, DecimalSeparator());
        }
        return Flow::Normal;
    }
    case StmtKind::With:
        return execWith(s);
    case StmtKind::Nop:
        return Flow::Normal;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execWith(const Stmt& s) {
    Variant object = eval(*s.value);
    if (!object.isObject()) raise(err::ObjectRequired);
    if (!object.obj) raise(err::ObjectNotSet);
    // The block's `.Name`s mean the innermost running With of their frame: other frames keep their
    // own, and a text run from inside a host member pushes and pops above this one.
    std::vector<Variant>& objects = frame_->withObjects;
    // The stack holds the object itself, so assigning something else to the variable in the body
    // neither frees it nor redirects `.Name`.
    objects.push_back(std::move(object));
    // Pops on Exit and on errors as well as at the normal end, which keeps the stack paired with
    // the running With blocks.
    struct Pop {
        std::vector<Variant>& objects;
        ~Pop() { objects.pop_back(); }
    } pop{objects};
    return execBlock(s.body);
}

void Interpreter::execCall(const Expr& target) {
    if (target.kind == ExprKind::Name) {
        // A local variable cannot be called. Inside a function its bare name stands for the
        // result, but with arguments it goes on to resolve and becomes a recursive call.
        if (target.localSlot >= 0 || (target.returnSlot && !target.hasArgs)) raise(err::TypeMismatch);
        const GlobalRef& g = resolve(target);
        switch (g.kind) {
        case GlobalRef::Proc:
            callProcedure(*g.proc, target.args);
            return;
        case GlobalRef::Member:
            invokeMember(*g.object, g.member, target.args);
            return;
        case GlobalRef::Builtin:
            callBuiltin(*g.builtin, target.args);
            return;
        case GlobalRef::Object:
            if (g.object->defaultMember() < 0) raise(err::NoSuchMember);
            invokeMember(*g.object, g.object->defaultMember(), target.args);
            return;
        case GlobalRef::Unknown:
            // An undeclared name fails in either mode, and Option Explicit just selects the error:
            // without it the name would be an Empty variable, which cannot be called.
            if (frame_->explicitNames) raise(err::VariableUndefined);
            raise(err::TypeMismatch);
        default:
            raise(err::TypeMismatch);
        }
    }
    // Other targets, such as `obj.Method`, are evaluated for their effect and the result is
    // dropped.
    eval(target);
}

std::vector<std::int32_t> Interpreter::indexes(const std::vector<ExprPtr>& args) {
    std::vector<std::int32_t> idx;
    idx.reserve(args.size());
    for (const auto& a : args) {
        if (a->kind == ExprKind::Missing) raise(err::SubscriptOutOfRange);
        // toLong rounds half to even, so a(2.5) means element 2 and a(3.5) element 4.
        idx.push_back(toLong(evalValue(*a), DecimalSeparator()));
    }
    return idx;
}

namespace {

std::shared_ptr<ArrayData> makeArray(const std::vector<std::int32_t>& upperBounds, bool fixed) {
    auto data = std::make_shared<ArrayData>();
    data->fixed = fixed;
    std::size_t total = 1;
    for (std::int32_t ub : upperBounds) {
        // An upper bound of -1 is allowed and gives a dimension of zero elements; -2 is refused.
        if (ub < -1) raise(err::SubscriptOutOfRange);
        // The sum is formed in 64 bits because 2147483647 + 1 does not fit std::int32_t. This test
        // has to come before the plain ub + 1 below.
        if (static_cast<std::int64_t>(ub) + 1 > static_cast<std::int64_t>(kMaxArrayElements))
            raise(err::OutOfMemory);
        data->counts.push_back(ub + 1);
        // Bounds 2 and 3 give counts 3 and 4, and total goes from 1 to 3 to 12. Testing it after
        // each factor keeps both operands of the next multiplication within kMaxArrayElements.
        total *= static_cast<std::size_t>(ub + 1);
        if (total > kMaxArrayElements) raise(err::OutOfMemory);
    }
    reserveArray(total);
    // Made a slice at a time, with the stop check between slices (a small array is one slice).
    data->items.reserve(total);
    while (data->items.size() < total) {
        if (!data->items.empty()) workSlice();
        data->items.resize(std::min(total, data->items.size() + kWorkSliceElements));
    }
    return data;
}

// Frees the elements of an array value that nothing else holds a slice at a time, with the stop
// check between slices (the rest goes with the value).
void releaseInSlices(Variant& value) {
    // A use count of 1 shows that this value is the last holder. If a For Each is still walking
    // the same ArrayData, shrinking it here would take away its elements.
    if (!value.isArray() || !value.arr || value.arr.use_count() != 1) return;
    std::vector<Variant>& items = value.arr->items;
    while (items.size() > kWorkSliceElements) {
        items.resize(items.size() - kWorkSliceElements);
        workSlice();
    }
}

} // namespace

void Interpreter::execDim(const Stmt& s) {
    for (const auto& item : s.items) {
        if (!item.isArray) {
            // A scalar at global scope exists from the start of the text; in a procedure its slot
            // starts out Empty. Nothing to do here.
            if (frame_ == &globalFrame_) storageForWrite(*item.target, true);
            continue;
        }
        Variant* p = storageForWrite(*item.target, true);
        if (!p) raise(err::IllegalAssignment);
        std::vector<std::int32_t> bounds;
        for (const auto& b : item.bounds)
            bounds.push_back(toLong(b->value, DecimalSeparator()));
        // `Dim a()` makes an array without dimensions, while `Dim a(5)` makes six elements marked
        // fixed, which execReDim refuses to resize.
        if (bounds.empty())
            *p = Variant::array(std::make_shared<ArrayData>());
        else
            *p = Variant::array(makeArray(bounds, true));
    }
}

void Interpreter::execReDim(const Stmt& s) {
    for (const auto& item : s.items) {
        Variant* p = storageForWrite(*item.target, true);
        if (!p) raise(err::IllegalAssignment);
        std::vector<std::int32_t> bounds = indexes(item.bounds);
        if (p->isArray() && p->arr->fixed) raise(err::ArrayFixed);
        // Built before the variable is touched, so a bad bound or a refused size leaves the old
        // array as it was.
        auto fresh = makeArray(bounds, false);
        if (s.preserve && p->isArray() && p->arr->dims() > 0) {
            const ArrayData& old = *p->arr;
            if (old.dims() != fresh->dims()) raise(err::SubscriptOutOfRange);
            // The flat copy below relies on the last dimension varying slowest, so just that one
            // may change. Going from counts 3, 4 to 3, 6 keeps the first 12 elements at their
            // offsets and leaves 6 new ones Empty.
            for (std::size_t k = 0; k + 1 < old.dims(); ++k)
                if (old.counts[k] != fresh->counts[k]) raise(err::SubscriptOutOfRange);
            std::size_t keep = std::min(old.items.size(), fresh->items.size());
            for (std::size_t k = 0; k < keep; ++k) {
                fresh->items[k] = std::move(p->arr->items[k]);
                if ((k + 1) % kWorkSliceElements == 0) workSlice();
            }
        }
        // The variable holds the new array before the old one is freed, whether or not the run is
        // stopped meanwhile.
        Variant old = std::exchange(*p, Variant::array(std::move(fresh)));
        releaseInSlices(old);
    }
}

void Interpreter::execErase(const Stmt& s) {
    for (const auto& item : s.items) {
        Variant* p = storageForWrite(*item.target, false);
        if (!p || !p->isArray()) raise(err::TypeMismatch);
        // A fixed array keeps its bounds and has its elements set to Empty. Another array loses
        // its dimensions too and needs a ReDim before its elements can be used again.
        if (p->arr->fixed) {
            for (auto& v : p->arr->items)
                v = Variant();
        } else {
            p->arr->counts.clear();
            p->arr->items.clear();
        }
    }
}

void Interpreter::execConst(const Stmt& s) {
    for (const auto& item : s.items) {
        Variant value = eval(*item.value);
        const Expr& t = *item.target;
        // Written straight to the slot, because storageForWrite refuses names marked constSlot:
        // right for later assignments, but not for the one that defines the constant.
        if (t.localSlot >= 0) {
            *frame_->refs[static_cast<std::size_t>(t.localSlot)] = std::move(value);
            continue;
        }
        std::string lower = toLowerAscii(t.name);
        auto it = globals_.find(lower);
        GlobalVar* g;
        if (it == globals_.end()) {
            g = &globalStore_.emplace_back();
            globals_[lower] = g;
        } else {
            g = it->second;
        }
        g->value = std::move(value);
        g->isConst = true;
        // Nodes that resolved the name as Unknown or Var must look it up again, or they would
        // still allow writes to it.
        generation_ = newGeneration();
    }
}

Interpreter::Flow Interpreter::execFor(const Stmt& s) {
    Variant* var = storageForWrite(*s.target, false);
    if (!var) raise(err::IllegalAssignment);
    char sep = DecimalSeparator();
    // Strings and Empty become Doubles, so `For i = "1" To 3` counts in Doubles. Null and values
    // that are not numbers fail before the loop variable is changed.
    auto numeric = [&](Variant v) {
        if (v.isObject()) v = defaultValue(v);
        if (v.isNull()) raise(err::InvalidUseOfNull);
        if (v.isString() || v.isEmpty()) return Variant::dbl(toDouble(v, sep));
        if (!v.isNumeric()) raise(err::TypeMismatch);
        return v;
    };
    // All three are evaluated once, before the loop variable is written. `For i = i To i + 2` thus
    // uses the old i throughout, and the body cannot move the limit.
    Variant start = numeric(eval(*s.value));
    Variant end = numeric(eval(*s.to));
    Variant step = s.step ? numeric(eval(*s.step)) : Variant::integer(1);
    // The direction is settled here. A step of 0 counts as upward, so with start <= end such a
    // loop does not run out by itself.
    bool up = toDouble(step, sep) >= 0;
    *var = start;
    for (;;) {
        // execBlock ticks per statement, so without this call a loop with an empty body would spin
        // without a single tick.
        tick();
        // For 1 To 3 the body runs with 1, 2 and 3; the test then fails at 4, and the variable
        // keeps that 4 after the loop. A start already past the end skips the body.
        int c = compareValues(*var, end, sep, false, false);
        if (c == 2 || (up ? c > 0 : c < 0)) break;
        Flow flow = execBlock(s.body);
        if (flow == Flow::ExitFor) break;
        if (flow != Flow::Normal) return flow;
        *var = binaryOp(BinOp::Add, *var, step, sep);
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execForEach(const Stmt& s) {
    Variant collection = eval(*s.value);
    if (collection.isObject()) raise(collection.obj ? err::NotACollection : err::ObjectNotSet);
    if (!collection.isArray()) raise(err::NotACollection);
    auto data = collection.arr; // keeps the elements alive while the body runs
    Variant* var = storageForWrite(*s.target, false);
    if (!var) raise(err::IllegalAssignment);
    // The size is read again on each pass, because the body may shorten this same ArrayData, as
    // Erase does to an array that is not fixed.
    for (std::size_t k = 0; k < data->items.size(); ++k) {
        tick();
        *var = copyValue(data->items[k]);
        Flow flow = execBlock(s.body);
        if (flow == Flow::ExitFor) break;
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execDo(const Stmt& s) {
    for (;;) {
        tick();
        if (s.hasCondition && !s.testAtEnd) {
            // Until ends the loop on a true condition and While on a false one; the test at the
            // bottom follows the same rule.
            bool c = condition(*s.value);
            if (s.until ? c : !c) break;
        }
        Flow flow = execBlock(s.body);
        if (flow == Flow::ExitDo) break;
        if (flow != Flow::Normal) return flow;
        if (s.hasCondition && s.testAtEnd) {
            // A condition after Loop stands on the last line, so its errors get endLine here
            // before execBlock can put the line of the Do on them.
            bool c = conditionAt(*s.value, s.endLine);
            if (s.until ? c : !c) break;
        }
    }
    return Flow::Normal;
}

// ---- names and storage -----------------------------------------------------------------------

Variant* Interpreter::storageForWrite(const Expr& e, bool declaring) {
    // Returns where a write to a plain name goes, or null when the name stands for something other
    // than a writable variable, such as a procedure or host member. Callers then raise an error
    // or, as assign does, try a setter.
    if (e.localSlot >= 0) {
        if (e.constSlot) raise(err::IllegalAssignment);
        return frame_->refs[static_cast<std::size_t>(e.localSlot)];
    }
    // Slot 0 is the function's result, which callProcedure returns at the end.
    if (e.returnSlot) return frame_->refs[0];
    const GlobalRef& g = resolve(e);
    if (g.kind == GlobalRef::Var) return g.var;
    if (g.kind == GlobalRef::Const && declaring && frame_ == &globalFrame_) return createGlobal(e.name);
    if (g.kind != GlobalRef::Unknown) return nullptr;
    if (frame_->explicitNames && !declaring) raise(err::VariableUndefined);
    // Reached after resolve, so a global of this name, even one created since the last call, takes
    // precedence over the procedure's implicit local.
    if (e.implicitSlot >= 0) return frame_->refs[static_cast<std::size_t>(e.implicitSlot)];
    return createGlobal(e.name);
}

void Interpreter::assign(const Expr& t, Variant value) {
    // Copied before the target is looked up. For `a(0) = a` the element thus gets separate
    // elements, where sharing would make the array hold itself and stay allocated.
    if (value.isArray()) value = copyValue(value);
    if (t.kind == ExprKind::Member) {
        auto object = objectOf(*t.a);
        int id = object->findMember(t.name);
        if (id < 0) raise(err::NoSuchMember);
        assignMember(*object, id, t.args, value);
        return;
    }
    if (t.kind != ExprKind::Name) raise(err::IllegalAssignment);
    if (!t.hasArgs) {
        if (Variant* p = storageForWrite(t, false)) {
            *p = std::move(value);
            return;
        }
        // The name is no writable variable, but a member of an object added with addMembers can
        // still take the value through its setter.
        const GlobalRef& g = resolve(t);
        if (g.kind == GlobalRef::Member) {
            assignMember(*g.object, g.member, t.args, value);
            return;
        }
        raise(err::IllegalAssignment);
    }
    // An element of an array, or a member with arguments.
    Variant* holder = nullptr;
    if (t.localSlot >= 0)
        holder = frame_->refs[static_cast<std::size_t>(t.localSlot)];
    else if (t.returnSlot)
        holder = frame_->refs[0];
    else {
        const GlobalRef& g = resolve(t);
        if (g.kind == GlobalRef::Var)
            holder = g.var;
        else if (g.kind == GlobalRef::Member) {
            assignMember(*g.object, g.member, t.args, value);
            return;
        } else if (g.kind == GlobalRef::Unknown) {
            if (frame_->explicitNames) raise(err::VariableUndefined);
            // The implicit local may hold an array by now. Without such a slot no variable is
            // created here, and the test below raises TypeMismatch.
            if (t.implicitSlot >= 0) holder = frame_->refs[static_cast<std::size_t>(t.implicitSlot)];
        } else if (g.kind == GlobalRef::Const) {
            raise(err::IllegalAssignment);
        }
    }
    if (!holder || !holder->isArray()) raise(err::TypeMismatch);
    // Holding the ArrayData keeps it alive while the index expressions run, since a function
    // called from them may ReDim the variable.
    auto data = holder->arr;
    std::size_t off = data->offset(indexes(t.args));
    data->items[off] = std::move(value);
}

Variant* Interpreter::byRefTarget(const Expr& e) {
    // Null tells callProcedure that the argument cannot be aliased. `(x)` is a Paren node and so
    // is passed by value, and a constant gives null below so that the callee gets a copy.
    if (e.kind != ExprKind::Name || e.hasArgs) return nullptr;
    if (e.localSlot >= 0) return e.constSlot ? nullptr : frame_->refs[static_cast<std::size_t>(e.localSlot)];
    if (e.returnSlot) return frame_->refs[0];
    const GlobalRef& g = resolve(e);
    if (g.kind == GlobalRef::Var) return g.var;
    if (g.kind != GlobalRef::Unknown) return nullptr;
    if (frame_->explicitNames) raise(err::VariableUndefined);
    if (e.implicitSlot >= 0) return frame_->refs[static_cast<std::size_t>(e.implicitSlot)];
    // The variable has to exist before the call, so that what the callee assigns to its parameter
    // reaches the caller.
    return createGlobal(e.name);
}

// ---- expressions -----------------------------------------------------------------------------

Variant Interpreter::defaultValue(const Variant& object) {
    if (!object.obj) raise(err::ObjectNotSet);
    int id = object.obj->defaultMember();
    if (id < 0) raise(err::NoSuchMember);
    Arguments none({}, DecimalSeparator());
    return object.obj->invoke(id, none);
}

Variant Interpreter::evalValue(const Expr& e) {
    Variant v = eval(e);
    if (v.isObject()) return defaultValue(v);
    return v;
}

bool Interpreter::conditionAt(const Expr& e, int line) {
    try {
        return condition(e);
    } catch (ScriptError& error) {
        if (error.line == 0) error.line = line;
        throw;
    }
}

bool Interpreter::condition(const Expr& e) {
    Variant v = evalValue(e);
    if (v.type == VType::Boolean) return v.b;
    // Null counts as false, so `If Null Then` takes the Else branch; it has to be handled ahead of
    // toBool, which raises InvalidUseOfNull.
    if (v.isNull()) return false;
    return toBool(v, DecimalSeparator());
}

Variant Interpreter::eval(const Expr& e) {
    // Nested parentheses and operators recurse here without passing through exec or callProcedure,
    // so their checks would not notice a very deep expression.
    if (nativeStackNearlyFull()) raise(err::OutOfStack);
    switch (e.kind) {
    case ExprKind::Literal:
        return e.value;
    case ExprKind::Name: {
        // Reading a variable copies its text: a loop that copies a long text many times is charged.
        Variant v = evalName(e);
        if (v.isString()) chargeScriptMemory(v.s.size());
        return v;
    }
    case ExprKind::Member:
        return evalMember(e);
    case ExprKind::Index:
        return index(eval(*e.a), e);
    case ExprKind::WithObject:
        if (frame_->withObjects.empty()) raise(err::ObjectRequired);
        return frame_->withObjects.back();
    case ExprKind::Paren:
        return eval(*e.a);
    case ExprKind::Negate:
        return negate(evalValue(*e.a), DecimalSeparator());
    case ExprKind::Not:
        return logicalNot(evalValue(*e.a), DecimalSeparator());
    case ExprKind::Binary: {
        // Is compares references, so its operands bypass evalValue, which would replace each
        // object by its default member's value.
        if (e.op == BinOp::Is) return binaryOp(BinOp::Is, eval(*e.a), eval(*e.b), DecimalSeparator());
        // Both sides are evaluated, left first, before the operator is applied, so none of these
        // operators short-circuits.
        Variant a = evalValue(*e.a);
        Variant b = evalValue(*e.b);
        // Whether an operand was written as a literal is lost once it is evaluated, so comparisons
        // get that fact from the nodes.
        if (isComparison(e.op))
            return compareOp(e.op, a, b, DecimalSeparator(), e.a->isLiteral(), e.b->isLiteral());
        return binaryOp(e.op, a, b, DecimalSeparator());
    }
    case ExprKind::Missing:
        return Variant::missing();
    }
    return {};
}

Variant Interpreter::index(const Variant& holder, const Expr& e) {
    if (holder.isArray()) {
        // As in assign, the local pointer keeps the array alive if an index expression replaces
        // the variable behind holder.
        auto data = holder.arr;
        return data->items[data->offset(indexes(e.args))];
    }
    if (holder.isObject()) {
        if (!holder.obj) raise(err::ObjectNotSet);
        if (holder.obj->defaultMember() < 0) raise(err::NoSuchMember);
        return invokeMember(*holder.obj, holder.obj->defaultMember(), e.args);
    }
    raise(err::TypeMismatch);
}

Variant Interpreter::evalName(const Expr& e) {
    if (e.localSlot >= 0) {
        const Variant& v = *frame_->refs[static_cast<std::size_t>(e.localSlot)];
        return e.hasArgs ? index(v, e) : v;
    }
    if (e.returnSlot && !e.hasArgs) return *frame_->refs[0];
    const GlobalRef& g = resolve(e);
    switch (g.kind) {
    case GlobalRef::Var:
    case GlobalRef::Const:
        return e.hasArgs ? index(*g.var, e) : *g.var;
    case GlobalRef::Proc:
        return callProcedure(*g.proc, e.args);
    case GlobalRef::Object: {
        // shared_from_this needs an object that a shared_ptr already owns, which addObject's
        // parameter and errObject_ ensure.
        Variant object = Variant::object(g.object->shared_from_this());
        return e.hasArgs ? index(object, e) : object;
    }
    case GlobalRef::Member:
        return invokeMember(*g.object, g.member, e.args);
    case GlobalRef::Builtin:
        return callBuiltin(*g.builtin, e.args);
    case GlobalRef::Unknown:
        break;
    }
    if (frame_->explicitNames) raise(err::VariableUndefined);
    if (e.implicitSlot >= 0) {
        const Variant& v = *frame_->refs[static_cast<std::size_t>(e.implicitSlot)];
        return e.hasArgs ? index(v, e) : v;
    }
    if (e.hasArgs) raise(err::TypeMismatch);
    // Reading an undeclared name yields Empty and creates nothing, whereas a write through
    // storageForWrite may create a global.
    return {};
}

std::shared_ptr<HostObject> Interpreter::objectOf(const Expr& e) {
    Variant v = eval(e);
    if (!v.isObject()) raise(err::ObjectRequired);
    if (!v.obj) raise(err::ObjectNotSet);
    return v.obj;
}

Variant Interpreter::evalMember(const Expr& e) {
    // The shared pointer keeps the object alive through the call even if an argument or the member
    // itself replaces the variable that held it.
    auto object = objectOf(*e.a);
    int id = object->findMember(e.name);
    if (id < 0) raise(err::NoSuchMember);
    return invokeMember(*object, id, e.args);
}

Variant Interpreter::callProcedure(const Procedure& proc, const std::vector<ExprPtr>& args) {
    if (args.size() != proc.params.size()) raise(err::WrongArgumentCount);
    if (depth_ >= kMaxCallDepth || nativeStackNearlyFull()) raise(err::OutOfStack);
    Frame f;
    f.proc = &proc;
    f.explicitNames = proc.optionExplicit;
    // Slot 0 is the result, parameter k has slot k + 1, and other local names use the rest. The
    // vector must not be resized afterwards, because refs points into it.
    f.slots.resize(static_cast<std::size_t>(proc.slotCount));
    f.refs.resize(f.slots.size());
    for (std::size_t k = 0; k < f.slots.size(); ++k)
        f.refs[k] = &f.slots[k];

    // A ByRef array element is copied in and written back after the call (the array may be
    // re-dimensioned by the callee, so no pointer into it is kept).
    struct Writeback {
        Variant* holder;
        std::vector<std::int32_t> index;
        std::size_t slot;
    };
    std::vector<Writeback> writebacks;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const Expr& a = *args[k];
        std::size_t slot = k + 1;
        if (a.kind == ExprKind::Missing) raise(err::WrongArgumentCount);
        if (proc.byRef[k]) {
            if (Variant* target = byRefTarget(a)) {
                // The callee reads and writes through refs, so this makes the parameter an alias
                // of the caller's variable; its own slot stays unused.
                f.refs[slot] = target;
                continue;
            }
            // Inside a function, its own name with arguments is a recursive call rather than an
            // array element, so it is evaluated below and passed by value.
            if (a.kind == ExprKind::Name && a.hasArgs && !a.returnSlot) {
                Variant* holder = nullptr;
                if (a.localSlot >= 0)
                    holder = frame_->refs[static_cast<std::size_t>(a.localSlot)];
                else if (const GlobalRef& g = resolve(a); g.kind == GlobalRef::Var)
                    holder = g.var;
                if (holder && holder->isArray()) {
                    // Evaluated once and kept: for `f a(i)` the result goes back to the same
                    // element even if the callee changes i.
                    std::vector<std::int32_t> idx = indexes(a.args);
                    f.slots[slot] = holder->arr->items[holder->arr->offset(idx)];
                    writebacks.push_back({holder, std::move(idx), slot});
                    continue;
                }
            }
        }
        // The copy keeps changes that the callee makes to an array parameter away from the
        // caller's array.
        f.slots[slot] = copyValue(eval(a));
    }

    // The frame is switched after the arguments have been evaluated, because their names refer to
    // the caller's slots.
    Frame* caller = frame_;
    frame_ = &f;
    ++depth_;
    try {
        execBlock(proc.body);
    } catch (...) {
        // The caller's execBlock reads frame_->resumeNext in its handler, so the caller's frame
        // has to be back before the exception gets there. The write-backs below are skipped in
        // this case.
        frame_ = caller;
        --depth_;
        throw;
    }
    frame_ = caller;
    --depth_;
    // Goes in argument order, so an element passed to two ByRef parameters ends with the value of
    // the later one.
    for (auto& w : writebacks) {
        if (!w.holder->isArray()) continue;
        const ArrayData& data = *w.holder->arr;
        // The callee may have erased or resized the array. If index 5 was passed and the array now
        // has 4 elements, 5 < 4 fails and the value is dropped without an error.
        if (data.dims() != w.index.size()) continue;
        bool inside = true;
        for (std::size_t d = 0; d < data.dims(); ++d)
            inside = inside && w.index[d] >= 0 && w.index[d] < data.counts[d];
        if (inside) w.holder->arr->items[data.offset(w.index)] = std::move(f.slots[w.slot]);
    }
    // A function that did not assign to its name returns slot 0 as it started, Empty.
    return proc.isFunction ? std::move(f.slots[0]) : Variant();
}

Variant Interpreter::callBuiltin(const Builtin& builtin, const std::vector<ExprPtr>& args) {
    // An entry without a function is a named constant. Empty parentheses after it are accepted,
    // but arguments are not.
    if (!builtin.function) {
        if (!args.empty()) raise(err::TypeMismatch);
        return builtin.constant;
    }
    // An argument left out in the middle counts as well, since it has an entry in args and is
    // passed on as a missing Variant.
    int n = static_cast<int>(args.size());
    if (n < builtin.minArgs || n > builtin.maxArgs) raise(err::WrongArgumentCount);
    ArgBuffer values(args.size());
    // Uses eval rather than evalValue, so objects and arrays reach the function as they are.
    for (std::size_t k = 0; k < args.size(); ++k)
        values[k] = eval(*args[k]);
    Arguments a(values.span(), DecimalSeparator());
    return builtin.function(runtime, a);
}

Variant Interpreter::invokeMember(HostObject& object, int member, const std::vector<ExprPtr>& args) {
    ArgBuffer values(args.size());
    for (std::size_t k = 0; k < args.size(); ++k) {
        values[k] = eval(*args[k]);
        // Arrays are refused for host members, although built-ins accept them; objects are passed
        // through unchanged.
        if (values[k].isArray()) raise(err::TypeMismatch);
    }
    Arguments a(values.span(), DecimalSeparator());
    // ScriptError derives from std::exception and must be caught first, or the last handler would
    // turn it into InternalError. The other handlers translate C++ exceptions into script errors,
    // because execBlock can trap no other type.
    try {
        return object.invoke(member, a);
    } catch (const ScriptError&) {
        throw;
    } catch (const std::out_of_range&) {
        raise(err::SubscriptOutOfRange);
    } catch (const std::overflow_error&) {
        raise(err::Overflow);
    } catch (const std::bad_alloc&) {
        raise(err::OutOfMemory);
    } catch (const std::exception&) {
        raise(err::InternalError);
    }
}

void Interpreter::assignMember(HostObject& object, int member, const std::vector<ExprPtr>& args,
                               const Variant& value) {
    ArgBuffer values(args.size());
    // Uses evalValue, so an object given as an index is replaced by its default member's value,
    // while invokeMember passes it as an object.
    for (std::size_t k = 0; k < args.size(); ++k)
        values[k] = evalValue(*args[k]);
    Arguments a(values.span(), DecimalSeparator());
    // As in invokeMember, the setter's own ScriptError passes unchanged and other standard
    // exceptions become script errors that execBlock can handle.
    try {
        object.assign(member, a, value);
    } catch (const ScriptError&) {
        throw;
    } catch (const std::out_of_range&) {
        raise(err::SubscriptOutOfRange);
    } catch (const std::exception&) {
        raise(err::InternalError);
    }
}

} // namespace platform::vbscript
