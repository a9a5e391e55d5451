// Directives: source lines that the compiler obeys itself instead of
// translating. One table holds them all, in the order they are tried.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "diag/reporter.h"

namespace qndx {
struct Session;
}

namespace qndx::source {

// How a directive's keyword is compared with the upper-case line.
enum class DirectiveMatch : uint8_t {
  kExactly,  // nothing may follow the keyword
  kPrefix,   // anything may follow the keyword
  kOnOff,    // the keyword, one blank, then exactly ON or OFF
  kCpu,      // "86", "8086" or a digit and "86", anything after it
};

// Where the directive's parameter (the text behind the keyword) comes from.
enum class DirectiveParameter : uint8_t {
  kNone,
  kUpper,  // the upper-case copy
  kLine,   // the line in its own case
};

// Which lines a directive is tried on, and when.
enum class DirectiveLines : uint8_t {
  kCpu,    // lines beginning with ".", before the usage mark, not in a package compile
  kDot,    // lines beginning with "."; the keyword follows the "."
  kEvery,  // every line; the keyword starts at the first character
};

// What a directive does in pass 2 of a two-pass run.
enum class DirectivePasses : uint8_t {
  kEvery,
  kNotSecondOfTwo,  // pass 1 put its work into the intermediate file
};

enum class DirectiveResult : uint8_t {
  kDone,         // handled; the line is consumed
  kRefused,      // the row's failure message is reported; the line is consumed
  kNotConsumed,  // the line goes on to the brace splitting and the dispatcher
};

struct DirectiveArgs {
  std::string_view parameter;
  // kOnOff rows: the switch, or nothing when the parameter is wrong.
  std::optional<bool> on;
};

using DirectiveEffect = DirectiveResult (*)(Session&, const DirectiveArgs&);

struct Directive {
  std::string_view keyword;
  DirectiveMatch match;
  DirectiveParameter parameter;
  DirectiveLines lines;
  DirectiveEffect effect;
  // Reported when the effect refuses; nullptr: the effect reports itself.
  const diag::Message* failure = nullptr;
  // Longest parameter the setting holds; longer ones are refused with
  // "Directive parameter too long!". 0: any length.
  size_t max_length = 0;
  DirectivePasses passes = DirectivePasses::kEvery;
  // Recognised in a package compile too.
  bool in_package_compile = true;
};

// The directives in the order they are tried.
std::span<const Directive> DirectiveTable();

// The processor directives (".386"): the first of a pass brings in the
// header and consumes the line. Returns true when the line is consumed.
bool ProcessorDirective(Session& s, std::string_view line, std::string_view upper);

// The other directives, on the normalised line and its upper-case copy.
// Returns true when the line was a directive and is consumed.
bool Directives(Session& s, std::string_view line, std::string_view upper);

// Whether the file processor must make the upper-case copy of a line for
// the directives or the macro recording: lines that begin with "." or with
// an include keyword.
bool MayBeDirective(std::string_view line);

}  // namespace qndx::source
