/*
 * Checks the two helpers behind error reports: one turns a source location into two groups of four
 * hex digits, file then line, and the other turns errno values into run-time codes.
 */
#include "platform/fault_location.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <regex>

TEST(FaultLocationTest, NamesTheFileThenTheLineInUpperCaseHex) {
  std::source_location here = std::source_location::current();
  std::string location = FaultLocation(here);
  EXPECT_TRUE(std::regex_match(location, std::regex("[0-9A-F]{4}:[0-9A-F]{4}"))) << location;
  // Four digits and the terminating null; a line number above 0xFFFF would not fit.
  char line[5];
  std::snprintf(line, sizeof line, "%04X", static_cast<unsigned>(here.line()));
  EXPECT_EQ(location.substr(5), line);
  // Another line of the same file keeps the file group.
  EXPECT_EQ(FaultLocation(std::source_location::current()).substr(0, 4), location.substr(0, 4));
}

TEST(FaultLocationTest, MapsSystemErrorsToTheOldCodes) {
  struct Case {
    int error;
    bool writing;
    int code;
  };
  // Different errors may share a code: EACCES and EROFS both give 5.
  const Case cases[] = {
      {ENOENT, false, 2}, {ENOTDIR, false, 3}, {ENAMETOOLONG, true, 3}, {EACCES, true, 5},
      {EROFS, true, 5},   {ENOMEM, false, 203}, {EIO, false, 100},      {ENOSPC, true, 101},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTimeCodeForErrno(c.error, c.writing), c.code) << c.error;
}
