// The Windows backend against the real Win32 calls (run under Wine here, where
// no physical drive answers a command): files stand in for disks for the
// sector I/O rules; drive commands must fail cleanly and leave buffers alone.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Process.h"
#include "platform/windows/WinDevice.h"
#include "support/TempDir.h"

namespace kv::platform {
namespace {

// This is 128 sectors of 512 bytes, so each sector number fits in one byte and no two sectors
// share a fill value.
constexpr uint32_t kImageBytes = 64 * 1024;

// Each 512-byte sector is filled with the low byte of its number.
std::string MakeImage(const test::TempDir& dir) {
    std::string data(kImageBytes, '\0');
    // Byte 1536 gets 1536 / 512 = 3. The last sector is 127, so the mask changes nothing at this
    // size; it would only make fills repeat in an image of more than 256 sectors.
    for (uint32_t i = 0; i < kImageBytes; ++i) data[i] = static_cast<char>((i / 512) & 0xFF);
    return dir.Write("disk.img", data);
}

TEST(WinProcess, ProgramVersionComesFromTheResource) {
    const auto v = ProgramFileVersion();
    EXPECT_EQ(v[0], 4);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 0);
}

TEST(WinProcess, ProgramFolderHoldsTheProgram) {
    const std::string folder = ProgramFolder();
    // This must stop the test on failure, because back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    wchar_t self[MAX_PATH] = {};
    // A null module means the running executable. Only its file name is used below, so the folder
    // is tested by finding the program in it, not by comparing spellings of a path.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path program(self);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / program.filename()));
}

// No fixed answer is expected, so the test holds for elevated and ordinary users alike.
TEST(WinProcess, AdministratorAnswerAgreesWithTheShell) { EXPECT_EQ(RunsAsAdministrator(), IsUserAnAdmin() != FALSE); }

TEST(WinProcess, OsVersionAndTicks) {
    EXPECT_GE(GetOsVersion().major, 6u);
    const uint64_t before = ReadTickCounter();
    // The strict comparison below needs a counter that advances within this sleep; one moving in
    // steps of 10 to 16 ms could give the same value twice.
    SleepMilliseconds(5);
    EXPECT_GT(ReadTickCounter(), before);
}

TEST(WinProcess, PrioritiesRoundTrip) {
    SetProcessPriority(PriorityLevel::High);
    EXPECT_EQ(GetProcessPriority(), PriorityLevel::High);
    // Going back to Normal is also the cleanup: the priority belongs to the whole process and
    // would carry over into later tests.
    SetProcessPriority(PriorityLevel::Normal);
    EXPECT_EQ(GetProcessPriority(), PriorityLevel::Normal);
    // Normal comes last so that the thread running the remaining tests is left at its usual
    // priority.
    for (const ThreadPriority p : {ThreadPriority::Lowest, ThreadPriority::BelowNormal, ThreadPriority::Highest,
                                   ThreadPriority::TimeCritical, ThreadPriority::Normal}) {
        SetThreadPriority(p);
        EXPECT_EQ(GetThreadPriority(), p);
    }
}

TEST(WinErrors, TextsComeFromTheSystem) {
    // These are the Win32 values of ERROR_SEM_TIMEOUT and ERROR_NOT_SUPPORTED, which is why the
    // system can supply their texts.
    EXPECT_EQ(kErrorTimeout, 121u);
    EXPECT_EQ(kErrorNotSupported, 50u);
    for (const uint32_t code : {kErrorTimeout, kErrorNotSupported, kErrorIo, kErrorInvalid, kErrorNotFound}) {
        const std::string text = ErrorText(code);
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, "Error " + std::to_string(code)) << "no system text for " << code;
        // Carriage return, line feed and space all fail this test. The cast keeps a non-ASCII last
        // byte from counting as negative where char is signed.
        EXPECT_GT(static_cast<unsigned char>(text.back()), ' ') << "trailing line break in " << code;
    }
    // A code without a system text falls back to its unsigned decimal form, here "Error
    // 3735928559".
    EXPECT_EQ(ErrorText(0xDEADBEEF), "Error " + std::to_string(0xDEADBEEFu));
}

