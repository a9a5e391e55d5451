#include "control/register_group.h"

#include <array>
#include <iterator>

#include "common/text.h"
#include "control/moves.h"
#include "control/operand_rewrite.h"
#include "diag/messages.h"
#include "session/session.h"
#include "statement/statement_state.h"
#include "statement/statement_text.h"

namespace qndx::control {

namespace {

constexpr size_t kFirstRegister = 8;  // AX
constexpr size_t kRegisterCount = std::size(kRegisterOrder);

// Position of the ")" that closes the parenthesis opened just before from,
// parentheses counted and quoted text skipped; npos when there is none.
size_t ClosingParenthesis(std::string_view text, size_t from) {
  bool quoted = false;
  size_t depth = 1;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// Length of the item at the start of list: up to the first comma outside
// quotes and parentheses, or the whole list.
size_t ItemLength(std::string_view list) {
  bool quoted = false;
  size_t depth = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) return i;
  }
  return list.size();
}

// Loads one item into the current register (which the item may name) and
// advances the current register.
void LoadItem(Session& s, std::string_view item, size_t& current) {
  const size_t equals = FindOutsideQuotes(item, '=');
  std::string_view value = item;
  if (equals != std::string_view::npos) {
    std::string_view name = item.substr(0, equals);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);  // ":="
    // Register names have three letters at most: a longer name matches none.
    char upper[8];
    const std::string_view wanted = TrimBlanks(name).substr(0, sizeof(upper));
    for (size_t i = 0; i < wanted.size(); ++i) upper[i] = ToUpper(wanted[i]);
    const std::optional<size_t> named = RegisterByPrefix({upper, wanted.size()});
    if (named) {
      current = *named;
    } else {
      s.reporter.ReportMessage(diag::msg::kGroupUnknownRegister);
    }
    value = item.substr(equals + 1);
  }
  CompileMove(s, kRegisterOrder[current], RewriteOperandCopy(s, value));
  current = (current + 1) % kRegisterCount;
}

}  // namespace

std::optional<size_t> RegisterByPrefix(std::string_view prefix) {
  // A whole name comes first: ES is not the ESI that it begins.
  for (size_t i = 0; i < kRegisterCount; ++i) {
    if (kRegisterOrder[i] == prefix) return i;
  }
  for (size_t i = 0; i < kRegisterCount; ++i) {
    if (kRegisterOrder[i].starts_with(prefix)) return i;
  }
  return std::nullopt;
}

bool LoadRegisterGroup(Session& s, size_t open) {
  const statement::StatementBlock& b = s.statement.block;
  const size_t close = ClosingParenthesis(b.Statement(), open);
  if (close == std::string_view::npos) {
    s.reporter.ReportMessage(diag::msg::kGroupMissingParen);
    return false;
  }
  // The items are read from a copy: their moves may translate statements
  // of their own in the statement block.
  std::array<char, kLineCapacity> copy;
  const size_t length = close - open;
  CopyBytes(copy.data(), b.statement + open, length);
  std::string_view list(copy.data(), length);
  size_t current = kFirstRegister;
  while (!list.empty()) {
    const size_t item_length = ItemLength(list);
    const std::string_view item = TrimBlanks(list.substr(0, item_length));
    const bool last = item_length == list.size();
    list.remove_prefix(last ? item_length : item_length + 1);
    if (!item.empty()) {
      LoadItem(s, item, current);
    } else if (!last) {
      current = (current + 1) % kRegisterCount;
    }
  }
  return statement::RewriteStatement(s, open - 2, close + 1 - (open - 2), {});
}

}  // namespace qndx::control
