/*
 * Turns a description text into one validated record per section, or into a single error and no
 * drives at all. LoadSimFile first checks the raw text line by line, then lets the INI reader
 * parse it and goes through each section's keys. Every key is kept as text in the record, while
 * the common ones are also converted and range-checked. The first mistake ends the load, so a
 * caller need only look at the error before using the list.
 */
#include "platform/sim/SimConfig.h"

#include "platform/FileText.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <set>
#include <sstream>

namespace kv::platform::sim {

namespace fs = std::filesystem;

namespace {

// Pieces are trimmed and empty ones dropped, so "100,, 200" gives "100" and "200", and an empty
// text gives no pieces.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) {
        part = Trim(part);
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

// The whole text must be decimal digits that fit 64 bits: signs, inner blanks, leftovers and
// overflow all fail. On "12x" the result is false although v has become 12, so v must not be used
// after a failure.
bool ParseU64(const std::string& s, uint64_t& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Why the file is no description of drives: a line that is neither blank, a
// comment, a [section] nor key = value, or a section named twice (the INI
// reader would merge the two into one drive). Empty when it is one.
std::string IniShapeError(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::set<std::string> sections;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string t = Trim(line);
        // A NUL character shows binary data or UTF-16 text, which would otherwise yield puzzling
        // messages or slip through as a key.
        if (t.find('\0') != std::string::npos) return "line " + std::to_string(number) + " is not text";
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            // Compared in lower case, so [Disk] and [disk] count as the same section. The message
            // keeps the spelling from the file.
            const std::string name = Lower(Trim(t.substr(1, t.size() - 2)));
            if (!sections.insert(name).second) return "section [" + Trim(t.substr(1, t.size() - 2)) + "] appears twice";
            continue;
        }
        if (t.find('=') == std::string::npos || t[0] == '=')
            return "line " + std::to_string(number) + " is neither [section] nor key = value";
    }
    return {};
}

}  // namespace

std::optional<bool> ParseYesNo(const std::string& text) {
    const std::string v = Lower(Trim(text));
    if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
    if (v == "no" || v == "false" || v == "off" || v == "0") return false;
    return std::nullopt;
}

// One bad item rejects the whole list, while an empty text is a valid empty list; callers tell the
// two apart by nullopt. With withMicros, "300-310:20000" splits at the colon into 20000
// microseconds and the span 300 to 310. Without it a colon is left in the number and makes the
// parse fail.
std::optional<std::vector<LbaRange>> ParseRanges(const std::string& text, bool withMicros) {
    std::vector<LbaRange> out;
    for (const auto& item : Split(text, ',')) {
        LbaRange r;
        std::string span = item;
        if (withMicros) {
            const auto colon = item.find(':');
            uint64_t us = 0;
            if (colon == std::string::npos || !ParseU64(Trim(item.substr(colon + 1)), us)) return std::nullopt;
            r.micros = static_cast<uint32_t>(us);
            span = Trim(item.substr(0, colon));
        }
        const auto dash = span.find('-');
        if (dash == std::string::npos) {
            if (!ParseU64(span, r.first)) return std::nullopt;
            // A lone number is a range of one block, since last is inclusive.
            r.last = r.first;
        } else if (!ParseU64(Trim(span.substr(0, dash)), r.first) || !ParseU64(Trim(span.substr(dash + 1)), r.last) ||
                   r.last < r.first) {
            return std::nullopt;
        }
        out.push_back(r);
    }
    // Ranges are ordered by their first block only; overlapping ones are neither merged nor
    // refused.
    std::sort(out.begin(), out.end(), [](const LbaRange& a, const LbaRange& b) { return a.first < b.first; });
    return out;
}

