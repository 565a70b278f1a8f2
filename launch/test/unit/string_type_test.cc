// GetStringTypeW as the platform layer provides it (the stand-in off Windows).
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Windows also sets bits outside this mask, such as C1_XDIGIT for "A" and C1_DIGIT for "7".
// Masking them off is what lets the digit case expect 0.
constexpr WORD kBitsRead = C1_UPPER | C1_LOWER | C1_SPACE | C1_PUNCT | C1_ALPHA;

struct Case {
  const char* name;
  unsigned unit;
  WORD bits;
};

TEST(GetStringTypeW, ReportsTheCharacterTypesOfOneUnit) {
  const std::vector<Case> cases = {
      {"capital A", 0x41, C1_UPPER | C1_ALPHA},
      {"small a", 0x61, C1_LOWER | C1_ALPHA},
      {"A with macron", 0x100, C1_UPPER | C1_ALPHA},
      {"CJK ideograph", 0x4E2D, C1_ALPHA},
      {"space", 0x20, C1_SPACE},
      {"ideographic space", 0x3000, C1_SPACE},
      {"right single quotation mark", 0x2019, C1_PUNCT},
      {"em dash", 0x2014, C1_PUNCT},
      {"digit", 0x37, 0},
  };
  for (const Case& c : cases) {
    const WCHAR unit = static_cast<WCHAR>(c.unit);
    // If the call wrote nothing, all five bits of the mask would remain, which matches none of the
    // cases.
    WORD type = 0xFFFF;
    ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, &unit, 1, &type)) << c.name;
    EXPECT_EQ(type & kBitsRead, c.bits) << c.name;
  }
}

TEST(GetStringTypeW, TypesEveryUnitOfTheString) {
  const WCHAR text[] = {'a', ' ', 0x2014, 0};
  // The last element is a guard: a count of 3 must leave it untouched.
  WORD types[4] = {0, 0, 0, 0xFFFF};
  ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, text, 3, types));
  EXPECT_NE(types[0] & C1_ALPHA, 0);
  EXPECT_NE(types[1] & C1_SPACE, 0);
  EXPECT_NE(types[2] & C1_PUNCT, 0);
  EXPECT_EQ(types[3], 0xFFFF) << "wrote past the count";

  WORD terminated[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  // A length of -1 covers the text and its NUL, so four types are written. The last one starts as
  // 0xFFFF, and its cleared bits prove the write.
  ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, text, -1, terminated));  // the NUL is typed too
  EXPECT_NE(terminated[2] & C1_PUNCT, 0);
  EXPECT_EQ(terminated[3] & kBitsRead, 0);
}

}  // namespace
