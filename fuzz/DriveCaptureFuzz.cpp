// A captured drive (tests/fixtures/smart-blobs format: tagged sections): the
// input is the file a simulated drive answers IDENTIFY and the SMART reads from.
#include "fuzz/FuzzSupport.h"
#include "platform/sim/SimAtaDrive.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::sim::SimDiskConfig config;
    config.kind = "ata";
    config.sectors = 1 << 20;
    config.values["ata_data"] = fuzz::InputFile(data, size, "capture");
    platform::sim::SimAtaDrive drive(config);
    if (!drive.error().empty()) return 0;
    // IDENTIFY DEVICE, SMART READ DATA, SMART READ THRESHOLDS.
    const uint8_t commands[3][8] = {{0, 1, 0, 0, 0, 0xA0, 0xEC, 0},
                                    {0xD0, 1, 0, 0x4F, 0xC2, 0xA0, 0xB0, 0},
                                    {0xD1, 1, 0, 0x4F, 0xC2, 0xA0, 0xB0, 0}};
    for (const auto& registers : commands) {
        std::vector<uint8_t> sector(512);
        const bool answered = drive.Execute("ata", registers, sector.data(), 512).ok;
        // A drive whose capture was read always has an identity to give.
        if (registers[6] == 0xEC) fuzz::Expect(answered);
    }
    return 0;
}
