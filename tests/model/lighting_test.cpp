/*
 * Tests the lighting model by sending through a RecordingLink, which keeps every request packet
 * and can answer through a callback. Writes are compared as command, offset and data triples, and
 * each shown write sequence sits between begin and end commands. Profile records lie 42 bytes
 * apart (profile 1 at 42, profile 2 at 84). The per-key colour table starts at offset 512 with
 * three bytes per LED. The read tests check the order settings, begin, three record reads, end;
 * they also check how records decode and what survives a refused or failed reply.
 */
#include "model/lighting.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/recording_channel.h"

namespace mvk {
namespace {

using Bytes = std::vector<uint8_t>;
using test::CommandOf;
using test::CommandsOf;
using test::DataOf;
using test::OffsetOf;

// Command bytes as the recorded packets carry them. Key colours use their own command, 17, rather
// than the memory write.
constexpr uint8_t kBegin = 1, kEnd = 2, kReadSettings = 3, kReadMemory = 5, kWriteMemory = 6,
                  kWriteKeyColours = 17;

// The defaulted equality lets whole request sequences compare in one EXPECT_EQ.
struct Write {
  uint8_t command;
  uint16_t offset;
  Bytes data;
  friend bool operator==(const Write&, const Write&) = default;
};

std::vector<Write> WritesOf(const std::vector<Packet>& requests) {
  std::vector<Write> writes;
  for (const Packet& p : requests) {
    writes.push_back({CommandOf(p), OffsetOf(p), DataOf(p)});
  }
  return writes;
}

// gtest builds a new fixture for each TEST_F, so every test starts with no recorded requests and a
// default config.
class LightingTest : public ::testing::Test {
 protected:
  test::RecordingLink wire;
  LightingConfig config;
};

// The effect byte goes to profile * 42. For effects 5 and 13 a second byte at +4 carries the
// multiColour flag: offset 46 with 1 for profile 1, and offset 88 with 0 for profile 2. Effects 19
// and 21 send nothing and leave the decoded effect alone, yet still return kResultOk.
TEST_F(LightingTest, EffectSelectionWritesItsGroupsFields) {
  const struct {
    uint8_t effect;
    int profile;
    bool multiColour;
    std::vector<Write> writes;
  } rows[] = {
      {4, 1, true, {{kBegin, 0, {}}, {kWriteMemory, 42, {4}}, {kEnd, 0, {}}}},
      {5, 1, true, {{kBegin, 0, {}}, {kWriteMemory, 42, {5}}, {kWriteMemory, 46, {1}}, {kEnd, 0, {}}}},
      {13, 2, false, {{kBegin, 0, {}}, {kWriteMemory, 84, {13}}, {kWriteMemory, 88, {0}}, {kEnd, 0, {}}}},
      {20, 0, false, {{kBegin, 0, {}}, {kWriteMemory, 0, {20}}, {kEnd, 0, {}}}},
      {19, 0, false, {}},
      {21, 0, false, {}},
  };
  for (const auto& row : rows) {
    // Cleared for each row, so a row compares only its own writes.
    wire.channel.requests.clear();
    config.shownProfile = row.profile;
    config.decoded.multiColour = row.multiColour;
    // Preset to 9, so the last check shows whether the call stored the new effect.
    config.decoded.effect = 9;
    EXPECT_EQ(WriteEffectSelection(wire.link, config, row.effect), kResultOk);
    EXPECT_EQ(WritesOf(wire.channel.requests), row.writes) << int(row.effect);
    EXPECT_EQ(config.decoded.effect, row.writes.empty() ? 9 : row.effect);
  }
}

// Field offsets add to the profile's base. The colour field of profile 2 lands at 84 + 5 = 89, and
// the speed of profile 1 at 42 + 2 = 44. Slider position 0 gives speed byte 4 and position 4 gives
// 0. Profile 3 and field 40 are refused with kResultBadBank before anything is sent, so the count
// stays at 6.
TEST_F(LightingTest, FieldWritesGoToTheProfilesRecord) {
  const uint8_t colour[] = {0x11, 0x22, 0x33};
  const uint8_t speed[] = {SpeedByteOfSliderPosition(0)};
  EXPECT_EQ(WriteLightingField(wire.link, 2, lighting_field::kEffectColour, colour), kResultOk);
  EXPECT_EQ(WriteLightingField(wire.link, 1, lighting_field::kSpeed, speed), kResultOk);
  EXPECT_EQ(WritesOf(wire.channel.requests),
            (std::vector<Write>{{kBegin, 0, {}},
                                {kWriteMemory, 89, {0x11, 0x22, 0x33}},
                                {kEnd, 0, {}},
                                {kBegin, 0, {}},
                                {kWriteMemory, 44, {4}},
                                {kEnd, 0, {}}}));
  EXPECT_EQ(SpeedByteOfSliderPosition(4), 0);
  EXPECT_EQ(WriteLightingField(wire.link, 3, 0, colour), kResultBadBank);
  EXPECT_EQ(WriteLightingField(wire.link, 0, 40, colour), kResultBadBank);
  EXPECT_EQ(wire.channel.requests.size(), 6u);
}

// The table is 7 × 54 = 378 bytes, three for each LED, and goes out at offsets 512, 566, 620 and
// onward. Filling bytes with their own index shows that each chunk carries the right slice.
TEST_F(LightingTest, ColourTableGoesInSevenChunksOf54Bytes) {
  for (std::size_t i = 0; i < kKeyColourTableSize; ++i) {
    config.keyColours[1][i] = static_cast<uint8_t>(i);
  }
  config.shownProfile = 0;  // the table's profile picks the bank, not the shown one
  ASSERT_EQ(WriteKeyColourTable(wire.link, config, 1), kResultOk);
  const auto& requests = wire.channel.requests;
  ASSERT_EQ(CommandsOf(requests), (Bytes{kBegin, 17, 17, 17, 17, 17, 17, 17, kEnd}));
  for (int chunk = 0; chunk < 7; ++chunk) {
    const Packet& p = requests[static_cast<std::size_t>(chunk) + 1];
    EXPECT_EQ(OffsetOf(p), 512 + 54 * chunk);
    const Bytes expected(config.keyColours[1].begin() + 54 * chunk,
                         config.keyColours[1].begin() + 54 * (chunk + 1));
    EXPECT_EQ(DataOf(p), expected);
  }
}

// All G keys share LED 125, so the write lands at 512 + 375 = 887. It also updates the last three
// bytes of the cached table for the shown profile. kNoLedIndex and kLedCount are refused without
// any request, so the count stays at 3.
TEST_F(LightingTest, KeyColourWritesOneLedAndKeepsTheTable) {
  config.shownProfile = 1;
  const int led = LedIndexOfKey(0x204);  // G5
  ASSERT_EQ(WriteKeyColour(wire.link, config, led, ColourOf(0x10, 0x20, 0x30)), kResultOk);
  EXPECT_EQ(WritesOf(wire.channel.requests),
            (std::vector<Write>{{kBegin, 0, {}},
                                {kWriteKeyColours, 512 + 125 * 3, {0x10, 0x20, 0x30}},
                                {kEnd, 0, {}}}));
  EXPECT_EQ(Bytes(config.keyColours[1].begin() + 375, config.keyColours[1].end()),
            (Bytes{0x10, 0x20, 0x30}));

  for (const int bad : {kNoLedIndex, kLedCount}) {
    EXPECT_EQ(WriteKeyColour(wire.link, config, bad, 0), kResultBadBank);
  }
  EXPECT_EQ(wire.channel.requests.size(), 3u);
}

TEST_F(LightingTest, DefaultRecordIs35BytesAtTheProfilesOffset) {
  // Profile 2's default record goes to offset 84 in a single memory write. It is 35 bytes: the
  // eight listed bytes followed by zeros.
  ASSERT_EQ(WriteDefaultLighting(wire.link, 2), kResultOk);
  ASSERT_EQ(CommandsOf(wire.channel.requests), (Bytes{kBegin, kWriteMemory, kEnd}));
  Bytes expected = {1, 5, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  expected.resize(35, 0);
  EXPECT_EQ(OffsetOf(wire.channel.requests[1]), 84);
  EXPECT_EQ(DataOf(wire.channel.requests[1]), expected);
}

// What the panel shows after a restore is what the keyboard reads back.
TEST_F(LightingTest, DefaultRecordOverAnotherReadsBackAsTheKeyboardKeepsIt) {
  // before holds 100, 101 and onward. DefaultLightingOver must match the written bytes over their
  // length and keep every later byte of before.
  LightingRecord before{};
  std::iota(before.begin(), before.end(), uint8_t{100});
  const LightingRecord after = DefaultLightingOver(before);
  ASSERT_EQ(WriteDefaultLighting(wire.link, 0), kResultOk);
  const Bytes written = DataOf(wire.channel.requests[1]);
  EXPECT_EQ(Bytes(after.begin(), after.begin() + written.size()), written);
  EXPECT_EQ(Bytes(after.begin() + written.size(), after.end()),
            Bytes(before.begin() + written.size(), before.end()));
}

// All G keys map to LED 125. Codes outside the grid give kNoLedIndex, including the E0 copy 0x136,
// mouse code 0x171 and 0x1FF.
TEST(LedIndexOfKey, FollowsTheGrid) {
  const struct {
    KeyCode code;
    int led;
  } rows[] = {
      {0x001, 0},    {0x03B, 1},    {0x044, 10},   {0x057, 11},  {0x137, 14},  {0x045, 16},
      {0x029, 21},   {0x00B, 31},   {0x135, 39},   {0x04A, 41},  {0x010, 43},  {0x019, 52},
      {0x153, 56},   {0x04E, 62},   {0x026, 72},   {0x01C, 76},  {0x04D, 82},  {0x056, 85},
      {0x032, 92},   {0x036, 97},   {0x148, 99},   {0x11C, 104}, {0x15B, 106}, {0x15D, 111},
      {0x11D, 113},  {0x14D, 121},  {0x053, 124},  {0x200, 125}, {0x208, 125}, {0x073, kNoLedIndex},
      {0x136, kNoLedIndex}, {0x171, kNoLedIndex}, {0x1FF, kNoLedIndex},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(LedIndexOfKey(row.code), row.led) << std::hex << row.code;
  }
}

// Bytes chosen so that each decoded field can be told apart in the test below.
LightingRecord SampleRecord() {
  LightingRecord r{};
  r[0] = 7;
  r[1] = 3;
  r[2] = 1;
  r[3] = 0xFF;
  r[4] = 2;
  r[5] = 0x10, r[6] = 0x20, r[7] = 0x30;
  r[15] = 7;
  r[17] = 9;
  r[18] = 1;
  r[19] = 2;
  r[25] = 1, r[26] = 2, r[27] = 3;
  r[28] = 0;
  r[30] = 4, r[31] = 5, r[32] = 6;
  r[33] = 5;
  return r;
}

// Colours are read low byte first: bytes 5–7, holding 0x10, 0x20 and 0x30, give 0x302010; bytes
// 25–27 give 0x030201; bytes 30–32 give 0x060504. The state starts with a non-zero triggerKind and
// effectOption to show which fields are overwritten and which are kept.
TEST(DecodeLightingRecord, ClampsAndKeepsOutOfRangeFields) {
  LightingState state;
  state.triggerKind = 1;
  state.effectOption = 2;
  DecodeLightingRecord(SampleRecord(), state);
  LightingState expected;
  expected.effect = 7;
  expected.brightness = 3;
  expected.speed = 1;
  expected.direction = 0xFF;
  expected.multiColour = true;
  expected.effectColour = 0x302010;
  expected.secondColour = 0x030201;
  expected.thirdColour = 0x060504;
  expected.thirdMultiColour = true;
  expected.reportRate = 3;    // byte 15 of 7 shows the fourth button
  expected.effectOption = 0;  // 9 is no option
  expected.effect7Flag = 1;
  expected.triggerKind = 1;   // 2 leaves it as it was
  EXPECT_EQ(state, expected);

  // With effect 8 and byte 18 cleared, a second decode keeps the earlier effect7Flag.
  LightingRecord other = SampleRecord();
  other[0] = 8;
  other[18] = 0;
  DecodeLightingRecord(other, state);
  EXPECT_EQ(state.effect7Flag, 1);  // read only for effect 7
}

TEST_F(LightingTest, ReadTakesSettingsAndAllThreeRecords) {
  // The fake reply marks profile 1 as active and lists the user lighting mode in the settings.
  // Each record read answers with effect offset / 42 + 1, so profile i holds effect i + 1, and it
  // sets a byte at 42, one past what a record read should copy.
  wire.channel.answer = [](const Packet& request, std::size_t, Packet& reply) {
    std::fill(reply.begin() + packet::kData, reply.end(), uint8_t{0});
    if (CommandOf(request) == kReadSettings) {
      reply[packet::kData + 10] = 1;
      reply[packet::kData + 12 + 4] = kUserLightingMode;
    }
    if (CommandOf(request) == kReadMemory) {
      reply[packet::kData] = static_cast<uint8_t>(OffsetOf(request) / 42 + 1);  // effect
      reply[packet::kData + 42] = 0xEE;  // past the record
    }
    return true;
  };
  config.shownProfile = 2;
  int userModeRefreshes = 0;
  // The first hook counts user-mode refreshes.
  LightingReadHooks hooks{[&] { ++userModeRefreshes; }, [] { return false; }};
  config.lightView = true;

  // The settings read carries 44 zero bytes and each record read 56, all between one begin and one
  // end. Shown profile 2 decodes to effect 3. Refresh neither calls the user-mode hook nor clears
  // lightView.
  ASSERT_EQ(ReadLighting(wire.link, config, LightingReadVariant::Refresh, hooks), 0);
  EXPECT_EQ(WritesOf(wire.channel.requests),
            (std::vector<Write>{{kReadSettings, 0, Bytes(44, 0)},
                                {kBegin, 0, {}},
                                {kReadMemory, 0, Bytes(56, 0)},
                                {kReadMemory, 42, Bytes(56, 0)},
                                {kReadMemory, 84, Bytes(56, 0)},
                                {kEnd, 0, {}}}));
  EXPECT_EQ(config.records[1][0], 2);
  EXPECT_EQ(config.records[2][0], 3);
  EXPECT_EQ(config.decoded.effect, 3);
  EXPECT_EQ(config.settings.activeProfile, 1);
  EXPECT_TRUE(HasUserLightingMode(config.settings));
  EXPECT_EQ(userModeRefreshes, 0);
  EXPECT_TRUE(config.lightView);  // the refresh only ever turns it on

  // Reload calls the hook once and clears lightView.
  ASSERT_EQ(ReadLighting(wire.link, config, LightingReadVariant::Reload, hooks), 0);
  EXPECT_EQ(userModeRefreshes, 1);
  EXPECT_FALSE(config.lightView);
}

TEST_F(LightingTest, FailedSettingsReadEmptiesTheModeListAndKeepsRecords) {
  config.settings.macroCapacity = 7;
  config.settings.lightingModes.fill(7);
  config.records[0][0] = 5;
  // Every reply is refused.
  wire.channel.answer = [](const Packet&, std::size_t, Packet& reply) {
    reply[packet::kStatus] = kStatusRefused;
    return true;
  };
  // The refused settings read returns -1 before any record read. It empties the lighting-mode list
  // but keeps macroCapacity and the stored records.
  EXPECT_EQ(ReadLighting(wire.link, config, LightingReadVariant::Reload, {}), -1);
  EXPECT_EQ(config.settings.macroCapacity, 7);
  EXPECT_EQ(LightingModeList(config.settings), std::vector<uint8_t>{});
  EXPECT_EQ(config.records[0][0], 5);
  EXPECT_EQ(CommandsOf(wire.channel.requests), Bytes{kReadSettings});
}

TEST_F(LightingTest, FailedRecordReadKeepsThePreviousCopy) {
  config.records[1].fill(0x42);
  // Every reply is filled with ones, and the read of profile 1 at offset 42 reports failure.
  wire.channel.answer = [](const Packet& request, std::size_t, Packet& reply) {
    std::fill(reply.begin() + packet::kData, reply.end(), uint8_t{1});
    if (CommandOf(request) == kReadMemory && OffsetOf(request) == 42) {
      reply[packet::kStatus] = kStatusFailed;
    }
    return true;
  };
  // A single failed record read still returns 0. Profile 0 takes the new bytes, while profile 1
  // keeps its earlier 0x42 copy.
  ASSERT_EQ(ReadLighting(wire.link, config, LightingReadVariant::Refresh, {}), 0);
  EXPECT_EQ(config.records[0][0], 1);
  EXPECT_EQ(config.records[1][0], 0x42);
}

}  // namespace
}  // namespace mvk