TEST(WinDeviceOpen, MissingDriveAnswersEveryCallWithTheOpenError) {
    // A failed open still yields a device object, which carries the error, so callers test
    // isOpen() and not the pointer.
    auto dev = OpenWindowsDevice("\\\\.\\PhysicalDrive99", {});
    ASSERT_FALSE(dev->isOpen());
    const uint32_t error = dev->openError();
    EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
    uint8_t buffer[512];
    int64_t pos = 0;
    // The odd start value shows that a failed read itself sets the count to zero.
    uint32_t got = 7;
    EXPECT_EQ(dev->read(buffer, pos, 512, got), error);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(dev->verify(0, 512), error);
}

class WinFileDevice : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dir must stay above image, whose
    // initialiser writes into it. Each test gets its own fixture object and thus a fresh image.
    test::TempDir dir;
    std::string image = MakeImage(dir);
};

TEST_F(WinFileDevice, ReadReportsThePositionOfTheSeek) {
    auto dev = OpenWindowsDevice(image, {});
    ASSERT_TRUE(dev->isOpen()) << dev->openError();
    std::vector<uint8_t> buffer(1024, 0);
    // The position is passed by reference: the wanted byte offset goes in and the offset reached
    // by the seek comes out. Reading 1024 bytes from 1536 covers sectors 3 and 4, hence the first
    // and last byte expected below.
    int64_t pos = 3 * 512;
    uint32_t got = 0;
    ASSERT_EQ(dev->read(buffer.data(), pos, 1024, got), 0u);
    EXPECT_EQ(pos, 3 * 512);
    EXPECT_EQ(got, 1024u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1023], 4);

    // At the end: nothing read, no error (a stale error code must not leak in).
    SetLastError(ERROR_GEN_FAILURE);
    pos = kImageBytes;
    EXPECT_EQ(dev->read(buffer.data(), pos, 512, got), 0u);
    EXPECT_EQ(got, 0u);
}

TEST_F(WinFileDevice, FailedSeekFailsTheRead) {
    auto dev = OpenWindowsDevice(image, {});
    ASSERT_TRUE(dev->isOpen());
    std::vector<uint8_t> buffer(512, 0xAA);
    int64_t pos = -512;
    uint32_t got = 0;
    EXPECT_EQ(dev->read(buffer.data(), pos, 512, got), static_cast<uint32_t>(ERROR_NEGATIVE_SEEK));
    // After a failed seek pos no longer holds the request but -1, so a caller that needs the
    // offset again must keep its own copy.
    EXPECT_EQ(pos, -1);
}

TEST_F(WinFileDevice, WriteLandsOrIsNotAttempted) {
    {
        // The device lives only in this block, so it is destroyed before the image is read back.
        auto dev = OpenWindowsDevice(image, {});
        ASSERT_TRUE(dev->isOpen());
        const std::vector<uint8_t> pattern(512, 0x5C);
        int64_t pos = 5 * 512;
        uint32_t put = 0;
        ASSERT_EQ(dev->write(pattern.data(), pos, 512, put), 0u);
        EXPECT_EQ(put, 512u);
        EXPECT_EQ(pos, 5 * 512);

        pos = -1024;
        // A write whose seek fails returns 1, where a read returns the system's seek error. The
        // count also has to drop from the earlier 512 to 0.
        EXPECT_EQ(dev->write(pattern.data(), pos, 512, put), 1u);
        EXPECT_EQ(put, 0u);
        EXPECT_NE(pos, -1024);
    }
    const std::string after = test::ReadFile(image);
    ASSERT_EQ(after.size(), kImageBytes);
    EXPECT_EQ(static_cast<uint8_t>(after[5 * 512]), 0x5C);
    // A position left behind by the first write would be 3072, the start of this sector, so its
    // old fill shows that neither an overlong nor the refused write landed here.
    EXPECT_EQ(static_cast<uint8_t>(after[6 * 512]), 6);
    EXPECT_EQ(static_cast<uint8_t>(after[0]), 0);  // the refused write did not go to the old position
}