SimFile LoadSimFile(const std::string& path) {
    SimFile file;
    const auto text = ReadWholeFile(path);
    if (!text) {
        file.error = "cannot read the simulated drives file " + path;
        return file;
    }
    if (const std::string shape = IniShapeError(*text); !shape.empty()) {
        file.error = path + " is not a simulated drives file: " + shape;
        return file;
    }
    IniFile ini(path);
    if (!ini.loaded()) {
        file.error = "cannot read the simulated drives file " + path;
        return file;
    }
    // Made absolute so that relative file names resolve beside the description file and not in the
    // working directory of the process.
    const fs::path base = fs::absolute(fs::path(path)).parent_path();
    for (const auto& section : ini.SectionNames()) {
        SimDiskConfig d;
        d.section = section;
        d.baseDir = base.string();
        for (const auto& k : ini.KeyNames(section)) {
            std::string key = k;
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            // Stored in lower case so later lookups ignore the file's letter case, but read with
            // the original spelling k.
            d.values[key] = ini.ReadString(section, k, "");
        }
        // The default stands in only for a missing key. A key present with an empty value returns
        // the empty text, so an empty "sectors" is an error and not 0.
        auto get = [&](const char* key, const std::string& def) {
            auto it = d.values.find(key);
            return it == d.values.end() ? def : it->second;
        };
        // Drops the drives already accepted, so an error never comes with a partial list. It
        // returns nothing; the comma after each call makes the return statement yield file.
        auto fail = [&](const std::string& what) {
            file.error = "[" + d.section + "]: " + what;
            file.disks.clear();
        };
        d.descriptor.path = get("path", "sim:" + d.section);
        d.descriptor.displayName = get("name", "");
        d.descriptor.busCode = get("bus", "SIM");
        d.descriptor.hardwareIds = Split(get("hardware_ids", ""), ';');
        // The chain ends at the first missing key: with "controller" and "controller3" alone, the
        // third is ignored. "unreadable" adds a level whose ids are unknown, which differs from a
        // level with an empty list.
        for (const char* key : {"controller", "controller2", "controller3"}) {
            auto it = d.values.find(key);
            if (it == d.values.end()) break;
            if (it->second == "unreadable")
                d.descriptor.ancestorCompatibleIds.emplace_back(std::nullopt);
            else
                d.descriptor.ancestorCompatibleIds.emplace_back(Split(it->second, ';'));
        }
        d.kind = get("kind", "generic");
        uint64_t v = 0;
        // Real drives have 512 to 64 KiB sectors; anything else is a mistake in the file.
        if (!ParseU64(get("sector_size", "512"), v) || v == 0 || v % 512 != 0 || v > 65536)
            return fail("bad sector_size"), file;
        d.sectorSize = static_cast<uint32_t>(v);
        if (!ParseU64(get("sectors", "0"), d.sectors)) return fail("bad sectors"), file;
        // Byte offsets are signed 64-bit numbers: the medium must fit in them.
        if (d.sectors > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / d.sectorSize)
            return fail("sectors x sector_size is more bytes than a 64-bit offset reaches"), file;
        // Each name is paired with a pointer into d, so both flags get the same strict check and a
        // misspelt value is an error instead of a silent "no".
        for (auto [key, flag] : {std::pair{"no_length", &d.noLength}, std::pair{"unopenable", &d.unopenable}}) {
            const auto value = ParseYesNo(get(key, "no"));
            if (!value) return fail(std::string("bad '") + key + "' value (yes or no)"), file;
            *flag = *value;
        }
        // Has no default, because 0 is itself a valid block; an absent key leaves pulledAt empty.
        if (d.values.count("pulled_at")) {
            if (!ParseU64(d.values["pulled_at"], v)) return fail("bad 'pulled_at' LBA"), file;
            d.pulledAt = v;
        }
        // Only checked here, with no field of its own; the text stays in values for whoever reads
        // it.
        if (d.values.count("removable") && !ParseYesNo(d.values["removable"]))
            return fail("bad 'removable' value (yes or no)"), file;
        // Paths must be unique because the command journals are keyed by them, and two drives
        // sharing one would mix their records. The comparison is exact and covers the sections
        // before this one.
        for (const auto& other : file.disks)
            if (other.descriptor.path == d.descriptor.path)
                return fail("path " + d.descriptor.path + " is also the path of [" + other.section + "]"), file;
        const std::string image = get("image", "");
        // A relative name is joined to the description's folder. An empty one must stay empty,
        // since that marks a null drive.
        if (!image.empty()) d.image = (fs::path(image).is_absolute() ? fs::path(image) : base / image).string();
        auto bad = ParseRanges(get("bad", ""), false);
        auto slow = ParseRanges(get("slow", ""), true);
        if (!bad) return fail("bad 'bad' list"), file;
        if (!slow) return fail("bad 'slow' list"), file;
        d.bad = std::move(*bad);
        d.slow = std::move(*slow);
        file.disks.push_back(std::move(d));
    }
    return file;
}

}  // namespace kv::platform::sim
