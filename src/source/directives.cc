#include "source/directives.h"

#include <string>
#include <string_view>

#include "common/text.h"
#include "driver/session.h"
#include "source/file_processor.h"

namespace qndx::source {

namespace {

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// Includes every name of the list, each ending at a blank, a comma or the
// end; an empty name ends the list.
void IncludeNames(Session& s, std::string_view list, bool library) {
  const std::string names(list);  // the list lies in the state that nested files reuse
  const std::string_view extension =
      s.target.target_mode == translate::TargetMode::kPmode ? ".PML" : ".LIB";
  size_t i = 0;
  while (i < names.size()) {
    size_t end = i;
    while (end < names.size() && names[end] != ' ' && names[end] != ',') ++end;
    if (end == i) break;
    const std::string_view name = std::string_view(names).substr(i, end - i);
    if (library) {
      char file[kFileNameCapacity];
      if (FileNameWithDefaultExtension(name, extension, file, sizeof(file))) {
        IncludeFile(s, file, true);
      }
    } else {
      IncludeFile(s, name, false);
    }
    i = end + 1;
  }
}

}  // namespace

bool IncludeDirectives(Session& s) {
  // Every directive begins with "." or "I".
  if (s.file.upper_text[0] != '.' && s.file.upper_text[0] != 'I') return false;
  const std::string_view upper = s.file.upper_text;
  // Written by the driver behind the source; no package is current afterwards.
  if (upper == ".PACKAGE OFF") return true;
  const bool include_proc = StartsWith(upper, "INCLUDEPROC ");
  if (!include_proc && !StartsWith(upper, "INCLUDE ")) return false;
  if (s.options.pass_count == 2 && s.source.pass_number == 2) return true;
  IncludeNames(s, upper.substr(include_proc ? 12 : 8), include_proc);
  return true;
}

}  // namespace qndx::source