TEST_F(WinFileDevice, ExclusiveOpenRefusesADeviceInUse) {
    auto shared = OpenWindowsDevice(image, {});
    ASSERT_TRUE(shared->isOpen());
    auto second = OpenWindowsDevice(image, {});
    EXPECT_TRUE(second->isOpen());
    // Both earlier devices are still in scope and hold the file open, which is what makes this
    // open fail.
    auto exclusive = OpenWindowsDevice(image, {.exclusive = true});
    EXPECT_FALSE(exclusive->isOpen());
    EXPECT_EQ(exclusive->openError(), static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
}

// Disk control codes on something that is no disk: a clean platform error, and
// the caller's buffers untouched.
TEST_F(WinFileDevice, DriveCommandsFailCleanly) {
    auto dev = OpenWindowsDevice(image, {});
    ASSERT_TRUE(dev->isOpen());
    uint64_t bytes = 0;
    EXPECT_NE(dev->lengthBytes(bytes), 0u);
    EXPECT_NE(dev->verify(0, 512), 0u);
    // This call gives no result to check; the test only needs it to return.
    dev->rescanBus();

    for (const AtaPath path :
         {AtaPath::AtaPassThrough, AtaPath::IdePassThrough, AtaPath::SmartDriver, AtaPath::Miniport}) {
        // The buffer is made anew for each path, so a byte changed by one path cannot be blamed on
        // another.
        std::vector<uint8_t> data(512, 0xCF);
        AtaRequest req;
        // The 0xEC at index 6 is the ATA command IDENTIFY DEVICE, which returns one 512-byte
        // sector, matching the data length below.
        const uint8_t identify[8] = {0, 1, 1, 0, 0, 0xA0, 0xEC, 0};
        std::memcpy(req.registers, identify, 8);
        req.dataIn = true;
        req.data = data.data();
        req.dataLength = 512;
        req.miniportControlCode = 0x1B0501;
        const AtaReply reply = dev->ata(path, req);
        EXPECT_NE(reply.error, 0u) << "path " << static_cast<int>(path);
        EXPECT_EQ(reply.dataTransferred, 0u);
        EXPECT_FALSE(reply.registersValid);
        EXPECT_EQ(data, std::vector<uint8_t>(512, 0xCF));
    }

    // This is a SCSI INQUIRY; its fifth byte, 96, is the allocation length and must agree with the
    // buffer size.
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 96, 0};
    std::vector<uint8_t> data(96, 0xCF);
    uint8_t sense[32] = {};
    ScsiRequest req{inquiry, 6, DataDirection::In, data.data(), 96, sense, sizeof sense, 3};
    const ScsiReply reply = dev->scsi(req);
    EXPECT_NE(reply.error, 0u);
    EXPECT_EQ(data, std::vector<uint8_t>(96, 0xCF));
}

TEST_F(WinFileDevice, OversizedAtaDataIsRefusedBeforeTheCall) {
    auto dev = OpenWindowsDevice(image, {});
    ASSERT_TRUE(dev->isOpen());
    std::vector<uint8_t> data(64 * 1024, 0);
    for (const AtaPath path :
         {AtaPath::AtaPassThrough, AtaPath::IdePassThrough, AtaPath::SmartDriver, AtaPath::Miniport}) {
        AtaRequest req;
        req.dataIn = true;
        req.data = data.data();
        req.dataLength = static_cast<uint32_t>(data.size());
        // The exact code matters: an error from the system would mean that the oversized request
        // had been sent on.
        EXPECT_EQ(dev->ata(path, req).error, kErrorInvalid) << "path " << static_cast<int>(path);
    }
}

// The first physical drive: under Wine it opens, and every command fails.
TEST(WinPhysicalDrive, CommandsFailWithoutTouchingBuffers) {
    auto dev = OpenWindowsDevice("\\\\.\\PhysicalDrive0", {});
    // Whether drive 0 exists and may be opened depends on the machine, so a failed open skips the
    // test.
    if (!dev->isOpen()) GTEST_SKIP() << "PhysicalDrive0 does not open: " << ErrorText(dev->openError());
    for (const AtaPath path :
         {AtaPath::AtaPassThrough, AtaPath::IdePassThrough, AtaPath::SmartDriver, AtaPath::Miniport}) {
        std::vector<uint8_t> data(512, 0xCF);
        AtaRequest req;
        req.dataIn = true;
        req.data = data.data();
        req.dataLength = 512;
        const AtaReply reply = dev->ata(path, req);
        if (reply.error == 0) continue;  // a real drive answered: nothing to check here
        EXPECT_EQ(data, std::vector<uint8_t>(512, 0xCF));
    }
}

}  // namespace
}  // namespace kv::platform
