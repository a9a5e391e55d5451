/*
 * Keeps names with their types and values in a single byte area addressed by 16-bit offsets.
 * Defining a label folds its name, searches the name slot list, and either merges the new type
 * into the record found or appends a record at used_. Values and macro bodies are appended to the
 * same area and records refer to them by offset, so a value is stored first and its offset then
 * passed to the definition. CreateRecord links a record into both the bucket chain, which the
 * listing walks, and the slot list, which lookups walk. InitLabelStore has to succeed first; a
 * failed allocation or an overflow clears usable_, and lookups then find nothing.
 */
#include "labels/label_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "common/text.h"
#include "diag/messages.h"

namespace qndx::labels {

namespace {

// These four bytes open the area, so used_ starts at 4 and any smaller offset is refused as a
// record or block.
constexpr std::string_view kMagic = "QLD1";
// Generated labels begin with the default base name and "_"; they are never stored.
constexpr std::string_view kGeneratedPrefix = "QXC_";

// Record field offsets.
constexpr size_t kNextField = 0;
constexpr size_t kTypeField = 2;
constexpr size_t kPackageField = 3;
constexpr size_t kLengthField = 4;
// The name has no fixed length, so a value reference has no fixed offset: it follows the name, at
// byte 8 of the record for a three-letter name.
constexpr size_t kNameField = 5;

// An integer block: size byte and all four magnitude bytes are written.
constexpr size_t kNumberBlockWrite = 5;
constexpr size_t kMaxTextValue = 0x7FFF;

// Packages that differ by a multiple of 256 are the same to the store: 257 is kept and compared as
// 1.
uint8_t LowByte(uint16_t package) { return static_cast<uint8_t>(package & 0xFF); }

// Returns 0 for a letter that is no size, which callers test before using the result as a type.
uint8_t TypeForSizeLetter(char c) {
  switch (ToUpper(c)) {
    case 'B':
      return 0x21;
    case 'W':
      return 0x22;
    case 'D':
      return 0x23;
    case 'Q':
      return 0x24;
    case 'T':
      return 0x25;
    default:
      return 0;
  }
}

// The FPU's store of a value that does not fit: the integer indefinite.
constexpr int32_t kIntegerIndefinite = std::numeric_limits<int32_t>::min();

// Rounds mantissa * 2^exponent to a 32-bit integer, to nearest with ties to
// even, as the FPU stores it with the invalid exception masked.
int32_t RoundToInt32(bool negative, uint64_t mantissa, int exponent) {
  if (mantissa == 0) return 0;
  uint64_t magnitude;
  if (exponent >= 0) {
    // Refuses a value whose shift would reach bit 63, so the shift below loses no bits. What
    // passes may still exceed 32 bits and is held against the limit further down.
    if (exponent >= 32 || (mantissa >> (63 - exponent)) != 0) return kIntegerIndefinite;
    magnitude = mantissa << exponent;
  } else {
    const int shift = -exponent;
    if (shift > 64) {
      magnitude = 0;  // below one half
    } else {
      // Shifting a 64-bit value by 64 is undefined in C++, so for that shift the whole part is set
      // to 0 and the entire mantissa counts as the rest.
      const uint64_t whole = shift == 64 ? 0 : mantissa >> shift;
      const uint64_t rest = shift == 64 ? mantissa : mantissa & ((uint64_t{1} << shift) - 1);
      const uint64_t half = uint64_t{1} << (shift - 1);
      magnitude = whole;
      // Ties go to the even neighbour: 2.5 (mantissa 5, shift 1) has whole 2, rest 1, half 1 and
      // stays 2, while 3.5 has whole 3, which is odd, and becomes 4.
      if (rest > half || (rest == half && (whole & 1) != 0)) ++magnitude;
    }
  }
  // The negative side reaches one further, to -2147483648. That is also the value of
  // kIntegerIndefinite, so a caller cannot tell it from an overflow.
  const uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  if (magnitude > limit) return kIntegerIndefinite;
  const uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negating as unsigned avoids signed overflow when the magnitude is 80000000h.
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

// Builds the value from the last byte back to the first, so 34h 12h gives 1234h. There is no
// length check: bytes must hold at least count bytes.
uint64_t LittleEndian(std::string_view bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) {
    value = (value << 8) | static_cast<uint8_t>(bytes[i]);
  }
  return value;
}

// An IEEE single, double or 80-bit extended value, rounded to an integer.
int32_t FloatToInt32(std::string_view data, size_t size) {
  // Sizes other than 4 and 8 are read as ten bytes, so the caller has to admit only 4, 8 and 10
  // and make sure the data is that long.
  if (size == 4) {
    const uint64_t bits = LittleEndian(data, 4);
    const int e = static_cast<int>((bits >> 23) & 0xFF);
    const uint64_t fraction = bits & 0x7FFFFF;
    const bool negative = (bits >> 31) != 0;
    if (e == 0xFF) return kIntegerIndefinite;
    // A zero exponent field means a denormal: no hidden bit is added, and the scale is that of
    // exponent field 1, 1 - 150 = -149.
    if (e == 0) return RoundToInt32(negative, fraction, -149);
    // 150 is the bias 127 plus the 23 fraction bits. For 1.0 the field is 127, so the mantissa
    // 800000h is scaled by 2^-23 and gives 1.
    return RoundToInt32(negative, fraction | (uint64_t{1} << 23), e - 150);
  }
  if (size == 8) {
    const uint64_t bits = LittleEndian(data, 8);
    const int e = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const bool negative = (bits >> 63) != 0;
    if (e == 0x7FF) return kIntegerIndefinite;
    if (e == 0) return RoundToInt32(negative, fraction, -1074);
    // Same scheme as for singles: 1075 is the bias 1023 plus 52 fraction bits.
    return RoundToInt32(negative, fraction | (uint64_t{1} << 52), e - 1075);
  }
  // The extended format stores its leading bit in the mantissa, so no hidden bit is added here.
  const uint64_t mantissa = LittleEndian(data, 8);
  const uint64_t top = LittleEndian(data.substr(8), 2);
  const int e = static_cast<int>(top & 0x7FFF);
  const bool negative = (top >> 15) != 0;
  // Infinities, NaNs and unnormals are invalid operands.
  if (e == 0x7FFF || (e != 0 && (mantissa >> 63) == 0)) return kIntegerIndefinite;
  return RoundToInt32(negative, mantissa, (e == 0 ? 1 : e) - 16383 - 63);
}

// The data of a value block of the given type (after its size or length
// field), cut to the bytes available.
std::string_view BlockData(uint8_t type, std::string_view block) {
  // Must come before block[0] is read; substr(1) would also throw on an empty view.
  if (block.empty()) return {};
  const uint8_t first = static_cast<uint8_t>(block[0]);
  if (type == kTypeText) {
    if ((first & 0x80) == 0) return block.substr(1, first);
    if (block.size() < 2) return {};
    // The first byte is the complement of the high length byte, so its top bit marks this form. A
    // text of 300 bytes (012Ch) begins with FEh 2Ch: the complement of FEh is 1, and 256 + 44 =
    // 300.
    const size_t length =
        (size_t{static_cast<uint8_t>(~first)} << 8) | static_cast<uint8_t>(block[1]);
    return block.substr(2, length);
  }
  return block.substr(1, first);
}

}  // namespace

// Adds each character to the low byte without carry into the high byte, rotates the word left by
// one, then subtracts the high byte from the low one. For "AB": 41h rotates to 82h; adding 42h
// gives C4h, which rotates to 188h and becomes 187h, bucket 391. Case matters, so callers fold the
// name beforehand.
uint16_t LabelBucket(std::string_view name) {
  uint16_t h = 0;
  for (char ch : name) {
    const uint8_t c = static_cast<uint8_t>(ch);
    h = static_cast<uint16_t>((h & 0xFF00) | ((h + c) & 0xFF));
    h = static_cast<uint16_t>((h << 1) | (h >> 15));
    h = static_cast<uint16_t>((h & 0xFF00) | ((h - (h >> 8)) & 0xFF));
  }
  return h & 0x1FF;
}

std::optional<size_t> HasPackagePrefix(std::string_view text) {
  if (text.empty() || text[0] != 'P') return std::nullopt;
  if (!text.starts_with("Package") && !text.starts_with("PACKAGE")) return std::nullopt;
  // Skips the 7 letters of the word. The digits that follow may be absent: "Package12__Foo" gives
  // 11 and "Package__Foo" gives 9.
  size_t pos = 7;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  if (text.substr(pos, 2) != "__") return std::nullopt;
  return pos + 2;
}

// The size letter gives the base type and the first letter an offset to it: "DW" is 22h, "IW" is
// 22h + 18h = 3Ah, "UB" is 31h and "FD" is 2Bh. Any other text, whatever its length, is
// kTypeDataAny.
DataDescriptorClass ClassifyDataDescriptor(std::string_view descriptor) {
  if (descriptor.size() == 2) {
    const uint8_t base = TypeForSizeLetter(descriptor[1]);
    if (base != 0) {
      switch (ToUpper(descriptor[0])) {
        case 'D':
          return {base, false};
        case 'I':
          return {static_cast<uint8_t>(base + 0x18), true};
        case 'U':
          return {static_cast<uint8_t>(base + 0x10), true};
        case 'F':
          return {static_cast<uint8_t>(base + 0x08), true};
        default:
          break;
      }
    }
  }
  return {kTypeDataAny, false};
}

LabelDumpCheck CheckLabelDump(std::string_view bytes) {
  return bytes.starts_with(kMagic) ? LabelDumpCheck::kAccepted : LabelDumpCheck::kInvalid;
}

// Resets counters and both indexes before allocating, so a failed allocation leaves no offsets
// into the old area. A second call invalidates every view handed out earlier, such as
// LabelRecord::name. Case folding and pass information are kept.
void LabelStore::InitLabelStore(uint32_t capacity) {
  capacity_ = std::min(capacity, kMaxLabelStoreSize);
  used_ = 4;
  label_count_ = 0;
  std::fill(buckets_.begin(), buckets_.end(), kNoOffset);
  std::fill(name_heads_.begin(), name_heads_.end(), kNoNameLink);
  name_links_.clear();
  // Gives up the old area before the new one is requested, so that both need not be in memory
  // together.
  area_.clear();
  area_.shrink_to_fit();
  try {
    area_.assign(capacity_ + kLabelStoreReserve, 0);
  } catch (const std::bad_alloc&) {
    usable_ = false;
    reporter_.ReportMessage(diag::msg::kLabelMemory);
    return;
  }
  std::copy(kMagic.begin(), kMagic.end(), area_.begin());
  usable_ = true;
}

// Stores the low byte first, as GetWord expects. Neither checks its range; the callers must know
// that offset + 1 lies inside the area.
void LabelStore::PutWord(size_t offset, uint16_t value) {
  area_[offset] = static_cast<uint8_t>(value & 0xFF);
  area_[offset + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t LabelStore::GetWord(size_t offset) const {
  return static_cast<uint16_t>(area_[offset] | (area_[offset + 1] << 8));
}

// Checks bounds only. An offset into the middle of a record or value block passes too and yields
// meaningless fields, so offsets must come from a record obtained earlier.
std::optional<LabelRecord> LabelStore::RecordAt(uint16_t offset) const {
  if (offset < 4 || offset >= used_ || size_t{offset} + kNameField > area_.size()) {
    return std::nullopt;
  }
  const size_t length = area_[offset + kLengthField];
  if (offset + kNameField + length > area_.size()) return std::nullopt;
  return LabelRecord{offset,
                     area_[offset + kTypeField],
                     area_[offset + kPackageField],
                     {reinterpret_cast<const char*>(area_.data()) + offset + kNameField, length}};
}

// FNV-1a over the bytes, with the high half mixed into the low one. The mask works as a modulo
// only while kNameSlots is a power of two.
uint32_t LabelStore::NameSlot(std::string_view key) {
  uint32_t h = 2166136261u;
  for (const char c : key) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return (h ^ (h >> 16)) & (kNameSlots - 1);
}

// Walks newest first. A record of the wanted package, or a kTypeProcUsed record of any package,
// ends the search; a package 0 record is only remembered. For package 3, records of packages 0, 5
// and 3 give the one of package 3; without it, the one of package 0.
std::optional<LabelRecord> LabelStore::FindFolded(std::string_view key, uint8_t package,
                                                  LookupKind kind) const {
  // Every record is on its bucket's chain (made by CreateRecord alone, each
  // record pointing to an older one) and on its name slot's list in the
  // same order, so the list is walked instead of the longer chain.
  std::optional<LabelRecord> fallback;
  for (uint32_t link = name_heads_[NameSlot(key)]; link != kNoNameLink;
       link = name_links_[link].next) {
    const uint16_t offset = name_links_[link].offset;
    const size_t length = area_[offset + kLengthField];
    const uint8_t* name = area_.data() + offset + kNameField;
    // Different names can share a slot, so the bytes are compared as well. The length 0 case keeps
    // a possibly null key pointer away from memcmp.
    if (length == key.size() && (length == 0 || std::memcmp(name, key.data(), length) == 0)) {
      const std::optional<LabelRecord> record = RecordAt(offset);
      // Macros and ordinary labels share the slot lists but are separate name spaces: a macro and
      // a label of one name do not hide each other.
      if ((record->type == kTypeMacro) == (kind == LookupKind::kMacro)) {
        if (record->package == package) return record;
        if (record->type == kTypeProcUsed) return record;
        if (record->package == 0) fallback = record;
      }
    }
  }
  return fallback;
}

std::optional<LabelRecord> LabelStore::FindLabel(std::string_view name, uint16_t package,
                                                 LookupKind kind) const {
  // The length test also protects the copy into folded, which holds kLabelMaxSize characters.
  if (!usable_ || name.size() > kLabelMaxSize) return std::nullopt;
  std::array<char, kLabelMaxSize> folded;
  std::string_view key = name;
  // Macro names keep their case. The folding must match the one in DefineLabel, as the key is
  // compared byte for byte with the stored name; switching folding on later does not change names
  // already stored in lower case.
  if (kind == LookupKind::kOrdinary && case_folding_) {
    std::transform(name.begin(), name.end(), folded.begin(), ToUpper);
    key = {folded.data(), name.size()};
  }
  return FindFolded(key, LowByte(package), kind);
}

// kCreated does not prove that a record exists: it is also returned when the store is off, the
// name is generated or too long, a new label has kTypeNone, or the store is full.
DefineResult LabelStore::DefineLabel(std::string_view name, uint8_t type, uint16_t value_ref,
                                     uint16_t package) {
  if (!usable_) return DefineResult::kCreated;
  // Stripped before the other tests, so the length limit and the generated-name test apply to the
  // bare name: "Package12__Foo" is stored as "Foo".
  if (const std::optional<size_t> prefix = HasPackagePrefix(name)) name.remove_prefix(*prefix);
  if (!name.empty() && name[0] == kGeneratedPrefix[0] && name.starts_with(kGeneratedPrefix)) {
    return DefineResult::kCreated;
  }
  if (name.size() > kLabelMaxSize) {
    reporter_.ReportMessage(diag::msg::kLabelTooLong);
    return DefineResult::kCreated;
  }

  const LookupKind kind = type == kTypeMacro ? LookupKind::kMacro : LookupKind::kOrdinary;
  std::array<char, kLabelMaxSize> folded;
  std::string_view key = name;
  if (kind == LookupKind::kOrdinary && case_folding_) {
    std::transform(name.begin(), name.end(), folded.begin(), ToUpper);
    key = {folded.data(), name.size()};
  }
  const uint8_t current = LowByte(package);
  // FindFolded may fall back on a package 0 record. It is not updated from another package;
  // instead a new record is created, which that package then finds first.
  if (const std::optional<LabelRecord> record = FindFolded(key, current, kind);
      record && (record->type == kTypeProcUsed || record->package == current)) {
    UpdateRecord(*record, type, value_ref, current);
    return DefineResult::kUpdated;
  }
  // kTypeNone can change an existing record but does not create one.
  if (type == kTypeNone) return DefineResult::kCreated;
  // A record may still start exactly at the capacity, since the reserve holds it. The next new
  // name then ends up here, and switching off hides all the records stored so far.
  if (used_ > capacity_) {
    reporter_.ReportMessage(diag::msg::kTooManyLabels);
    SwitchOff();
    return DefineResult::kCreated;
  }
  CreateRecord(key, type, value_ref, current);
  return DefineResult::kCreated;
}

void LabelStore::CreateRecord(std::string_view key, uint8_t type, uint16_t value_ref,
                              uint8_t package) {
  // A record starts at or below the capacity and is at most 135 bytes long,
  // so it ends inside the reserve and below 10000h.
  const uint16_t offset = used_;
  const uint16_t bucket = LabelBucket(key);
  ++label_count_;
  // The old chain head is saved in the record before the bucket is pointed at it. Each link thus
  // leads to a lower offset, which ForEachRecord relies on to end its walk.
  PutWord(offset + kNextField, buckets_[bucket]);
  area_[offset + kTypeField] = type;
  area_[offset + kPackageField] = package;
  area_[offset + kLengthField] = static_cast<uint8_t>(key.size());
  std::copy(key.begin(), key.end(), area_.begin() + offset + kNameField);
  size_t end = offset + kNameField + key.size();
  // Whether the record has a value field is settled here for good; a later update cannot make room
  // for one, as other data may follow directly.
  if (HasValueReference(type)) {
    PutWord(end, value_ref);
    end += 2;
  }
  buckets_[bucket] = offset;
  uint32_t& head = name_heads_[NameSlot(key)];
  // The new link takes over the old head, keeping the slot list newest first like the chain.
  name_links_.push_back({offset, head});
  head = static_cast<uint32_t>(name_links_.size() - 1);
  used_ = static_cast<uint16_t>(end);
}

// Merges a new definition into an existing record in place. The stored type is result, which can
// differ from the type asked for, while the warnings compare the type asked for.
void LabelStore::UpdateRecord(const LabelRecord& record, uint8_t type, uint16_t value_ref,
                              uint8_t package) {
  const uint8_t old_type = record.type;
  uint8_t result = type;
  // A mere use leaves the package alone, while a definition claims the record: a procedure used in
  // package 2 and then defined in package 5 belongs to 5.
  if (type != kTypeProcUsed) area_[record.offset + kPackageField] = package;

  // A known definition is not weakened by a later use: 12h followed by 11h stays 12h, and 10h
  // followed by 11h stays 10h.
  if (old_type == kTypeProcDefined && (type == kTypeProcUsed || type == kTypeCodeLabel)) {
    result = kTypeProcDefined;
  } else if (old_type == kTypeCodeLabel && type == kTypeProcUsed) {
    result = kTypeCodeLabel;
  }

  // Quiet when either side is only a use, or when a code label becomes a defined procedure. The
  // reverse, 12h followed by 10h, is reported although the record keeps 12h.
  if (old_type != kTypeProcUsed && type != kTypeProcUsed &&
      !(old_type == kTypeCodeLabel && type == kTypeProcDefined) && type != old_type) {
    char old_text[12];
    char new_text[12];
    reporter_.ReportMessage(diag::msg::kLabelTypeChange, FormatDecimal(old_type, old_text),
                            FormatDecimal(type, new_text));
    reporter_.ReportMessage(diag::msg::kRedefiningType);
  }
  // Reports with a single pass or in the first of several; later passes meet the same macro
  // definitions again and stay quiet.
  if (old_type == kTypeMacro && type == kTypeMacro && (pass_count_ == 1 || pass_number_ == 1)) {
    reporter_.ReportMessage(diag::msg::kMacroRedefinition);
  }
  // The old type has no value field, and writing one would overwrite whatever follows the name.
  // The record is marked kTypeRefused instead.
  if (HasValueReference(type) && !HasValueReference(old_type)) {
    reporter_.ReportMessage(diag::msg::kCannotModifyToEqu);
    result = kTypeRefused;
  }

  area_[record.offset + kTypeField] = result;
  // The record has a value field exactly when its old type has one.
  if (HasValueReference(result) && HasValueReference(old_type) && value_ref != kNoOffset) {
    // A value_ref of kNoOffset does not get here, so such an update keeps the earlier reference.
    PutWord(record.offset + kNameField + record.name.size(), value_ref);
  }
}

// Only D descriptors get a type of their own: "DW" is stored as 22h, while "IW" becomes
// kTypeDataOther, unlike in ClassifyDataDescriptor. Data labels have no value field, hence
// kNoOffset.
DefineResult LabelStore::DefineDataLabel(std::string_view name, std::string_view descriptor,
                                         uint16_t package) {
  uint8_t type = kTypeDataOther;
  if (descriptor.size() == 2 && ToUpper(descriptor[0]) == 'D') {
    if (const uint8_t base = TypeForSizeLetter(descriptor[1]); base != 0) type = base;
  }
  return DefineLabel(name, type, kNoOffset, package);
}

std::optional<NumberValue> LabelStore::StoreNumberValue(int32_t value) {
  if (!usable_) return std::nullopt;
  // Within the capacity the reserve always holds the block; only repeated
  // redefinitions beyond it can fill the area itself.
  const size_t area_end = std::min<size_t>(area_.size(), kNoOffset);
  // Tests for all five bytes written below, even if fewer are kept. Capping the area at kNoOffset
  // keeps that value from being a real block offset.
  if (used_ + kNumberBlockWrite > area_end) {
    reporter_.ReportMessage(diag::msg::kTooManyLabels);
    SwitchOff();
    return std::nullopt;
  }
  const uint8_t type = value >= 0 ? kTypeIntPositive : kTypeIntNegative;
  // The sign goes into the type and the block holds the magnitude. Unsigned negation also handles
  // -2147483648, giving 80000000h.
  const uint32_t magnitude =
      value >= 0 ? static_cast<uint32_t>(value) : 0u - static_cast<uint32_t>(value);
  const uint8_t size = magnitude < 0x100       ? 1
                       : magnitude < 0x10000   ? 2
                       : magnitude < 0x1000000 ? 3
                                               : 4;
  const uint16_t offset = used_;
  area_[offset] = size;
  for (size_t i = 0; i < 4; ++i) {
    area_[offset + 1 + i] = static_cast<uint8_t>(magnitude >> (8 * i));
  }
  // Counts only the significant bytes, so the next entry overwrites the zero bytes above them. For
  // 300 the bytes are 02h 2Ch 01h 00h 00h and used_ grows by 3.
  used_ = static_cast<uint16_t>(offset + 1 + size);
  return NumberValue{offset, type};
}

std::optional<uint16_t> LabelStore::StoreTextValue(std::string_view text) {
  // The two-byte length form keeps its top bit set only below 8000h.
  if (!usable_ || text.size() > kMaxTextValue) return std::nullopt;
  // Allows for the two-byte length even if one byte is enough. Unlike StoreNumberValue, a failure
  // here is silent and leaves the store switched on.
  if (used_ + 2 + text.size() >= capacity_) return std::nullopt;
  const uint16_t offset = used_;
  size_t pos = offset;
  if (text.size() < 0x80) {
    area_[pos++] = static_cast<uint8_t>(text.size());
  } else {
    // A text of 200 bytes has high byte 0, so the block begins with FFh C8h; BlockData undoes the
    // complement.
    area_[pos++] = static_cast<uint8_t>(~(text.size() >> 8));
    area_[pos++] = static_cast<uint8_t>(text.size() & 0xFF);
  }
  std::copy(text.begin(), text.end(), area_.begin() + pos);
  used_ = static_cast<uint16_t>(pos + text.size());
  return offset;
}

std::string_view LabelStore::BlockAt(uint16_t offset) const {
  // Value blocks are written before the records that refer to them.
  if (offset < 4 || offset >= used_) return {};
  return {reinterpret_cast<const char*>(area_.data()) + offset, area_.size() - offset};
}

int32_t LabelStore::ReadNumericValue(uint8_t type, uint16_t block_offset) {
  const std::string_view block = BlockAt(block_offset);
  const size_t size = block.empty() ? 0 : static_cast<uint8_t>(block[0]);
  switch (type) {
    case kTypeIntPositive:
    case kTypeIntNegative: {
      // All four magnitude bytes are read whatever the size byte says, so five bytes must be
      // present.
      if (block.size() < 5) break;
      uint32_t x = static_cast<uint32_t>(LittleEndian(block.substr(1), 4));
      // Bytes above the stored size belong to the next entry and have to be masked off: with size
      // 2, 2Ch 01h 41h 00h is cut to 012Ch, which is 300.
      if (size >= 1 && size <= 3) x &= (uint32_t{1} << (8 * size)) - 1;
      return static_cast<int32_t>(type == kTypeIntPositive ? x : 0u - x);
    }
    case kTypeFloat:
      if ((size == 4 || size == 8 || size == 10) && block.size() > size) {
        return FloatToInt32(block.substr(1), size);
      }
      // The break leads to the general report as well, so a bad size gives two messages and the
      // value 1.
      reporter_.ReportMessage(diag::msg::kInvalidFloatSize);
      break;
    case kTypeText:
      return 1;
    default:
      break;
  }
  reporter_.ReportMessage(diag::msg::kInvalidDataDescriptor);
  return 1;
}

LabelValue LabelStore::GetLabelValue(std::string_view name, uint16_t package) {
  const std::optional<LabelRecord> record = FindLabel(name, package);
  if (!record || record->type == kTypeNone) return {};
  // Types outside 04h to 07h have no value block to read; such a label counts as found with the
  // value 1.
  if (record->type < kTypeIntPositive || record->type > kTypeText) {
    return {true, record->type, 1};
  }
  const std::optional<uint16_t> block = ValueReference(record->offset);
  return {true, record->type, ReadNumericValue(record->type, block.value_or(kNoOffset))};
}

ConstantData LabelStore::GetConstantData(std::string_view name, uint16_t package) const {
  const std::optional<LabelRecord> record = FindLabel(name, package);
  if (!record) return {};
  // A label that is no constant still returns its type, with empty data, which sets it apart from
  // a missing one. For constants the data is a view into the area, not a copy.
  if (record->type < kTypeIntPositive || record->type > kTypeText) return {record->type, {}};
  const std::optional<uint16_t> block = ValueReference(record->offset);
  return {record->type, BlockData(record->type, BlockAt(block.value_or(kNoOffset)))};
}

std::optional<uint16_t> LabelStore::ValueReference(uint16_t record_offset) const {
  if (!usable_) return std::nullopt;
  const std::optional<LabelRecord> record = RecordAt(record_offset);
  if (!record || !HasValueReference(record->type)) return std::nullopt;
  const size_t field = record_offset + kNameField + record->name.size();
  // RecordAt checks the name only against the whole area; this also keeps the field inside the
  // used part.
  if (field + 2 > used_) return std::nullopt;
  return GetWord(field);
}

bool LabelStore::SetValueReference(uint16_t record_offset, uint16_t value_ref) {
  // This one call checks that the store is usable, the record is in range and it has a value
  // field, so the write below is in bounds. A field that holds kNoOffset counts as present.
  if (!ValueReference(record_offset)) return false;
  PutWord(record_offset + kNameField + area_[record_offset + kLengthField], value_ref);
  return true;
}

// Sets the type as given, without the merging and warnings of UpdateRecord. A change between 04h
// to 07h and kTypeMacro is allowed, as both have the field.
bool LabelStore::SetRecordType(uint16_t record_offset, uint8_t type) {
  if (!usable_) return false;
  const std::optional<LabelRecord> record = RecordAt(record_offset);
  if (!record || HasValueReference(record->type) != HasValueReference(type)) return false;
  area_[record_offset + kTypeField] = type;
  return true;
}

void LabelStore::ForEachRecord(const std::function<void(const LabelRecord&)>& visit) const {
  if (!usable_) return;
  for (const uint16_t head : buckets_) {
    uint16_t offset = head;
    while (offset < used_) {
      const std::optional<LabelRecord> record = RecordAt(offset);
      if (!record) break;
      // Read before the visit, so the walk does not depend on what the callback does to the
      // record.
      const uint16_t next = GetWord(offset + kNextField);
      visit(*record);
      // Links lead to older records at lower offsets. Stopping at any other value covers the end
      // mark kNoOffset and rules out an endless loop.
      if (next >= offset) break;
      offset = next;
    }
  }
}

bool LabelStore::WriteBytes(uint16_t offset, std::string_view data) {
  // Bytes below used_ cannot be overwritten. Data written here is not yet reserved: until
  // CommitUsedLength is called, the next record or value is written over it.
  if (!usable_ || offset < used_ || offset + data.size() >= capacity_) return false;
  std::copy(data.begin(), data.end(), area_.begin() + offset);
  return true;
}

bool LabelStore::CommitUsedLength(uint16_t used) {
  // The used length moves only forward, so stored records and values are not given up.
  if (!usable_ || used < used_ || used > capacity_) return false;
  used_ = used;
  return true;
}

std::optional<uint16_t> LabelStore::AppendBytes(std::string_view data) {
  const uint16_t offset = used_;
  if (!WriteBytes(offset, data)) return std::nullopt;
  // Cannot fail here: WriteBytes has already required the end to lie below the capacity.
  CommitUsedLength(static_cast<uint16_t>(offset + data.size()));
  return offset;
}

std::string_view LabelStore::UsedBytesFrom(uint16_t offset) const {
  // There is no usable_ test, so the bytes can still be dumped after an overflow has switched the
  // store off. After a failed allocation the area is empty and so is the result.
  if (offset >= used_ || used_ > area_.size()) return {};
  return {reinterpret_cast<const char*>(area_.data()) + offset, size_t{used_} - offset};
}

std::optional<uint16_t> LabelStore::ReadWord(uint16_t offset) const {
  // Adding as size_t keeps an offset near FFFFh from wrapping past the check.
  if (size_t{offset} + 2 > used_ || used_ > area_.size()) return std::nullopt;
  return GetWord(offset);
}

void LabelStore::ListLabels() {
  std::string line;
  ForEachRecord([&](const LabelRecord& record) {
    char number[12];
    line.clear();
    // Pads the decimal type to two columns: 04h is shown as " 4" and 18h as "24".
    if (record.type < 10) line += ' ';
    line += FormatDecimal(record.type, number);
    line += ' ';
    line += FormatDecimal(record.package, number);
    line += ' ';
    line += record.name;
    if (record.type >= kTypeIntPositive && record.type <= kTypeText) {
      const uint16_t ref = ValueReference(record.offset).value_or(kNoOffset);
      const std::string_view block = BlockAt(ref);
      if (!block.empty()) {
        line += "  SIZE=";
        line += FormatDecimal(static_cast<uint8_t>(block[0]), number);
        line += "  VALUE=";
        if (record.type == kTypeText) {
          line += '"';
          line += BlockData(kTypeText, block);
          line += '"';
        } else {
          const int32_t value = ReadNumericValue(record.type, ref);
          if (value < 0) line += '-';
          // The sign is already written, and unsigned negation gives the right digits even for
          // -2147483648.
          const uint32_t bits = static_cast<uint32_t>(value);
          line += FormatDecimal(value < 0 ? 0u - bits : bits, number);
        }
      }
    }
    line += "\r\n";
    host_.ConsoleWrite(line);
  });
}

}  // namespace qndx::labels
