/*
 * Turns PUSH and POP lists into single instructions and pairs bare POPs with earlier lists.
 * TranslatePushPop reads the current statement, keeps the list on a ring of 32 entries and hands
 * it to an expander, which evaluates the items and writes their lines. Pushes go first to last and
 * pops last to first, so one list text serves both directions.
 */
#include "translate/push_lists.h"

#include <iterator>
#include <string>
#include <vector>

#include "common/text.h"
#include "control/operand_evaluator.h"
#include "diag/messages.h"
#include "session/session.h"
#include "statement/statement_state.h"

namespace qndx::translate {

namespace {

// Register groups that one item of a list stands for.
struct GroupWord {
  // Unused slots stay empty and are skipped when the lines are written.
  std::string_view word;
  std::array<std::string_view, 3> push_lines;
  std::array<std::string_view, 3> pop_lines;
};

// Each row's pop lines undo its push lines in reverse order; keep both in step when changing one.
// The whole item must match, so FLAGS is not taken for FL.
constexpr GroupWord kGroupWords[] = {
    {"AS", {"PUSHA", "PUSH ES", "PUSH DS"}, {"POP DS", "POP ES", "POPA"}},
    {"ALL", {"PUSHA"}, {"POPA"}},
    {"FL", {"PUSHF"}, {"POPF"}},
    {"FD", {"PUSHFD"}, {"POPFD"}},
    {"AD", {"PUSHAD"}, {"POPAD"}},
};

enum class Direction : uint8_t { kPush, kPop };

void EmitItem(Session& s, std::string_view item, Direction direction) {
  char operand[kLineCapacity];
  CopyText(item, operand, sizeof(operand));
  const control::OperandValue value = control::EvaluateOperand(s, operand, {});
  const std::string_view text = value.text();
  for (const GroupWord& group : kGroupWords) {
    if (!EqualsIgnoreCase(text, group.word)) continue;
    for (std::string_view line :
         direction == Direction::kPush ? group.push_lines : group.pop_lines) {
      if (!line.empty()) s.emitter.EmitLine(line);
    }
    return;
  }
  std::string line(direction == Direction::kPush ? "PUSH " : "POP ");
  line += text;
  s.emitter.EmitLine(line);
}

}  // namespace

void PushListStack::Push(std::string_view list) {
  // Index 32 lands on entry 0 again and replaces the list pushed at index 0.
  Entry& entry = entries_[index_ % kPushListEntries];
  entry.list.assign(list);
  entry.pushed_at = index_;
  entry.used = true;
  ++index_;
}

PushListStack::Popped PushListStack::Pop() {
  // With nothing pushed, index 0 wraps to 2^32 - 1, which is entry 31. A later Push starts from
  // there, so pairs still match after an unmatched POP.
  --index_;
  const Entry& entry = entries_[index_ % kPushListEntries];
  if (entry.used && entry.pushed_at == index_) return {Status::kFound, entry.list};
  // A later index in the same entry means this level's list was overwritten.
  const bool overwritten = entry.used && static_cast<int32_t>(entry.pushed_at - index_) > 0;
  return {overwritten ? Status::kOverwritten : Status::kNone, {}};
}

void ExpandPushList(Session& s, std::string_view list) {
  // The items are copied: evaluating one may translate statements.
  const std::string copy(list);
  for (std::string_view item : SplitOutsideQuotes(copy, ',')) {
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    EmitItem(s, item, Direction::kPush);
  }
}

void ExpandPopList(Session& s, std::string_view list) {
  // The list may be a view into a stack entry, which a Push made during evaluation could replace.
  const std::string copy(list);
  const std::vector<std::string_view> items = SplitOutsideQuotes(copy, ',');
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    EmitItem(s, *item, Direction::kPop);
  }
}

bool TranslatePushPop(Session& s) {
  const statement::StatementBlock& b = s.statement.block;
  const std::string_view upper = b.Upper();
  PushLists& lists = s.builtins.push_lists;
  // The space is required, so PUSHF and "PUSH(" are left to others.
  if (upper == "PUSH" || upper.starts_with("PUSH ")) {
    std::string list;
    if (upper.size() > 5) {
      list = b.Statement().substr(5);
      lists.last_list = list;
    } else if (lists.last_list.empty()) {
      s.reporter.ReportMessage(diag::msg::kNoPushListToRepeat);
      return true;
    } else {
      list = lists.last_list;
    }
    // A repeated list gets an entry of its own, and so needs its own POP.
    lists.stack.Push(list);
    ExpandPushList(s, list);
    return true;
  }
  if (upper == "POP" || upper.starts_with("POP ")) {
    if (upper.size() > 4) {
      const std::string list(b.Statement().substr(4));
      ExpandPopList(s, list);
      // The written list is not compared with the stored one; the entry is simply given up.
      lists.stack.Drop();
      return true;
    }
    const PushListStack::Popped popped = lists.stack.Pop();
    switch (popped.status) {
      case PushListStack::Status::kFound:
        ExpandPopList(s, popped.list);
        break;
      case PushListStack::Status::kNone:
        s.reporter.ReportMessage(diag::msg::kPopWithoutPushList);
        break;
      case PushListStack::Status::kOverwritten:
        s.reporter.ReportMessage(diag::msg::kPushListOverwritten);
        break;
    }
    return true;
  }
  return false;
}

}  // namespace qndx::translate
