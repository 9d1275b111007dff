// The settings file: a Windows-style INI file with private-profile semantics.
// An absent file or key reads as the default; a write creates the file, the
// section or the key and goes to disk at once. Section and key names compare
// without regard to letter case; values are kept exactly as written.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kv::platform {

class IniFile {
public:
    explicit IniFile(std::string path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& path() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // Returns false when the file could not be written.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Section names in the order they stand in the file.
    std::vector<std::string> SectionNames() const;
    // Key names of a section in file order.
    std::vector<std::string> KeyNames(const std::string& section) const;
    bool loaded() const { return loaded_; }  // false when the file was missing or unreadable

private:
    struct Impl;
    std::string path_;
    std::unique_ptr<Impl> impl_;
    bool loaded_ = false;
};

}  // namespace kv::platform
