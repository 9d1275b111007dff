// Starts the disk layer on simulated drives described by a test: writes the
// description (and a settings file) into a temporary folder, registers the
// engines and enumerates, as start-up does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "disk/DiskRegistry.h"
#include "disk/Enumeration.h"
#include "disk/Startup.h"
#include "platform/IniFile.h"
#include "platform/sim/SimJournal.h"
#include "platform/sim/SimProvider.h"
#include "support/TempDir.h"

namespace kv::test {

// A captured drive of tests/fixtures/smart-blobs.
inline std::string Blob(const std::string& name) { return std::string(KELVORA_TEST_DATA) + "/smart-blobs/" + name; }

class SimDiskSet {
public:
    // description: the sections of a simulated drives file; settings: the text of main.ini.
    explicit SimDiskSet(const std::string& description, const std::string& settings = "") {
        simFile_ = dir_.Write("drives.ini", description);
        const std::string settingsFile = dir_.Write("main.ini", settings);
        provider_ = std::make_shared<platform::sim::SimProvider>(simFile_);
        EXPECT_EQ(provider_->error(), "");
        platform::SetActiveProvider(provider_);
        platform::sim::ClearCommandJournals();
        DiskList.Clear();
        EngineRegistry.Clear();
        RegisterDiskEngines();
        EnumerateDisks(*provider_, platform::IniFile(settingsFile));
    }
    ~SimDiskSet() {
        DiskList.Clear();
        UseDFP = false;
        platform::SetActiveProvider(platform::MachineProvider());
    }

    // The disk of a device path; fails the test when there is none.
    DiskRef Disk(const std::string& path) const {
        for (int i = 0; i < DiskList.Count(); ++i)
            if (DiskList.GetItem(i)->DevID() == path) return DiskList.GetItem(i);
        ADD_FAILURE() << "no disk " << path;
        return nullptr;
    }
    const std::string& simFile() const { return simFile_; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string simFile_;
    std::shared_ptr<platform::sim::SimProvider> provider_;
};

// Command journal helpers.
inline std::vector<platform::sim::SimCommandRecord> Journal(const std::string& path) {
    return platform::sim::CommandJournal(path);
}
// Opcodes of the command blocks a drive received, in order.
inline std::vector<uint8_t> ScsiOpcodes(const std::string& path) {
    std::vector<uint8_t> out;
    for (const auto& r : Journal(path))
        if (r.carrier == "scsi") out.push_back(r.bytes.at(0));
    return out;
}
// Task files that reached the ATA drive, with the way each arrived.
inline std::vector<platform::sim::SimCommandRecord> AtaCommands(const std::string& path) {
    std::vector<platform::sim::SimCommandRecord> out;
    for (const auto& r : Journal(path))
        if (r.carrier != "scsi") out.push_back(r);
    return out;
}

}  // namespace kv::test
