/*
 * Builds a ZIP archive in memory from two growing strings, the local records with their data and
 * the central directory, joined at the end with the closing record. Words and longs are written
 * low byte first, whatever the host's order.
 */
#include "support/stored_zip.h"

#include <zlib.h>

namespace {

void PutWord(std::string& bytes, uint32_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}
void PutLong(std::string& bytes, uint32_t value) {
  PutWord(bytes, value & 0xFFFF);
  PutWord(bytes, value >> 16);
}

}  // namespace

std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string local;
  std::string central;
  for (const auto& [name, data] : members) {
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // Taken before this member is appended, so it is where its local header starts.
    uint32_t offset = static_cast<uint32_t>(local.size());
    // These 26 bytes are the same in the local and central headers, so they are built once.
    std::string common;
    PutWord(common, 10);  // version needed
    PutWord(common, 0);   // flags
    PutWord(common, 0);   // stored
    PutLong(common, 0x58221883);  // time, date
    PutLong(common, crc);
    PutLong(common, static_cast<uint32_t>(data.size()));
    PutLong(common, static_cast<uint32_t>(data.size()));
    PutWord(common, static_cast<uint32_t>(name.size()));
    PutWord(common, 0);  // extra field
    local += std::string("PK\3\4", 4) + common + name + data;
    central += std::string("PK\1\2", 4);
    PutWord(central, 10);  // made by
    central += common;
    PutWord(central, 0);  // comment
    PutWord(central, 0);  // disk
    PutWord(central, 0);  // internal attributes
    PutLong(central, 0);  // external attributes
    PutLong(central, offset);
    central += name;
  }
  std::string end("PK\5\6", 4);
  PutWord(end, 0);
  PutWord(end, 0);
  PutWord(end, static_cast<uint32_t>(members.size()));
  PutWord(end, static_cast<uint32_t>(members.size()));
  PutLong(end, static_cast<uint32_t>(central.size()));
  // The directory follows the local records, so their length is its offset. One member "a" holding
  // "xyz" gives 34 local, 47 central and 22 closing bytes.
  PutLong(end, static_cast<uint32_t>(local.size()));
  PutWord(end, 0);
  return local + central + end;
}
