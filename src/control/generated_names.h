// Names of generated labels: the base name, a suffix and a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/generated_name.h"

namespace qndx {
struct Session;
}

namespace qndx::control {

// A name with the session's base name.
GeneratedName MakeName(const Session& s, std::string_view suffix, int64_t number);

// base + "_IF" + number, followed by tail (nothing, or ":" for a definition).
GeneratedName MakeStructLabel(const Session& s, uint32_t number, std::string_view tail = {});
// Increments the structure-label counter and returns its new value.
uint32_t NextStructLabel(Session& s);
// The number of the pending forward label; when none is pending, the next
// structure label becomes the pending one.
uint32_t TakePendingForwardLabel(Session& s);

// The pending label number of the innermost open IF (its else label, after
// the ELSE its end label), or nothing when no IF is open.
std::optional<uint32_t> CurrentIfLabel(const Session& s);

}  // namespace qndx::control
