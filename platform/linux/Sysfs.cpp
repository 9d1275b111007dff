#include "platform/linux/Sysfs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

namespace kv::platform::linux_sysfs {

namespace fs = std::filesystem;

namespace {

std::string ReadAttr(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32) ++b;
    return s.substr(b);
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Hex4(const std::string& sysfsHex) {  // "0x8086" -> "8086"
    std::string s = sysfsHex.rfind("0x", 0) == 0 ? sysfsHex.substr(2) : sysfsHex;
    return Upper(s);
}

bool IsPciDevice(const fs::path& dir) {
    static const std::regex pciName("[0-9a-fA-F]{4}:[0-9a-fA-F]{2}:[0-9a-fA-F]{2}\\.[0-7]");
    return std::regex_match(dir.filename().string(), pciName) && Exists(dir / "class");
}

bool IsUsbDevice(const fs::path& dir) { return Exists(dir / "idVendor") && Exists(dir / "bDeviceClass"); }

bool IsFireWireUnit(const fs::path& dir) {
    static const std::regex fwName("fw[0-9]+(\\.[0-9]+)?");
    return std::regex_match(dir.filename().string(), fwName);
}

bool IsVirtioDevice(const fs::path& dir) {
    static const std::regex virtioName("virtio[0-9]+");
    return std::regex_match(dir.filename().string(), virtioName);
}

// Compatible identifiers written the way the Windows enumerators write them,
// so the controller patterns match the same way on both platforms.
std::vector<std::string> CompatibleIds(const fs::path& dir) {
    if (IsPciDevice(dir)) {
        const std::string cls = Hex4(ReadAttr(dir / "class"));  // "010601"
        const std::string ven = Hex4(ReadAttr(dir / "vendor"));
        const std::string devId = Hex4(ReadAttr(dir / "device"));
        if (cls.size() < 4) return {};
        return {"PCI\\VEN_" + ven + "&DEV_" + devId + "&CC_" + cls, "PCI\\VEN_" + ven + "&CC_" + cls, "PCI\\CC_" + cls,
                "PCI\\CC_" + cls.substr(0, 4)};
    }
    if (IsUsbDevice(dir)) {
        const std::string cls = Hex4(ReadAttr(dir / "bDeviceClass"));
        const std::string sub = Hex4(ReadAttr(dir / "bDeviceSubClass"));
        const std::string prot = Hex4(ReadAttr(dir / "bDeviceProtocol"));
        return {"USB\\Class_" + cls + "&SubClass_" + sub + "&Prot_" + prot, "USB\\Class_" + cls + "&SubClass_" + sub,
                "USB\\Class_" + cls};
    }
    if (IsVirtioDevice(dir)) return {"VIRTIO\\DEV_" + Hex4(ReadAttr(dir / "device"))};
    return {"SBP2\\" + dir.filename().string()};
}

// SCSI peripheral types the kernel's disk driver (sd) takes: direct access,
// optical memory, reduced block commands (some USB and FireWire disks) and
// host-managed zoned. CD/DVD drives, tapes and enclosures are not disks.
bool IsScsiDiskType(const std::string& type) { return type == "0" || type == "7" || type == "14" || type == "20"; }

bool IsDeviceNode(const fs::path& dir) {
    return IsPciDevice(dir) || IsUsbDevice(dir) || IsFireWireUnit(dir) || IsVirtioDevice(dir);
}

// Ancestors that stand for device nodes (controllers, USB devices, bridges);
// SCSI hosts, targets and ATA ports are topology, not nodes.
std::vector<std::optional<std::vector<std::string>>> Ancestors(const fs::path& deviceDir, const fs::path& sysRoot) {
    std::vector<std::optional<std::vector<std::string>>> out;
    const fs::path devicesRoot = sysRoot / "devices";
    for (fs::path p = deviceDir.parent_path(); out.size() < 3; p = p.parent_path()) {
        if (p == devicesRoot || p.string().size() <= devicesRoot.string().size()) break;
        if (IsDeviceNode(p)) out.emplace_back(CompatibleIds(p));
    }
    return out;
}

std::string BusCode(const fs::path& deviceDir, const std::string& name) {
    const std::string s = deviceDir.string();
    for (fs::path p = deviceDir; p.has_relative_path() && p != p.parent_path(); p = p.parent_path()) {
        if (IsUsbDevice(p)) return "USB";
        if (IsFireWireUnit(p)) return "SBP";
    }
    if (s.find("/host") != std::string::npos && s.find("/target") != std::string::npos) return "SCS";
    if (name.rfind("nvme", 0) == 0) return "NVM";
    if (name.rfind("vd", 0) == 0) return "VIR";
    if (name.rfind("mmcblk", 0) == 0) return "MMC";
    return "BLK";
}

// Hardware identifiers in the Windows form "SCSI\Disk" + vendor (8) + product (16) + revision,
// '_' for spaces; an ATA disk behind a SCSI layer carries "DiskATA".
std::vector<std::string> HardwareIds(const fs::path& deviceDir, const std::string& vendor, const std::string& model) {
    auto pad = [](std::string s, size_t n) {
        s.resize(n, ' ');
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    };
    const std::string rev = ReadAttr(deviceDir / "rev");
    const std::string v = pad(vendor, 8), m = pad(model, 16);
    return {"SCSI\\Disk" + v + m + pad(rev, 4),
            "SCSI\\Disk" + v + m,
            "SCSI\\Disk" + v,
            "SCSI\\RAW",
            v + m + rev.substr(0, 1),
            "GenDisk"};
}

}  // namespace

std::vector<DiskDescriptor> ListDisks(const std::string& sysRoot, const std::string& devRoot,
                                      const ListOptions& options) {
    std::vector<DiskDescriptor> out;
    const fs::path blockDir = fs::path(sysRoot) / "block";
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(blockDir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());

    for (const auto& name : names) {
        const bool loop = name.rfind("loop", 0) == 0;
        if (loop && !options.includeLoop) continue;
        const fs::path real = fs::weakly_canonical(blockDir / name, ec);
        if (ec) continue;
        const bool isVirtual = real.string().find("/devices/virtual/") != std::string::npos;
        if (isVirtual && !loop) continue;  // ram, zram, dm, md: not physical disks
        // Partitions never stand in /sys/block, but a fixture may be loose about that.
        if (Exists(real / "partition")) continue;

        const fs::path deviceDir = isVirtual ? real : fs::weakly_canonical(real / "device", ec);
        if (!isVirtual && Exists(deviceDir / "type") && !IsScsiDiskType(ReadAttr(deviceDir / "type"))) continue;
        if (loop && ReadAttr(real / "size") == "0") continue;  // unattached loop device

        DiskDescriptor d;
        d.path = (fs::path(devRoot) / name).string();
        // SCSI devices (libata, USB, FireWire, SAS) carry INQUIRY vendor and product;
        // NVMe and MMC a model or name; virtio's "vendor" is a PCI number, not a name.
        const bool scsiDevice = Exists(deviceDir / "type");
        const std::string vendor = scsiDevice ? ReadAttr(deviceDir / "vendor") : std::string();
        std::string model = ReadAttr(deviceDir / (Exists(deviceDir / "model") ? "model" : "name"));
        if (model.empty() && IsVirtioDevice(deviceDir)) model = "Virtio Block Device";
        std::string display = vendor.empty() ? model : (model.empty() ? vendor : vendor + " " + model);
        if (loop) {
            const std::string backing = ReadAttr(real / "loop" / "backing_file");
            display = "Loop device" + (backing.empty() ? std::string() : " (" + backing + ")");
        }
        d.displayName = display;
        d.busCode = loop ? "LOP" : BusCode(deviceDir, name);
        d.hardwareIds = scsiDevice ? HardwareIds(deviceDir, vendor, model) : std::vector<std::string>{};
        if (!isVirtual) d.ancestorCompatibleIds = Ancestors(deviceDir, fs::path(sysRoot));
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace kv::platform::linux_sysfs
