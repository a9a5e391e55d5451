// Register loading groups: "#(" list ")" in a statement loads each item of
// the list into a register before the statement itself is translated.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qndx {
struct Session;
}

namespace qndx::control {

// The registers that the items of a group may name, in the order in which
// items without a name take them; after the last the order starts again.
inline constexpr std::string_view kRegisterOrder[] = {
    "EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "EBP", "ESP", "AX", "BX", "CX", "DX", "SI", "DI",
    "BP",  "SP",  "AL",  "BL",  "CL",  "DL",  "AH",  "BH",  "CH", "DH", "ES", "DS", "FS", "GS",
};

// The position in kRegisterOrder of the register named prefix (upper
// case), else of the first one whose name begins with it, if any.
std::optional<size_t> RegisterByPrefix(std::string_view prefix);

// Loads the group whose "#(" ends at open (the position behind it) in the
// dispatcher's statement, then removes the group from the statement. A
// group without its ")" is reported and left in the statement unchanged
// (false).
bool LoadRegisterGroup(Session& s, size_t open);

}  // namespace qndx::control
