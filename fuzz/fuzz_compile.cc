// Compiles arbitrary bytes as a source file through the in-memory host and
// checks what must hold after every run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/memory_host.h"
#include "driver/driver.h"
#include "framing/header_name.h"
#include "session/session.h"

namespace {

// The first input byte picks the options; the rest is the source.
const std::vector<std::string> kOptionSets[] = {
    {}, {"/NASM"}, {"/PM"}, {"/PMW"}, {"/MASM"}, {"/QXO"},
};

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// What a run wrote: the output and the error file.
struct Written {
  std::optional<std::string> output;
  std::optional<std::string> errors;
  bool operator==(const Written&) const = default;
};

// A section for every header type, each piece with the escapes of its kind.
const std::string& HeaderLibrary() {
  static const std::string library = [] {
    std::string text;
    for (const std::string_view name : qndx::framing::kHeaderTypeNames) {
      text += "..SECTION " + std::string(name) + "\r\n; %1 %2 %%1 %X\r\n\\joined\r\n..CODE\r\n";
      text += "; code end\r\n..CONST\r\n; data\r\n..VAR\r\n; end\r\n..MAKE\r\n";
      text += "%1.EXE: %2 %T %O %L %%\r\n..END\r\n";
    }
    return text;
  }();
  return library;
}

Written CompileOnce(const std::string& source, const std::vector<std::string>& options,
                    bool two_pass, bool screen_steps) {
  qndx::MemoryHost host;
  host.AddFile("F.QX3", source);
  host.AddFile("F.INC", source);
  host.AddFile("INC.INC", "Mov AX,1\r\n");
  host.AddFile("QUONDRAX.CFG", "HEADERS=HEADERS.H\r\nMAKEFILE=F.MAK\r\nASMOPTIONS=-O\r\n");
  host.AddFile("HEADERS.H", HeaderLibrary());
  qndx::Session s(host);
  s.statement.screen_steps = screen_steps;
  // Macro expansion ends sooner than in a real run, so that inputs whose
  // macros multiply each other, called on many lines, stay well within the
  // time limit.
  s.macros.budget = {1024, 64u << 10};
  std::vector<std::string> args = options;
  args.push_back(two_pass ? "/2" : "/1");
  args.push_back("F");
  args.push_back("OUT.ASM");
  args.push_back("ERR.TXT");
  const int code = qndx::RunCompiler(s, args);
  Check(code == 0 || code == 1 || code == 2, "exit code is 0, 1 or 2");
  Check(s.vstack.used() == 0, "virtual stack empty after the run");
  // A run that ran to its end numbers its labels alike in both passes, unless
  // pass 2 knew names that pass 1 met before their definition: such a name
  // can decide a condition at compile time in pass 2 only.
  if (two_pass && s.labels.label_count() == 0 &&
      host.console().find("Total time: ") != std::string::npos &&
      !(s.pass_counters[0] == s.pass_counters[1])) {
    const qndx::LabelCounters& a = s.pass_counters[0];
    const qndx::LabelCounters& b = s.pass_counters[1];
    std::fprintf(stderr, "pass 1 / pass 2: usage %u/%u struct %d/%d text %u/%u local %u/%u\n",
                 a.usage_marks, b.usage_marks, a.struct_labels, b.struct_labels, a.text_labels,
                 b.text_labels, a.anonymous_locals, b.anonymous_locals);
    Check(false, "both passes generate the same labels");
  }
  return {host.FileContent("OUT.ASM"), host.FileContent("ERR.TXT")};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& options = kOptionSets[data[0] % std::size(kOptionSets)];
  const bool two_pass = (data[0] / std::size(kOptionSets)) % 2 == 1;
  const std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Written screened = CompileOnce(source, options, two_pass, true);
  // Skipping the dispatcher steps that cannot act must not change a byte.
  Check(screened == CompileOnce(source, options, two_pass, false),
        "the same translation with every dispatcher step tried");
  return 0;
}
