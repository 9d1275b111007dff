// The simulated drives' description file: the input is the file, read into
// drives and each drive's personality. No image is created and no drive data
// file is read: the names in the input could be any file.
#include "fuzz/FuzzSupport.h"
#include "platform/sim/SimConfig.h"
#include "platform/sim/SimProvider.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::sim::SimFile file = platform::sim::LoadSimFile(fuzz::InputFile(data, size, "drives.ini"));
    for (platform::sim::SimDiskConfig& disk : file.disks) {
        disk.image.clear();
        disk.values.erase("ata_data");
        for (const platform::sim::LbaRange& r : disk.bad) fuzz::Expect(r.first <= r.last);
        std::string why;
        platform::sim::MakeResponder(disk, why);
    }
    return 0;
}
