// The compiler's message records: severity and exact text.
#pragma once

#include "diag/reporter.h"

namespace qndx::diag::msg {

using S = Severity;

// Source input and directives.
inline constexpr Message kCommentEndWithoutBegin{S::kError, "Found */ without beginning /* !"};
inline constexpr Message kCannotCreateErrorFile{S::kError, "Cannot create ERRORFILE!"};
inline constexpr Message kLabelDirective{S::kError,
                                         "QNDX v3.0 doesn't supports .LABEL, use .DEFINE!"};
inline constexpr Message kIllegalCommandParameter{S::kError, "Illegal command parameter!"};
inline constexpr Message kDirectiveParameterTooLong{S::kError, "Directive parameter too long!"};
inline constexpr Message kDirectiveNumberTooLarge{S::kError, "Directive number out of range!"};
inline constexpr Message kTooManyPackages{S::kError, "Too many packages!"};
inline constexpr Message kLineTooLong{S::kError, "Line too long!"};
inline constexpr Message kTooLongFilename{S::kError, "Too long filename!"};
inline constexpr Message kCannotOpenFile{S::kError, "Cannot open file!"};
inline constexpr Message kSeekError{S::kError, "Seek error!"};
inline constexpr Message kInvalidNumber{S::kError, "Invalid number!"};
inline constexpr Message kRangeBeyondEnd{S::kError, "Range is beyond the end of file!"};

// Statement translation core.
inline constexpr Message kIllegalLocalLabel{S::kError, "Illegal definition of @: label!"};
inline constexpr Message kIllegalLetterLabel{S::kWarning, "Illegal definition of @c: label!"};
inline constexpr Message kWrongRepNumber{S::kError, "Wrong number in REP()"};
inline constexpr Message kPushWithoutClose{S::kError, "Found \"PUSH(\" without \")\""};
inline constexpr Message kMacrodefSyntax{S::kError, "Macrodef syntax error!"};
inline constexpr Message kTooManyRepeat{S::kError, "Too many REPEAT/UNTIL level!"};
inline constexpr Message kElseWithoutIfDispatcher{S::kError, "Found ELSE without IF!"};
inline constexpr Message kSlashParser{S::kInternal, "Internal error in //-parser!"};
inline constexpr Message kSetoutMissingEquals{S::kError, "Missing \"=\" in SETOUT"};
inline constexpr Message kUntilWithoutRepeat{S::kError, "UNTIL found without REPEAT!"};
inline constexpr Message kInt3Found{S::kWarning, "INT 3 found!"};
inline constexpr Message kOutOfVirtualStack{S::kFatal, "Out of virtual stack!"};

// Control structures and operand forms.
inline constexpr Message kNotYetSupported{S::kError, "Not yet supported form!"};
inline constexpr Message kInBracketMissing{S::kError, "\"]\" requires after \"IN[\" !"};
inline constexpr Message kIfEquNotSupported{S::kWarning, "IF-EQU not yet supported in this form!"};
inline constexpr Message kSwappingCmp{S::kWarning, "Swapping parameters of CMP!"};
inline constexpr Message kAlwaysFalse{S::kWarning, "Non-EQU conditional always FALSE!"};
inline constexpr Message kAlwaysTrue{S::kWarning, "Non-EQU conditional always TRUE!"};
inline constexpr Message kOpenParenExpected{S::kError, "\"(\" expected!"};
inline constexpr Message kCloseParenExpected{S::kError, "\")\" expected!"};
inline constexpr Message kTooManyCase{S::kError, "Too many CASE!"};
inline constexpr Message kCaseColonRequired{S::kError, "CASE - \":\" required!"};
inline constexpr Message kEndcaseWithoutCase{S::kError, "ENDCASE found without CASE!"};
inline constexpr Message kNothingAfterThencmd{S::kWarning, "Nothing after THENCMD!"};
inline constexpr Message kTooManyIf{S::kError, "Too many IF structures!"};
inline constexpr Message kTooManyWhile{S::kError, "Too many WHILE structures!"};
inline constexpr Message kEndifWithoutIf{S::kError, "ENDIF found without IF!"};
inline constexpr Message kElseWithoutIf{S::kError, "ELSE found without IF"};
inline constexpr Message kMovSizeMismatch{S::kError, "Registers in MOV has different size!"};
inline constexpr Message kMacroNeedsParameter{S::kError, "Macro needs input parameter!"};
inline constexpr Message kMacroNeedsMore{S::kError, "Macro needs more parameter!"};
inline constexpr Message kGroupMissingParen{S::kError, "Missing \")\" after \"#(\""};
inline constexpr Message kGroupUnknownRegister{S::kError, "Unknown register in #(...)"};
inline constexpr Message kMultiplySameRegister{S::kError, "Registers must be different in *="};
inline constexpr Message kFor3InPmode{S::kWarning, "Using FOR3 in PMODE!"};
inline constexpr Message kForTooLong{S::kError, "FOR command too long!"};
inline constexpr Message kTooManyFor{S::kError, "Too many FOR!"};
inline constexpr Message kEvalSyntax{S::kError, "Syntax error in .EVAL"};
inline constexpr Message kFpuConstHexDot{S::kError, "FPUCONST: Syntax error! (HEX+.)"};
inline constexpr Message kFpuConstHexFloat{S::kError,
                                           "FPUCONST: Hexadecimal floats are not yet supported!"};

// Expressions.
inline constexpr Message kEvalPriority{S::kInternal, "Priority problem in EVAL"};
inline constexpr Message kStringConstantTooLong{S::kError, "String constant too long!"};

// Labels, packages and procedures.
inline constexpr Message kLabelMemory{S::kWarning,
                                      "Cannot allocate memory for labels! Won't check..."};
inline constexpr Message kTooManyLabels{S::kError, "Too many labels!!! Try to use /LMS=64 option!"};
inline constexpr Message kRedefiningType{S::kWarning, "Redefining label to different TYPE!"};
inline constexpr Message kMacroRedefinition{S::kWarning, "Macro redefinition!"};
inline constexpr Message kCannotModifyToEqu{S::kWarning, "Cannot modify label-type def->EQU"};
inline constexpr Message kInvalidFloatSize{S::kInternal, "Invalid size in FLOAT data descriptor"};
inline constexpr Message kInvalidDataDescriptor{S::kInternal, "Invalid data descriptor"};

// Output framing.
inline constexpr Message kCannotOpenHeaders{S::kError, "Cannot open HEADERS.H!"};

}  // namespace qndx::diag::msg
