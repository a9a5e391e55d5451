/*
 * Maps one-word statements to fixed assembler text, with one table for PMODE and one for the other
 * targets. MayBeKeyword rules out words by their first character, using a set built at compile
 * time from both tables; FindKeywordText then settles the match in the table of the given mode.
 * Both compare upper-case text, so callers must convert first.
 */
#include "translate/keyword_table.h"

#include <array>
#include <iterator>
#include <span>

namespace qndx::translate {

namespace {

// Real mode and PMODE/W call the interrupts directly.
constexpr KeywordText kDirectKeywords[] = {
    {"WHEREXY", "Mov AH,3\r\nXor BH,BH\r\nInt 10h"},
    {"WAITKEY", "Xor AX,AX\r\nInt 16h"},
    {"READKEY", "Mov AH,1\r\nInt 16h"},
    {"READSHIFT", "Mov AH,2\r\nInt 16h"},
    {"EGERBE", "Mov AX,1\r\nInt 33h"},
    {"EGERKI", "Mov AX,2\r\nInt 33h"},
    {"INITMOUSE", "Xor AX,AX\r\nInt 33h"},
    {"RESETMOUSE", "Xor AX,AX\r\nInt 33h"},
    {"GETMOUSE", "Mov AX,3\r\nInt 33h"},
    {"SETMOUSE", "Mov AX,4\r\nInt 33h"},
    {"OUTAL", "Out DX,AL"},
    {"OUTAX", "Out DX,AX"},
};

// PMODE reaches real-mode interrupts through its register structure and
// service interrupt 33h.
constexpr KeywordText kPmodeKeywords[] = {
    {"WHEREXY", "Mov v86r_AH,3\r\nMov v86r_BH,0\r\nMov AL,10h\r\nInt 33h"},
    {"WAITKEY", "Mov v86r_AH,0\r\nMov AL,16h\r\nInt 33h"},
    {"READKEY", "Mov v86r_AH,1\r\nMov AL,16h\r\nInt 33h"},
    {"READSHIFT", "Mov v86r_AH,2\r\nMov AL,16h\r\nInt 33h"},
    {"EGERBE", "Mov v86r_AX,1\r\nMov AL,33h\r\nInt 33h"},
    {"EGERKI", "Mov v86r_AX,2\r\nMov AL,33h\r\nInt 33h"},
    {"INITMOUSE", "Mov v86r_AX,0\r\nMov AL,33h\r\nInt 33h"},
    {"RESETMOUSE", "Mov v86r_AX,0\r\nMov AL,33h\r\nInt 33h"},
    {"GETMOUSE", "Mov v86r_AX,3\r\nMov AL,33h\r\nInt 33h"},
    {"SETMOUSE", "Mov v86r_AX,4\r\nMov AL,33h\r\nInt 33h"},
    {"OUTAL", "Out DX,AL"},
    {"OUTAX", "Out DX,AX"},
};

// Equal counts also give the two std::span objects the same type, since the extent is part of it.
// The loop in kInitials and the choice in FindKeywordText need that to compile.
static_assert(std::size(kDirectKeywords) == std::size(kPmodeKeywords));

constexpr std::array<bool, 256> kInitials = [] {
  std::array<bool, 256> initials{};
  for (const auto& table : {std::span(kDirectKeywords), std::span(kPmodeKeywords)}) {
    for (const KeywordText& entry : table) {
      initials[static_cast<unsigned char>(entry.keyword[0])] = true;
    }
  }
  return initials;
}();

}  // namespace

// The cast keeps a negative char from becoming an index in front of the array.
bool MayBeKeyword(char first) { return kInitials[static_cast<unsigned char>(first)]; }

std::optional<std::string_view> FindKeywordText(output::TargetMode mode, std::string_view word) {
  const std::span<const KeywordText> table =
      mode == output::TargetMode::kPmode ? std::span(kPmodeKeywords) : std::span(kDirectKeywords);
  for (const KeywordText& entry : table) {
    // The sizes are compared first, so an empty word fails before word[0] is read.
    if (entry.keyword.size() == word.size() && entry.keyword[0] == word[0] &&
        entry.keyword == word) {
      return entry.text;
    }
  }
  return std::nullopt;
}

}  // namespace qndx::translate
