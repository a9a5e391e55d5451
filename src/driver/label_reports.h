// The driver's use of the label store: set-up, summary figures, listing, dump.
#pragma once

#include <cstdint>
#include <string_view>

namespace qndx {

struct Session;

struct LabelFigures {
  uint32_t count = 0;
  uint32_t used = 0;
  uint32_t capacity = 0;
};

void InitLabels(Session& s);
LabelFigures CurrentLabelFigures(const Session& s);
// The /LDMP=file option: reads the dump and checks it.
void LoadLabelDumpOption(Session& s, std::string_view file_name);
// After the summary: the label listing and the dump file, when asked for.
void FinishLabels(Session& s);

}  // namespace qndx
