/*
 * Numbers packages in the order they are first selected and puts the current one's prefix in front
 * of names, so that equal labels of two packages differ in the output. Select sets the number and
 * prefix that the qualifying functions read, while the records of the label store decide which
 * references belong to the package. The procedure functions walk the same records and go by their
 * type, used or defined.
 */
#include "labels/packages.h"

#include <cstring>

#include "common/text.h"
#include "diag/messages.h"

namespace qndx::labels {

namespace {

constexpr std::string_view kGeneratedPrefix = "QXC_";

// Digits count too, and the scan tests each character of a word with it, so "21h" is looked up as
// a whole.
bool IsIdentifierStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

SelectResult PackageTable::Select(std::string_view name) {
  if (name.size() > kMaxPackageNameLength) return SelectResult::kNameTooLong;
  uint16_t number = 0;
  // Each entry is a length byte and the name, and its place from 1 on is the package number. That
  // leaves 0 for "not found".
  for (size_t pos = 0, n = 1; pos < end_; ++n) {
    const size_t length = names_[pos];
    if (length == name.size() && std::memcmp(&names_[pos + 1], name.data(), length) == 0) {
      number = static_cast<uint16_t>(n);
      break;
    }
    pos += 1 + length;
  }
  if (number == 0) {
    // Refused before anything is changed: the former package stays current.
    if (count_ >= kMaxPackages || end_ + 1 + name.size() > names_.size()) {
      return SelectResult::kTableFull;
    }
    names_[end_] = static_cast<uint8_t>(name.size());
    std::memcpy(&names_[end_ + 1], name.data(), name.size());
    end_ += 1 + name.size();
    number = ++count_;
  }
  current_ = number;
  char digits[12];
  prefix_ = "Package";
  prefix_ += FormatDecimal(number, digits);
  prefix_ += "__";
  return SelectResult::kSelected;
}

void PackageTable::SelectMain() {
  if (current_ == 0) Select("MAIN");
}

std::string_view DefinitionPrefix(const PackageTable& packages, std::string_view name) {
  // The test is on current(), because Clear() resets that number and not the prefix text.
  if (packages.current() == 0 || HasPackagePrefix(name) || name.starts_with(kGeneratedPrefix)) {
    return {};
  }
  return packages.prefix();
}

std::string QualifyDefinedName(const PackageTable& packages, std::string_view name) {
  std::string qualified(DefinitionPrefix(packages, name));
  qualified += name;
  return qualified;
}

bool QualifyReferences(const PackageTable& packages, const LabelStore& store, std::string_view text,
                       std::string& out) {
  // These two cases leave out untouched; a scan without a hit leaves it empty.
  if (packages.current() == 0 || !store.usable()) return false;
  const std::string_view prefix = packages.prefix();
  const auto current = static_cast<uint8_t>(packages.current() & 0xFF);
  out.clear();
  bool changed = false;
  bool quoted = false;
  size_t copied = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (quoted || !IsIdentifierStart(c)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsIdentifierStart(text[end])) ++end;
    const std::optional<LabelRecord> record = store.FindLabel(text.substr(i, end - i), current);
    // A record alone is not enough: one of package 0 keeps its bare name.
    if (record && record->package == current) {
      out.append(text.substr(copied, i - copied));
      out.append(prefix);
      // The word itself is copied later with what follows it. In "Mov AX,x" with a record for x,
      // "Mov AX," and the prefix go out now and copied becomes 7.
      copied = i;
      changed = true;
    }
    i = end;
  }
  if (!changed) return false;
  out.append(text.substr(copied));
  return true;
}

void ResetDefinedProcedures(LabelStore& store) {
  // Offsets are collected first so that no record changes during the walk.
  std::vector<uint16_t> defined;
  store.ForEachRecord([&](const LabelRecord& r) {
    if (r.type == kTypeProcDefined) defined.push_back(r.offset);
  });
  for (uint16_t offset : defined) store.SetRecordType(offset, kTypeProcUsed);
}

void ReportMissingProcedures(const LabelStore& store, diag::Reporter& reporter) {
  store.ForEachRecord([&](const LabelRecord& r) {
    if (r.type != kTypeProcUsed) return;
    char digits[12];
    if (r.package == 0) {
      reporter.ReportMessage(diag::msg::kProcNotFound, r.name);
    } else {
      reporter.ReportMessage(diag::msg::kProcNotFoundInPackage, FormatDecimal(r.package, digits),
                             r.name);
    }
  });
}

std::vector<std::string> ProcedureListLines(const LabelStore& store) {
  std::vector<std::string> lines;
  store.ForEachRecord([&](const LabelRecord& r) {
    if (r.type == kTypeProcDefined) lines.push_back(".DEFPROC " + std::string(r.name));
    if (r.type == kTypeProcUsed) lines.push_back(".COMPPROC " + std::string(r.name));
  });
  return lines;
}

}  // namespace qndx::labels
