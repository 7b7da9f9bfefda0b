/*
 * Turns the tokens of a script into a tree by recursive descent. Statement methods consume their
 * keywords and nested blocks, and expression methods form a ladder with one level per operator
 * precedence, each calling the next tighter one. All share one token position, which moves forward
 * except where a call's argument list has to be read a second time. While a procedure is parsed,
 * its name nodes are collected, and once the body is complete they are bound to slots. The first
 * error throws a ScriptError and ends the parse; there is no recovery.
 */
#include "platform/vbscript/parser.h"

#include "platform/vbscript/errors.h"
#include "platform/vbscript/lexer.h"

#include <unordered_map>
#include <unordered_set>

namespace platform::vbscript {

// The word must already be in lower case, as the lookup is exact. Words that are keywords just in
// certain places, such as step, error, explicit, erase and randomize, are left out and so remain
// usable as names.
bool isReservedWord(std::string_view lower) {
    static const std::unordered_set<std::string_view> words = {
        "and",        "as",     "boolean",  "byref",    "byte",       "byval",    "call",    "case",
        "class",      "const",  "currency", "debug",    "dim",        "do",       "double",  "each",
        "else",       "elseif", "empty",    "end",      "endif",      "enum",     "eqv",     "event",
        "exit",       "false",  "for",      "function", "get",        "goto",     "if",      "imp",
        "implements", "in",     "integer",  "is",       "let",        "like",     "long",    "loop",
        "lset",       "me",     "mod",      "new",      "next",       "not",      "nothing", "null",
        "on",         "option", "optional", "or",       "paramarray", "preserve", "private", "public",
        "raiseevent", "redim",  "rem",      "resume",   "rset",       "select",   "set",     "shared",
        "single",     "static", "stop",     "sub",      "then",       "to",       "true",    "type",
        "typeof",     "until",  "variant",  "wend",     "while",      "with",     "xor"};
    return words.count(lower) != 0;
}

// Accepts ASCII letters, digits and underscores, starting with a letter, up to 255 characters: x_1
// passes, _x and 1x do not. The reserved word test lowers the name first, so End fails as well as
// end.
bool isPlainIdentifier(std::string_view name) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || name.size() > 255 || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !digit(c) && c != '_') return false;
    return !isReservedWord(toLowerAscii(name));
}

namespace {

// Limits that keep a hostile or generated text from exhausting the stack, both here and when the
// tree is run: nested blocks and parentheses, and the height of an operator chain.
constexpr int kMaxNesting = 200;
// A chain such as a + b + c is built in a loop, so the nesting count does not see it, yet each
// operator makes the tree one level taller. This second limit bounds that height for code that
// later walks the tree recursively.
constexpr int kMaxExprHeight = 1000;

// One instance parses one token list, which must hold at least one token and finish with End: peek
// falls back to the last token, and the loops rely on meeting End there.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    std::shared_ptr<Unit> parseUnit() {
        unit_ = std::make_shared<Unit>();
        // This stop test never fires, so the block runs to the end of the text. A stray End or
        // Next at this level reaches parseStatement and fails there.
        unit_->body = parseBlock([](const Token&) { return false; });
        if (peek().kind != Tok::End) fail(err::ExpectedStatement);
        return unit_;
    }

    // Accepts blank lines around the expression but nothing else. Neither unit_ nor scope_ is set
    // on this path, so the methods reachable from parseExpression must not use unit_ and must test
    // scope_.
    ExprPtr parseLoneExpression() {
        while (peek().kind == Tok::Newline)
            ++pos_;
        if (peek().kind == Tok::End) fail(err::ExpectedExpression);
        ExprPtr e = parseExpression();
        while (peek().kind == Tok::Newline)
            ++pos_;
        if (peek().kind != Tok::End) fail(err::ExpectedEndOfStatement);
        return e;
    }

