// The label database: every name the source defines (code labels,
// procedures, data labels, constants, macros) in one byte area of fixed
// capacity with 512 hash chains. Records are never removed.
//
// Area layout (offsets are 16-bit, from the start of the area):
//   0        "QLD1"
//   4 .. U   records, value blocks and macro bodies in the order written.
// Record: next(2) type(1) package(1) length(1) name(length) [value ref(2)];
// the value reference is present only for types 4 to 7 and 18h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/host.h"
#include "diag/reporter.h"

namespace qndx::labels {

// Longest name the database holds (after a package prefix is stripped).
inline constexpr size_t kLabelMaxSize = 128;
inline constexpr uint32_t kDefaultLabelStoreSize = 32768;
// Largest capacity: offsets must stay 16-bit.
inline constexpr uint32_t kMaxLabelStoreSize = 0xFF00;
// Bytes allocated beyond the capacity, so that a record or value started
// at or below the capacity always fits.
inline constexpr uint32_t kLabelStoreReserve = 4096;
inline constexpr uint16_t kNoOffset = 0xFFFF;
inline constexpr size_t kBucketCount = 512;

// Record types.
inline constexpr uint8_t kTypeNone = 0x00;
inline constexpr uint8_t kTypeRefused = 0x01;
inline constexpr uint8_t kTypeIntPositive = 0x04;
inline constexpr uint8_t kTypeIntNegative = 0x05;
inline constexpr uint8_t kTypeFloat = 0x06;
inline constexpr uint8_t kTypeText = 0x07;
inline constexpr uint8_t kTypeCodeLabel = 0x10;
inline constexpr uint8_t kTypeProcUsed = 0x11;
inline constexpr uint8_t kTypeProcDefined = 0x12;
inline constexpr uint8_t kTypeMacro = 0x18;
inline constexpr uint8_t kTypeDataOther = 0x20;
inline constexpr uint8_t kTypeDataDB = 0x21;
inline constexpr uint8_t kTypeDataAny = 0x27;

// True for the types whose record carries a value reference.
constexpr bool HasValueReference(uint8_t type) {
  return (type >= kTypeIntPositive && type <= kTypeText) || type == kTypeMacro;
}

// The bucket (0 to 511) of a name, hashed exactly as given.
uint16_t LabelBucket(std::string_view name);

// Length of a leading package prefix ("Package" or "PACKAGE", decimal
// digits, "__"), or nullopt when the text has none.
std::optional<size_t> HasPackagePrefix(std::string_view text);

enum class LookupKind { kOrdinary, kMacro };
enum class DefineResult { kCreated, kUpdated };

// A snapshot of one record; name points into the area, which never moves.
struct LabelRecord {
  uint16_t offset = 0;
  uint8_t type = kTypeNone;
  uint8_t package = 0;
  std::string_view name;
};

struct NumberValue {
  uint16_t offset;
  uint8_t type;  // kTypeIntPositive or kTypeIntNegative
};

struct LabelValue {
  bool found = false;
  uint8_t type = kTypeNone;
  int32_t value = 0;
};

struct ConstantData {
  uint8_t type = kTypeNone;  // kTypeNone when not found
  std::string_view data;     // the block after its size or length field
};

struct DataDescriptorClass {
  uint8_t type;
  bool typed;  // I, U or F descriptors, written with D in the data line
};

// Maps a two-letter data descriptor to its record type (see the .cc).
DataDescriptorClass ClassifyDataDescriptor(std::string_view descriptor);

enum class LabelDumpCheck { kAccepted, kInvalid };

// Checks the bytes of a label dump file: it must begin with "QLD1".
LabelDumpCheck CheckLabelDump(std::string_view bytes);

class LabelStore {
 public:
  LabelStore(Host& host, diag::Reporter& reporter) : host_(host), reporter_(reporter) {}
  LabelStore(const LabelStore&) = delete;
  LabelStore& operator=(const LabelStore&) = delete;

  // Allocates capacity + 4096 bytes (capacity at most 0FF00h), writes the
  // magic and empties the buckets. On allocation failure the store stays
  // switched off and a warning is reported.
  void InitLabelStore(uint32_t capacity);

  void SetCaseFolding(bool on) { case_folding_ = on; }
  bool case_folding() const { return case_folding_; }
  // Pass information for the macro redefinition warning.
  void SetPassInfo(uint16_t pass_count, uint16_t pass_number) {
    pass_count_ = pass_count;
    pass_number_ = pass_number;
  }

