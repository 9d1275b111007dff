// A simulated drive whose image file does not exist yet gets one of its full
// length, also past 2 GiB, where the Windows C++ runtime cannot resize files.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/sim/SimProvider.h"
#include "support/TempDir.h"

namespace kv::platform::sim {
namespace {

TEST(SimImage, MissingImageIsCreatedAtItsFullLength) {
    for (const uint64_t sectors : {uint64_t{16}, uint64_t{3} * 1024 * 1024 * 2}) {  // 8 KiB and 3 GiB
        test::TempDir dir;
        const std::string image = dir / "new.img";
        SimProvider provider(
            dir.Write("drives.ini", "[d]\npath = sim:d\nimage = new.img\nsectors = " + std::to_string(sectors) + "\n"));
        ASSERT_EQ(provider.error(), "");
        auto dev = provider.open("sim:d", {});
        ASSERT_TRUE(dev->isOpen()) << ErrorText(dev->openError());
        EXPECT_EQ(std::filesystem::file_size(image), sectors * 512);

        std::vector<uint8_t> last(512, 0xAA);
        int64_t pos = static_cast<int64_t>((sectors - 1) * 512);
        uint32_t got = 0;
        EXPECT_EQ(dev->read(last.data(), pos, 512, got), 0u);
        EXPECT_EQ(got, 512u);
        EXPECT_EQ(last, std::vector<uint8_t>(512, 0));
    }
}

}  // namespace
}  // namespace kv::platform::sim
