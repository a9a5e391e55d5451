/*
 * Collects the counters behind generated labels and returns the per-pass state to its start. The
 * counters of a finished pass have to be read before ResetPass, which clears their sources.
 */
#include "session/session.h"

namespace qndx {

LabelCounters GeneratedLabelCounters(const Session& s) {
  LabelCounters c;
  const control::PassNames& names = s.operands.pass;
  c.usage_marks = s.source.usage_mark_counter;
  c.struct_labels = names.struct_label_counter;
  c.case_labels = s.structure.pass.cases.label_counter;
  c.text_labels = names.text_counter;
  c.anonymous_locals = names.anonymous_locals;
  c.return_labels = names.return_counters;
  c.lettered_locals = names.lettered_locals;
  c.fpu_constants = names.fpu_constant_counter;
  return c;
}

void ResetPass(Session& s) {
  s.source.ResetPass();
  s.settings.ResetPass();
  s.writer.ResetPass();
  s.reporter.ResetCounts();
  s.outputs.ResetPass();
  // Comes after the reset of source, so it passes on the pass number that reset leaves.
  s.labels.SetPassInfo(s.options.pass_count, static_cast<uint16_t>(s.source.pass_number));
  s.statement.post_statement.clear();
  s.operands.ResetPass();
  s.builtins.ResetPass();
  s.structure.ResetPass();
  s.files.ResetPass();
  s.packages.Clear();
  s.macros.ResetPass();
}

}  // namespace qndx
