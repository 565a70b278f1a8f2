#include "spellchecker/utf_conversion.h"

#include <cstddef>
#include <limits>
#include <memory>

namespace {

constexpr std::size_t kMaxCount = static_cast<std::size_t>(std::numeric_limits<int>::max());

}  // namespace

// The scratch buffer is sized for the worst case (one UTF-8 byte gives at most one UTF-16 unit,
// one UTF-16 unit at most three UTF-8 bytes), so one system call converts and none measures.
// Sources whose scratch size would not fit the system's 32-bit counts convert to empty text.

platform::WideString Utf8ToUtf16(const std::string& text) {
  const std::size_t n = text.size();
  if (n == 0 || n > (kMaxCount - 2) / 2) return {};
  const std::size_t capacity = 2 * n + 2;
  std::unique_ptr<platform::WideChar[]> buffer(new platform::WideChar[capacity]);
  const std::size_t nul = text.find('\0');
  const std::size_t length = nul == std::string::npos ? n : nul;
  int written = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(length),
                                    buffer.get(), static_cast<int>(capacity));
  if (written < 0) written = 0;
  buffer[static_cast<std::size_t>(written)] = 0;
  return platform::WideString(buffer.get(), static_cast<std::size_t>(written));
}

std::string Utf16ToUtf8(const platform::WideString& text) {
  const std::size_t n = text.size();
  if (n == 0 || n > (kMaxCount - 4) / 4) return {};
  const std::size_t capacity = 4 * n + 4;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  const std::size_t nul = text.find(platform::WideChar(0));
  const std::size_t length = nul == platform::WideString::npos ? n : nul;
  int written = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(length),
                                    buffer.get(), static_cast<int>(capacity), nullptr, nullptr);
  if (written < 0) written = 0;
  buffer[static_cast<std::size_t>(written)] = '\0';
  return std::string(buffer.get(), static_cast<std::size_t>(written));
}
