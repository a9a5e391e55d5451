/*
 * Gathers the opening places of the structures still open in a session and reports one error at
 * each. ReportOpenStructures walks a table whose rows pair a message with a collector function;
 * the collector appends places to a list that starts empty for every row. The collectors only read
 * the session's pass state, so that state must still be intact when the report runs.
 */
#include "control/open_structures.h"

#include <vector>

#include "diag/messages.h"
#include "session/session.h"

namespace qndx::control {

namespace {

using Places = std::vector<diag::Place>;

template <typename Stack>
void AddStack(const Stack& stack, Places& places) {
  for (uint32_t i = 0; i < stack.depth(); ++i) places.push_back(stack.PlaceAt(i));
}

void OpenIfs(const Session& s, Places& p) { AddStack(s.structure.pass.ifs, p); }
void OpenWhiles(const Session& s, Places& p) { AddStack(s.structure.pass.whiles, p); }
void OpenRepeats(const Session& s, Places& p) { AddStack(s.structure.pass.repeats, p); }
void OpenFors(const Session& s, Places& p) { AddStack(s.structure.pass.fors, p); }

void OpenCases(const Session& s, Places& p) {
  const CasePass& cases = s.structure.pass.cases;
  for (uint32_t i = 0; i < cases.depth; ++i) p.push_back(cases.levels[i].opened);
}

// A case with an open branch yields two errors: one at the case's own place from OpenCases and one
// here at the branch's place.
void OpenCaseBranches(const Session& s, Places& p) {
  const CasePass& cases = s.structure.pass.cases;
  for (uint32_t i = 0; i < cases.depth; ++i) {
    if (cases.levels[i].branch_open) p.push_back(cases.levels[i].branch_opened);
  }
}

void OpenProcedures(const Session& s, Places& p) {
  p.insert(p.end(), s.structure.pass.procedures.begin(), s.structure.pass.procedures.end());
}

void OpenWiths(const Session& s, Places& p) {
  p.insert(p.end(), s.structure.pass.withs.begin(), s.structure.pass.withs.end());
}

// Adds at most one place, since the session keeps a single macro_opened. Every recording mode
// other than kOff counts as open.
void OpenMacroDefinition(const Session& s, Places& p) {
  if (s.source.macro_recording != source::MacroRecording::kOff) p.push_back(s.source.macro_opened);
}

// A structure joins the end-of-pass check with one row: its message and
// the places where its open instances were opened.
struct OpenStructureKind {
  const diag::Message& message;
  void (*places)(const Session&, Places&);
};

// Row order is report order: all open IFs come before the first open WHILE, wherever they stand in
// the source.
const OpenStructureKind kOpenStructureKinds[] = {
    {diag::msg::kUnclosedIf, OpenIfs},
    {diag::msg::kUnclosedWhile, OpenWhiles},
    {diag::msg::kUnclosedRepeat, OpenRepeats},
    {diag::msg::kUnclosedFor, OpenFors},
    {diag::msg::kUnclosedCase, OpenCases},
    {diag::msg::kUnclosedCaseBranch, OpenCaseBranches},
    {diag::msg::kUnclosedProc, OpenProcedures},
    {diag::msg::kUnclosedWith, OpenWiths},
    {diag::msg::kUnclosedMacro, OpenMacroDefinition},
};

}  // namespace

diag::Place CurrentPlace(const Session& s) {
  return {s.file.name.file_name, s.file.name.line_number};
}

void SetCurrentPlace(const Session& s, diag::Place& place) {
  place.file.assign(s.file.name.file_name);
  place.line = s.file.name.line_number;
}

void ReportOpenStructures(Session& s) {
  for (const OpenStructureKind& kind : kOpenStructureKinds) {
    Places places;
    kind.places(s, places);
    for (const diag::Place& place : places) s.reporter.ReportMessageAt(kind.message, place);
  }
}

}  // namespace qndx::control
