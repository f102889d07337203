/*
 * Maps a numeric status to an English message through a single switch that keeps no state, so the
 * result depends on the number alone and is never empty.
 */
#include <string>

#include "platform/archive/archive.h"

// The cases are literal numbers, not the kArchive constants, so renumbering a constant in
// archive.h means changing its case here too, or its text is lost to the default.
std::string ArchiveStatusText(uint16_t code) {
  switch (code) {
    case 0:    return "Ok";
    case 2:    return "File not found";
    case 3:    return "Path not found";
    case 4:    return "Too many open files";
    case 5:    return "File access denied";
    case 6:    return "Invalid file handle";
    case 8:    return "Insufficient memory";
    case 15:   return "Invalid drive";
    case 18:   return "No more files";
    case 100:  return "Attempt to read beyond end of file";
    case 101:  return "Disk is full";
    case 102:  return "File not Assigned";
    case 103:  return "File not open";
    case 104:  return "File not open for input";
    case 105:  return "File not open for output";
    case 106:  return "Invalid format for packed window";
    case 150:  return "Disk is write-protected";
    case 151:  return "Unknown disk unit";
    case 152:  return "Drive is not ready";
    case 153:  return "Unknown command";
    case 154:  return "Data error";
    case 155:  return "Bad request structure length";
    case 156:  return "Seek error";
    case 157:  return "Unknown media type";
    case 158:  return "Disk sector not found";
    case 159:  return "Printer is out of paper";
    case 160:  return "Device write error";
    case 161:  return "Device read error";
    case 162:  return "General failure";
    case 9906: return "No matching files in protocol transmit";
    // For ARJ the method is tested before the garbled flag, so a garbled member with method 5 gets
    // this text, not the next.
    case 9960: return "Unknown compression method";
    case 9961: return "Cannot extract, file is encrypted";
    case 9962: return "Bad CRC, file is probably corrupted";
    case 9963: return "Unable to create output file";
    // The ARJ reader also returns this when reading a header or stored data fails.
    case 9964: return "Bad archive file format";
    case 9965: return "Not an LZH file";
    case 9966: return "Not a ZIP file";
    case 9967: return "Not an ARJ file";
    case 9968: return "Cannot extract from a multi-volume archive";
    // Code 7 has no case and gives "Unknown error code 7".
    default:   return "Unknown error code " + std::to_string(code);
  }
}