  bool usable() const { return usable_; }
  uint32_t label_count() const { return label_count_; }
  uint16_t used_length() const { return used_; }
  // Summary figures: bytes used without the 4-byte header, and capacity.
  uint32_t used_bytes() const { return used_ - 4u; }
  uint32_t capacity() const { return capacity_; }

  // Ordinary lookups fold the name to upper case when folding is on. Names
  // longer than kLabelMaxSize are never found.
  std::optional<LabelRecord> FindLabel(std::string_view name, uint16_t package,
                                       LookupKind kind = LookupKind::kOrdinary) const;

  // Creates or updates the record of name with the given type and value
  // reference, merging types and warning about conflicts. package is the
  // current package number; records keep its low byte.
  DefineResult DefineLabel(std::string_view name, uint8_t type, uint16_t value_ref,
                           uint16_t package);
  DefineResult DefineDataLabel(std::string_view name, std::string_view descriptor,
                               uint16_t package);

  // Writes an integer value block at the used length. Fails (with the
  // overflow error, store switched off) only when the area itself is full.
  std::optional<NumberValue> StoreNumberValue(int32_t value);
  // Writes a text value block; fails, writing nothing, when it would reach
  // the capacity or the text is 8000h bytes or longer.
  std::optional<uint16_t> StoreTextValue(std::string_view text);

  LabelValue GetLabelValue(std::string_view name, uint16_t package);
  ConstantData GetConstantData(std::string_view name, uint16_t package) const;
  // The value of a block of the given type; reports and gives 1 for a
  // block that cannot be read as a number.
  int32_t ReadNumericValue(uint8_t type, uint16_t block);

  // The value reference of a record that has one (types 4 to 7 and 18h).
  std::optional<uint16_t> ValueReference(uint16_t record) const;
  bool SetValueReference(uint16_t record, uint16_t value_ref);
  // Changes a record's type; refused when the record would gain or lose its
  // value reference.
  bool SetRecordType(uint16_t record, uint8_t type);

  // Every record, bucket 0 to 511, each chain newest first. Nothing while
  // the store is switched off.
  void ForEachRecord(const std::function<void(const LabelRecord&)>& visit) const;

  // Raw storage for macro bodies. WriteBytes writes at or beyond the used
  // length and fails when the data would reach the capacity; the used
  // length moves only with CommitUsedLength (or AppendBytes).
  bool WriteBytes(uint16_t offset, std::string_view data);
  bool CommitUsedLength(uint16_t used);
  std::optional<uint16_t> AppendBytes(std::string_view data);
  // The used part of the area from offset to the used length.
  std::string_view UsedBytesFrom(uint16_t offset) const;
  std::optional<uint16_t> ReadWord(uint16_t offset) const;

  // The /LABE listing on the console.
  void ListLabels();
  // The bytes of LABELDMP.DAT: the area up to the used length.
  std::string_view DumpBytes() const { return UsedBytesFrom(0); }

 private:
  std::optional<LabelRecord> RecordAt(uint16_t offset) const;
  std::optional<LabelRecord> FindFolded(std::string_view key, uint8_t package,
                                        LookupKind kind) const;
  void UpdateRecord(const LabelRecord& record, uint8_t type, uint16_t value_ref, uint8_t package);
  void CreateRecord(std::string_view key, uint8_t type, uint16_t value_ref, uint8_t package);
  // Value block bytes from offset to the end of the area, empty when out of range.
  std::string_view BlockAt(uint16_t offset) const;
  void PutWord(size_t offset, uint16_t value);
  uint16_t GetWord(size_t offset) const;
  void SwitchOff() { usable_ = false; }
  // A finer index beside the chains: the records whose names share a name
  // hash, newest first. Records of one name come in the same order as on
  // their chain, so a lookup visits the same candidates.
  static uint32_t NameSlot(std::string_view key);
  struct NameLink {
    uint16_t offset;
    uint32_t next;  // index into name_links_, or kNoNameLink
  };
  static constexpr uint32_t kNoNameLink = 0xFFFFFFFF;
  static constexpr size_t kNameSlots = 4096;

  Host& host_;
  diag::Reporter& reporter_;
  std::vector<uint8_t> area_;
  std::vector<uint16_t> buckets_ = std::vector<uint16_t>(kBucketCount, kNoOffset);
  std::vector<uint32_t> name_heads_ = std::vector<uint32_t>(kNameSlots, kNoNameLink);
  std::vector<NameLink> name_links_;
  uint32_t capacity_ = kDefaultLabelStoreSize;
  uint16_t used_ = 4;
  uint32_t label_count_ = 0;
  bool usable_ = false;
  bool case_folding_ = true;
  uint16_t pass_count_ = 1;
  uint16_t pass_number_ = 1;
};

}  // namespace qndx::labels
