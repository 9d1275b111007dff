// UTF-8 inside the program, UTF-16 at the Windows calls.
#pragma once

#include <string>

namespace kv::platform {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const wchar_t* text, int length = -1);

}  // namespace kv::platform
