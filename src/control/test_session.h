// A session for tests whose main output is O.ASM in memory.
#pragma once

#include <string>

#include "testing/session_harness.h"

namespace qndx::control {

class TestSession : public testing::SessionHarness {
 public:
  TestSession() { OpenOutput("O.ASM"); }
  // Everything written to the main output so far.
  std::string Output() { return SessionHarness::Output(""); }
};

}  // namespace qndx::control
