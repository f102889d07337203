// The run sequence of qor: start-up, the pre-scan for "/Q" and "/M", the
// banner or the help screen, the job, and the end.
#pragma once

#include <string>
#include <vector>

int QorMain(int argc, char** argv);
// Reads "/Q" and "/M" from the real command line before anything is printed.
void PreScanArguments(const std::vector<std::string>& arguments);

enum class InfoRequest { None, Help, Version };
// "--help", "-h" or "/?" (help screen), "--version" (the banner's title line)
// anywhere on the real command line, in any case; the first one counts.
InfoRequest FindInfoRequest(const std::vector<std::string>& arguments);
void ShowBanner();
void ShowHelp();
std::string BannerTitleLine();
// Reads the arguments, settles them and produces the output.
void RunJob(const std::vector<std::string>& arguments);
