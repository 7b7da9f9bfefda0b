#pragma once
// VBScript's operators on Variants: arithmetic with promotion on overflow (Byte to Integer to Long
// to Double), concatenation, comparison and the logical/bitwise operators with Null's
// three-valued logic. Objects must already be resolved to their default value by the caller.
#include "platform/vbscript/variant.h"

namespace platform::vbscript {

enum class BinOp {
    Pow,
    Mul,
    Div,
    IntDiv,
    Mod,
    Add,
    Sub,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

Variant binaryOp(BinOp op, const Variant& a, const Variant& b, char decimalSeparator);
// Comparison; a literal operand ("hard typed") converts the other operand to its own kind when the
// two differ (a String variable compared with the literal 1 compares as numbers), otherwise a
// number is less than a string.
Variant compareOp(BinOp op, const Variant& a, const Variant& b, char decimalSeparator, bool aLiteral,
                  bool bLiteral);
Variant negate(const Variant& a, char decimalSeparator);
Variant logicalNot(const Variant& a, char decimalSeparator);

// -1, 0 or 1 for an ordered comparison; 2 when either side is Null. Used by Select Case too.
int compareValues(const Variant& a, const Variant& b, char decimalSeparator, bool aLiteral, bool bLiteral);

} // namespace platform::vbscript
