// Packages: label scopes with their own prefix in the output, and the
// procedure records that a package compile hands on to later compiles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "labels/label_store.h"

namespace qndx::labels {

inline constexpr size_t kPackageTableSize = 4096;
// Records keep the low byte of the package number: more would mix packages.
inline constexpr uint16_t kMaxPackages = 255;
inline constexpr size_t kMaxPackageNameLength = 255;

enum class SelectResult : uint8_t { kSelected, kNameTooLong, kTableFull };

// The names of the packages met in the run (kept over both passes) and the
// current package.
class PackageTable {
 public:
  // Makes the named package current, entering it when it is new. The name
  // is compared exactly.
  SelectResult Select(std::string_view name);
  // Selects "MAIN" when no package is current.
  void SelectMain();
  void Clear() { current_ = 0; }

  uint16_t current() const { return current_; }
  // "Package" + number + "__", empty when no package is current.
  std::string_view prefix() const { return prefix_; }
  uint16_t count() const { return count_; }

 private:
  std::array<uint8_t, kPackageTableSize> names_{};
  size_t end_ = 0;
  uint16_t count_ = 0;
  uint16_t current_ = 0;
  std::string prefix_;
};

// The name a definition is written with: prefixed while a package is
// current, unless it has a package prefix or is a generated name.
std::string QualifyDefinedName(const PackageTable& packages, std::string_view name);
// What QualifyDefinedName puts in front of name: the prefix or nothing.
std::string_view DefinitionPrefix(const PackageTable& packages, std::string_view name);

// Puts the current package's prefix in front of every identifier outside
// quotes that has a record of the current package, into out. Returns false
// when nothing is prefixed.
bool QualifyReferences(const PackageTable& packages, const LabelStore& store, std::string_view text,
                       std::string& out);

// Start of the second pass: every defined procedure counts as used again.
void ResetDefinedProcedures(LabelStore& store);

// Reports the procedures called but never defined ("Proc not found...").
void ReportMissingProcedures(const LabelStore& store, diag::Reporter& reporter);

// The ".DEFPROC " and ".COMPPROC " lines of a package compile.
std::vector<std::string> ProcedureListLines(const LabelStore& store);

}  // namespace qndx::labels
