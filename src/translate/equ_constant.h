// EQU and "=" constants: "name EQU value", "name = value", "name=value".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "labels/label_store.h"

namespace qndx::translate {

// When the statement has one of the forms, enters the constant in the label
// database under the package (an integer when the value is one plain number,
// else the value text) and returns the length of its name; nullopt when the
// form does not match. upper is the statement's upper-case twin.
std::optional<size_t> EnterEquConstant(labels::LabelStore& labels, std::string_view statement,
                                       std::string_view upper, uint16_t package);

}  // namespace qndx::translate