private:
    // What is known about the procedure being parsed. Keys are lower-case names, since VBScript
    // ignores case, and declared maps each to its slot.
    struct Scope {
        Procedure* proc = nullptr;
        std::unordered_map<std::string, int> declared;
        std::unordered_set<std::string> consts;
        // Plain pointers to nodes owned by the tree. They must stay alive until bindNames has run,
        // so code that throws nodes away has to shorten this list too.
        std::vector<Expr*> names;
    };

    std::vector<Token> t_;
    std::size_t pos_ = 0;
    std::shared_ptr<Unit> unit_;
    // Null at global level; inside a procedure it points to a local variable of parseProcedure.
    Scope* scope_ = nullptr;
    std::unordered_set<std::string> globalDeclared_;
    // The Do, For and With counts tell whether Exit and a leading dot are allowed at the current
    // place. The block and expression counts bound the recursion through kMaxNesting.
    int doDepth_ = 0, forDepth_ = 0, blockDepth_ = 0, exprDepth_ = 0, withDepth_ = 0;
    bool inlineIf_ = false; // inside a single-line If: "Else" ends a statement

    // Looking past the end yields the last token, so callers can look ahead without a range check.
    const Token& peek(std::size_t k = 0) const {
        std::size_t p = pos_ + k;
        return p < t_.size() ? t_[p] : t_.back();
    }
    // Stops at the last token instead of running past it. The returned reference stays valid after
    // the position moves, because the token list is not changed once the parser is built.
    const Token& next() {
        const Token& tok = peek();
        if (pos_ < t_.size() - 1) ++pos_;
        return tok;
    }
    int line() const { return peek().line; }
    bool isWord(const Token& tok, std::string_view w) const {
        return tok.kind == Tok::Ident && tok.lower == w;
    }
    bool atWord(std::string_view w, std::size_t k = 0) const { return isWord(peek(k), w); }
    bool acceptWord(std::string_view w) {
        if (!atWord(w)) return false;
        ++pos_;
        return true;
    }
    bool accept(Tok kind) {
        if (peek().kind != kind) return false;
        ++pos_;
        return true;
    }

    [[noreturn]] void fail(int number) const { fail(number, line()); }
    // Takes the line explicitly for errors that belong to the start of a statement, when the
    // position may already be further on. The compile flag marks the error as one found before
    // anything ran.
    [[noreturn]] static void fail(int number, int atLine) {
        ScriptError e(number);
        e.compile = true;
        e.line = atLine;
        e.source = "Microsoft VBScript compilation error";
        throw e;
    }

    void expectWord(std::string_view w, int number) {
        if (!acceptWord(w)) fail(number);
    }

    // In "If a Then b Else c" the word Else has to end the call of b; otherwise it would be read
    // as the first argument of b and fail.
    bool atEndOfStatement() const {
        Tok k = peek().kind;
        return k == Tok::Newline || k == Tok::Colon || k == Tok::End || (inlineIf_ && atWord("else"));
    }
    // Only checks and leaves the separator in place; parseBlock skips it before the next
    // statement.
    void expectEndOfStatement() {
        if (!atEndOfStatement()) fail(err::ExpectedEndOfStatement);
    }

    std::string expectIdentifier() {
        const Token& tok = peek();
        if (tok.kind != Tok::Ident || isReservedWord(tok.lower)) fail(err::ExpectedIdentifier);
        ++pos_;
        return tok.text;
    }

    // ---- names -------------------------------------------------------------------------------

    ExprPtr makeName(const std::string& text, int atLine) {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Name;
        e->line = atLine;
        e->name = text;
        e->lower = toLowerAscii(text);
        // Registers the node so that bindNames can give it a slot later. The pointer survives
        // moves of the ExprPtr, as the node itself stays where it is on the heap.
        if (scope_) scope_->names.push_back(e.get());
        return e;
    }

    // `object.Name` with the position at Name.
    ExprPtr makeMember(ExprPtr object, int atLine) {
        // The reserved word test is left out on purpose of the grammar: after a dot, words such as
        // End or Type are ordinary member names. Members are not registered in the scope either,
        // since they belong to their object.
        if (peek().kind != Tok::Ident) fail(err::ExpectedIdentifier);
        auto m = std::make_unique<Expr>();
        m->kind = ExprKind::Member;
        m->line = atLine;
        m->name = peek().text;
        m->lower = peek().lower;
        ++pos_;
        m->height = 1 + object->height;
        if (m->height > kMaxExprHeight) fail(err::OutOfStack, atLine);
        m->a = std::move(object);
        return m;
    }

    // `.Name` inside a With block, with the position at ".".
    ExprPtr makeWithMember(int atLine) {
        // A leading dot needs an enclosing With to refer to. The node made below stands for that
        // object, so the member looks like any other to later code.
        if (withDepth_ == 0) fail(err::SyntaxError);
        ++pos_;
        auto object = std::make_unique<Expr>();
        object->kind = ExprKind::WithObject;
        object->line = atLine;
        return makeMember(std::move(object), atLine);
    }

    // A value indexed again: `base(args)`, with the position at "(".
    ExprPtr makeIndex(ExprPtr base, int atLine) {
        auto x = std::make_unique<Expr>();
        x->kind = ExprKind::Index;
        x->line = atLine;
        // The height follows the base, not the arguments. Nesting inside arguments is bounded by
        // the depth count in parseExpression.
        x->height = 1 + base->height;
        if (x->height > kMaxExprHeight) fail(err::OutOfStack, atLine);
        x->a = std::move(base);
        ++pos_;
        parseArgs(*x, Tok::RParen);
        return x;
    }

    void declareLocal(const std::string& text, bool isConst, int atLine) {
        std::string lower = toLowerAscii(text);
        if (scope_) {
            // The procedure's own name is refused as a local, because bindNames treats that name
            // as the return value.
            if (scope_->declared.count(lower) || lower == scope_->proc->lower)
                fail(err::NameRedefined, atLine);
            // Each local takes the next free slot of the procedure, after those of its parameters.
            scope_->declared[lower] = scope_->proc->slotCount++;
            if (isConst) scope_->consts.insert(lower);
        } else {
            // At global level there are no slots. The set catches duplicates, and variables, but
            // not constants, are listed in the unit under their original spelling.
            if (!globalDeclared_.insert(lower).second) fail(err::NameRedefined, atLine);
            if (!isConst) unit_->globalNames.push_back(text);
        }
    }

    // Binds every name of a finished procedure body to its slot.
    void bindNames(Scope& scope) {
        // Runs after the whole body is parsed, so a name used above its Dim still finds the
        // declaration. The order of the tests matters: a declared name wins, then the procedure's
        // own name, and what is left gets an implicit slot.
        std::unordered_map<std::string, int> implicit;
        for (Expr* e : scope.names) {
            auto it = scope.declared.find(e->lower);
            if (it != scope.declared.end()) {
                e->localSlot = it->second;
                e->constSlot = scope.consts.count(e->lower) != 0;
            } else if (e->lower == scope.proc->lower) {
                e->returnSlot = true;
            } else {
                // All uses of one undeclared name share a slot. With slotCount at 3, the first x
                // gets 3 and raises the count to 4; the second x finds 3 in the map and leaves the
                // count alone.
                auto [slot, added] = implicit.try_emplace(e->lower, scope.proc->slotCount);
                if (added) ++scope.proc->slotCount;
                e->implicitSlot = slot->second;
            }
        }
    }

    // ---- statements --------------------------------------------------------------------------

    template <typename Stop> Block parseBlock(Stop stop) {
        // Stops in front of the closing word without consuming it, or at the end of the text. The
        // caller must therefore check for the word it expects, which is how a missing End or Next
        // is noticed.
        Block block;
        for (;;) {
            while (peek().kind == Tok::Newline || peek().kind == Tok::Colon)
                ++pos_;
            if (peek().kind == Tok::End || stop(peek())) break;
            // A null result means the statement left nothing to run at this place, as with Option
            // Explicit, Stop and procedure declarations.
            if (auto s = parseStatement()) block.push_back(std::move(s));
            expectEndOfStatement();
        }
        return block;
    }

    // Selects the error for a reserved word that cannot start a statement: a closing word without
    // its block is a SyntaxError, any other gives ExpectedStatement.
    static bool isBlockEnd(const Token& tok) {
        return tok.kind == Tok::Ident &&
               (tok.lower == "end" || tok.lower == "else" || tok.lower == "elseif" || tok.lower == "loop" ||
                tok.lower == "next" || tok.lower == "wend" || tok.lower == "case");
    }

    std::unique_ptr<Stmt> makeStmt(StmtKind kind, int atLine) {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = atLine;
        return s;
    }

    // Chooses by the first word. Most branches step over the keyword before calling the method
    // that parses the rest, but parseProcedure wants the position on Sub or Function, since it
    // reads the word to tell them apart.
    std::unique_ptr<Stmt> parseStatement() {
        const Token& tok = peek();
        int ln = tok.line;
        // Checked here because the statements of every nested block pass through this method, so
        // one test covers all kinds of block.
        if (blockDepth_ > kMaxNesting) fail(err::OutOfStack, ln);
        if (tok.kind == Tok::Dot) return parseAssignOrCall(ln); // a member of the With object
        if (tok.kind != Tok::Ident) fail(err::ExpectedStatement);
        const std::string& w = tok.lower;
        if (w == "dim") return ++pos_, parseDim(ln);
        // Both words are read and then dropped: the tree does not record whether a declaration was
        // public or private.
        if (w == "public" || w == "private") {
            ++pos_;
            if (atWord("sub") || atWord("function")) return parseProcedure();
            if (atWord("const")) return ++pos_, parseConst(ln);
            return parseDim(ln);
        }
        if (w == "sub" || w == "function") return parseProcedure();
        if (w == "const") return ++pos_, parseConst(ln);
        if (w == "redim") return ++pos_, parseReDim(ln);
        if (w == "if") return ++pos_, parseIf(ln);
        if (w == "select") return ++pos_, parseSelect(ln);
        if (w == "for") return ++pos_, parseFor(ln);
        if (w == "do") return ++pos_, parseDo(ln);
        if (w == "while") return ++pos_, parseWhile(ln);
        if (w == "with") return ++pos_, parseWith(ln);
        if (w == "exit") return ++pos_, parseExit(ln);
        if (w == "on") return ++pos_, parseOnError(ln);
        if (w == "call") {
            ++pos_;
            // With Call the parentheses are the argument list itself, so Call Foo(x) keeps x as it
            // is, while a bare Foo(x) wraps it in a Paren node in parseAssignOrCall.
            auto s = makeStmt(StmtKind::Call, ln);
            s->target = parseChain(nullptr);
            return s;
        }
        if (w == "set") {
            ++pos_;
            auto s = makeStmt(StmtKind::Set, ln);
            // The target is parsed as a chain, not as an expression, because an expression would
            // take the "=" as a comparison.
            s->target = parseChain(nullptr);
            if (!accept(Tok::Eq)) fail(err::ExpectedEquals);
            s->value = parseExpression();
            return s;
        }
        if (w == "let") ++pos_;
        if (w == "option") {
            ++pos_;
            if (!acceptWord("explicit")) fail(err::SyntaxError);
            // Also copied into each procedure as it is parsed, so the flag reaches those that come
            // after this line.
            unit_->optionExplicit = true;
            return nullptr;
        }
        if (w == "stop") return ++pos_, nullptr;
        // Randomize is no reserved word. When "=", "(" or a dot follows, it is read as an ordinary
        // name, as in an assignment to a variable called randomize.
        if (w == "randomize" &&
            (peek(1).kind != Tok::Eq && peek(1).kind != Tok::LParen && peek(1).kind != Tok::Dot)) {
            ++pos_;
            auto s = makeStmt(StmtKind::Randomize, ln);
            if (!atEndOfStatement()) s->value = parseExpression();
            return s;
        }
        // Erase is likewise a statement just when a name follows directly; otherwise it falls
        // through and is treated as a name itself.
        if (w == "erase" && peek(1).kind == Tok::Ident) {
            ++pos_;
            auto s = makeStmt(StmtKind::Erase, ln);
            do {
                DimItem item;
                item.target = makeName(expectIdentifier(), ln);
                s->items.push_back(std::move(item));
            } while (accept(Tok::Comma));
            return s;
        }
        if (isReservedWord(w)) fail(isBlockEnd(tok) ? err::SyntaxError : err::ExpectedStatement);
        return parseAssignOrCall(ln);
    }

    // In "Dim a(3, 4), b()" the item a is an array with two bounds and b is an array with none. A
    // name without parentheses is no array.
    std::unique_ptr<Stmt> parseDim(int ln) {
        auto s = makeStmt(StmtKind::Dim, ln);
        do {
            DimItem item;
            std::string name = expectIdentifier();
            declareLocal(name, false, ln);
            item.target = makeName(name, ln);
            if (accept(Tok::LParen)) {
                item.isArray = true;
                if (!accept(Tok::RParen)) {
                    do {
                        // Bounds in Dim must be number tokens, so even a constant's name is
                        // refused; ReDim is the form that takes expressions.
                        if (peek().kind != Tok::Number) fail(err::ExpectedInteger);
                        auto bound = std::make_unique<Expr>();
                        bound->value = next().value;
                        item.bounds.push_back(std::move(bound));
                    } while (accept(Tok::Comma));
                    if (!accept(Tok::RParen)) fail(err::ExpectedRParen);
                }
            }
            s->items.push_back(std::move(item));
        } while (accept(Tok::Comma));
        return s;
    }

    std::unique_ptr<Stmt> parseReDim(int ln) {
        auto s = makeStmt(StmtKind::ReDim, ln);
        s->preserve = acceptWord("preserve");
        do {
            DimItem item;
            std::string name = expectIdentifier();
            item.target = makeName(name, ln);
            // At global level ReDim may itself introduce the name, and unlike Dim it accepts one
            // that is already known. Inside a procedure nothing is declared here: bindNames finds
            // the Dim or hands out an implicit slot.
            if (!scope_ && globalDeclared_.insert(toLowerAscii(name)).second)
                unit_->globalNames.push_back(name);
            if (!accept(Tok::LParen)) fail(err::ExpectedLParen);
            item.isArray = true;
            do
                item.bounds.push_back(parseExpression());
            while (accept(Tok::Comma));
            if (!accept(Tok::RParen)) fail(err::ExpectedRParen);
            s->items.push_back(std::move(item));
        } while (accept(Tok::Comma));
        return s;
    }

    std::unique_ptr<Stmt> parseConst(int ln) {
        auto s = makeStmt(StmtKind::Const, ln);
        do {
            DimItem item;
            std::string name = expectIdentifier();
            declareLocal(name, true, ln);
            item.target = makeName(name, ln);
            if (!accept(Tok::Eq)) fail(err::ExpectedEquals);
            // Signs before the literal are folded into one flag: "- + - 5" has two minus signs and
            // gives 5, while "- 5" is wrapped in a Negate node below. A plus leaves no trace.
            bool negative = false;
            while (peek().kind == Tok::Minus || peek().kind == Tok::Plus)
                if (next().kind == Tok::Minus) negative = !negative;
            auto value = std::make_unique<Expr>();
            const Token& lit = peek();
            // The value has to be a literal, so other names, including earlier constants, and
            // operators are refused here.
            if (lit.kind == Tok::Number || lit.kind == Tok::String || lit.kind == Tok::Date) {
                value->value = lit.value;
            } else if (lit.kind == Tok::Ident && (lit.lower == "true" || lit.lower == "false")) {
                value->value = Variant::boolean(lit.lower == "true");
            } else if (lit.kind == Tok::Ident &&
                       (lit.lower == "empty" || lit.lower == "null" || lit.lower == "nothing")) {
                value->value = lit.lower == "empty"  ? Variant()
                               : lit.lower == "null" ? Variant::null()
                                                     : Variant::nothing();
            } else {
                fail(err::ExpectedLiteral);
            }
            ++pos_;
            if (negative) {
                auto neg = std::make_unique<Expr>();
                neg->kind = ExprKind::Negate;
                neg->line = ln;
                neg->a = std::move(value);
                value = std::move(neg);
            }
            item.value = std::move(value);
            s->items.push_back(std::move(item));
        } while (accept(Tok::Comma));
        return s;
    }

    // Adds the procedure to the unit and returns null, because a declaration is not a step of the
    // surrounding code. The parameters are handled before scope_ is set, and the binding of names
    // comes last.
    std::unique_ptr<Stmt> parseProcedure() {
        int ln = line();
        bool isFunction = next().lower == "function";
        // Procedures may not stand inside another procedure or inside any block, not even in a
        // single-line If, as that raises blockDepth_ too.
        if (scope_ || blockDepth_ > 0) fail(err::SyntaxError, ln);
        auto proc = std::make_shared<Procedure>();
        proc->isFunction = isFunction;
        proc->line = ln;
        proc->name = expectIdentifier();
        proc->lower = toLowerAscii(proc->name);
        proc->optionExplicit = unit_->optionExplicit;
        // Names are compared in lower case, so Foo and FOO clash.
        for (const auto& other : unit_->procedures)
            if (other->lower == proc->lower) fail(err::NameRedefined, ln);
        Scope scope;
        scope.proc = proc.get();
        if (accept(Tok::LParen)) {
            if (!accept(Tok::RParen)) {
                do {
                    bool byRef = true;
                    if (acceptWord("byval"))
                        byRef = false;
                    else if (acceptWord("byref"))
                        byRef = true;
                    std::string p = expectIdentifier();
                    // A parameter may be written as a(), but the empty parentheses are accepted
                    // and not recorded.
                    if (accept(Tok::LParen) && !accept(Tok::RParen)) fail(err::ExpectedRParen);
                    std::string lower = toLowerAscii(p);
                    if (scope.declared.count(lower)) fail(err::NameRedefined);
                    // Parameters take slots in the order of the list and before any local, since
                    // the body is parsed afterwards.
                    scope.declared[lower] = proc->slotCount++;
                    proc->params.push_back(p);
                    // Kept in step with params: entry i tells whether parameter i is passed by
                    // reference, which is the default.
                    proc->byRef.push_back(byRef);
                } while (accept(Tok::Comma));
                if (!accept(Tok::RParen)) fail(err::ExpectedRParen);
            }
        }
        expectEndOfStatement();
        scope_ = &scope;
        int savedDo = doDepth_, savedFor = forDepth_;
        // Exit Do and Exit For inside the body may refer only to loops of this body, so the counts
        // restart at 0.
        doDepth_ = forDepth_ = 0;
        proc->body = parseBlock([this](const Token& tok) { return isWord(tok, "end"); });
        doDepth_ = savedDo;
        forDepth_ = savedFor;
        expectWord("end", err::ExpectedEnd);
        expectWord(isFunction ? "function" : "sub", isFunction ? err::ExpectedFunction : err::ExpectedSub);
        // Cleared before binding, so names that follow the procedure are no longer collected for
        // it. The scope itself still lives until this method returns.
        scope_ = nullptr;
        bindNames(scope);
        unit_->procedures.push_back(std::move(proc));
        return nullptr;
    }

    std::unique_ptr<Stmt> parseIf(int ln) {
        auto s = makeStmt(StmtKind::If, ln);
        // conditions, conditionLines and branches grow together: condition i guards branch i. The
        // Else part is kept apart in elseBlock.
        s->conditionLines.push_back(ln);
        s->conditions.push_back(parseExpression());
        expectWord("then", err::ExpectedThen);
        // What follows Then decides the form. Anything on the same line makes it a single-line If,
        // which has no End If.
        if (peek().kind != Tok::Newline && peek().kind != Tok::End) {
            // Single-line form: statements separated by ":" up to the end of the line.
            s->branches.push_back(parseInline(true));
            if (acceptWord("else")) {
                s->hasElse = true;
                s->elseBlock = parseInline(false);
            }
            return s;
        }
        ++blockDepth_;
        auto stop = [this](const Token& tok) {
            return isWord(tok, "elseif") || isWord(tok, "else") || isWord(tok, "end");
        };
        s->branches.push_back(parseBlock(stop));
        for (;;) {
            if (atWord("elseif")) {
                // The line is stored for each condition, since an ElseIf can stand far below the
                // If that owns the statement.
                s->conditionLines.push_back(next().line);
                s->conditions.push_back(parseExpression());
                expectWord("then", err::ExpectedThen);
                s->branches.push_back(parseBlock(stop));
            } else if (acceptWord("else")) {
                s->hasElse = true;
                // This block stops only at End, so a second Else or an ElseIf after Else reaches
                // parseStatement and fails there.
                s->elseBlock = parseBlock([this](const Token& tok) { return isWord(tok, "end"); });
                break;
            } else {
                break;
            }
        }
        --blockDepth_;
        expectWord("end", err::ExpectedEnd);
        expectWord("if", err::ExpectedIf);
        return s;
    }

    Block parseInline(bool stopAtElse) {
        Block block;
        // Saved and restored because single-line Ifs nest. In "If a Then If b Then c Else d" the
        // inner If is parsed first and takes the Else, so d runs when a is true and b is false.
        bool saved = inlineIf_;
        inlineIf_ = stopAtElse;
        ++blockDepth_;
        for (;;) {
            if (stopAtElse && atWord("else")) break;
            if (auto st = parseStatement()) block.push_back(std::move(st));
            // Every statement after a colon still belongs to the branch: in "If a Then b : c" both
            // b and c depend on a.
            if (!accept(Tok::Colon)) break;
            // A colon at the very end of the line is allowed and adds no statement.
            if (peek().kind == Tok::Newline || peek().kind == Tok::End) break;
        }
        --blockDepth_;
        inlineIf_ = saved;
        // The line end is left for the enclosing block, which expects to see it after this
        // statement.
        if (peek().kind != Tok::Newline && peek().kind != Tok::End && !(stopAtElse && atWord("else")))
            fail(err::ExpectedEndOfStatement);
        return block;
    }

    std::unique_ptr<Stmt> parseSelect(int ln) {
        expectWord("case", err::ExpectedCase);
        auto s = makeStmt(StmtKind::Select, ln);
        s->value = parseExpression();
        expectEndOfStatement();
        ++blockDepth_;
        // Nothing but blank lines and colons may stand before the first Case. Another statement
        // there skips the loop and is reported as a missing End.
        while (peek().kind == Tok::Newline || peek().kind == Tok::Colon)
            ++pos_;
        auto stop = [this](const Token& tok) { return isWord(tok, "case") || isWord(tok, "end"); };
        while (atWord("case")) {
            int caseLine = next().line;
            if (acceptWord("else")) {
                s->hasElse = true;
                // Case Else has to come last: its block runs on to End, so a further Case inside
                // it is an error.
                s->elseBlock = parseBlock([this](const Token& tok) { return isWord(tok, "end"); });
                break;
            }
            CaseClause clause;
            clause.line = caseLine;
            // One clause may list several values, as in "Case 1, 3, 5", all leading to the same
            // body.
            do
                clause.values.push_back(parseExpression());
            while (accept(Tok::Comma));
            expectEndOfStatement();
            clause.body = parseBlock(stop);
            s->cases.push_back(std::move(clause));
        }
        --blockDepth_;
        expectWord("end", err::ExpectedEnd);
        expectWord("select", err::ExpectedSelect);
        return s;
    }

    std::unique_ptr<Stmt> parseFor(int ln) {
        bool each = acceptWord("each");
        auto s = makeStmt(each ? StmtKind::ForEach : StmtKind::For, ln);
        // The loop variable must be a plain name; a member or an array element is not accepted.
        if (peek().kind != Tok::Ident || isReservedWord(peek().lower)) fail(err::InvalidForVariable);
        s->target = makeName(next().text, ln);
        if (each) {
            expectWord("in", err::ExpectedIn);
            // The field value holds the collection for For Each and the start value for a counting
            // loop.
            s->value = parseExpression();
        } else {
            if (!accept(Tok::Eq)) fail(err::ExpectedEquals);
            s->value = parseExpression();
            expectWord("to", err::ExpectedTo);
            s->to = parseExpression();
            // Without Step the field keeps its default, and whoever runs the loop has to supply
            // the increment.
            if (acceptWord("step")) s->step = parseExpression();
        }
        expectEndOfStatement();
        ++blockDepth_;
        ++forDepth_;
        s->body = parseBlock([this](const Token& tok) { return isWord(tok, "next"); });
        --forDepth_;
        --blockDepth_;
        // A name after Next is skipped without being compared to the loop variable.
        expectWord("next", err::ExpectedNext);
        // "Next i" may name the variable.
        if (peek().kind == Tok::Ident && !isReservedWord(peek().lower)) ++pos_;
        return s;
    }

    std::unique_ptr<Stmt> parseDo(int ln) {
        auto s = makeStmt(StmtKind::Do, ln);
        if (atWord("while") || atWord("until")) {
            // The words While and Until share one condition field; this flag tells which sense it
            // has.
            s->until = next().lower == "until";
            s->hasCondition = true;
            s->value = parseExpression();
        }
        expectEndOfStatement();
        ++blockDepth_;
        ++doDepth_;
        s->body = parseBlock([this](const Token& tok) { return isWord(tok, "loop"); });
        --doDepth_;
        --blockDepth_;
        // Taken while the position is still on Loop, so a condition tested at the end can be tied
        // to that line rather than to the Do.
        s->endLine = line();
        expectWord("loop", err::ExpectedLoop);
        if (atWord("while") || atWord("until")) {
            // The condition may stand at the top or at the bottom, not at both ends.
            if (s->hasCondition) fail(err::ExpectedEndOfStatement);
            s->until = next().lower == "until";
            s->hasCondition = true;
            s->testAtEnd = true;
            s->value = parseExpression();
        }
        return s;
    }

    std::unique_ptr<Stmt> parseWhile(int ln) {
        auto s = makeStmt(StmtKind::While, ln);
        s->value = parseExpression();
        s->hasCondition = true;
        expectEndOfStatement();
        // Unlike Do, this loop does not raise doDepth_, so an Exit Do in its body refers to an
        // enclosing Do and is invalid if there is none.
        ++blockDepth_;
        s->body = parseBlock([this](const Token& tok) { return isWord(tok, "wend"); });
        --blockDepth_;
        expectWord("wend", err::ExpectedWend);
        return s;
    }

    std::unique_ptr<Stmt> parseWith(int ln) {
        auto s = makeStmt(StmtKind::With, ln);
        // Parsed before withDepth_ goes up, so a leading dot in "With .Font" refers to the
        // enclosing With and is an error without one.
        s->value = parseExpression();
        expectEndOfStatement();
        ++blockDepth_;
        ++withDepth_;
        s->body = parseBlock([this](const Token& tok) { return isWord(tok, "end"); });
        --withDepth_;
        --blockDepth_;
        expectWord("end", err::ExpectedEnd);
        expectWord("with", err::ExpectedWith);
        return s;
    }

    std::unique_ptr<Stmt> parseExit(int ln) {
        auto s = makeStmt(StmtKind::Exit, ln);
        if (acceptWord("do")) {
            // Exit is checked while parsing, so running code never meets one without its loop.
            // Both For forms raise forDepth_, so Exit For serves either.
            if (doDepth_ == 0) fail(err::InvalidExit, ln);
            s->exitKind = ExitKind::Do;
        } else if (acceptWord("for")) {
            if (forDepth_ == 0) fail(err::InvalidExit, ln);
            s->exitKind = ExitKind::For;
        } else if (acceptWord("sub")) {
            // Exit Sub is refused at global level and inside a Function, and Exit Function has the
            // mirrored test.
            if (!scope_ || scope_->proc->isFunction) fail(err::InvalidExit, ln);
            s->exitKind = ExitKind::Sub;
        } else if (acceptWord("function")) {
            if (!scope_ || !scope_->proc->isFunction) fail(err::InvalidExit, ln);
            s->exitKind = ExitKind::Function;
        } else {
            fail(err::InvalidExit, ln);
        }
        return s;
    }

    std::unique_ptr<Stmt> parseOnError(int ln) {
        expectWord("error", err::SyntaxError);
        if (acceptWord("resume")) {
            expectWord("next", err::SyntaxError);
            return makeStmt(StmtKind::OnErrorResumeNext, ln);
        }
        expectWord("goto", err::SyntaxError);
        // The label must be the literal 0 as an Integer. Jumps to other labels are not part of
        // this grammar.
        if (peek().kind != Tok::Number || peek().value.type != VType::Integer || peek().value.i != 0)
            fail(err::SyntaxError);
        ++pos_;
        return makeStmt(StmtKind::OnErrorGoto0, ln);
    }

    // A name followed by member accesses and argument lists: the target of an assignment or a call.
    // `parenStart` receives the token position of the last argument list's "(", and `namesAtParen`
    // how many names the procedure had registered before that list.
    ExprPtr parseChain(std::size_t* parenStart, std::size_t* namesAtParen = nullptr) {
        int ln = line();
        ExprPtr e = peek().kind == Tok::Dot ? makeWithMember(ln) : makeName(expectIdentifier(), ln);
        for (;;) {
            // A name or member takes one argument list here; a second "(" ends the chain, whereas
            // parsePostfix would index the result.
            if (peek().kind == Tok::LParen && !e->hasArgs) {
                // Position 0 can serve as "no list", because a name or a dot always stands before
                // the parenthesis.
                if (parenStart) *parenStart = pos_;
                if (namesAtParen) *namesAtParen = scope_ ? scope_->names.size() : 0;
                ++pos_;
                parseArgs(*e, Tok::RParen);
            } else if (peek().kind == Tok::Dot && !(peek().spaceBefore && withDepth_ > 0)) {
                // Inside With, " .Name" after a blank starts an argument: `Print .Number`.
                ++pos_;
                e = makeMember(std::move(e), ln);
                // The new member has no list of its own yet, so the position of an earlier one, as
                // in a(1).b, must not be used to rewind.
                if (parenStart) *parenStart = 0;
            } else {
                return e;
            }
        }
    }

    std::unique_ptr<Stmt> parseAssignOrCall(int ln) {
        // A chain followed by "=" is an assignment, and one at the end of the statement is a call.
        // Anything else is a call with arguments written without parentheses, for which the list
        // already read may have been a mistake.
        std::size_t parenStart = 0, namesAtParen = 0;
        ExprPtr target = parseChain(&parenStart, &namesAtParen);
        if (accept(Tok::Eq)) {
            auto s = makeStmt(StmtKind::Assign, ln);
            s->target = std::move(target);
            s->value = parseExpression();
            return s;
        }
        auto s = makeStmt(StmtKind::Call, ln);
        if (atEndOfStatement()) {
            if (target->hasArgs && parenStart) {
                // A bare statement Foo(a, b) is an error; two or more arguments need either Call
                // or no parentheses.
                if (target->args.size() > 1) fail(err::ParenthesesOnSubCall, ln);
                // `Foo(x)` passes the value of (x), never x itself.
                if (target->args.size() == 1 && target->args[0]->kind != ExprKind::Missing) {
                    auto paren = std::make_unique<Expr>();
                    paren->kind = ExprKind::Paren;
                    paren->line = ln;
                    paren->a = std::move(target->args[0]);
                    target->args[0] = std::move(paren);
                }
            }
            s->target = std::move(target);
            return s;
        }
        // Arguments without parentheses; a "(" right after the name opened the first argument.
        if (target->hasArgs && parenStart) {
            // The names of the list parsed first go with it; reading it again registers them anew.
            if (scope_) scope_->names.resize(namesAtParen);
            // Destroys the nodes whose pointers were just dropped from the scope. A pointer left
            // behind would be followed by bindNames after its node is gone.
            target->args.clear();
            target->hasArgs = false;
            // For "Foo (a), b" the chain took (a) as the whole list and then met a comma. Back at
            // the "(", the arguments are read again as the expression (a) and then b.
            pos_ = parenStart;
        } else if (target->hasArgs) {
            fail(err::ExpectedEndOfStatement);
        }
        parseArgs(*target, Tok::End);
        s->target = std::move(target);
        return s;
    }

    // Arguments up to ")" (closing == RParen) or to the end of the statement (closing == End);
    // an argument left out between commas is Missing.
    void parseArgs(Expr& call, Tok closing) {
        // Set even when the list is empty, which keeps Foo() apart from a plain Foo in the tree.
        call.hasArgs = true;
        auto atClose = [&] {
            return closing == Tok::RParen ? peek().kind == Tok::RParen : atEndOfStatement();
        };
        if (atClose()) {
            if (closing == Tok::RParen) ++pos_;
            return;
        }
        for (;;) {
            // In F(1,,3) the second argument starts at a comma and becomes Missing, giving three
            // arguments. F(1,) ends with a Missing one, because a comma promises another argument.
            if (peek().kind == Tok::Comma || atClose()) {
                auto missing = std::make_unique<Expr>();
                missing->kind = ExprKind::Missing;
                missing->line = line();
                call.args.push_back(std::move(missing));
            } else {
                call.args.push_back(parseExpression());
            }
            if (accept(Tok::Comma)) continue;
            if (closing == Tok::RParen) {
                if (!accept(Tok::RParen)) fail(err::ExpectedRParen);
            } else if (!atEndOfStatement()) {
                fail(err::ExpectedEndOfStatement);
            }
            return;
        }
    }

    // ---- expressions -------------------------------------------------------------------------

    ExprPtr binary(BinOp op, ExprPtr a, ExprPtr b, int ln) {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->op = op;
        e->line = ln;
        // The taller side counts: heights 3 and 5 give 6. Both are read before the moves below,
        // which leave a and b null.
        e->height = 1 + std::max(a->height, b->height);
        if (e->height > kMaxExprHeight) fail(err::OutOfStack, ln);
        e->a = std::move(a);
        e->b = std::move(b);
        return e;
    }

    ExprPtr unary(ExprKind kind, ExprPtr a, int ln) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = ln;
        e->height = 1 + a->height;
        if (e->height > kMaxExprHeight) fail(err::OutOfStack, ln);
        e->a = std::move(a);
        return e;
    }

    // Counts one level of recursion for as long as it lives, so each early return and each
    // exception that passes through lowers the count again.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser) {
            // A pair of parentheses costs two levels, one in parseExpression and one in
            // parseUnary. Starting from 0, 99 nested pairs around a number reach exactly 200 and
            // pass; with 100 the count reaches 201 and fails.
            if (++p.exprDepth_ > kMaxNesting) p.fail(err::OutOfStack);
        }
        ~DepthGuard() { --p.exprDepth_; }
    };

    ExprPtr parseExpression() {
        DepthGuard guard(*this);
        return parseImp();
    }

    template <typename Next>
    ExprPtr leftAssoc(Next nextLevel, std::initializer_list<std::pair<std::string_view, BinOp>> words) {
        // Reads operands one level tighter and folds them in a loop, so a Or b Or c becomes (a Or
        // b) Or c without deeper recursion.
        ExprPtr e = (this->*nextLevel)();
        for (;;) {
            if (peek().kind != Tok::Ident) return e; // every operator of these levels is a word
            bool matched = false;
            for (auto& [w, op] : words) {
                if (atWord(w)) {
                    int ln = line();
                    ++pos_;
                    e = binary(op, std::move(e), (this->*nextLevel)(), ln);
                    matched = true;
                    break;
                }
            }
            if (!matched) return e;
        }
    }

    // From here down each level binds tighter than the one before, so a Or b And c groups as a Or
    // (b And c). Moving an operator means changing which method its neighbour names.
    ExprPtr parseImp() { return leftAssoc(&Parser::parseEqv, {{"imp", BinOp::Imp}}); }
    ExprPtr parseEqv() { return leftAssoc(&Parser::parseXor, {{"eqv", BinOp::Eqv}}); }
    ExprPtr parseXor() { return leftAssoc(&Parser::parseOr, {{"xor", BinOp::Xor}}); }
    ExprPtr parseOr() { return leftAssoc(&Parser::parseAnd, {{"or", BinOp::Or}}); }
    ExprPtr parseAnd() { return leftAssoc(&Parser::parseNot, {{"and", BinOp::And}}); }

    // Sits above the comparisons, so Not a = b means Not (a = b). It calls itself for Not Not a,
    // hence the guard.
    ExprPtr parseNot() {
        if (atWord("not")) {
            int ln = line();
            ++pos_;
            DepthGuard guard(*this);
            return unary(ExprKind::Not, parseNot(), ln);
        }
        return parseCompare();
    }

    // Comparisons group from the left, so a = b = c compares the result of a = b with c. In the
    // statement x = a = b the first "=" is already gone when this runs, and x receives the result
    // of the comparison.
    ExprPtr parseCompare() {
        ExprPtr e = parseConcat();
        for (;;) {
            BinOp op;
            switch (peek().kind) {
            case Tok::Eq:
                op = BinOp::Eq;
                break;
            case Tok::Ne:
                op = BinOp::Ne;
                break;
            case Tok::Lt:
                op = BinOp::Lt;
                break;
            case Tok::Gt:
                op = BinOp::Gt;
                break;
            case Tok::Le:
                op = BinOp::Le;
                break;
            case Tok::Ge:
                op = BinOp::Ge;
                break;
            default:
                if (!atWord("is")) return e;
                op = BinOp::Is;
            }
            int ln = line();
            ++pos_;
            e = binary(op, std::move(e), parseConcat(), ln);
        }
    }

    // Binds looser than "+": "a" & 1 + 2 adds first and gives "a3".
    ExprPtr parseConcat() {
        ExprPtr e = parseAdd();
        while (peek().kind == Tok::Amp) {
            int ln = line();
            ++pos_;
            e = binary(BinOp::Concat, std::move(e), parseAdd(), ln);
        }
        return e;
    }

    ExprPtr parseAdd() {
        ExprPtr e = parseMod();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            // The line is read before next moves on, so the node carries the operator's line and
            // not the operand's.
            int ln = line();
            BinOp op = next().kind == Tok::Plus ? BinOp::Add : BinOp::Sub;
            e = binary(op, std::move(e), parseMod(), ln);
        }
        return e;
    }

    ExprPtr parseMod() { return leftAssoc(&Parser::parseIntDiv, {{"mod", BinOp::Mod}}); }

    ExprPtr parseIntDiv() {
        ExprPtr e = parseMul();
        while (peek().kind == Tok::Backslash) {
            int ln = line();
            ++pos_;
            e = binary(BinOp::IntDiv, std::move(e), parseMul(), ln);
        }
        return e;
    }

    // Both operators share one level and group from the left: 12 / 2 * 3 is 18.
    ExprPtr parseMul() {
        ExprPtr e = parseUnary();
        while (peek().kind == Tok::Star || peek().kind == Tok::Slash) {
            int ln = line();
            BinOp op = next().kind == Tok::Star ? BinOp::Mul : BinOp::Div;
            e = binary(op, std::move(e), parseUnary(), ln);
        }
        return e;
    }

    // Negation binds below "^": -2 ^ 2 is -4.
    ExprPtr parseUnary() {
        DepthGuard guard(*this);
        int ln = line();
        if (accept(Tok::Minus)) return unary(ExprKind::Negate, parseUnary(), ln);
        if (accept(Tok::Plus)) return parseUnary();
        // Lets Not stand as an operand after a tighter operator. It then takes a whole comparison
        // with it, so 1 + Not b = c is read as 1 + (Not (b = c)).
        if (atWord("not")) return parseNot();
        return parsePow();
    }

    // Grouped from the left: 2 ^ 3 ^ 2 is 8 ^ 2, which is 64.
    ExprPtr parsePow() {
        ExprPtr e = parsePostfix();
        while (peek().kind == Tok::Caret) {
            int ln = line();
            ++pos_;
            e = binary(BinOp::Pow, std::move(e), parsePowOperand(), ln);
        }
        return e;
    }

    // Allows a sign right after the caret, as in 2 ^ -1. The sign covers one operand, so 2 ^ -2 ^
    // 2 is (2 ^ -2) ^ 2, which is 0.0625.
    ExprPtr parsePowOperand() {
        DepthGuard guard(*this);
        int ln = line();
        if (accept(Tok::Minus)) return unary(ExprKind::Negate, parsePowOperand(), ln);
        if (accept(Tok::Plus)) return parsePowOperand();
        return parsePostfix();
    }

    ExprPtr parsePostfix() {
        ExprPtr e = parsePrimary();
        // Literals take no suffix. A leading-dot member arrives as a Member node and can be
        // extended like a name.
        if (e->kind != ExprKind::Name && e->kind != ExprKind::Paren && e->kind != ExprKind::Member) return e;
        for (;;) {
            if (peek().kind == Tok::LParen && e->kind != ExprKind::Paren) {
                // A name's or member's own argument list first; a further list indexes the result.
                if (e->hasArgs) {
                    // For a(1)(2) the name keeps the list (1) and an Index node holds (2). An
                    // Index node already has arguments, so a third list wraps it once more.
                    e = makeIndex(std::move(e), line());
                } else {
                    ++pos_;
                    parseArgs(*e, Tok::RParen);
                }
            } else if (peek().kind == Tok::Dot && !peek().spaceBefore) {
                // Reached when no blank precedes the dot. A blank ends the operand here even
                // outside With, which is stricter than the rule in parseChain.
                ++pos_;
                e = makeMember(std::move(e), line());
            } else {
                return e;
            }
        }
    }

    ExprPtr parsePrimary() {
        const Token& tok = peek();
        int ln = tok.line;
        switch (tok.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date: {
            auto e = std::make_unique<Expr>();
            e->line = ln;
            e->value = next().value;
            return e;
        }
        case Tok::Dot:
            return makeWithMember(ln);
        case Tok::LParen: {
            ++pos_;
            // The parentheses stay in the tree as a node of their own, since Foo (x) and Foo x
            // treat their argument differently and parsePostfix refuses to index a parenthesised
            // value.
            auto e = unary(ExprKind::Paren, parseExpression(), ln);
            if (!accept(Tok::RParen)) fail(err::ExpectedRParen);
            return e;
        }
        case Tok::Ident: {
            const std::string& w = tok.lower;
            // Builds a node for a word with a fixed value and steps over that word. It is for the
            // words tested below, which are reserved and so can never be variables.
            auto literal = [&](Variant v) {
                ++pos_;
                auto e = std::make_unique<Expr>();
                e->line = ln;
                e->value = std::move(v);
                return e;
            };
            if (w == "true") return literal(Variant::boolean(true));
            if (w == "false") return literal(Variant::boolean(false));
            if (w == "empty") return literal(Variant());
            if (w == "null") return literal(Variant::null());
            if (w == "nothing") return literal(Variant::nothing());
            // Reserved words without a value, Me and New among them, cannot start an operand.
            if (isReservedWord(w)) fail(err::ExpectedExpression);
            ++pos_;
            return makeName(tok.text, ln);
        }
        default:
            fail(err::ExpectedExpression);
        }
    }
};

} // namespace

// Returns a unit when the entire text has been parsed; the first error leaves as an exception and
// no partial tree gets out.
std::shared_ptr<Unit> compileUnit(std::string_view text) {
    Parser parser(tokenize(text));
    return parser.parseUnit();
}

// No procedure surrounds the expression, so its names receive none of the slots that bindNames
// assigns and have to be looked up by name.
ExprPtr compileExpression(std::string_view text) {
    Parser parser(tokenize(text));
    return parser.parseLoneExpression();
}

} // namespace platform::vbscript
