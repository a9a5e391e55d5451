/*
 * Turns one assignment into at most one instruction of its own, placed after whatever evaluating
 * the source emits. CompileMove copies both texts, evaluates the source unless it stands for
 * itself, and hands the resulting text to EmitMove, which picks the instruction from register
 * classes and spelling. The destination sits in a session work area that nested moves use as well,
 * so it is saved on the virtual stack while the source is evaluated.
 */
#include "control/moves.h"

#include <array>
#include <optional>

#include "common/text.h"
#include "control/operand_evaluator.h"
#include "control/operand_state.h"
#include "control/registers.h"
#include "diag/messages.h"
#include "session/session.h"
#include "session/virtual_stack.h"

namespace qndx::control {

namespace {

// The match is on spelling, not value: "000" is no zero here and gets a plain Mov.
bool IsZero(std::string_view text) { return text == "0" || text == "00h" || text == "00H"; }

// Position of the ":" that splits high:low, or npos. Scanning stops at "[";
// a ":" behind "S" or "s" is a segment prefix.
size_t PairColon(std::string_view source) {
  bool quoted = false;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') break;
    // In "12h:34h" the colon at index 3 follows "h" and splits the pair; in "DS:[SI]" it follows
    // "S" and is passed over.
    if (c == ':' && (i == 0 || (source[i - 1] != 'S' && source[i - 1] != 's'))) return i;
  }
  return std::string_view::npos;
}

void EmitMove(Session& s, std::string_view destination, std::string_view source) {
  // This compares the evaluated text, so LODSB into AL, whose value is already in AL, needs no
  // move.
  if (EqualsIgnoreCase(destination, source)) return;
  const RegisterClass to = ClassifyRegister(destination);
  const RegisterClass from = ClassifyRegister(source);
  if (IsZero(source) && to.kind == RegisterKind::kGeneral) {
    s.emitter.EmitParts({"Xor ", destination, ",", destination});
    return;
  }
  // Equal widths fall through to the plain Mov at the end, as for AX from DS.
  if (to.kind != RegisterKind::kNone && from.kind != RegisterKind::kNone && to.bits != from.bits) {
    if (to.bits > from.bits) {
      s.emitter.EmitParts({"MovZX ", destination, ",", source});
    } else {
      s.reporter.ReportMessage(diag::msg::kMovSizeMismatch);
      s.emitter.EmitParts({"Mov ", destination, ",", source});
    }
    return;
  }
  if (from.kind == RegisterKind::kNone) {
    const size_t colon = PairColon(source);
    if (colon != std::string_view::npos) {
      // NASM's "<<" binds more loosely than "+".
      const std::string_view shifted =
          s.options.nasm_syntax ? "Mov %3,((%1) << 16)+%2" : "Mov %3,(%1) SHL 16+%2";
      // The parentheses keep a high part that is itself an expression whole under the
      // multiplication or shift. A destination that is no register takes the *256 form.
      const std::string_view tmpl = to.bits == 8    ? "Mov %3,(%1)*16+%2"
                                    : to.bits == 32 ? shifted
                                                    : "Mov %3,(%1)*256+%2";
      s.emitter.ExpandTemplate(tmpl, source.substr(0, colon), source.substr(colon + 1),
                               destination);
      return;
    }
  }
  s.emitter.EmitParts({"Mov ", destination, ",", source});
}

}  // namespace

void CompileMove(Session& s, std::string_view destination, std::string_view source) {
  while (!source.empty() && source.front() == ' ') source.remove_prefix(1);
  if (destination.empty() || source.empty()) return;
  MoveDestination& work = s.operands.work.move_destination;
  if (destination.size() >= work.text.size() || source.size() > kMaxLineLength) {
    s.reporter.ReportMessage(diag::msg::kLineTooLong);
    return;
  }
  CopyText(destination, work.text.data(), work.text.size());
  std::array<char, kLineCapacity> source_copy;
  CopyText(source, source_copy.data(), source_copy.size());
  const std::string_view copied(source_copy.data(), source.size());
  // The room check sends a move whose block would not fit on the virtual stack down the normal
  // path, so the shortcut does not hide a full stack.
  if (s.statement.screen_steps &&
      s.vstack.used() + VirtualStack::Rounded(kMoveDestinationBlockSize) <= kVirtualStackSize &&
      StandsForItself(s, copied, TextSummary(copied))) {
    // Nothing evaluates, so nothing can change the destination.
    EmitMove(s, work.text.data(), copied);
    return;
  }
  // Declared outside the block because the value must outlive it: the saved destination has to be
  // back in the work area before EmitMove reads it.
  std::optional<OperandValue> value;
  {
    // Evaluating the source may compile moves of its own.
    SavedBlock<MoveDestination> saved(s.vstack, work, kMoveDestinationBlockSize);
    value.emplace(EvaluateOperand(s, source_copy, work.text.data()));
  }
  EmitMove(s, work.text.data(), value->text());
}

}  // namespace qndx::control
