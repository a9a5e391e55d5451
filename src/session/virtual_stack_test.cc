/*
 * Checks the rounding of charges, the limits at both ends of the stack and the guard's behaviour
 * when its block is gone. StopCode turns the exception that ends a run into its exit code, so a
 * test can go on and look at the console and the count left.
 */
#include "session/virtual_stack.h"

#include <gtest/gtest.h>

#include <string>

#include "common/memory_host.h"
#include "common/run_stop.h"

namespace qndx {
namespace {

struct StackHarness {
  MemoryHost host;
  diag::Reporter reporter{host};
  VirtualStack stack{host, reporter};
};

int StopCode(auto&& action) {
  try {
    action();
  } catch (const RunStop& stop) {
    return stop.exit_code;
  }
  return -1;
}

TEST(VirtualStack, BlocksAreChargedAsWholeWordsPlusOne) {
  EXPECT_EQ(VirtualStack::Rounded(1558), 1560u);
  EXPECT_EQ(VirtualStack::Rounded(7), 8u);
  EXPECT_EQ(VirtualStack::Rounded(8), 10u);
  StackHarness h;
  // 65534 / 2 + 1 = 32768 words, or 65536 bytes; even Push(0) then needs 2 more.
  h.stack.Push(65534);  // exactly 64 KB
  EXPECT_EQ(h.stack.used(), 65536u);
  EXPECT_EQ(StopCode([&] { h.stack.Push(0); }), 2);
  EXPECT_EQ(h.host.console(),
            "FATAL Error: Out of virtual stack!  ;[#0]\r\n**** Program aborted ****\r\n");
}

TEST(VirtualStack, PopBelowTheBottomEndsTheRun) {
  StackHarness h;
  h.stack.Push(7);
  EXPECT_EQ(StopCode([&] { h.stack.Pop(8); }), 2);
  EXPECT_EQ(h.host.console(), "FATAL: Internal ERROR - Virtual stack already empty!\a\r\n");
  // The refused Pop wanted 10 bytes of 8 and took none, so the block is still there.
  h.stack.Pop(7);
  EXPECT_EQ(h.stack.used(), 0u);
}

TEST(VirtualStack, GuardsNeverThrowOnImbalance) {
  StackHarness h;
  int value = 1;
  EXPECT_EQ(StopCode([&] {
              SavedBlock<int> saved(h.stack, value, 7);
              value = 2;
              h.stack.Pop(7);  // the guard's block, taken away behind its back
              throw RunStop{3};
            }),
            3);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(h.stack.used(), 0u);
  EXPECT_EQ(h.host.console(), "FATAL: Internal ERROR - Virtual stack already empty!\a\r\n");
  EXPECT_EQ(h.reporter.error_count(), 1u);
}

}  // namespace
}  // namespace qndx
