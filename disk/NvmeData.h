// The NVMe structures a drive tool reads: Identify Controller, Identify
// Namespace, the SMART / Health Information log and the Device Self-test log.
// The one decoder of these bytes for the engine, the reports, the self-test
// and the temperature monitor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::nvme {

inline constexpr size_t kIdentifyBytes = 4096;
inline constexpr size_t kHealthLogBytes = 512;
inline constexpr size_t kSelfTestLogBytes = 564;

// Identify CNS values and log page identifiers.
inline constexpr uint8_t kCnsNamespace = 0x00;
inline constexpr uint8_t kCnsController = 0x01;
inline constexpr uint8_t kLogHealth = 0x02;
inline constexpr uint8_t kLogSelfTest = 0x06;

// Device Self-test codes (command dword 10).
inline constexpr uint8_t kSelfTestShort = 0x1;
inline constexpr uint8_t kSelfTestExtended = 0x2;
inline constexpr uint8_t kSelfTestAbort = 0xF;

inline constexpr uint32_t kAllNamespaces = 0xFFFFFFFF;

struct TControllerIdentity {
    std::string model;
    std::string serial;
    std::string firmware;
    bool selfTest = false;              // OACS bit 4: Device Self-test
    bool sanitize = false;              // SANICAP: any sanitize operation
    bool volatileWriteCache = false;    // VWC bit 0
    uint16_t extendedTestMinutes = 0;   // EDSTT
    uint16_t warningTemperatureK = 0;   // WCTEMP
    uint16_t criticalTemperatureK = 0;  // CCTEMP
    uint32_t namespaces = 0;            // NN
};
TControllerIdentity ParseControllerIdentity(const uint8_t* data);

struct TNamespaceIdentity {
    uint64_t sectors = 0;      // NSZE, in logical blocks
    uint32_t sectorBytes = 0;  // the LBA format in use
    uint8_t formatIndex = 0;
};
// nullopt when the LBA format in use gives no usable block size, the namespace is empty, or its
// bytes pass what a signed 64-bit byte offset reaches.
std::optional<TNamespaceIdentity> ParseNamespaceIdentity(const uint8_t* data);

// A 128-bit little-endian counter of the health log.
struct TCounter {
    uint64_t low = 0;
    uint64_t high = 0;
    std::string Decimal() const;
    bool operator==(const TCounter&) const = default;
};

// Critical warning bits.
enum TCriticalWarning : uint8_t {
    cwSpareBelowThreshold = 0x01,
    cwTemperature = 0x02,
    cwReliabilityDegraded = 0x04,
    cwReadOnly = 0x08,
    cwVolatileBackupFailed = 0x10,
    cwPersistentMemoryReadOnly = 0x20,
};
// The names of the bits set, in bit order.
std::vector<std::string> CriticalWarningNames(uint8_t bits);

struct THealthLog {
    uint8_t criticalWarning = 0;
    uint16_t compositeKelvin = 0;
    uint8_t availableSpare = 0;           // percent
    uint8_t availableSpareThreshold = 0;  // percent
    uint8_t percentageUsed = 0;           // may exceed 100
    TCounter dataUnitsRead;               // thousands of 512-byte units
    TCounter dataUnitsWritten;
    TCounter hostReadCommands;
    TCounter hostWriteCommands;
    TCounter controllerBusyMinutes;
    TCounter powerCycles;
    TCounter powerOnHours;
    TCounter unsafeShutdowns;
    TCounter mediaErrors;
    TCounter errorLogEntries;
    uint32_t warningTemperatureMinutes = 0;
    uint32_t criticalTemperatureMinutes = 0;
    std::array<uint16_t, 8> sensorKelvin{};  // 0: the sensor is not reported
};
THealthLog ParseHealthLog(const uint8_t* data);

// Kelvin to whole degrees Celsius.
inline int KelvinToCelsius(uint16_t kelvin) { return static_cast<int>(kelvin) - 273; }

// The Device Self-test log: the operation in progress and the newest result.
struct TSelfTestLog {
    uint8_t currentOperation = 0;  // 0 none, 1 short, 2 extended
    uint8_t percentDone = 0;       // of the current operation
    bool hasResult = false;        // the newest entry is in use
    uint8_t resultCode = 0;        // 0 no error ... 9 (see SelfTestResultText)
    uint8_t resultTest = 0;        // the test that result belongs to (1 short, 2 extended)
};
TSelfTestLog ParseSelfTestLog(const uint8_t* data);
std::string SelfTestResultText(uint8_t resultCode);

}  // namespace kv::nvme
