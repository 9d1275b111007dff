// One disk's facts as the CLI shows them: a JSON object for scripts and a
// table row for people.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "disk/Enumeration.h"
#include "disk/IDisk.h"

namespace kv::cli {

std::string Hex(uint32_t value);  // "0x105"
std::string EngineName(uint32_t engineCode);
nlohmann::json DiskFactsJson(const IDisk& disk, const EnumeratedDisk& how);
void PrintDiskTable(std::ostream& out, const nlohmann::json& rows);

}  // namespace kv::cli
