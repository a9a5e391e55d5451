// State of the built-in statements: their settings and the PUSH lists.
#pragma once

#include "translate/builtin_settings.h"
#include "translate/push_lists.h"

namespace qndx::translate {

struct BuiltinState {
  BuiltinSettings settings;  // survives passes
  PushLists push_lists;      // per pass

  void ResetPass() { push_lists = PushLists{}; }
};

}  // namespace qndx::translate
