#include "platform/IniFile.h"

#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/FileText.h"

namespace kv::platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A section header ends with its line. The parser would read a header whose
// "]" is missing on into the lines below, taking their keys into the name;
// such a header is taken as closed at its line's end, as it was meant.
std::string CloseSectionHeaders(std::string text) {
    // Lines end at a carriage return or a line feed, as the parser reads them;
    // the first begins after a UTF-8 byte order mark.
    for (size_t line = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0; line < text.size();) {
        size_t end = std::min(text.find_first_of("\r\n", line), text.size());
        const size_t first = text.find_first_not_of(" \t", line);
        if (first < end && text[first] == '[' && text.find(']', first) >= end) text.insert(end++, 1, ']');
        line = end + 1;
    }
    return text;
}

}  // namespace

struct IniFile::Impl {
    CSimpleIniA ini{/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false};
};

IniFile::IniFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    // A missing or unreadable file behaves as an empty one.
    const auto text = ReadWholeFile(path_);
    loaded_ = text && impl_->ini.LoadData(CloseSectionHeaders(*text)) >= 0;
    if (!loaded_) impl_->ini.Reset();
}

IniFile::~IniFile() = default;

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : defaultValue;
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
    std::error_code ec;
    const auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string text;
    if (impl_->ini.Save(text, /*addSignature=*/false) < 0) return false;
    // A byte order mark counts only at the start of the file and is dropped on
    // reading. Text that begins with one of its own (a key before any header
    // whose name starts with it) gets a mark in front, so the next reading
    // drops that one and keeps the key instead of finding a header there.
    if (text.starts_with(kUtf8Bom)) text.insert(0, kUtf8Bom);
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

std::vector<std::string> IniFile::SectionNames() const {
    CSimpleIniA::TNamesDepend sections;
    impl_->ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> names;
    for (const auto& s : sections) names.emplace_back(s.pItem);
    return names;
}

std::vector<std::string> IniFile::KeyNames(const std::string& section) const {
    CSimpleIniA::TNamesDepend keys;
    impl_->ini.GetAllKeys(section.c_str(), keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> names;
    for (const auto& k : keys) names.emplace_back(k.pItem);
    return names;
}

}  // namespace kv::platform
