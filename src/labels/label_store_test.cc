/*
 * Exercises the label store: one byte area that begins with a four-byte signature and is filled
 * with value blocks and name records, the records chained by hash bucket. The fixture gives a test
 * an initialised store wired to an in-memory host, so a case can check both the stored bytes and
 * the exact console text. The usual path is to append a value block, pass its type and offset to
 * DefineLabel, then read back through FindLabel, GetLabelValue or the dump. Tests that need a
 * different capacity call InitLabelStore again, which empties the store. Byte offsets and used
 * lengths count the signature, so the first block or record lands at 4.
 */
#include "labels/label_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/memory_host.h"
#include "diag/messages.h"
#include "diag/reporter.h"

namespace qndx::labels {
namespace {

using namespace std::string_literals;

// Rebuilds a full console line around a message text, including the CR LF ending, so tests can
// compare the whole output rather than search in it.
std::string Warning(const diag::Message& m) {
  return "Warning: " + std::string(m.text) + "  ;[#0]\r\n";
}

// Copies a view into a string with its full length, so blocks holding zero bytes compare
// completely instead of ending at the first zero.
std::string Bytes(std::string_view text) { return std::string(text); }

// Members are built in the order they are declared: the reporter takes the host, and the store
// takes both, so the order must stay host, reporter, store.
class LabelStoreTest : public ::testing::Test {
 protected:
  // A store is switched off until InitLabelStore runs, so it is called here before any test body.
  LabelStoreTest() { store.InitLabelStore(kDefaultLabelStoreSize); }

  // A name EQU value line: the value block, then the record.
  DefineResult DefineNumber(std::string_view name, int32_t value, uint16_t package = 0) {
    // The record holds the block's offset, so the block has to exist first. For 300 in an empty
    // store the block goes to 4 and takes three bytes, and the record follows at 7.
    const std::optional<NumberValue> block = store.StoreNumberValue(value);
    EXPECT_TRUE(block);
    return store.DefineLabel(name, block->type, block->offset, package);
  }

  // Gives 0xFF when the lookup finds nothing. No test expects that type, so a missing label shows
  // up as a mismatch instead of a dereferenced empty optional.
  uint8_t TypeOf(std::string_view name, uint16_t package = 0) {
    const std::optional<LabelRecord> record = store.FindLabel(name, package);
    return record ? record->type : 0xFF;
  }

