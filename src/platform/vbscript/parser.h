#pragma once
// Compiles a script text (statements, Sub and Function definitions) or a single expression.
// Compilation errors are ScriptErrors with `compile` set and the line of the fault; the whole text
// is compiled before any of it runs.
#include "platform/vbscript/ast.h"

#include <memory>
#include <string_view>

namespace platform::vbscript {

std::shared_ptr<Unit> compileUnit(std::string_view text);
ExprPtr compileExpression(std::string_view text);

// True for VBScript's reserved words, which cannot name a variable or a procedure.
bool isReservedWord(std::string_view lowerName);
// A letter followed by letters, digits and "_", at most 255 characters, and no reserved word: a
// name a script may declare.
bool isPlainIdentifier(std::string_view name);

} // namespace platform::vbscript
