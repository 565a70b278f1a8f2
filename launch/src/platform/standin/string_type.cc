/*
 * Classifies UTF-16 code units by querying a shared C.UTF-8 locale and packing the answers into
 * C1_* bits, after the arguments and locale have been checked.
 */
#include "platform/standin/string_type.h"

#include <locale.h>
#include <wctype.h>

#include <cstddef>
#include <string>

namespace {

// Made once and kept for the life of the process.
locale_t UnicodeLocale() {
  // A failed newlocale is kept too, so every later query then returns FALSE.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// The tests are independent and their bits add up: 'A' gives C1_UPPER | C1_ALPHA, 0x0101.
WORD TypeOf(char16_t unit, locale_t locale) {
  const auto c = static_cast<wint_t>(unit);
  WORD type = 0;
  if (iswupper_l(c, locale)) type |= C1_UPPER;
  if (iswlower_l(c, locale)) type |= C1_LOWER;
  if (iswspace_l(c, locale)) type |= C1_SPACE;
  if (iswpunct_l(c, locale)) type |= C1_PUNCT;
  if (iswalpha_l(c, locale)) type |= C1_ALPHA;
  return type;
}

}  // namespace

BOOL GetStringTypeW(DWORD infoType, LPCWSTR source, int count, LPWORD types) {
  if (infoType != CT_CTYPE1 || source == nullptr || types == nullptr || count == 0 ||
      count < -1) {
    return FALSE;
  }
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(0)) return FALSE;
  // For "ab" and -1, n is 3, so types needs room for the NUL's entry too.
  const std::size_t n = count == -1 ? std::char_traits<char16_t>::length(source) + 1
                                    : static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < n; ++i) types[i] = TypeOf(source[i], locale);
  return TRUE;
}
