#include "disk/ProgramFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

namespace kv::folders {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : fName(name) {
        if (const char* old = std::getenv(name)) fOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (fOld)
            setenv(fName, fOld->c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    const char* fName;
    std::optional<std::string> fOld;
};

std::string Slash(const fs::path& p) { return p.string() + "/"; }

// Where an installation under a prefix keeps the read-only files.
fs::path SharedFolder(const fs::path& prefix) { return (prefix / "bin" / kSharedFolder).lexically_normal(); }

TEST(ProgramFolders, UserFoldersFollowTheXdgVariables) {
    test::TempDir home;
    const ScopedEnv homeEnv("HOME", home.path().string());
    struct Case {
        std::optional<std::string> data, config;
        std::string wantData, wantConfig;
    };
    const std::string h = home.path().string();
    const Case cases[] = {
        {std::nullopt, std::nullopt, h + "/.local/share/kelvora/", h + "/.config/kelvora/"},
        {std::string(), std::string(), h + "/.local/share/kelvora/", h + "/.config/kelvora/"},
        {h + "/d", h + "/c", h + "/d/kelvora/", h + "/c/kelvora/"},
        // Relative values are invalid by the base directory rules and ignored.
        {std::string("rel/d"), std::string("rel/c"), h + "/.local/share/kelvora/", h + "/.config/kelvora/"},
    };
    for (const Case& c : cases) {
        const ScopedEnv data("XDG_DATA_HOME", c.data), config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(UserDataFolder(), c.wantData) << c.data.value_or("(unset)");
        EXPECT_EQ(UserConfigFolder(), c.wantConfig) << c.config.value_or("(unset)");
    }
}

// A program folder laid out as a build tree (res/ beside the program), as an
// installation (bin/ and share/kelvora/), both, or neither.
TEST(ProgramFolders, ReadOnlyFilesAndSettingsByLayout) {
    struct Case {
        const char* name;
        bool ownRes;
        bool shared;
        bool wantShared;  // else bin/res/
        bool writable;
        bool settingsInRes;
    };
    const Case cases[] = {
        {"build tree", true, false, false, true, true},
        {"installed", false, true, true, false, false},
        {"copy beside an installation", true, true, false, true, true},
        {"bare program", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir prefix, config;
        const ScopedEnv configEnv("XDG_CONFIG_HOME", config.path().string());
        fs::create_directories(prefix.path() / "bin");
        if (c.ownRes) fs::create_directories(prefix.path() / "bin/res");
        if (c.shared) fs::create_directories(SharedFolder(prefix.path()));
        const std::string programDir = Slash(prefix.path() / "bin");

        EXPECT_EQ(InstalledResFolder(programDir),
                  c.wantShared ? Slash(SharedFolder(prefix.path())) : programDir + "res/");
        // The installed share folder is never written, even where it could be (root, or as here a folder we own).
        EXPECT_EQ(ResFolderIsWritable(programDir), c.writable);
        const std::string settings = SettingsPath(programDir);
        if (c.settingsInRes) {
            EXPECT_EQ(settings, programDir + "res/main.ini");
        } else {
            EXPECT_EQ(settings, config.path().string() + "/kelvora/main.ini");
            EXPECT_TRUE(fs::is_directory(config.path() / "kelvora")) << "a settings write needs its folder";
            EXPECT_FALSE(fs::exists(settings)) << "nothing to take over";
        }
        EXPECT_FALSE(fs::exists(SharedFolder(prefix.path()) / "main.ini"));
    }
}

TEST(ProgramFolders, InstalledSettingsFileIsTakenOverOnceThenKept) {
    test::TempDir prefix, config;
    const ScopedEnv configEnv("XDG_CONFIG_HOME", config.path().string());
    fs::create_directories(prefix.path() / "bin");
    const fs::path shared = SharedFolder(prefix.path());
    fs::create_directories(shared);
    std::ofstream(shared / "main.ini") << "[MAIN]\nCheckUpdate=NO\n";
    const std::string programDir = Slash(prefix.path() / "bin");

    const std::string settings = SettingsPath(programDir);
    EXPECT_EQ(settings, config.path().string() + "/kelvora/main.ini");
    EXPECT_EQ(test::ReadFile(settings), "[MAIN]\nCheckUpdate=NO\n");

    // The user's own file wins from then on; the program's copy is not read again.
    config.Write("kelvora/main.ini", "[MAIN]\nCheckUpdate=YES\nmLeft=40\n");
    std::ofstream(shared / "main.ini", std::ios::trunc) << "[MAIN]\nCheckUpdate=MAYBE\n";
    EXPECT_EQ(SettingsPath(programDir), settings);
    EXPECT_EQ(test::ReadFile(settings), "[MAIN]\nCheckUpdate=YES\nmLeft=40\n");
}

TEST(ProgramFolders, ReadOnlyOwnResHandsSettingsToTheUser) {
    test::TempDir program, config;
    const ScopedEnv configEnv("XDG_CONFIG_HOME", config.path().string());
    program.Write("res/main.ini", "[MAIN]\nmScale=2\n");
    const std::string programDir = Slash(program.path());
    ASSERT_EQ(SettingsPath(programDir), programDir + "res/main.ini");
    // Root writes through a read-only mode; for root the installed layout above shows the same path.
    if (geteuid() == 0) return;
    chmod((program.path() / "res").c_str(), 0555);
    const std::string settings = SettingsPath(programDir);
    chmod((program.path() / "res").c_str(), 0755);
    EXPECT_EQ(settings, config.path().string() + "/kelvora/main.ini");
    EXPECT_EQ(test::ReadFile(settings), "[MAIN]\nmScale=2\n");
}

}  // namespace
}  // namespace kv::folders
#endif
