/*
 * Runs chains of in-place text rewrites over one statement block, where each step sees what the
 * steps before it inserted. The helpers return whether they changed the text; a refusal for lack
 * of room is kept in the RewriteBuffer and read afterwards. Text operands also write a data line
 * to TEXT.IND and advance the text counter, and forward references share the session's pending
 * label. The pre-checks at the end tell from a summary or the upper-case twin whether a rewrite
 * could apply, so they must follow changes to the rewrites.
 */
#include "translate/rewrites.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "common/text.h"
#include "control/external_calls.h"
#include "control/generated_names.h"
#include "control/registers.h"
#include "control/rewrite_kinds.h"
#include "output/output_stack.h"
#include "session/session.h"
#include "statement/statement_state.h"
#include "statement/statement_text.h"
#include "translate/dispatcher.h"

namespace qndx::translate {

namespace {

using control::RewriteBuffer;

// The statement buffer as a rewrite buffer that starts from the block's
// length and summary.
RewriteBuffer BufferOf(Session& s, statement::StatementBlock& t) {
  // The stored length and summary must describe the text at this moment: with a stale summary a
  // helper would return early and miss its word.
  return RewriteBuffer(s, {t.statement, kLineCapacity}, t.statement_length, t.summary);
}

// Normalises the rewritten statement and refreshes its twin and length.
void Renormalise(RewriteTarget t, RewriteBuffer& b) {
  t.statement_length = static_cast<uint16_t>(b.Normalise());
  statement::RefreshUpper(t);
}

// Writes "label DB " and data as a line of TEXT.IND.
void WriteTextData(Session& s, std::string_view label, std::string_view data) {
  output::OpenIndirect(s, "TEXT.IND");
  s.writer.WriteText(label);
  s.writer.WriteText(" DB ");
  s.emitter.EmitLine(s.options.nasm_syntax ? NasmQuotedTexts(data) : std::string(data));
  output::CloseIndirect(s);
}

// Names the text after the current counter without advancing it, so a statement refused for lack
// of room uses up no number. With the counter at 0 the label gets number 1.
GeneratedName NextTextLabel(Session& s) {
  return control::MakeName(s, "_TXT", s.operands.pass.text_counter + 1);
}

// The pending forward label as it will be named, without taking it yet.
GeneratedName PendingLabelName(const Session& s) {
  // A number of zero or more is a label already pending, which further references share. A
  // negative one means none is pending, and the next number is previewed: counter 6 gives 7.
  const int pending = s.outputs.pending_forward_label;
  const int64_t number = pending >= 0 ? pending : s.operands.pass.struct_label_counter + 1;
  return control::MakeStructLabel(s, number);
}

bool Fits(const RewriteBuffer& b, size_t kept, std::string_view added) {
  return kept + added.size() <= b.limit();
}

// OFSSTR text / STROFS text.
bool TextOperand(Session& s, RewriteBuffer& b) {
  // Both words are spelled with these five letters, so a statement lacking one of them needs no
  // search.
  if (!b.summary().HasAll("OFSTR")) return false;
  const std::string_view t = b.text();
  // npos is the largest size_t, so min picks the earlier word and yields npos only when neither is
  // found.
  const size_t pos =
      std::min(FindWordOutsideQuotes(t, "OFSSTR"), FindWordOutsideQuotes(t, "STROFS"));
  if (pos == std::string_view::npos) return false;
  const GeneratedName label = NextTextLabel(s);
  char replacement[96] = "OFFSET ";
  const size_t n = 7 + CopyText(label.text(), replacement + 7, sizeof(replacement) - 7);
  // Room is checked before the counter and TEXT.IND change, so a refusal leaves no trace in them.
  // The data must be written before Replace, because t views the text that Replace overwrites.
  // Both words have six letters, hence pos + 6.
  if (!Fits(b, pos, {replacement, n})) return b.Refuse();
  ++s.operands.pass.text_counter;
  WriteTextData(s, label.text(), t.substr(pos + 6));
  return b.Replace(pos, t.size() - pos, {replacement, n});
}

// "->" followed by a quoted text, or ending the statement.
bool ArrowOperand(Session& s, RewriteBuffer& b) {
  if (!b.summary().HasAll("->")) return false;
  const std::string_view t = b.text();
  const size_t arrow = FindPairOutsideQuotes(t, '-', '>');
  if (arrow == std::string_view::npos) return false;
  const size_t after = arrow + 2;
  if (after < t.size() && t[after] == '\'') {
    const GeneratedName label = NextTextLabel(s);
    if (!Fits(b, after, label.text())) return b.Refuse();
    ++s.operands.pass.text_counter;
    WriteTextData(s, label.text(), t.substr(after));
    return b.Replace(after, t.size() - after, label.text());
  }
  if (after != t.size()) return false;
  const GeneratedName label = PendingLabelName(s);
  char reference[96];
  size_t n = 0;
  const bool nasm = s.options.nasm_syntax;
  if (nasm) reference[n++] = '[';
  // The copy is bounded one short so that the closing bracket still has room.
  n += CopyText(label.text(), reference + n, sizeof(reference) - n - 1);
  if (nasm) reference[n++] = ']';
  if (!Fits(b, t.size(), {reference, n})) return b.Refuse();
  // PendingLabelName only previewed the number. The label is taken once its reference is known to
  // fit; otherwise a dropped statement would leave a pending label behind.
  control::TakePendingForwardLabel(s);
  return b.Replace(t.size(), 0, {reference, n});
}

// A statement ending in OFFSET refers to the pending forward label.
bool TrailingOffset(Session& s, RewriteBuffer& b) {
  const std::string_view t = b.text();
  // A statement that is nothing but OFFSET is left alone, which also guarantees that a character
  // stands in front of the word.
  if (t.size() <= 6 || !EqualsIgnoreCase(t.substr(t.size() - 6), "OFFSET")) return false;
  const size_t pos = t.size() - 6;
  const char before = t[pos - 1];
  if ((ToUpper(before) >= 'A' && ToUpper(before) <= 'Z') || before == '_' || before == '^') {
    return false;
  }
  // An odd number of quotes in front means a quoted text is still open, as in "Db 'a OFFSET".
  if (std::count(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(pos), '\'') % 2 != 0) {
    return false;  // inside quotes
  }
  const GeneratedName label = PendingLabelName(s);
  char reference[96] = " ";
  const size_t n = 1 + CopyText(label.text(), reference + 1, sizeof(reference) - 1);
  if (!Fits(b, t.size(), {reference, n})) return b.Refuse();
  control::TakePendingForwardLabel(s);
  return b.Replace(t.size(), 0, {reference, n});
}

// A source line that begins with "~=" defines the tilde text.
bool DefinesTildeText(const Session& s, std::string_view statement) {
  const char* line = s.statement.source.text();
  // Both tests are needed: later statements of a defining line share its source text, and "Lbl:
  // ~=X" has a statement that begins with "~=" while its line does not.
  return line[0] == '~' && line[1] == '=' && statement.starts_with("~=");
}

}  // namespace

RewriteResult RewriteSegmentOverrides(Session& s, RewriteTarget t) {
  RewriteBuffer b = BufferOf(s, t);
  bool quoted = false;
  std::string_view text = b.text();
  for (size_t i = 0; i < text.size() && i < kMaxLineLength; ++i) {
    const char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (quoted || c != '[' || i + 3 >= text.size() || text[i + 3] != ':' ||
        !control::IsSegmentRegisterName(text.substr(i + 1, 2))) {
      continue;
    }
    const bool blank = i > 0 && text[i - 1] != ' ';
    const char moved[] = {' ', text[i + 1], text[i + 2], ':', '['};
    // In "Mov AX,[ES:DI]" the "[" is at 7 behind a comma, so the four characters "[ES:" become the
    // five of " ES:[". i then moves by 3 and the loop's step makes it 11, the moved bracket.
    const std::string_view replacement =
        blank ? std::string_view(moved, 5) : std::string_view(moved + 1, 4);
    // A drop returns before the block's length and twin are brought up to date, so the block must
    // not be used as a statement afterwards.
    if (!b.Replace(i, 4, replacement)) return RewriteResult::kDropped;
    text = b.text();
    i += replacement.size() - 2;  // the loop steps onto the moved "["
  }
  t.statement_length = static_cast<uint16_t>(text.size());
  statement::RefreshUpper(t);
  return RewriteResult::kContinue;
}

RewriteResult RewriteNameMarks(Session& s, RewriteTarget t) {
  RewriteBuffer b = BufferOf(s, t);
  // A false result may mean no match or a refusal, so the buffer itself is asked whether to go on.
  const auto after = [&](bool changed) {
    if (changed) Renormalise(t, b);
    return !b.refused();
  };
  if (!after(control::ReplaceScopeMarks(b))) return RewriteResult::kDropped;
  // Scope marks are replaced before this test, so the stored text holds the scope as it was at the
  // definition, not at each use.
  if (DefinesTildeText(s, b.text())) {
    std::array<char, control::kTildeCapacity>& tilde = s.operands.pass.tilde_text;
    CopyText(b.text().substr(2), tilde.data(), tilde.size());
    return RewriteResult::kFinished;
  }
  if (!after(control::ReplaceTildes(b))) return RewriteResult::kDropped;
  if (!after(control::QualifyPackageReferences(b))) return RewriteResult::kDropped;
  statement::CheckTerminated(s, {t.statement, kLineCapacity}, 3);
  if (!after(control::ReplaceLineLabelMarks(b))) return RewriteResult::kDropped;
  return RewriteResult::kContinue;
}

RewriteResult RewriteOperandForms(Session& s, RewriteTarget t) {
  RewriteBuffer b = BufferOf(s, t);
  const auto after = [&](bool changed) {
    if (changed) Renormalise(t, b);
    return !b.refused();
  };
  // Goes round once more for each replaced size prefix and leaves when none was replaced. "Mov
  // wpt[SI],dpt [DI]" takes three rounds: two that replace and one that finds nothing.
  for (;;) {
    if (!after(TextOperand(s, b))) return RewriteResult::kDropped;
    if (!after(ArrowOperand(s, b))) return RewriteResult::kDropped;
    const control::SizePrefix size = control::ReplaceSizePrefix(b);
    if (b.refused()) return RewriteResult::kDropped;
    if (size != control::SizePrefix::kReplaced) break;
    // After a size prefix the whole sequence starts again with the name mark
    // rewrites, which rewrite the buffer with a bound of their own.
    Renormalise(t, b);
    const RewriteResult again = RewriteNameMarks(s, t);
    if (again != RewriteResult::kContinue) return again;
    // RewriteNameMarks worked on the same text through its own RewriteBuffer, so the length and
    // summary held in b may be out of date.
    b.Resync(t.statement_length, t.summary);
  }
  // Must come before TrailingOffset, so that a statement ending in OFS gets its label too.
  if (!after(control::ReplaceWholeWord(b, "OFS", "OFFSET"))) return RewriteResult::kDropped;
  if (!after(TrailingOffset(s, b))) return RewriteResult::kDropped;
  if (!after(control::ReplaceReturnReferences(b, control::FirstWord::kKept))) {
    return RewriteResult::kDropped;
  }
  if (!after(control::ReplaceWholeWord(b, "SH", "SHORT"))) return RewriteResult::kDropped;
  if (!after(control::ReplaceLocalReferences(b, control::ReferenceForm::kStatement))) {
    return RewriteResult::kDropped;
  }
  if (!after(control::ReplaceEndifReferences(b, control::ReferenceForm::kStatement))) {
    return RewriteResult::kDropped;
  }
  return RewriteResult::kContinue;
}

bool NameMarksMayChange(const TextSummary& summary, size_t length) {
  // "^", "~" (also "~="), "«", and the checkpoint, which looks at statements
  // longer than a line. Package names are qualified only while a
  // package is current, which the caller knows.
  return summary.Has('^') || summary.Has('~') || summary.Has(kUsageMark) ||
         length >= statement::kCheckpointLength;
}

bool OperandFormsMayChange(const TextSummary& summary) {
  // OFSSTR/STROFS, "->", size prefixes, OFS, OFFSET, RET, SH, "@", ENDIF.
  static constexpr std::string_view kWords[] = {"OFSTR", "->", "PT", "OFS",  "OFFSET",
                                                "RET",   "SH", "@",  "ENDIF"};
  // One mask for each word, built at compile time. A mask tells which characters occur and not
  // their order, so a statement with an H and an S anywhere passes for SH.
  static constexpr std::array<uint64_t, std::size(kWords)> kMasks = [] {
    std::array<uint64_t, std::size(kWords)> masks{};
    for (size_t i = 0; i < std::size(kWords); ++i) masks[i] = TextSummary::MaskOf(kWords[i]);
    return masks;
  }();
  for (const uint64_t mask : kMasks) {
    if (summary.HasAllOf(mask)) return true;
  }
  return false;
}

bool OperandFormsMayFind(std::string_view upper) {
  const auto at = [upper](size_t i, std::string_view text) {
    return upper.substr(i, text.size()) == text;
  };
  // Whether the word at i ends after length characters.
  const auto word_ends = [upper](size_t i, size_t length) {
    return i + length >= upper.size() || !IsWordChar(upper[i + length]);
  };
  // Quotes are not tracked here, so an "@" inside quoted text also counts as a find; the rewrites
  // themselves leave it alone.
  for (size_t i = 0; i < upper.size(); ++i) {
    switch (upper[i]) {
      case '@':
        return true;
      case '-':
        if (at(i, "->")) return true;
        break;
      case 'P':  // a size prefix
        if (at(i, "PT[") || at(i, "PT ")) return true;
        break;
      case 'O':  // OFSSTR, STROFS, OFS, OFFSET
        // "OFS" alone covers OFSSTR and also STROFS, which is met at its fourth letter.
        if (at(i, "OFS") || at(i, "OFFSET")) return true;
        break;
      case 'R':  // the first word is no return reference
        if (i > 0 && at(i, "RET")) return true;
        break;
      case 'S':
        // Only the end of the word is tested, so "PUSH AX" gives true although the whole-word
        // rewrite does not touch it.
        if (at(i, "SH") && word_ends(i, 2)) return true;
        break;
      case 'E':  // nor an ENDIF that begins the statement
        if (at(i, "ENDIF") && (i > 0 || !word_ends(i, 5))) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace qndx::translate
