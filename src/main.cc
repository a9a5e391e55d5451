/*
 * Passes the command-line arguments, without the program name, to the compiler and returns its
 * code.
 */
#include <string>
#include <vector>

#include "common/posix_host.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  qndx::PosixHost host;
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = qndx::RunCompiler(host, args);
  host.Flush();
  return code;
}
