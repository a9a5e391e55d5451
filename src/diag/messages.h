// The compiler's message records: severity and exact text.
#pragma once

#include "diag/reporter.h"

namespace qndx::diag::msg {

using S = Severity;
// PrintLocated gets an empty prefix on this channel, so a text must bring its own "ERROR: ". The
// place is still added, and the count still follows the severity field, not the wording.
inline constexpr Channel kFree = Channel::kLocatedFree;
// The text goes to the console with "\r\n" added and without a source place. It is not copied to
// the error file, even when one is open.
inline constexpr Channel kConsole = Channel::kConsole;

// Console lines of the driver and the file handling; "%1" stands for the
// detail given with the report.
inline constexpr Message kIllegalLmsValue{S::kNotice, "Illegal value in /LMS=n option", kConsole};
// WithDetail puts the detail in place of the first "%1": the detail "/Q" gives "Illegal option:
// /Q".
inline constexpr Message kIllegalOption{S::kNotice, "Illegal option: %1", kConsole};
// The severity is kNotice, so ReportMessage leaves both counts alone although the text begins with
// "ERROR". Changing the severity would change the error count, but not the printed line, since
// this channel adds no prefix.
inline constexpr Message kCannotOpenLabelDump{
    S::kNotice, "ERROR: Cannot open labeldump (/LDMP=filename)", kConsole};
inline constexpr Message kLabelDumpReadError{S::kNotice, "ERROR reading labeldump", kConsole};
inline constexpr Message kInvalidLabelDump{S::kNotice, "Invalid or incompatible labeldump!",
                                           kConsole};
inline constexpr Message kConfigLineTooLong{
    S::kNotice, "ERROR: Line too long in Configfile (more than 99 characters): %1", kConsole};
inline constexpr Message kConfigNoEquals{S::kNotice, "ERROR: \"=\" not found in line : %1",
                                         kConsole};
inline constexpr Message kConfigUnknownVariable{S::kNotice, "ERROR: \"%1\" is unknown variable!",
                                                kConsole};
inline constexpr Message kConfigNotFound{S::kNotice, "WARNING: Configfile not found!", kConsole};
// The "\a" sounds the console bell. It belongs to the text, so it is written before the line end
// that SayOnConsole appends.
inline constexpr Message kConfigReadError{S::kNotice, "ERROR: Can't read Configfile!\a", kConsole};
inline constexpr Message kConfigTooLarge{S::kNotice, "ERROR: Configfile too large!\a", kConsole};
inline constexpr Message kNotEnoughMemory{S::kNotice, "Not enough memory!\a", kConsole};
// Console texts can count too: as a kError this raises the error count, though the line shows
// neither "Error: " nor a source place.
inline constexpr Message kCannotOpenSource{S::kError, "Cannot open file: \"%1\"", kConsole};
inline constexpr Message kSourceIsOutput{
    S::kError, "Cannot open file: \"%1\" (the compiler is writing it)", kConsole};
inline constexpr Message kCannotCreateFile{S::kError, "Cannot create file: %1", kConsole};
inline constexpr Message kOutputIsSource{
    S::kError, "Cannot create file: %1 (it is the source file)", kConsole};
// An output file that cannot be created counts as an error.
inline constexpr Message kCannotCreateMakefile{S::kError, "ERROR: Cannot create file...", kConsole};
// PrintLocated hands this to StopRun with the error file's name when a write falls short. StopRun
// prints and throws without counting, so the severity plays no part on that path.
inline constexpr Message kCannotWriteFile{S::kError, "Cannot write file: %1", kConsole};
inline constexpr Message kCannotReopenFile{S::kError, "Cannot re-open file: %1", kConsole};
// The last field is the console lead, written to the console before the located line and without a
// line end. The located text is just the detail, so the error file receives the detail and the
// place but not the lead. With source echo on, the source line comes between lead and detail on
// the console.
inline constexpr Message kCannotOpenToAppend{S::kError, "%1", kFree,
                                             "Cannot open file to write/append: "};
inline constexpr Message kCannotCloseIndirect{S::kNotice, "can't do CLOSEF!", kConsole};
// Despite its wording this is a kError, not a kFatal, so ReportMessage counts it and returns. Only
// StopRun, or a throw by the caller, ends the run with it.
inline constexpr Message kTooManyClosingBraces{S::kError, "FATAL ERROR: too many } found!",
                                               kConsole};
inline constexpr Message kUnclosedIndirect{S::kError, "ERROR: unclosed INDIRECT found!", kConsole};
inline constexpr Message kUnclosedComment{S::kNotice, "WARNING! Unclosed C-style comment found!",
                                          kConsole};
inline constexpr Message kVirtualStackEmpty{
    S::kError, "FATAL: Internal ERROR - Virtual stack already empty!\a", kConsole};
// kConsoleText adds no line end, so whatever is written to the console next continues on the same
// line.
inline constexpr Message kLoopNotSupported{S::kNotice, "NOT YET SUPPORTED!", Channel::kConsoleText};
// The evaluator's own text for an expression it cannot evaluate.
inline constexpr Message kEvaluatorText{S::kNotice, "%1", kConsole};
inline constexpr Message kSectionNotFound{S::kNotice, "Section \"%1\" not found!", kConsole};
inline constexpr Message kHeaderNotFound{S::kNotice, "HEADER NOT FOUND: %1", kConsole};
// Options that would end the MAKEFILE's command or start another one.
inline constexpr Message kMakefileShellCharacter{
    S::kError, "ERROR: MAKEFILE options hold a shell character, no MAKEFILE written!", kConsole};
// Procedures called but never defined, listed at the end of the run.
inline constexpr Message kProcNotFound{S::kNotice, "Proc not found: %1", kConsole};
// The first detail is the package and the second the procedure: "P" and "Q" give "Proc not found
// in package[P]: Q". Swapping the arguments at a call would swap the names without any complaint.
inline constexpr Message kProcNotFoundInPackage{S::kNotice, "Proc not found in package[%1]: %2",
                                                kConsole};
// The old and the new type of a label redefined to a different type.
inline constexpr Message kLabelTypeChange{S::kNotice, "%1 -> %2", kConsole};
// A binary file being included that cannot be read, or ends early.
inline constexpr Message kBinaryReadError{S::kNotice, "Read error", kConsole};
inline constexpr Message kBinaryShortRead{S::kNotice, "!!Warning!!", kConsole};
// The check of a ".FILEINFO " record, behind the file's "Including" line.
inline constexpr Message kIllegalFileInfo{S::kNotice, "Illegal .FILEINFO command",
                                          Channel::kConsoleText};
inline constexpr Message kFileInfoSourceNotFound{S::kNotice, "Source file not found",
                                                 Channel::kConsoleText};
inline constexpr Message kFileInfoSizeChanged{S::kNotice, "File size changed!",
                                              Channel::kConsoleText};
inline constexpr Message kFileInfoStampChanged{S::kNotice, "File date/time changed!",
                                               Channel::kConsoleText};

// The reporter's own texts: a failed string checkpoint, the question that
// follows every internal error, and the end of a stopped run.
inline constexpr Message kCheckpointFailed{S::kInternal, "ASCIIZ checkpoint #%1 failed!!!"};
// ReportMessage sends this through SayOnConsole after an internal error has been counted, so the
// question adds nothing to the counts. The text carries its own line ends, which is why it uses
// kConsoleText; kConsole would add one more before the key is awaited.
inline constexpr Message kInternalErrorPrompt{
    S::kNotice,
    "Please report this internal error to the qndx developers, with the source that caused "
    "it.\r\n(There are some checkpoint in the compiler in order to detect its own bugs)\r\nPress "
    "ESC to abort, or any other key to continue!\r\n",
    Channel::kConsoleText};
// Abort prints this just before it throws RunStop{2}, so it follows the message that caused the
// stop. For an internal error it also follows the question and the ESC key.
inline constexpr Message kProgramAborted{S::kNotice, "**** Program aborted ****", kConsole};

// Source input and directives.
inline constexpr Message kCommentEndWithoutBegin{S::kError, "Found */ without beginning /* !"};
// With no error file open, PrintLocated returns after the console line, so this report does not
// depend on the file it speaks of.
inline constexpr Message kCannotCreateErrorFile{S::kError, "Cannot create ERRORFILE!"};
inline constexpr Message kLabelDirective{S::kError,
                                         "QNDX v3.0 doesn't supports .LABEL, use .DEFINE!"};
inline constexpr Message kIllegalCommandParameter{S::kError, "Illegal command parameter!"};
inline constexpr Message kDirectiveParameterTooLong{S::kError, "Directive parameter too long!"};
inline constexpr Message kDirectiveNumberTooLarge{S::kError, "Directive number out of range!"};
inline constexpr Message kTooManyPackages{S::kError, "Too many packages!"};
inline constexpr Message kLineTooLong{S::kError, "Line too long!"};
inline constexpr Message kTooLongFilename{S::kError, "Too long filename!"};
// The text has no "%1", so a detail passed with it would not be shown. The console records above
// are the ones that name the file.
inline constexpr Message kCannotOpenFile{S::kError, "Cannot open file!"};
inline constexpr Message kSeekError{S::kError, "Seek error!"};
inline constexpr Message kInvalidNumber{S::kError, "Invalid number!"};
inline constexpr Message kRangeBeyondEnd{S::kError, "Range is beyond the end of file!"};
inline constexpr Message kReadError{S::kError, "Cannot read file!"};
// kFree keeps the prefix away: on the kLocated channel the line would begin "Error: ERROR:
// Indirect".
inline constexpr Message kIndirectTooDeep{S::kError, "ERROR: Indirect files nested too deep!",
                                          kFree};
inline constexpr Message kTooManyIndirect{S::kError, "ERROR: Too many indirect files!", kFree};

// Statement translation core.
inline constexpr Message kIllegalLocalLabel{S::kError, "Illegal definition of @: label!"};
// As a warning this raises only the warning count, whereas the "@:" message above it is an error.
inline constexpr Message kIllegalLetterLabel{S::kWarning, "Illegal definition of @c: label!"};
inline constexpr Message kWrongRepNumber{S::kError, "Wrong number in REP()"};
inline constexpr Message kPushWithoutClose{S::kError, "Found \"PUSH(\" without \")\""};
inline constexpr Message kMacrodefSyntax{S::kError, "Macrodef syntax error!"};
// The REPEAT stack holds kMaxRepeat, 32, levels and its Push does not test for room, so a 33rd
// level must be refused before the push.
inline constexpr Message kTooManyRepeat{S::kError, "Too many REPEAT/UNTIL level!"};
inline constexpr Message kElseWithoutIfDispatcher{S::kError, "Found ELSE without IF!"};
// An internal error is counted as an error, then the question is printed and a key awaited. ESC
// throws, but any other key lets ReportMessage return, so the code that reports it must be able to
// go on.
inline constexpr Message kSlashParser{S::kInternal, "Internal error in //-parser!"};
inline constexpr Message kSetoutMissingEquals{S::kError, "Missing \"=\" in SETOUT"};
inline constexpr Message kUntilWithoutRepeat{S::kError, "UNTIL found without REPEAT!"};
inline constexpr Message kInt3Found{S::kWarning, "INT 3 found!"};
// For kFatal, ReportMessage prints and counts the message and then throws through Abort. Code
// behind the report is not reached, so anything that needs undoing must be undone by destructors
// or a handler.
inline constexpr Message kOutOfVirtualStack{S::kFatal, "Out of virtual stack!"};
inline constexpr Message kNoPushListToRepeat{S::kError, "No PUSH list to repeat!"};
inline constexpr Message kPopWithoutPushList{S::kError, "POP without PUSH list!"};
// The 32 is part of the fixed text and does not follow a limit kept elsewhere; if that limit
// changes, this text has to be changed with it.
inline constexpr Message kPushListOverwritten{S::kError,
                                              "PUSH list lost: more than 32 PUSH lists open!"};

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
inline constexpr Message kCaseExpressionTooLong{S::kError, "CASE expression too long!"};
inline constexpr Message kCaseColonRequired{S::kError, "CASE - \":\" required!"};
inline constexpr Message kEndcaseWithoutCase{S::kError, "ENDCASE found without CASE!"};
inline constexpr Message kNothingAfterThencmd{S::kWarning, "Nothing after THENCMD!"};
// The IF stack takes kMaxIf, 64, levels. FixedStack::Push writes without a test, so on a full
// stack the 65th level has to be reported instead of pushed.
inline constexpr Message kTooManyIf{S::kError, "Too many IF structures!"};
// The WHILE stack is smaller than the IF stack: kMaxWhile is 32, so the 33rd open WHILE does not
// fit.
inline constexpr Message kTooManyWhile{S::kError, "Too many WHILE structures!"};
inline constexpr Message kEndifWithoutIf{S::kError, "ENDIF found without IF!"};
// This text differs from the dispatcher's ELSE message only by the missing "!". They are separate
// records, so a change to one does not reach the other.
inline constexpr Message kElseWithoutIf{S::kError, "ELSE found without IF"};
inline constexpr Message kMovSizeMismatch{S::kError, "Registers in MOV has different size!"};
inline constexpr Message kMacroNeedsParameter{S::kError, "Macro needs input parameter!"};
inline constexpr Message kMacroNeedsMore{S::kError, "Macro needs more parameter!"};
inline constexpr Message kMacroIncomplete{S::kError, "Macro definition is incomplete!"};
inline constexpr Message kTooManyMacroParameters{S::kError, "Too many macro parameters!"};
inline constexpr Message kMacroParametersTooLong{S::kError, "Macro parameters too long!"};
// The run ends here where the other macro messages let it go on: kFatal makes ReportMessage throw
// RunStop{2} after the text has been printed.
inline constexpr Message kMacroExpansionLimit{S::kFatal, "Macro expansion too large!"};
inline constexpr Message kFuncTableFull{S::kError, "FUNCTABL is full!"};
inline constexpr Message kFunctionNameTooLong{S::kError, "FUNCTABL name too long!"};
inline constexpr Message kGroupMissingParen{S::kError, "Missing \")\" after \"#(\""};
inline constexpr Message kGroupUnknownRegister{S::kError, "Unknown register in #(...)"};
inline constexpr Message kTooManyFileHandles{S::kError, "Too many FILE handle variables!"};
inline constexpr Message kFileHandleTooLong{S::kError, "FILE handle name too long!"};
inline constexpr Message kMultiplySameRegister{S::kError, "Registers must be different in *="};
inline constexpr Message kFor3InPmode{S::kWarning, "Using FOR3 in PMODE!"};
inline constexpr Message kForTooLong{S::kError, "FOR command too long!"};
// kMaxFor is 11, so a twelfth nested FOR does not fit. Each level holds a closing text as a string
// rather than a label number.
inline constexpr Message kTooManyFor{S::kError, "Too many FOR!"};
inline constexpr Message kEvalSyntax{S::kError, "Syntax error in .EVAL"};
inline constexpr Message kFpuConstHexDot{S::kError, "FPUCONST: Syntax error! (HEX+.)"};
inline constexpr Message kFpuConstHexFloat{S::kError,
                                           "FPUCONST: Hexadecimal floats are not yet supported!"};

// Expressions.
inline constexpr Message kEvalPriority{S::kInternal, "Priority problem in EVAL"};
inline constexpr Message kStringConstantTooLong{S::kError, "String constant too long!"};
// FPU= expressions (code page 437): the first three end the run.
inline constexpr Message kFpuParentheses{S::kError, "ERROR: gond van a z\xA0r\xA2jelekkel!",
                                         kConsole};
// A hex escape runs on through all hex digits that follow it. Here the next letters are "z" and
// "j", which are not hex digits, so each escape stays one byte. Before a letter from "a" to "f"
// the literal would have to be split.
inline constexpr Message kFpuQuotes{S::kError, "ERROR: gond van az id\x82z\x93jelekkel!", kConsole};
// kError alone does not stop ReportMessage, so ending the run takes StopRun or a throw by the
// caller. StopRun would print the same text but leave the error count unchanged.
inline constexpr Message kFpuDivideByZero{S::kError, "ERROR! Divide by zero!", kConsole};
// Severity, not wording, decides the handling: as a kNotice this is neither counted nor followed
// by the internal error question.
inline constexpr Message kFpuOperandKinds{
    S::kNotice, "INTERNAL ERROR! unsupported parametertipus-kombinacio!", kConsole};
inline constexpr Message kFpuDeadCode{S::kNotice, "WARNING! Dead FPU code found, and removed!",
                                      kConsole};
// Like the operand message above, this is a plain console notice, so no key is awaited after it.
inline constexpr Message kFpuStackUnbalanced{
    S::kNotice, "INTERNAL ERROR: KIFKIERT:: FPU stack unbalanced!", kConsole};

// Labels, packages and procedures.
inline constexpr Message kLabelTooLong{S::kWarning, "Label too long!"};
inline constexpr Message kLabelMemory{S::kWarning,
                                      "Cannot allocate memory for labels! Won't check..."};
inline constexpr Message kTooManyLabels{S::kError, "Too many labels!!! Try to use /LMS=64 option!"};
// The printed line does not name the two types; kLabelTypeChange has places for them and is a
// separate console notice.
inline constexpr Message kRedefiningType{S::kWarning, "Redefining label to different TYPE!"};
inline constexpr Message kMacroRedefinition{S::kWarning, "Macro redefinition!"};
inline constexpr Message kCannotModifyToEqu{S::kWarning, "Cannot modify label-type def->EQU"};
// Being kInternal, this asks for a key, so a run without anyone at the console depends on what the
// host's WaitKey does.
inline constexpr Message kInvalidFloatSize{S::kInternal, "Invalid size in FLOAT data descriptor"};
inline constexpr Message kInvalidDataDescriptor{S::kInternal, "Invalid data descriptor"};

// Operands that a statement cannot do without.
inline constexpr Message kComparisonOperandMissing{S::kError, "Missing operand in comparison!"};
inline constexpr Message kOperatorSideMissing{S::kError, "Missing operand in operator statement!"};

// Structures still open at the end of the source, reported at the line
// that opened them.
inline constexpr Message kUnclosedIf{S::kError, "Unclosed IF found!"};
// ReportMessageAt passes no detail, so texts reported at an opening place must not use "%1", which
// would become empty.
inline constexpr Message kUnclosedWhile{S::kError, "Unclosed WHILE found!"};
inline constexpr Message kUnclosedRepeat{S::kError, "Unclosed REPEAT found!"};
inline constexpr Message kUnclosedFor{S::kError, "Unclosed FOR found!"};
inline constexpr Message kUnclosedCase{S::kError, "Unclosed CASE found!"};
inline constexpr Message kUnclosedCaseBranch{S::kError, "Unclosed CASE branch found!"};
// Open procedures and WITH blocks keep their places in vectors of their own, while IF, WHILE,
// REPEAT and FOR keep them beside the stack entries.
inline constexpr Message kUnclosedProc{S::kError, "Unclosed PROC found!"};
inline constexpr Message kUnclosedWith{S::kError, "Unclosed WITH found!"};
inline constexpr Message kUnclosedMacro{S::kError, "Unclosed macro definition found!"};

// Free texts, counted by the word they begin with.
inline constexpr Message kFreeIllegalLdd{S::kError, "ERROR: Illegal usage of LDD", kFree};
// The severity field and the leading word must agree: SeverityOfFreeText looks at the first four
// characters, and "ERRO" gives kError as well.
inline constexpr Message kFreeIllegalSdd{S::kError, "ERROR: Illegal usage of SDD", kFree};
inline constexpr Message kFreeRmovParen{S::kError, "ERROR: Missing \")\" after RMOV!", kFree};
inline constexpr Message kFreeRmovComma{S::kError, "ERROR: Missing \",\" after RMOV!", kFree};
inline constexpr Message kFreeSmovComma{S::kError, "ERROR: Missing \",\" after SMOV!", kFree};
// This prints "ERROR: ENDIF found without IF!", while kEndifWithoutIf, when located with a prefix,
// prints "Error: ENDIF found without IF!". The capitals are part of the exact text.
inline constexpr Message kFreeEndifWithoutIf{S::kError, "ERROR: ENDIF found without IF!", kFree};
inline constexpr Message kFreeNextWithoutFor{S::kError, "ERROR: NEXT without FOR!!", kFree};
inline constexpr Message kFreeEndwhileWithoutWhile{S::kError,
                                                   "ERROR: ENDWHILE found without WHILE!", kFree};
inline constexpr Message kFreeVarMissingType{S::kError, "ERROR: Missing type definition in VAR",
                                             kFree};
inline constexpr Message kFreeByteLabelTooLong{S::kError, "ERROR: BYTE label too long", kFree};
inline constexpr Message kFreeWordLabelTooLong{S::kError, "ERROR: WORD label too long", kFree};
inline constexpr Message kFreeDwordLabelTooLong{S::kError, "ERROR: DWORD label too long", kFree};
// The comma and "->" are ordinary text; WithDetail replaces only "%1" and "%2".
inline constexpr Message kFreeAddressIntoSegment{
    S::kError, "ERROR: Illegal usage of ->, a segment register takes no address!", kFree};
// The trace marker in front of every translated line.
inline constexpr Message kTraceMark{S::kNotice, " * ", kFree};

// Output framing.
inline constexpr Message kCannotOpenHeaders{S::kError, "Cannot open HEADERS.H!"};

}  // namespace qndx::diag::msg
