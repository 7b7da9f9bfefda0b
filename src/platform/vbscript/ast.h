#pragma once
// The compiled form of a script text: a tree of statements and expressions. Names inside
// procedures are bound to local slots when the text is compiled; other names are looked up at run
// time and the result is cached on the node until the set of global names changes.
#include "platform/vbscript/operators.h"
#include "platform/vbscript/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::vbscript {

struct Procedure;
struct Builtin;

// What a global name stands for; cached on the expression node for one generation of the global
// name table.
struct GlobalRef {
    enum Kind { Unknown, Var, Const, Proc, Object, Member, Builtin } kind = Unknown;
    Variant* var = nullptr;       // Var, Const
    Procedure* proc = nullptr;    // Proc
    HostObject* object = nullptr; // Object, Member
    int member = -1;              // Member
    const struct Builtin* builtin = nullptr;
};

// Index: the result of a call or of an index (`a`) indexed again with `args` (`Split(s)(1)`).
// WithObject: the object of the innermost enclosing With block; a `.Name` inside With is a Member
// of it.
enum class ExprKind { Literal, Name, Member, Index, WithObject, Paren, Negate, Not, Binary, Missing };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    ExprKind kind = ExprKind::Literal;
    int line = 1;
    Variant value;     // Literal
    std::string name;  // Name, Member: as written
    std::string lower; // lower case
    BinOp op = BinOp::Add;
    ExprPtr a, b; // operands; Member: a is the object
    std::vector<ExprPtr> args;
    bool hasArgs = false; // written with an argument list
    int height = 1;       // of the operand tree below, bounded by the compiler

    // Procedure scope binding (set by the compiler).
    int localSlot = -1; // declared local, parameter or Const
    bool constSlot = false;
    bool returnSlot = false; // the function's own name: its result
    int implicitSlot = -1;   // an undeclared name in a procedure: its local unless a global exists

    mutable std::uint64_t cacheGeneration = 0;
    mutable GlobalRef cache;

    bool isLiteral() const {
        return kind == ExprKind::Literal || (kind == ExprKind::Negate && a && a->kind == ExprKind::Literal);
    }
};

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

enum class StmtKind {
    Assign,
    Set,
    Call,
    Dim,
    ReDim,
    Erase,
    Const,
    If,
    Select,
    For,
    ForEach,
    Do,
    While,
    Exit,
    OnErrorResumeNext,
    OnErrorGoto0,
    Randomize,
    With,
    Nop,
};

enum class ExitKind { Do, For, Sub, Function };

struct DimItem {
    ExprPtr target;              // a Name expression
    std::vector<ExprPtr> bounds; // upper bounds; empty with `isArray` for `Dim a()`
    bool isArray = false;
    ExprPtr value; // Const
};

struct CaseClause {
    int line = 1; // of its "Case"
    std::vector<ExprPtr> values;
    Block body;
};

struct Stmt {
    StmtKind kind = StmtKind::Nop;
    int line = 1;
    ExprPtr target; // Assign, Set, Call, For, ForEach variable
    ExprPtr value;  // Assign, Set, For start, ForEach collection, Select subject, Do/While condition,
                    // With object
    ExprPtr to, step;
    std::vector<DimItem> items; // Dim, ReDim, Erase, Const
    bool preserve = false;
    std::vector<ExprPtr> conditions; // If: one per branch
    std::vector<int> conditionLines; // If: the line of each "If" / "ElseIf"
    int endLine = 1;                 // Do: the line of "Loop"
    std::vector<Block> branches;     // If: one per condition
    std::vector<CaseClause> cases;   // Select
    Block elseBlock;
    bool hasElse = false;
    Block body;
    bool until = false;     // Do ... Until
    bool testAtEnd = false; // Do ... Loop While/Until
    bool hasCondition = false;
    ExitKind exitKind = ExitKind::Do;
};

struct Procedure {
    std::string name, lower;
    bool isFunction = false;
    int line = 1;
    std::vector<std::string> params;
    std::vector<bool> byRef;
    // Slot 0 holds the function's result, slots 1..params its parameters, then locals and the
    // undeclared names of the body.
    int slotCount = 1;
    bool optionExplicit = false;
    Block body;
};

// One compiled text.
struct Unit {
    Block body;
    std::vector<std::shared_ptr<Procedure>> procedures;
    std::vector<std::string> globalNames; // names declared by Dim/ReDim at global scope, as written
    bool optionExplicit = false;
};

} // namespace platform::vbscript
