// The kept table and the frame count of a closed channel group.
#include "driver/schedule_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/job_settings.h"
#include "driver/argument_test_support.h"

namespace {

using Names = std::vector<std::string>;

// A group of `count` pictures named P0, P1, ...; "-" in `pattern` makes a
// repeat node at that place instead.
ChannelGroup GroupOf(const std::string& pattern) {
  // A '-' entry keeps an empty file name, so a repeat shows up as a name in KeptNames only if
  // ScheduleGroup filled its slot from another entry. PictureCount counts the repeats as well:
  // "A--B-" gives 5.
  ChannelGroup group;
  for (size_t i = 0; i < pattern.size(); ++i) {
    InputEntry entry;
    if (pattern[i] == '-') entry.Kind = FileKind::Repeat;
    else entry.FileName = std::string(1, pattern[i]);
    group.EntryList.push_back(entry);
  }
  group.PictureCount = static_cast<uint32_t>(pattern.size());
  return group;
}

// The number in each name is the entry's place from 0, so the kept names show directly which
// positions the scheduler picked.
ChannelGroup NumberedGroup(int count) {
  ChannelGroup group;
  for (int i = 0; i < count; ++i) {
    InputEntry entry;
    entry.FileName = "P" + std::to_string(i);
    group.EntryList.push_back(entry);
  }
  group.PictureCount = static_cast<uint32_t>(count);
  return group;
}

// Reads Entries, the table ScheduleGroup fills, and not EntryList, which the helpers fill and
// scheduling leaves empty.
Names KeptNames(const ChannelGroup& group) {
  Names names;
  for (const InputEntry& entry : group.Entries) names.push_back(entry.FileName);
  return names;
}

// ScheduleGroup reads the global JobSettings and can also write its FrameStep, so the record is
// reset on both sides of each test.
class ScheduleGroupTest : public testing::Test {
 protected:
  void SetUp() override { JobSettings = JobSettingsRecord{}; }
  void TearDown() override { JobSettings = JobSettingsRecord{}; }
  Layer layer_;
};

struct ModeCase {
  const char* Name;
  int Pictures;
  bool Average;
  bool Trail;
  bool Insert;
  uint32_t PicturesPerFrame;  // as the option left it
  uint32_t InsertSteps;
  uint32_t GroupFrames;
};

// Averaging divides and drops the remainder: ten pictures by 3 give 3 frames. A count of 0 puts
// all ten in one frame, and 5 on three pictures is first cut to 3. Trail and insert ignore
// PicturesPerFrame: trail gives one frame per picture, insert multiplies, so 4 pictures with 4
// steps give 16.
TEST_F(ScheduleGroupTest, ModesDecideTheFrameCount) {
  const ModeCase cases[] = {
      {"one picture per frame", 10, false, false, false, 1, 1, 10},
      {"/A3 on ten", 10, true, false, false, 3, 1, 3},
      {"/AA on ten", 10, true, false, false, 0, 1, 1},
      {"/A5 on three", 3, true, false, false, 5, 1, 1},
      {"/T on ten", 10, false, true, false, 2, 1, 10},
      {"/X3 on four", 4, false, false, true, 2, 4, 16},
      {"/X on four", 4, false, false, true, 2, 2, 8},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new layer for each case, so that PictureFrames can be compared with the frames of this
    // group alone.
    Layer layer;
    ChannelGroup group = NumberedGroup(c.Pictures);
    group.Average = c.Average;
    group.Trail = c.Trail;
    group.Insert = c.Insert;
    group.PicturesPerFrame = c.PicturesPerFrame;
    group.InsertSteps = c.InsertSteps;
    ScheduleGroup(layer, group);
    EXPECT_EQ(group.GroupFrames, c.GroupFrames);
    EXPECT_EQ(layer.PictureFrames, c.GroupFrames);
    // Modes change the frame count, not the table: an averaged group still keeps an entry for each
    // of its pictures.
    EXPECT_EQ(group.Entries.size(), static_cast<size_t>(c.Pictures));
    EXPECT_TRUE(group.EntryList.empty());
  }
}

TEST_F(ScheduleGroupTest, AveragingClampsPicturesPerFrameToThoseKept) {
  ChannelGroup group = NumberedGroup(3);
  group.Average = true;
  group.PicturesPerFrame = 5;
  ScheduleGroup(layer_, group);
  EXPECT_EQ(group.PicturesPerFrame, 3u);
}

// The limit of 10 on 40 pictures becomes a step of 40 / 10 = 4, which is written back to
// JobSettings. PictureCount then drops from 40 to the 10 kept.
TEST_F(ScheduleGroupTest, PictureLimitTurnsIntoAStepThatKeepsEveryFourthOfForty) {
  JobSettings.PictureLimit = 10;
  ChannelGroup group = NumberedGroup(40);
  ScheduleGroup(layer_, group);
  EXPECT_FLOAT_EQ(JobSettings.FrameStep, 4.0f);
  EXPECT_EQ(KeptNames(group), (Names{"P0", "P4", "P8", "P12", "P16", "P20", "P24", "P28", "P32", "P36"}));
  EXPECT_EQ(group.PictureCount, 10u);
  EXPECT_EQ(group.GroupFrames, 10u);
}

// Ten pictures at step 3 give 3 slots (10 / 3 = 3.33), at positions 0, 3 and 6, so P9 is not
// reached.
TEST_F(ScheduleGroupTest, FrameStepKeepsRoundedPositions) {
  JobSettings.FrameStep = 3.0f;
  ChannelGroup group = NumberedGroup(10);
  ScheduleGroup(layer_, group);
  EXPECT_EQ(KeptNames(group), (Names{"P0", "P3", "P6"}));

  // With the step still at 3, one picture gives 1 / 3 of a slot, hence none. This group gets its
  // own layer because layer_ already holds the frames of the first.
  ChannelGroup single = NumberedGroup(1);
  Layer layer;
  ScheduleGroup(layer, single);
  EXPECT_TRUE(single.Entries.empty());
  EXPECT_EQ(single.GroupFrames, 0u);
  EXPECT_EQ(layer.PictureFrames, 0u);
}

// Steps below 1 ask for more slots than there are pictures: each picture
// fills every slot whose position rounds to it, and the last slots repeat the
// last picture.
TEST_F(ScheduleGroupTest, StepsBelowOneStretchTheSequence) {
  // 3 / 0.5 gives 6 slots at 0, 0.5, 1, 1.5, 2 and 2.5. Halves round to the even neighbour: 0.5
  // goes to A, 1.5 and 2.5 both go to C.
  JobSettings.FrameStep = 0.5f;
  ChannelGroup group = GroupOf("ABC");
  ScheduleGroup(layer_, group);
  EXPECT_EQ(KeptNames(group), (Names{"A", "A", "B", "C", "C", "C"}));

  JobSettings = JobSettingsRecord{};
  // The step becomes 4 / 10 = 0.4. The last slot, at 3.6, rounds to 4, which is past the end, and
  // is held at D.
  JobSettings.PictureLimit = 10;
  ChannelGroup four = GroupOf("ABCD");
  ScheduleGroup(layer_, four);
  EXPECT_EQ(KeptNames(four), (Names{"A", "A", "B", "B", "C", "C", "C", "D", "D", "D"}));
}

// Repeats chain: the second '-' copies a slot that was itself filled by a repeat, so both become
// A.
TEST_F(ScheduleGroupTest, RepeatNodesCopyTheSlotBefore) {
  ChannelGroup group = GroupOf("A--B-");
  ScheduleGroup(layer_, group);
  EXPECT_EQ(KeptNames(group), (Names{"A", "A", "A", "B", "B"}));
}

// Trail and insert together would end the run for a group with pictures; an empty group returns
// before that check.
TEST_F(ScheduleGroupTest, EmptyGroupIsLeftAlone) {
  ChannelGroup group;
  group.Trail = true;
  group.Insert = true;
  ScheduleGroup(layer_, group);
  EXPECT_EQ(group.GroupFrames, 0u);
}

struct ConflictCase {
  bool Average;
  bool Trail;
  bool Insert;
  const char* Report;
};

// With all three modes set the report names /T and /X, so that pair has to be tested ahead of the
// other two.
TEST_F(ScheduleGroupTest, ConflictingModesEndTheRun) {
  const ConflictCase cases[] = {
      {true, true, true, "\nERROR: You can't specify both /T and /X.\nAborting.\n"},
      {true, true, false, "\nERROR: You can't specify both /T and /A.\nAborting.\n"},
      {true, false, true, "\nERROR: You can't specify both /A and /X.\nAborting.\n"},
  };
  for (const ConflictCase& c : cases) {
    ChannelGroup group = NumberedGroup(2);
    group.Average = c.Average;
    group.Trail = c.Trail;
    group.Insert = c.Insert;
    ExpectRunEndsWith([&] { ScheduleGroup(layer_, group); }, c.Report);
  }
}

// Ten pictures at a step of 0.0001 ask for about 100000 slots, well over the limit.
TEST_F(ScheduleGroupTest, MoreThan65535FramesEndTheRun) {
  JobSettings.FrameStep = 0.0001f;
  ChannelGroup group = NumberedGroup(10);
  ExpectRunEndsWith([&] { ScheduleGroup(layer_, group); }, "\nERROR: No more than 65535 output frames allowed.\nAborting.\n");
}

}  // namespace
