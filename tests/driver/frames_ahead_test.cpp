// Composing the next frames on a second thread changes nothing a run makes:
// every output kind, dither, palette, layer step and input kind gives the
// same files, the same console transcript and the same exit code as the run
// that keeps everything on one thread (QOR_THREADS=1). The random dither
// (/DR) is left out: its noise is seeded from the clock of each run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/stored_zip.h"

namespace {

namespace fs = std::filesystem;

struct RunOutcome {
  ProgramResult Result;
  std::map<std::string, std::string> Files;  // every file the run left, by name
};

// The inputs every case may use: the bundled frames, the same frames in a
// ZIP archive, the bundled flic, and a run of frames whose fifth is cut short.
void MakeInputs(const fs::path& directory) {
  fs::copy(fs::path(SOURCE_DIR) / "samples/frames", directory / "frames");
  fs::copy_file(fs::path(SOURCE_DIR) / "samples/sample.flc", directory / "sample.flc");
  std::vector<std::pair<std::string, std::string>> members;
  for (const auto& entry : fs::directory_iterator(directory / "frames"))
    members.emplace_back(entry.path().filename().string(), ReadFileBytes(entry.path()));
  std::sort(members.begin(), members.end());
  WriteFileBytes(directory / "FRAMES.ZIP", StoredZip(members));
  fs::create_directory(directory / "cut");
  for (const auto& [name, bytes] : members)
    WriteFileBytes(directory / "cut" / name, name == "f005.tga" ? bytes.substr(0, bytes.size() / 2) : bytes);
}

// Every file under `directory`, by its relative name.
std::map<std::string, std::string> FilesUnder(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), directory).string()] = ReadFileBytes(entry.path());
  return files;
}

RunOutcome RunWithThreads(const std::vector<std::string>& arguments, const char* threads) {
  TempDir directory;
  MakeInputs(directory.Path());
  const std::map<std::string, std::string> inputs = FilesUnder(directory.Path());
  RunOutcome outcome;
  outcome.Result = RunProgram(QOR_BINARY, arguments, directory.Path(), {std::string("QOR_THREADS=") + threads});
  outcome.Result.Out = MaskElapsed(outcome.Result.Out);
  outcome.Files = FilesUnder(directory.Path());
  std::erase_if(outcome.Files, [&inputs](const auto& file) { return inputs.contains(file.first); });
  return outcome;
}

TEST(FramesAheadTest, EveryRunMakesWhatTheOneThreadRunMakes) {
  const std::vector<std::vector<std::string>> cases = {
      {"frames/*.tga"},
      {"frames/*.tga", "/DF"},
      {"frames/*.tga", "/DS", "/M40"},
      {"frames/*.tga", "/DO"},
      {"frames/*.tga", "/C3", "/DF"},
      {"frames/*.tga", "/B24"},
      {"frames/*.tga", "/B16", "/TO4"},
      {"frames/*.tga", "/G", "/DF"},
      {"frames/*.tga", "/332", "/DO"},
      {"frames/*.tga", "/HQ", "/DF"},
      {"frames/*.tga", "/ST", "/DF"},
      {"frames/*.tga", "/PO", "/DF"},
      {"frames/*.tga", "/FA"},
      {"frames/*.tga", "/FA", "/PF", "/DF"},
      {"frames/*.tga", "/FA", "/DN", "/LY40"},
      {"frames/*.tga", "/FV"},
      {"frames/*.tga", "/FT"},
      {"frames/*.tga", "/FG", "/DF"},
      {"frames/*.tga", "/FN", "/B32"},
      {"frames/*.tga", "/FP", "/OSTILL"},
      {"frames/*.tga", "/FM"},
      {"frames/*.tga", "/FC", "/M16"},
      // Layers, keys, a keyed path, scaling and turning, averaging.
      {"frames/f001.tga", "/INV", "/L", "frames/*.tga", "/CI255,220,40", "/DF"},
      {"frames/*.tga", "/CK255,220,40", "/CC255,255,255,255"},
      {"frames/*.tga", "/R134,48", "/LL", "/LT", "/LOC0,0,0", "/LOC70,0,100"},
      {"frames/*.tga", "/SC32,24", "/ROT0,0", "/ROT360,100", "/R48,48", "/DF"},
      {"frames/*.tga", "/A2", "/FT"},
      {"frames/*.tga", "/P", "/REP3", "/DF"},
      // Larger frames, so that the second thread often runs ahead.
      {"frames/*.tga", "/SC640,480", "/REP3", "/DF"},
      {"frames/*.tga", "/SC640,480", "/REP3", "/FA"},
      // Archive members and flic frames as input.
      {"FRAMES.ZIP", "/DF"},
      {"FRAMES.ZIP", "/FT"},
      {"sample.flc", "/DF", "/OFROMFLIC"},
      {"sample.flc", "/NM", "/OKEPT"},
      {"sample.flc", "/FT"},
      // A picture that cannot be read ends the run after the frames before it.
      {"cut/*.tga", "/FT"},
      {"cut/*.tga", "/DF"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    std::string label;
    for (const std::string& argument : arguments) label += argument + " ";
    SCOPED_TRACE(label);
    const RunOutcome one = RunWithThreads(arguments, "1");
    const RunOutcome two = RunWithThreads(arguments, "2");
    EXPECT_EQ(two.Result.ExitCode, one.Result.ExitCode);
    EXPECT_EQ(two.Result.Out, one.Result.Out);
    EXPECT_EQ(two.Result.Err, one.Result.Err);
    EXPECT_FALSE(one.Files.empty() && one.Result.ExitCode == 0) << "the run made nothing";
    ASSERT_EQ(two.Files.size(), one.Files.size());
    for (const auto& [name, bytes] : one.Files) {
      ASSERT_TRUE(two.Files.contains(name)) << name;
      EXPECT_TRUE(two.Files.at(name) == bytes) << name << " differs";
    }
  }
}

}  // namespace
