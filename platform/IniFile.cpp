#include "platform/IniFile.h"

#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <filesystem>

namespace kv::platform {

struct IniFile::Impl {
    CSimpleIniA ini{/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false};
};

IniFile::IniFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    // A missing or unreadable file behaves as an empty one.
    loaded_ = impl_->ini.LoadFile(path_.c_str()) >= 0;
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
    return impl_->ini.SaveFile(path_.c_str(), /*addSignature=*/false) >= 0;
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