  MemoryHost host;
  diag::Reporter reporter{host};
  LabelStore store{host, reporter};
};

// Pins exact bucket numbers because listing order depends on them: a changed hash would reorder
// ListLabels output and break chains expected elsewhere, such as AC and BA sharing a bucket.
TEST(LabelBucketTest, KnownBuckets) {
  const struct {
    std::string_view name;
    uint16_t bucket;
  } cases[] = {{"", 0}, {"A", 130}, {"AB", 391}, {"ABC", 401}, {"MAIN", 136}};
  for (const auto& c : cases) EXPECT_EQ(LabelBucket(c.name), c.bucket) << c.name;
}

// The result is the index just past the double underscore, where the real name starts:
// "Package1__X" gives 7 + 1 + 2 = 10. The digits may be absent, and the name after the prefix may
// be empty, as in "Package123__". A lower-case spelling, a single underscore or a letter after the
// digits means no prefix.
TEST(PackagePrefixTest, Forms) {
  const struct {
    std::string_view text;
    std::optional<size_t> end;
  } cases[] = {
      {"Package1__X", 10}, {"PACKAGE__X", 9},    {"Package123__", 12}, {"package1__X", {}},
      {"Package1_X", {}},  {"Package1a__X", {}}, {"Pack", {}},         {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(HasPackagePrefix(c.text), c.end) << c.text;
}

// The low three bits of the type follow the second letter (B 1, W 2, D 3, Q 4, T 5) and the rest
// follows the first: D 0x20, F 0x28, U 0x30, I 0x38. So "UD" is 0x30 + 3 = 0x33. Letters match in
// either case. Anything else, including a third letter as in "DBX", falls back to 0x27, untyped.
TEST(DataDescriptorTest, Classify) {
  const struct {
    std::string_view descriptor;
    uint8_t type;
    bool typed;
  } cases[] = {
      {"DB", 0x21, false}, {"dw", 0x22, false}, {"DT", 0x25, false}, {"IB", 0x39, true},
      {"Iq", 0x3C, true},  {"UD", 0x33, true},  {"FT", 0x2D, true},  {"FW", 0x2A, true},
      {"DX", 0x27, false}, {"XB", 0x27, false}, {"D", 0x27, false},  {"DBX", 0x27, false},
      {"", 0x27, false},
  };
  for (const auto& c : cases) {
    const DataDescriptorClass result = ClassifyDataDescriptor(c.descriptor);
    EXPECT_EQ(result.type, c.type) << c.descriptor;
    EXPECT_EQ(result.typed, c.typed) << c.descriptor;
  }
}

// DefineDataLabel keeps a size only for the plain D forms. "UW" is a known descriptor to
// ClassifyDataDescriptor, yet its label gets the general type 0x20, the same as "STRUC".
TEST_F(LabelStoreTest, DataLabelTypes) {
  const struct {
    std::string_view name;
    std::string_view descriptor;
    uint8_t type;
  } cases[] = {{"V1", "DB", 0x21},
               {"V2", "dq", 0x24},
               {"V3", "DT", 0x25},
               {"V4", "UW", 0x20},
               {"V5", "STRUC", 0x20}};
  for (const auto& c : cases) {
    store.DefineDataLabel(c.name, c.descriptor, 0);
    EXPECT_EQ(TypeOf(c.name), c.type) << c.descriptor;
  }
}

TEST_F(LabelStoreTest, RecordLayoutAndDump) {
  EXPECT_EQ(DefineNumber("LIMIT", 300), DefineResult::kCreated);
  // AC and BA share a bucket: the second record links to the first.
  store.DefineLabel("AC", kTypeCodeLabel, kNoOffset, 2);
  store.DefineLabel("BA", kTypeProcDefined, kNoOffset, 0);

  // A record is a link word, type, package, name length and name, followed by a value offset word
  // only for types that carry one. LIMIT therefore takes 5 + 5 + 2 = 12 bytes from 7 to 19, and AC
  // takes 5 + 2 = 7 bytes from 19 to 26. Words are stored low byte first, and a link of FFFFh ends
  // the chain.
  const std::string expected =
      "QLD1"
      "\x02\x2C\x01"                        // value block of 300 at 4
      "\xFF\xFF\x04\x00\x05LIMIT\x04\x00"s  // record at 7
      "\xFF\xFF\x10\x02\x02"s
      "AC"  // record at 19
      "\x13\x00\x12\x00\x02"s
      "BA";  // record at 26, next = 19
  EXPECT_EQ(Bytes(store.DumpBytes()), expected);
  EXPECT_EQ(store.label_count(), 3u);
  // used_bytes leaves out the four signature bytes, while used_length counts them.
  EXPECT_EQ(store.used_bytes(), expected.size() - 4);
  EXPECT_EQ(store.capacity(), 32768u);
  EXPECT_EQ(CheckLabelDump(store.DumpBytes()), LabelDumpCheck::kAccepted);
}

// Acceptance turns on the four signature bytes, compared with case. A bare signature is enough,
// and what follows it need not form a valid record.
TEST(LabelDumpTest, Check) {
  EXPECT_EQ(CheckLabelDump("QLD1"), LabelDumpCheck::kAccepted);
  EXPECT_EQ(CheckLabelDump("QLD1\xFF\xFF"), LabelDumpCheck::kAccepted);
  EXPECT_EQ(CheckLabelDump("QLD2\xFF\xFF"), LabelDumpCheck::kInvalid);
  EXPECT_EQ(CheckLabelDump("qld1"), LabelDumpCheck::kInvalid);
  EXPECT_EQ(CheckLabelDump("QLD"), LabelDumpCheck::kInvalid);
  EXPECT_EQ(CheckLabelDump(""), LabelDumpCheck::kInvalid);
}

// The sign lives in the type (4 for zero and up, 5 for negative) and the block holds the magnitude
// in as few bytes as fit. So -300 is type 5 with size 2, and INT32_MIN needs four bytes because
// its magnitude is 80000000h. Zero still takes one byte.
TEST_F(LabelStoreTest, IntegerBlocks) {
  const struct {
    int32_t value;
    uint8_t type;
    uint8_t size;
  } cases[] = {
      {0, 4, 1},     {255, 4, 1},      {256, 4, 2},        {65535, 4, 2},
      {65536, 4, 3}, {0xFFFFFF, 4, 3}, {0x1000000, 4, 4},  {INT32_MAX, 4, 4},
      {-1, 5, 1},    {-300, 5, 2},     {-0x1000000, 5, 4}, {INT32_MIN, 5, 4},
  };
  std::vector<NumberValue> blocks;
  for (const auto& c : cases) {
    const uint16_t before = store.used_length();
    const std::optional<NumberValue> block = store.StoreNumberValue(c.value);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->offset, before);
    EXPECT_EQ(block->type, c.type) << c.value;
    // The block grows the area by its size byte plus the magnitude bytes.
    EXPECT_EQ(store.used_length(), before + 1 + c.size) << c.value;
    EXPECT_EQ(static_cast<uint8_t>(store.UsedBytesFrom(before)[0]), c.size) << c.value;
    blocks.push_back(*block);
  }
  // Read back after all were written: the high bytes of short blocks have
  // been overwritten by the following ones and must not count.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(store.ReadNumericValue(blocks[i].type, blocks[i].offset), cases[i].value);
  }
  EXPECT_EQ(reporter.error_count(), 0u);
}

// Lengths below 80h take one header byte. Longer ones take two: the complement of the high byte,
// then the low byte. For 200 = 00C8h that is FFh C8h, for 100h it is FEh 00h. The set top bit of
// the first byte tells a reader which form it has.
TEST_F(LabelStoreTest, TextBlocks) {
  const struct {
    size_t length;
    std::string header;
  } cases[] = {
      {0, "\x00"s},       {3, "\x03"},       {0x7F, "\x7F"},
      {0x80, "\xFF\x80"}, {200, "\xFF\xC8"}, {0x100, "\xFE\x00"s},
  };
  for (const auto& c : cases) {
    const std::string text(c.length, 'q');
    const std::optional<uint16_t> offset = store.StoreTextValue(text);
    ASSERT_TRUE(offset);
    EXPECT_EQ(Bytes(store.UsedBytesFrom(*offset)), c.header + text) << c.length;

    const std::string name = "T" + std::to_string(c.length);
    store.DefineLabel(name, kTypeText, *offset, 0);
    const ConstantData data = store.GetConstantData(name, 0);
    EXPECT_EQ(data.type, kTypeText);
    EXPECT_EQ(data.data, text) << c.length;
    // A text has no number, so asking for its value gives 1.
    EXPECT_EQ(store.GetLabelValue(name, 0).value, 1);
  }
}

TEST_F(LabelStoreTest, TextCapacityLimits) {
  store.InitLabelStore(1024);
  // U + 2 + length reaching the capacity is refused, writing nothing.
  EXPECT_FALSE(store.StoreTextValue(std::string(1018, 'x')));
  EXPECT_EQ(store.used_length(), 4);
  EXPECT_TRUE(store.StoreTextValue(std::string(1017, 'x')));
  EXPECT_EQ(store.used_length(), 4 + 2 + 1017);

  // The two-byte length form holds lengths below 8000h only.
  store.InitLabelStore(kMaxLabelStoreSize);
  // A length of 8000h would complement its high byte to 7Fh, which reads as a short text of 127
  // bytes. The largest length, 7FFFh, gives 80h FFh and stays distinct. The refusal does not
  // switch the store off.
  EXPECT_FALSE(store.StoreTextValue(std::string(0x8000, 'x')));
  const std::optional<uint16_t> offset = store.StoreTextValue(std::string(0x7FFF, 'x'));
  ASSERT_TRUE(offset);
  EXPECT_EQ(Bytes(store.UsedBytesFrom(*offset).substr(0, 3)), "\x80\xFFx");
  EXPECT_TRUE(store.usable());
}

// The data excludes the size byte and is the bare magnitude, so a caller must take the sign from
// the type: 300 = 012Ch appears as 2Ch 01h for -300.
TEST_F(LabelStoreTest, ConstantDataOfNumbers) {
  DefineNumber("N", -300);
  const ConstantData data = store.GetConstantData("N", 0);
  EXPECT_EQ(data.type, kTypeIntNegative);
  EXPECT_EQ(Bytes(data.data), "\x2C\x01");
  EXPECT_EQ(store.GetConstantData("MISSING", 0).type, kTypeNone);
}

// Labels that exist but hold no number, such as code and data labels, yield 1. A missing name
// yields 0 with found false, so callers have to look at found to tell a constant 0 from an
// undefined name.
TEST_F(LabelStoreTest, GetLabelValue) {
  DefineNumber("POS", 70000);
  DefineNumber("NEG", -5);
  store.DefineLabel("CODE", kTypeCodeLabel, kNoOffset, 0);
  store.DefineDataLabel("DATA", "DW", 0);

  const struct {
    std::string_view name;
    bool found;
    uint8_t type;
    int32_t value;
  } cases[] = {
      {"POS", true, 4, 70000}, {"pos", true, 4, 70000}, {"NEG", true, 5, -5},
      {"CODE", true, 0x10, 1}, {"DATA", true, 0x22, 1}, {"NONE", false, 0, 0},
  };
  for (const auto& c : cases) {
    const LabelValue v = store.GetLabelValue(c.name, 0);
    EXPECT_EQ(v.found, c.found) << c.name;
    EXPECT_EQ(v.type, c.type) << c.name;
    EXPECT_EQ(v.value, c.value) << c.name;
  }
}

TEST_F(LabelStoreTest, RedefinedConstantPointsAtNewBlock) {
  DefineNumber("X", 5);
  const uint16_t used = store.used_length();
  // The record is rewritten in place to refer to the new block, so U grows by the block alone: one
  // size byte and one magnitude byte for 7.
  EXPECT_EQ(DefineNumber("X", 7), DefineResult::kUpdated);
  EXPECT_EQ(store.GetLabelValue("X", 0).value, 7);
  EXPECT_EQ(store.label_count(), 1u);
  // The new block follows; the old one stays in the area.
  EXPECT_EQ(store.used_length(), used + 2);
  // Type 4 replacing type 4 is no change of type, so a new value alone raises no warning.
  EXPECT_EQ(host.console(), "");
}

// Floating-point value blocks are accepted by the readers.
TEST_F(LabelStoreTest, ReadFloatValues) {
  // Builds a block by hand: size byte 4, then the bits low byte first. For 2.5f the bits are
  // 40200000h, so the block is 04 00 00 20 40.
  auto single = [](float f) {
    const uint32_t b = std::bit_cast<uint32_t>(f);
    std::string s = "\x04";
    for (int i = 0; i < 4; ++i) s += static_cast<char>(b >> (8 * i));
    return s;
  };
  auto dbl = [](double d) {
    const uint64_t b = std::bit_cast<uint64_t>(d);
    std::string s = "\x08";
    for (int i = 0; i < 8; ++i) s += static_cast<char>(b >> (8 * i));
    return s;
  };
  // Values round to the nearest integer with ties going to the even one: 2.5 gives 2, 3.5 gives 4,
  // 123456.5 gives 123456. The range test applies after rounding, so 2147483647.4 still fits and
  // gives INT32_MAX.
  const struct {
    std::string block;
    int32_t value;
  } cases[] = {
      {single(2.5f), 2},
      {single(3.5f), 4},
      {single(-1.75f), -2},
      {single(0.25f), 0},
      {dbl(123456.5), 123456},
      {dbl(-2147483648.0), INT32_MIN},
      {dbl(2147483647.4), INT32_MAX},
      {dbl(2147483648.0), INT32_MIN},  // out of range: integer indefinite
      {dbl(1e300), INT32_MIN},
      {dbl(0.5000001), 1},
      // 80-bit extended: -2.5 and 1e9.
      {"\x0A\x00\x00\x00\x00\x00\x00\x00\xA0\x00\xC0"s, -2},
      {"\x0A\x00\x00\x00\x00\x00\x28\x6B\xEE\x1C\x40"s, 1000000000},
      // An unnormal (exponent set, integer bit clear) is an invalid operand.
      {"\x0A\x00\x00\x00\x00\x00\x00\x00\x60\x00\x40"s, INT32_MIN},
      {single(std::numeric_limits<float>::infinity()), INT32_MIN},
  };
  for (const auto& c : cases) {
    const std::optional<uint16_t> offset = store.AppendBytes(c.block);
    ASSERT_TRUE(offset);
    EXPECT_EQ(store.ReadNumericValue(kTypeFloat, *offset), c.value);
  }
  // Values out of range and invalid operands produce INT32_MIN without a report, so the error
  // count stays at zero.
  EXPECT_EQ(reporter.error_count(), 0u);
}

TEST_F(LabelStoreTest, ReadInvalidValueBlocks) {
  // A size byte of 5 matches none of the float sizes 4, 8 and 10. The error counts below are
  // cumulative over the whole test.
  const uint16_t block = *store.AppendBytes("\x05\x01\x02\x03\x04\x05");
  // A float of another size: two internal errors.
  EXPECT_EQ(store.ReadNumericValue(kTypeFloat, block), 1);
  EXPECT_EQ(reporter.error_count(), 2u);
  EXPECT_NE(host.console().find("Invalid size in FLOAT data descriptor"), std::string::npos);
  // A type without a value.
  EXPECT_EQ(store.ReadNumericValue(kTypeCodeLabel, block), 1);
  EXPECT_EQ(reporter.error_count(), 3u);
  // Reading a text as a number gives the same fallback of 1 but is not an error, so the count
  // stays at 3.
  EXPECT_EQ(store.ReadNumericValue(kTypeText, block), 1);
  EXPECT_EQ(reporter.error_count(), 3u);
  // A block reference outside the used area is never read.
  EXPECT_EQ(store.ReadNumericValue(kTypeIntPositive, kNoOffset), 1);
  EXPECT_EQ(reporter.error_count(), 4u);
}

// A lookup prefers a record of the asking package, then falls back to a global record (package 0)
// or to a procedure that has been called but not defined, whatever its package. Other records stay
// hidden from outside, even from package 0, as LOCAL shows.
TEST_F(LabelStoreTest, PackageScoping) {
  store.DefineLabel("LOCAL", kTypeCodeLabel, kNoOffset, 2);
  store.DefineLabel("CALLED", kTypeProcUsed, kNoOffset, 2);
  store.DefineLabel("GLOBAL", kTypeCodeLabel, kNoOffset, 0);
  store.DefineLabel("SHADOW", kTypeCodeLabel, kNoOffset, 0);
  // A global record does not stop a package from creating its own of the same name, so this is a
  // second record and raises no redefinition warning.
  EXPECT_EQ(store.DefineLabel("SHADOW", kTypeDataDB, kNoOffset, 3), DefineResult::kCreated);

  // The package is compared as one byte: 258 = 0102h has low byte 2, so it finds LOCAL of package
  // 2.
  const struct {
    std::string_view name;
    uint16_t package;
    std::optional<uint8_t> record_package;
  } cases[] = {
      {"LOCAL", 2, 2},  {"LOCAL", 3, {}}, {"LOCAL", 0, {}},  {"CALLED", 3, 2},
      {"CALLED", 0, 2}, {"GLOBAL", 0, 0}, {"GLOBAL", 5, 0},  {"SHADOW", 3, 3},
      {"SHADOW", 4, 0}, {"SHADOW", 0, 0}, {"LOCAL", 258, 2},
  };
  for (const auto& c : cases) {
    const std::optional<LabelRecord> record = store.FindLabel(c.name, c.package);
    ASSERT_EQ(record.has_value(), c.record_package.has_value()) << c.name << " " << c.package;
    if (record) {
      EXPECT_EQ(record->package, *c.record_package) << c.name << " " << c.package;
    }
  }
  EXPECT_EQ(TypeOf("SHADOW", 3), 0x21);
  EXPECT_EQ(TypeOf("SHADOW", 4), 0x10);
  EXPECT_EQ(host.console(), "");
}

TEST_F(LabelStoreTest, UsedProcedureTakesDefiningPackage) {
  store.DefineLabel("P", kTypeProcUsed, kNoOffset, 2);
  // A further call from elsewhere updates without moving the record.
  EXPECT_EQ(store.DefineLabel("P", kTypeProcUsed, kNoOffset, 3), DefineResult::kUpdated);
  // The lookup from package 0 succeeds because a merely called procedure is visible everywhere.
  // The record still carries package 2, where the first call was made.
  EXPECT_EQ(store.FindLabel("P", 0)->package, 2);
  // The definition takes the record into its package.
  EXPECT_EQ(store.DefineLabel("P", kTypeProcDefined, kNoOffset, 3), DefineResult::kUpdated);
  EXPECT_EQ(store.FindLabel("P", 3)->type, kTypeProcDefined);
  // Once defined, the procedure belongs to package 3 alone, and package 2, which called it first,
  // no longer sees it.
  EXPECT_FALSE(store.FindLabel("P", 2));
  EXPECT_EQ(store.label_count(), 1u);
}

// Two global records of one name: a call from package 2 creates a record of
// its own, which the definition outside packages then takes over.
TEST_F(LabelStoreTest, FallbackIsTheOldestGlobalRecord) {
  store.DefineLabel("X", kTypeCodeLabel, kNoOffset, 0);
  EXPECT_EQ(store.DefineLabel("X", kTypeProcUsed, kNoOffset, 2), DefineResult::kCreated);
  EXPECT_EQ(store.DefineLabel("X", kTypeProcDefined, kNoOffset, 0), DefineResult::kUpdated);
  EXPECT_EQ(store.label_count(), 2u);
  // Both records now have package 0. An exact package match takes the newer one, while the
  // fallback used from package 5 takes the older, so the two lookups give different types.
  EXPECT_EQ(TypeOf("X", 0), kTypeProcDefined);
  EXPECT_EQ(TypeOf("X", 5), kTypeCodeLabel);
}

// A macro and a label may share a name because each lookup kind skips the other's records.
// Defining the label therefore creates a second record instead of merging with the macro.
TEST_F(LabelStoreTest, MacrosAndLabelsAreSeparate) {
  store.DefineLabel("CLS", kTypeMacro, kNoOffset, 0);
  EXPECT_FALSE(store.FindLabel("CLS", 0));
  EXPECT_EQ(store.DefineLabel("CLS", kTypeCodeLabel, kNoOffset, 0), DefineResult::kCreated);
  EXPECT_EQ(store.FindLabel("CLS", 0, LookupKind::kMacro)->type, kTypeMacro);
  EXPECT_EQ(store.FindLabel("CLS", 0)->type, kTypeCodeLabel);
  // Macro names are not folded: callers give them in upper case.
  EXPECT_FALSE(store.FindLabel("cls", 0, LookupKind::kMacro));
  EXPECT_EQ(store.label_count(), 2u);
  EXPECT_EQ(host.console(), "");
}

// A called procedure (11h) takes on a new type quietly, and a defined one (12h) is not reduced by
// a later call or label. Turning a label or procedure into a constant is refused and leaves type
// 1, which then refuses further constants too. Between constants, or between data types, the new
// type wins with a warning. The console line shows both types in decimal, so 12h to 10h prints as
// 18 -> 16.
TEST_F(LabelStoreTest, TypeMerges) {
  const std::string redefining = Warning(diag::msg::kRedefiningType);
  const std::string to_equ = Warning(diag::msg::kCannotModifyToEqu);
  const struct {
    uint8_t old_type;
    uint8_t new_type;
    uint8_t result;
    std::string console;
  } cases[] = {
      {0x11, 0x12, 0x12, ""},
      {0x12, 0x11, 0x12, ""},
      {0x10, 0x11, 0x10, ""},
      {0x10, 0x12, 0x12, ""},
      {0x10, 0x10, 0x10, ""},
      {0x12, 0x10, 0x12, "18 -> 16\r\n" + redefining},
      {0x10, 0x04, 0x01, "16 -> 4\r\n" + redefining + to_equ},
      {0x01, 0x04, 0x01, "1 -> 4\r\n" + redefining + to_equ},
      {0x11, 0x07, 0x01, to_equ},
      {0x04, 0x05, 0x05, "4 -> 5\r\n" + redefining},
      {0x04, 0x10, 0x10, "4 -> 16\r\n" + redefining},
      {0x21, 0x22, 0x22, "33 -> 34\r\n" + redefining},
      {0x11, 0x21, 0x21, ""},
  };
  for (const auto& c : cases) {
    // Each case needs an empty store, otherwise the X of the previous case would be updated
    // instead of created.
    store.InitLabelStore(kDefaultLabelStoreSize);
    const uint16_t old_value = store.StoreNumberValue(1)->offset;
    store.DefineLabel("X", c.old_type, old_value, 0);
    // Drops output from the setup so that the comparison sees the second definition only.
    host.ClearConsole();
    const uint16_t new_value = store.StoreNumberValue(2)->offset;
    EXPECT_EQ(store.DefineLabel("X", c.new_type, new_value, 0), DefineResult::kUpdated);
    const std::optional<LabelRecord> record = store.FindLabel("X", 0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, c.result) << int{c.old_type} << " " << int{c.new_type};
    EXPECT_EQ(host.console(), c.console) << int{c.old_type} << " " << int{c.new_type};
    if (c.result == kTypeRefused) {
      // The new block holds 2, so reading 1 shows that the refused constant did not reach the
      // label.
      EXPECT_EQ(store.GetLabelValue("X", 0).value, 1);
    }
    EXPECT_EQ(store.label_count(), 1u);
  }
}

TEST_F(LabelStoreTest, CodeLabelThenEqu) {
  store.DefineLabel("X", kTypeCodeLabel, kNoOffset, 0);
  EXPECT_EQ(DefineNumber("X", 5), DefineResult::kUpdated);
  EXPECT_EQ(host.console(), "16 -> 4\r\n" + Warning(diag::msg::kRedefiningType) +
                                Warning(diag::msg::kCannotModifyToEqu));
  const LabelValue v = store.GetLabelValue("X", 0);
  EXPECT_EQ(v.type, kTypeRefused);
  EXPECT_EQ(v.value, 1);
  // The record was laid out for a code label, without a value field, so there is nowhere to keep
  // the offset of the block holding 5.
  EXPECT_FALSE(store.ValueReference(store.FindLabel("X", 0)->offset));
  // The "16 -> 4" line is plain output and is not counted as a warning.
  EXPECT_EQ(reporter.warning_count(), 2u);
}

// Only pass 2 of 2 is silent. The redefinition itself is carried out in every case, as the
// kUpdated result shows.
TEST_F(LabelStoreTest, MacroRedefinitionWarnsOutsideSecondPass) {
  const struct {
    uint16_t pass_count;
    uint16_t pass_number;
    bool warns;
  } cases[] = {{1, 1, true}, {2, 1, true}, {2, 2, false}};
  for (const auto& c : cases) {
    store.InitLabelStore(kDefaultLabelStoreSize);
    store.SetPassInfo(c.pass_count, c.pass_number);
    store.DefineLabel("M", kTypeMacro, kNoOffset, 0);
    host.ClearConsole();
    EXPECT_EQ(store.DefineLabel("M", kTypeMacro, kNoOffset, 0), DefineResult::kUpdated);
    EXPECT_EQ(host.console(), c.warns ? Warning(diag::msg::kMacroRedefinition) : "")
        << c.pass_count << "/" << c.pass_number;
  }
}

// On an update kNoOffset means that no value is given, not that the value is to be cleared, so the
// reference to the block of 9 survives.
TEST_F(LabelStoreTest, UpdateKeepsValueWhenNoneGiven) {
  DefineNumber("X", 9);
  store.DefineLabel("X", kTypeIntPositive, kNoOffset, 0);
  EXPECT_EQ(store.GetLabelValue("X", 0).value, 9);
}

// Stripping removes the prefix from the name but does not set the package: "Package12__X" goes
// into package 3 because the argument says so. The lower-case spelling is not a prefix, so the
// whole name is kept and folded to upper case.
TEST_F(LabelStoreTest, PackagePrefixIsStripped) {
  store.DefineLabel("Package12__X", kTypeCodeLabel, kNoOffset, 3);
  store.DefineLabel("PACKAGE__Y", kTypeCodeLabel, kNoOffset, 3);
  store.DefineLabel("package1__Z", kTypeCodeLabel, kNoOffset, 3);
  EXPECT_EQ(store.FindLabel("X", 3)->package, 3);
  EXPECT_EQ(store.FindLabel("Y", 3)->name, "Y");
  EXPECT_FALSE(store.FindLabel("Z", 3));
  EXPECT_EQ(store.FindLabel("PACKAGE1__Z", 3)->name, "PACKAGE1__Z");
}

// Names starting with QXC_ are dropped after the package prefix is removed, which is why the
// second one is dropped too. The call still answers kCreated, so that result does not prove that a
// record exists.
TEST_F(LabelStoreTest, GeneratedLabelsAreNotStored) {
  EXPECT_EQ(store.DefineLabel("QXC_IF1", kTypeCodeLabel, kNoOffset, 0), DefineResult::kCreated);
  store.DefineLabel("Package1__QXC_CASE2", kTypeCodeLabel, kNoOffset, 1);
  EXPECT_EQ(store.label_count(), 0u);
  EXPECT_EQ(store.used_length(), 4);
  // The test is case-exact.
  store.DefineLabel("qxc_x", kTypeCodeLabel, kNoOffset, 0);
  // The lower-case name passes the filter and is folded only afterwards, so a stored name can
  // begin with QXC_.
  EXPECT_EQ(store.FindLabel("QXC_X", 0)->name, "QXC_X");
}

TEST_F(LabelStoreTest, TypeZeroCreatesNothing) {
  EXPECT_EQ(store.DefineLabel("X", kTypeNone, kNoOffset, 0), DefineResult::kCreated);
  EXPECT_FALSE(store.FindLabel("X", 0));
  EXPECT_EQ(store.label_count(), 0u);
}

TEST_F(LabelStoreTest, CaseFolding) {
  store.DefineLabel("abc", kTypeCodeLabel, kNoOffset, 0);
  EXPECT_EQ(store.DefineLabel("ABC", kTypeCodeLabel, kNoOffset, 0), DefineResult::kUpdated);
  EXPECT_EQ(store.FindLabel("aBc", 0)->name, "ABC");

  // Turning folding off affects later calls only: ABC stays stored in upper case, while def and
  // DEF become separate records and lookups must match exactly.
  store.SetCaseFolding(false);
  EXPECT_EQ(store.DefineLabel("def", kTypeCodeLabel, kNoOffset, 0), DefineResult::kCreated);
  EXPECT_EQ(store.DefineLabel("DEF", kTypeCodeLabel, kNoOffset, 0), DefineResult::kCreated);
  EXPECT_EQ(store.FindLabel("def", 0)->name, "def");
  EXPECT_FALSE(store.FindLabel("Def", 0));
  EXPECT_EQ(store.label_count(), 3u);
}

TEST_F(LabelStoreTest, NameLengthLimit) {
  const std::string longest(kLabelMaxSize, 'L');
  store.DefineLabel(longest, kTypeCodeLabel, kNoOffset, 0);
  EXPECT_TRUE(store.FindLabel(longest, 0));
  // The limit applies after the package prefix is stripped.
  store.DefineLabel("Package1__" + std::string(kLabelMaxSize, 'M'), kTypeCodeLabel, kNoOffset, 1);
  EXPECT_TRUE(store.FindLabel(std::string(kLabelMaxSize, 'M'), 1));
  EXPECT_EQ(host.console(), "");

  const std::string too_long(kLabelMaxSize + 1, 'L');
  const uint16_t used = store.used_length();
  // A name over the limit is dropped whole with a warning, not shortened, so U does not move and a
  // later lookup finds nothing.
  store.DefineLabel(too_long, kTypeCodeLabel, kNoOffset, 0);
  EXPECT_EQ(host.console(), "Warning: Label too long!  ;[#0]\r\n");
  EXPECT_EQ(store.used_length(), used);
  EXPECT_FALSE(store.FindLabel(too_long, 0));
  EXPECT_FALSE(store.FindLabel(std::string(600, 'L'), 0));
}

TEST_F(LabelStoreTest, OverflowSwitchesOff) {
  store.InitLabelStore(1024);
  // Records of 133 bytes, then one of 89, bring U to exactly 1024.
  std::string name(128, 'A');
  for (int i = 0; i < 7; ++i) {
    // Changing the last character gives seven distinct names of equal length, so each call adds a
    // record instead of updating one.
    name.back() = static_cast<char>('0' + i);
    store.DefineLabel(name, kTypeCodeLabel, kNoOffset, 0);
  }
  store.DefineLabel(std::string(84, 'B'), kTypeCodeLabel, kNoOffset, 0);
  ASSERT_EQ(store.used_length(), 1024);
  // A record may start at exactly the capacity.
  store.DefineLabel("LAST", kTypeCodeLabel, kNoOffset, 0);
  EXPECT_EQ(store.used_length(), 1024 + 9);
  EXPECT_TRUE(store.FindLabel("LAST", 0));
  EXPECT_EQ(host.console(), "");
  // An update needs no room.
  EXPECT_EQ(store.DefineLabel("LAST", kTypeCodeLabel, kNoOffset, 0), DefineResult::kUpdated);
  EXPECT_EQ(host.console(), "");

  // U is now 1033, past the capacity, so a new record may not start. The error is reported once
  // and switches the whole store off, hiding even labels stored earlier.
  EXPECT_EQ(store.DefineLabel("NEXT", kTypeCodeLabel, kNoOffset, 0), DefineResult::kCreated);
  EXPECT_EQ(host.console(), "Error: Too many labels!!! Try to use /LMS=64 option!  ;[#0]\r\n");
  EXPECT_EQ(reporter.error_count(), 1u);
  EXPECT_FALSE(store.usable());
  EXPECT_FALSE(store.FindLabel("LAST", 0));
  EXPECT_FALSE(store.GetLabelValue("LAST", 0).found);

  // Switched off: nothing is stored and nothing more is reported.
  store.DefineLabel("MORE", kTypeCodeLabel, kNoOffset, 0);
  EXPECT_FALSE(store.StoreNumberValue(1));
  EXPECT_FALSE(store.StoreTextValue("x"));
  EXPECT_FALSE(store.AppendBytes("x"));
  EXPECT_EQ(reporter.error_count(), 1u);
  // The counters and the dump still cover the nine records stored before the overflow. Only
  // lookups, listing and further storing are cut off.
  EXPECT_EQ(store.label_count(), 9u);
  EXPECT_EQ(store.used_bytes(), 1024u + 9 - 4);
  EXPECT_EQ(store.DumpBytes().size(), 1024u + 9);
  store.ListLabels();
  EXPECT_EQ(host.console().find("LAST"), std::string::npos);
}

// Redefining a constant past the capacity adds a block each time; the area
// itself must end it rather than be overrun.
TEST_F(LabelStoreTest, RepeatedRedefinitionPastCapacityStops) {
  store.InitLabelStore(1024);
  store.DefineLabel(std::string(128, 'A'), kTypeCodeLabel, kNoOffset, 0);
  // Fills the area up to 1022. The block of X then ends at 1024 and its eight-byte record may
  // still start there, which leaves U at 1032, beyond the capacity.
  ASSERT_TRUE(store.AppendBytes(std::string(1024 - 2 - store.used_length(), 'x')));
  DefineNumber("X", 1);
  ASSERT_GT(store.used_length(), 1024);
  int stored = 0;
  // The bound of 5000 keeps the test finite if the store fails to stop. Updating X needs no room,
  // so each round consumes just the two bytes of its block.
  while (store.usable() && stored < 5000) {
    const std::optional<NumberValue> block = store.StoreNumberValue(2);
    if (!block) break;
    store.DefineLabel("X", block->type, block->offset, 0);
    ++stored;
  }
  EXPECT_FALSE(store.usable());
  EXPECT_LT(stored, 5000);
  // Growth beyond the capacity is confined to the reserve kept behind it.
  EXPECT_LE(store.used_length(), 1024u + kLabelStoreReserve);
  EXPECT_EQ(host.console(), "Error: Too many labels!!! Try to use /LMS=64 option!  ;[#0]\r\n");
}

TEST_F(LabelStoreTest, LargestStoreKeepsOffsetsBelowNoOffset) {
  // A request of 65536 is cut to the maximum, since offsets are 16 bits wide and FFFFh is taken to
  // mean no offset.
  store.InitLabelStore(65536);
  EXPECT_EQ(store.capacity(), kMaxLabelStoreSize);
  // Together with the signature this brings U to one below the capacity, so the next record starts
  // inside the limit and runs past it.
  ASSERT_TRUE(store.AppendBytes(std::string(kMaxLabelStoreSize - 5, 'x')));
  store.DefineLabel(std::string(128, 'A'), kTypeCodeLabel, kNoOffset, 0);
  while (store.usable()) {
    // This value needs four magnitude bytes, so each block takes five, and its offset must stay
    // below the reserved value until the store stops.
    const std::optional<NumberValue> block = store.StoreNumberValue(0x12345678);
    if (!block) break;
    ASSERT_LT(block->offset, kNoOffset);
    store.DefineLabel(std::string(128, 'A'), kTypeCodeLabel, kNoOffset, 0);
  }
  EXPECT_FALSE(store.usable());
}

// The fixture's store is already initialised, so a separate one is built here. Its dump is wholly
// empty, without even the signature.
TEST_F(LabelStoreTest, NotInitialisedIsSwitchedOff) {
  MemoryHost other_host;
  diag::Reporter other_reporter{other_host};
  LabelStore fresh{other_host, other_reporter};
  EXPECT_FALSE(fresh.usable());
  fresh.DefineLabel("X", kTypeCodeLabel, kNoOffset, 0);
  EXPECT_FALSE(fresh.FindLabel("X", 0));
  EXPECT_EQ(fresh.label_count(), 0u);
  EXPECT_EQ(fresh.used_bytes(), 0u);
  EXPECT_TRUE(fresh.DumpBytes().empty());
}

TEST_F(LabelStoreTest, ListLabels) {
  DefineNumber("LIMIT", 300);                                            // bucket 36
  DefineNumber("NEG", -300);                                             // bucket 14
  store.DefineLabel("TXT", kTypeText, *store.StoreTextValue("1.5"), 0);  // bucket 168
  store.DefineLabel("START", kTypeCodeLabel, kNoOffset, 2);              // bucket 371
  store.DefineLabel("AC", kTypeCodeLabel, kNoOffset, 0);                 // bucket 393
  store.DefineLabel("BA", kTypeProcUsed, kNoOffset, 1);                  // bucket 393
  store.DefineLabel("LONG", kTypeText, *store.StoreTextValue(std::string(200, 'z')), 0);
  host.ClearConsole();
  store.ListLabels();
  // The size shown is the block's first byte: for long texts the length's
  // complemented high byte.
  EXPECT_EQ(host.console(),
            " 5 0 NEG  SIZE=2  VALUE=-300\r\n"
            " 4 0 LIMIT  SIZE=2  VALUE=300\r\n"
            " 7 0 TXT  SIZE=3  VALUE=\"1.5\"\r\n"
            " 7 0 LONG  SIZE=255  VALUE=\"" +
                std::string(200, 'z') +
                "\"\r\n"
                "16 2 START\r\n"
                "17 1 BA\r\n"
                "16 0 AC\r\n");
}

// The order of definition plays no part across buckets: these names fall into 136, 401, 130 and
// 391 and are listed as 130, 136, 391, 401.
TEST_F(LabelStoreTest, ListingOrderFollowsBuckets) {
  for (std::string_view name : {"MAIN", "ABC", "A", "AB"}) {
    store.DefineLabel(name, kTypeCodeLabel, kNoOffset, 0);
  }
  host.ClearConsole();
  store.ListLabels();
  EXPECT_EQ(host.console(), "16 0 A\r\n16 0 MAIN\r\n16 0 AB\r\n16 0 ABC\r\n");
}

TEST_F(LabelStoreTest, MacroBodyStorage) {
  store.InitLabelStore(1024);
  store.DefineLabel("CLS", kTypeMacro, kNoOffset, 0);
  const uint16_t record = store.FindLabel("CLS", 0, LookupKind::kMacro)->offset;
  // A macro record has a value field from the start, holding kNoOffset until a body is attached. A
  // record without the field would give an empty result instead.
  EXPECT_EQ(store.ValueReference(record), kNoOffset);

  // A body: link word, L, P, then text recorded beyond U and committed.
  const uint16_t body = store.used_length();
  ASSERT_TRUE(store.WriteBytes(body, "\xFF\xFF\x00\x00"s));
  ASSERT_TRUE(store.WriteBytes(body + 4, "Mov AX,3"s + '\0'));
  // WriteBytes leaves U alone, so the text is not part of the used area until CommitUsedLength
  // takes it in: 4 header bytes, 8 characters and a zero make 13.
  EXPECT_EQ(store.used_length(), body);
  ASSERT_TRUE(store.CommitUsedLength(body + 13));
  ASSERT_TRUE(store.SetValueReference(record, body));
  EXPECT_EQ(store.ValueReference(record), body);
  EXPECT_EQ(store.ReadWord(body), kNoOffset);
  EXPECT_EQ(Bytes(store.UsedBytesFrom(body + 4)), "Mov AX,3"s + '\0');

  // Writes never go below U, never reach the capacity; U never shrinks.
  EXPECT_FALSE(store.WriteBytes(body, "x"));
  // 1000 + 24 = 1024 would reach the capacity, while 23 bytes end at 1023 and are accepted.
  EXPECT_FALSE(store.WriteBytes(1000, std::string(24, 'x')));
  EXPECT_TRUE(store.WriteBytes(1000, std::string(23, 'x')));
  EXPECT_FALSE(store.CommitUsedLength(body));
  EXPECT_FALSE(store.CommitUsedLength(1025));
  // Just one used byte remains at this offset, and a word needs two.
  EXPECT_FALSE(store.ReadWord(store.used_length() - 1));
  EXPECT_TRUE(store.usable());

  // Records without a value field refuse one, and types keep the field.
  store.DefineLabel("P", kTypeProcDefined, kNoOffset, 0);
  const uint16_t proc = store.FindLabel("P", 0)->offset;
  EXPECT_FALSE(store.SetValueReference(proc, body));
  EXPECT_TRUE(store.SetRecordType(proc, kTypeProcUsed));
  EXPECT_EQ(store.FindLabel("P", 0)->type, kTypeProcUsed);
  EXPECT_FALSE(store.SetRecordType(proc, kTypeIntPositive));
  EXPECT_FALSE(store.SetRecordType(record, kTypeCodeLabel));
}

// Enough names that chains and name slots are shared: each lookup finds its
// own record, and a fresh store forgets the old ones.
TEST_F(LabelStoreTest, ManyNamesEachFindTheirOwnRecord) {
  constexpr int kNames = 1500;
  const auto name = [](int i) { return "L" + std::to_string(i); };
  for (int i = 0; i < kNames; ++i) {
    store.DefineLabel(name(i), i % 2 == 0 ? kTypeCodeLabel : kTypeDataDB, kNoOffset, i % 3);
  }
  EXPECT_EQ(store.label_count(), static_cast<uint32_t>(kNames));
  for (int i = 0; i < kNames; ++i) {
    const std::optional<LabelRecord> record = store.FindLabel(name(i), i % 3);
    ASSERT_TRUE(record) << name(i);
    EXPECT_EQ(record->name, name(i));
    EXPECT_EQ(record->type, i % 2 == 0 ? kTypeCodeLabel : kTypeDataDB);
    // Package 7 defines nothing and no procedure calls are stored, so it can see only the records
    // of package 0, which are those where i is divisible by 3.
    EXPECT_EQ(store.FindLabel(name(i), 7).has_value(), i % 3 == 0) << name(i);
  }
  EXPECT_FALSE(store.FindLabel("L" + std::to_string(kNames), 0));
  store.InitLabelStore(kDefaultLabelStoreSize);
  EXPECT_FALSE(store.FindLabel(name(0), 0));
  store.DefineLabel(name(1), kTypeCodeLabel, kNoOffset, 0);
  // The new store starts again right after the signature, so its first record is at 4.
  EXPECT_EQ(store.FindLabel(name(1), 0)->offset, 4);
}

TEST_F(LabelStoreTest, ForEachRecordVisitsChainsNewestFirst) {
  store.DefineLabel("AC", kTypeCodeLabel, kNoOffset, 0);
  store.DefineLabel("BA", kTypeCodeLabel, kNoOffset, 0);
  store.DefineLabel("A", kTypeCodeLabel, kNoOffset, 0);
  std::string names;
  store.ForEachRecord([&](const LabelRecord& r) { names += std::string(r.name) + ","; });
  // A is in bucket 130 and comes first. BA and AC share bucket 393, where a new record goes to the
  // head of the chain, so BA precedes AC.
  EXPECT_EQ(names, "A,BA,AC,");
}

}  // namespace
}  // namespace qndx::labels
