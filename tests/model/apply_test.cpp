/*
 * Tests ApplyKeyMaps and RestoreDefaultKeyMaps against a recording link that keeps every request
 * packet and can be scripted to answer with a failing status. Helpers build expected command
 * sequences from runs of one command byte and pick out the key-map banks that were started, one
 * bank per profile at 512-byte steps. The tests cover which profiles are written, how macros are
 * fitted into the keyboard's macro capacity with or without their names, how a failure is reported
 * while the remaining writes still go out, and what the configuration's snapshot keeps.
 */
#include "model/apply.h"

#include <gtest/gtest.h>

#include <mutex>

#include "support/recording_channel.h"
#include "support/scripted_model_prompts.h"

namespace mvk {
namespace {

using Bytes = std::vector<uint8_t>;
using test::CommandsOf;
using test::Reassemble;

// Command bytes as they appear in the recorded request packets.
constexpr uint8_t kBegin = 1, kEnd = 2, kKeyMap = 8, kMacroMemory = 10;

// Two events, press then release of key 0x01E, played once. One such macro takes 30 bytes encoded
// without names, which the capacity tests depend on.
MacroRecord NamedMacro(std::u16string_view name, uint16_t id) {
  MacroRecord record;
  record.SetName(name);
  record.id = id;
  record.cycles = 1;
  record.eventCount = 2;
  record.events[0] = {100, 0x01E, kMacroPress};
  record.events[1] = {0, 0x01E, kMacroRelease};
  return record;
}

Bytes Repeat(uint8_t command, int count) { return Bytes(static_cast<std::size_t>(count), command); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

class ApplyTest : public ::testing::Test {
 protected:
  // 8192 bytes, enough for both test macros with their names.
  ApplyTest() { wire.link.MacroCapacityBytes = 64 * 128; }

  // Counts only key-map packets that start at a multiple of 512, so each bank appears once. Offset
  // / 512 is the bank, so offset 1024 gives bank 2.
  std::vector<uint16_t> BanksWritten() const {
    std::vector<uint16_t> banks;
    for (const Packet& p : wire.channel.requests) {
      if (test::CommandOf(p) == kKeyMap && test::OffsetOf(p) % 512 == 0) {
        banks.push_back(test::OffsetOf(p) / 512);
      }
    }
    return banks;
  }

  std::recursive_mutex configLock;
  std::recursive_mutex macroLock;
  ConfigState config{configLock, macroLock};
  test::RecordingLink wire;
  test::ScriptedModelPrompts prompts;
  const KeyMatrix& defaults = BuiltInDefaultMatrix();
};

TEST_F(ApplyTest, SingleProfileSendsMacrosThenTheCurrentKeyMap) {
  config.working.macros = {NamedMacro(u"A1", 4), NamedMacro(u"Second macro", 2)};
  // Value 2 is the id of the second macro in the list. Macros are sent by position, so the matrix
  // gets 05 01 01 at A's position 19.
  config.working.image.profiles[1][0x01E] = {kAssignMacro, 1, 2, 0, 0};
  // Profile 0 is not the current one and all-profiles is false, so this change must not be sent.
  config.working.image.profiles[0][0x01E] = {kAssignDisabled, 0, 0, 0, 0};

  // Current profile 1, not all profiles.
  ASSERT_EQ(ApplyKeyMaps(config, wire.link, defaults, 1, false, prompts), kResultOk);
  // 56 bytes of the 72-byte area, then 16; seven key-map packets for bank 1.
  EXPECT_EQ(CommandsOf(wire.channel.requests),
            Join({{kBegin}, Repeat(kMacroMemory, 2), Repeat(kKeyMap, 7), {kEnd}}));
  EXPECT_EQ(BanksWritten(), std::vector<uint16_t>{1});
  // 72 bytes is the named encoding of both macros, checked byte for byte.
  EXPECT_EQ(Reassemble(wire.channel.requests, kMacroMemory, 0, 72),
            *EncodeMacroArea(config.working.macros, true));

  KeyMatrix expected = defaults;
  SetActionAt(expected, 19, {0x05, 0x01, 0x01});  // A plays the macro at position 1
  const Bytes sent = Reassemble(wire.channel.requests, kKeyMap, 512, kKeyMatrixSize);
  EXPECT_EQ(sent, Bytes(expected.begin(), expected.end()));
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ApplyTest, AllProfilesWhenAskedOrWhenMacroReferencesChanged) {
  // With no macros, the macro area fits in one packet. Three banks of seven packets make the 21
  // key-map writes.
  ASSERT_EQ(ApplyKeyMaps(config, wire.link, defaults, 2, true, prompts), kResultOk);
  EXPECT_EQ(CommandsOf(wire.channel.requests),
            Join({{kBegin}, Repeat(kMacroMemory, 1), Repeat(kKeyMap, 21), {kEnd}}));
  EXPECT_EQ(BanksWritten(), (std::vector<uint16_t>{0, 1, 2}));

  wire.channel.requests.clear();
  // The flag forces every bank to be written even though all-profiles is false, and a successful
  // write clears it.
  config.macroReferencesChanged = true;
  ASSERT_EQ(ApplyKeyMaps(config, wire.link, defaults, 2, false, prompts), kResultOk);
  EXPECT_EQ(BanksWritten(), (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_FALSE(config.macroReferencesChanged);

  wire.channel.requests.clear();
  // With neither the flag nor all-profiles, only the current bank 2 is sent.
  ASSERT_EQ(ApplyKeyMaps(config, wire.link, defaults, 2, false, prompts), kResultOk);
  EXPECT_EQ(BanksWritten(), std::vector<uint16_t>{2});
}

TEST_F(ApplyTest, MacrosThatDoNotFitAtAllWriteNothing) {
  config.working.macros = {NamedMacro(u"A1", 1)};
  config.macroReferencesChanged = true;
  // One byte short of the nameless encoding: not even the begin packet is sent. The flag stays
  // set, so a later Apply still writes every profile.
  wire.link.MacroCapacityBytes = 29;  // 30 bytes without names
  EXPECT_EQ(ApplyKeyMaps(config, wire.link, defaults, 0, false, prompts), kResultNoMacroSpace);
  EXPECT_TRUE(wire.channel.requests.empty());
  EXPECT_EQ(prompts.shown, std::vector<std::string>{"EXTRA_MACRO_TOO_LONG"});
  EXPECT_TRUE(config.macroReferencesChanged);
}

// Notes how many packets had gone out when each notice came.
class CountingPrompts : public test::ScriptedModelPrompts {
 public:
  // Keeps a reference to the channel, so the channel has to outlive these prompts.
  explicit CountingPrompts(const test::RecordingChannel& channel) : channel_(channel) {}
  void ShowNotice(std::string_view key) override {
    // Records the request count before forwarding, so the base class still keeps the notice key in
    // shown.
    packetsSent.push_back(channel_.requests.size());
    ScriptedModelPrompts::ShowNotice(key);
  }
  std::vector<std::size_t> packetsSent;

 private:
  const test::RecordingChannel& channel_;
};

TEST_F(ApplyTest, MacrosWithoutRoomForNamesGoWithoutThem) {
  config.working.macros = {NamedMacro(u"A1", 1)};
  // Both capacities hold the 30-byte nameless encoding but not the named one. At 34 the named
  // encoding fits, so it takes 34 bytes, 4 more than without names.
  for (const uint32_t capacity : {30u, 33u}) {
    wire.channel.requests.clear();
    // Built fresh on each pass so packetsSent holds only that pass's notice.
    CountingPrompts counting(wire.channel);
    wire.link.MacroCapacityBytes = capacity;
    ASSERT_EQ(ApplyKeyMaps(config, wire.link, defaults, 0, false, counting), kResultOk);
    EXPECT_EQ(Reassemble(wire.channel.requests, kMacroMemory, 0, 30),
              *EncodeMacroArea(config.working.macros, false));
    EXPECT_EQ(CommandsOf(wire.channel.requests).back(), kEnd);
    EXPECT_EQ(counting.shown, std::vector<std::string>{"EXTRA_PROFILE_SPACE_TIGHT"});
    // The notice follows the whole write.
    EXPECT_EQ(counting.packetsSent, std::vector<std::size_t>{wire.channel.requests.size()});
  }
  wire.link.MacroCapacityBytes = 34;
  prompts.shown.clear();
  ASSERT_EQ(ApplyKeyMaps(config, wire.link, defaults, 0, false, prompts), kResultOk);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ApplyTest, FailsWhenAnyWriteFailsButSendsTheRest) {
  // The first packet of bank 0's key map is refused; banks 1 and 2 still go.
  wire.channel.answer = [](const Packet& request, std::size_t, Packet& reply) {
    if (test::CommandOf(request) == kKeyMap && test::OffsetOf(request) == 0) {
      reply[packet::kStatus] = kStatusRefused;
    }
    return true;
  };
  // Refused is reported, yet banks 1 and 2 and the end packet are still sent.
  EXPECT_EQ(ApplyKeyMaps(config, wire.link, defaults, 0, true, prompts), kResultRefused);
  EXPECT_EQ(BanksWritten(), (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(CommandsOf(wire.channel.requests).back(), kEnd);
}

// A deleted macro moved the others' positions: a failed write must leave
// every profile to be written again, not only the current one.
TEST_F(ApplyTest, FailedWriteKeepsEveryProfileDueAfterMacroReferencesChanged) {
  // The flag is set before the failure, and a failed write must leave it set.
  config.macroReferencesChanged = true;
  wire.channel.answer = [](const Packet& request, std::size_t, Packet& reply) {
    if (test::CommandOf(request) == kKeyMap && test::OffsetOf(request) == 512) {
      reply[packet::kStatus] = kStatusRefused;
    }
    return true;
  };
  EXPECT_EQ(ApplyKeyMaps(config, wire.link, defaults, 0, false, prompts), kResultRefused);
  EXPECT_TRUE(config.macroReferencesChanged);

  // Clearing the answer script makes the channel accept every request again.
  wire.channel.answer = nullptr;
  wire.channel.requests.clear();
  ASSERT_EQ(ApplyKeyMaps(config, wire.link, defaults, 0, false, prompts), kResultOk);
  EXPECT_EQ(BanksWritten(), (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_FALSE(config.macroReferencesChanged);
}

// A failed macro write is reported as failed, and the current bank 0 key map is still sent.
TEST_F(ApplyTest, FailsWhenTheMacroWriteFails) {
  wire.channel.answer = [](const Packet& request, std::size_t, Packet& reply) {
    if (test::CommandOf(request) == kMacroMemory) {
      reply[packet::kStatus] = kStatusFailed;
    }
    return true;
  };
  EXPECT_EQ(ApplyKeyMaps(config, wire.link, defaults, 0, false, prompts), kResultFailed);
  EXPECT_EQ(BanksWritten(), std::vector<uint16_t>{0});
}

TEST_F(ApplyTest, RefusesAnUnknownCurrentProfile) {
  // With all-profiles false, an unknown current profile sends nothing. With all-profiles true, the
  // current profile is not needed and the write succeeds.
  EXPECT_EQ(ApplyKeyMaps(config, wire.link, defaults, -1, false, prompts), kResultBadBank);
  EXPECT_TRUE(wire.channel.requests.empty());
  EXPECT_EQ(ApplyKeyMaps(config, wire.link, defaults, -1, true, prompts), kResultOk);
}

TEST_F(ApplyTest, SnapshotCarriesCountsAndPackedStrings) {
  config.working.macros = {NamedMacro(u"A1", 1)};
  config.working.image.profiles[2][0x20] = {kAssignText, 0, 99, 0, 0};
  // Five characters of host text for the text assignment in profile 2.
  config.working.hostStrings.Set(HostStringTable::EntryOf(2, 0x20), u"hello");
  ASSERT_EQ(ApplyKeyMaps(config, wire.link, defaults, 0, false, prompts), kResultOk);
  EXPECT_EQ(config.snapshot.image.header.macroCount, 1);
  // Five UTF-16 units plus a two-byte terminator give 12 string bytes, which also add to
  // totalSize.
  EXPECT_EQ(config.snapshot.image.header.stringBytes, 12u);
  EXPECT_EQ(config.snapshot.image.header.totalSize, 32832u + 32512u + 12u);
  EXPECT_EQ(config.snapshotStrings, (Bytes{'h', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0, 0, 0}));
  // After the snapshot, the text slot's value in the working image reads 0 instead of 99.
  EXPECT_EQ(config.working.image.profiles[2][0x20].value, 0u);
}

TEST_F(ApplyTest, RestoreDefaultsClearsProfilesAndWritesTheDefaultMatrix) {
  const KeyIndex buttons[] = {0x01E};
  for (int profile = 0; profile < 3; ++profile) {
    config.working.image.profiles[profile][0x01E] = {kAssignDisabled, 0, 0, 0, 0};
  }
  // The buttons list names key 0x01E, so its disabled slot is cleared in every profile.
  ASSERT_EQ(RestoreDefaultKeyMaps(config, wire.link, defaults, buttons), kResultOk);
  // Only key-map packets, seven per bank: no begin, end or macro-memory packets.
  EXPECT_EQ(CommandsOf(wire.channel.requests), Repeat(kKeyMap, 21));
  for (int profile = 0; profile < 3; ++profile) {
    EXPECT_EQ(config.working.image.profiles[profile][0x01E], KeySlot{});
    EXPECT_EQ(Reassemble(wire.channel.requests, kKeyMap, static_cast<uint16_t>(profile * 512),
                         kKeyMatrixSize),
              Bytes(defaults.begin(), defaults.end()));
  }
}

}  // namespace
}  // namespace mvk
