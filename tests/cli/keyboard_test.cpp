// The keyboard commands on the simulated keyboard: what they show, what
// they leave in the keyboard's memory, and the packets they send.
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <sstream>

#include "cli_fixture.h"
#include "protocol/packet.h"
#include "sim/simulated_keyboard.h"
#include "storage/config_folder.h"
#include "storage/lighting_mode_store.h"

namespace mvk::test {
namespace {

// The settings block is 44 bytes. The key matrix is 378 bytes, 126 entries of three bytes each, as
// PositionOfUsage steps through it.
constexpr std::size_t kSettingsSize = 44;
constexpr std::size_t kMatrixSize = 378;

// Two lower-case hex digits per byte, high nibble first: 0x2F gives "2f". A packet of 64 bytes
// gives 128 characters, as the 16 + 112 of the expected read shows.
std::string Hex(const Packet& packet) {
  std::string text;
  for (uint8_t byte : packet) {
    text += "0123456789abcdef"[byte >> 4];
    text += "0123456789abcdef"[byte & 15];
  }
  return text;
}

// The hex bytes of every request in a trace, in order; other lines of
// standard error are passed over.
std::vector<std::string> TracedRequests(const std::string& trace) {
  std::vector<std::string> requests;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // Requests are the lines that begin with "> "; their hex bytes are the last word on the line.
    if (!line.starts_with("> ")) continue;
    requests.push_back(line.substr(line.rfind(' ') + 1));
  }
  return requests;
}

// Byte 0 is 4, byte 3 the command, byte 4 the length, and bytes 5 and 6 the offset, low byte
// first; all else is zero and no checksum is set. The settings read in the profile test is command
// 3 with length 0x2c, which is 44.
Packet Request(uint8_t command, uint8_t length, uint16_t offset) {
  Packet packet{};
  packet[0] = 4;
  packet[3] = command;
  packet[4] = length;
  packet[5] = static_cast<uint8_t>(offset);
  packet[6] = static_cast<uint8_t>(offset >> 8);
  return packet;
}

// The seven packets of a key matrix write; the buffer is reused, so the
// last, shorter chunk still carries the end of the one before.
std::vector<std::string> KeyMatrixWrite(const std::array<uint8_t, kMatrixSize>& matrix, int bank) {
  std::vector<std::string> packets;
  // One packet is built once and only its length, offset and data are overwritten each time round,
  // which is what leaves stale bytes in the short last chunk.
  Packet packet = Request(8, 0, 0);
  for (std::size_t position = 0; position < kMatrixSize; position += kPacketDataSize) {
    const std::size_t length = std::min(kPacketDataSize, kMatrixSize - position);
    // Each bank's matrix starts 512 bytes after the last: bank 1 begins at offset 512.
    const uint16_t offset = static_cast<uint16_t>(bank * 512 + position);
    packet[4] = static_cast<uint8_t>(length);
    packet[5] = static_cast<uint8_t>(offset);
    packet[6] = static_cast<uint8_t>(offset >> 8);
    // The data goes in from byte 8, after the header; the checksum is taken on each packet after
    // its data is copied.
    std::copy_n(matrix.begin() + position, length, packet.begin() + 8);
    ChecksumPacket(packet);
    packets.push_back(Hex(packet));
  }
  return packets;
}

// Characters 6-7 are byte 3, the command (8 is a matrix write); characters 12-13 are byte 6, the
// offset's high byte. A bank spans 512 bytes, so its high byte is 2·bank or 2·bank+1; for example
// bank 1 at position 336 is offset 848 = 0x350, high byte 3, and 3/2 gives 1.
bool IsKeyMatrixWriteOfBank(const std::string& hex, int bank) {
  const int offsetHigh = std::stoi(hex.substr(12, 2), nullptr, 16);
  return hex.substr(6, 2) == "08" && offsetHigh / 2 == bank;
}

// Position of a keyboard key (by HID usage) in a key matrix.
std::size_t PositionOfUsage(const std::array<uint8_t, kMatrixSize>& matrix, uint8_t usage) {
  // Only entries of the form 2, 2, usage count as a keyboard key. The result is kMatrixSize when
  // no entry holds the usage, which callers test with ASSERT_LT.
  for (std::size_t p = 0; p < kMatrixSize; p += 3) {
    if (matrix[p] == 2 && matrix[p + 1] == 2 && matrix[p + 2] == usage) return p;
  }
  return kMatrixSize;
}

class CliKeyboard : public CliTest {};

// Nineteen effects are listed with codes from 1 to 20, so one code is missing from the list. The
// macro capacity is 64 × 128 bytes.
TEST_F(CliKeyboard, StatusShowsTheKeyboardsSettings) {
  const ToolRun run = Run({"status", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const QJsonObject status = run.Json().object();
  EXPECT_EQ(status["connected"], true);
  EXPECT_EQ(status["active_profile"], 1);
  EXPECT_EQ(status["macro_capacity"], 64 * 128);
  const QJsonArray effects = status["effects"].toArray();
  ASSERT_EQ(effects.size(), 19);
  EXPECT_EQ(effects[0].toObject(), (QJsonObject{{"code", 1}, {"name", "Wave"}}));
  EXPECT_EQ(effects[18].toObject(), (QJsonObject{{"code", 20}, {"name", "Per-key colours"}}));

  const ToolRun text = Run({"status"});
  EXPECT_NE(text.out.find("active profile: 1"), std::string::npos) << text.out;
}

// Exactly two requests are expected: a read of the whole settings block, then a write of the
// factory settings with only byte 10 changed. Profile 3 is stored there as 2.
TEST_F(CliKeyboard, ProfileSwitchSendsTheSettingsReadAndWriteByteForByte) {
  const ToolRun run = Run({"profile", "3", "--trace"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  auto settings = sim::FactoryMemory().settings;
  settings[10] = 2;
  Packet write = Request(4, kSettingsSize, 0);
  std::copy(settings.begin(), settings.end(), write.begin() + 8);
  ChecksumPacket(write);
  const std::string read = "042f00032c000000" + std::string(112, '0');
  EXPECT_EQ(TracedRequests(run.err), (std::vector<std::string>{read, Hex(write)}));

  EXPECT_EQ(Memory().settings[10], 2);
  // Reading the profile back prints the one-based number again.
  const ToolRun shown = Run({"profile"});
  EXPECT_EQ(shown.out, "3\n");
}

// The assignment goes into a file first; apply then turns it into a matrix write, in which Q's
// entry (usage 0x14) carries the usage of A.
TEST_F(CliKeyboard, ApplySendsTheAssignedKeyInTheKeyMatrix) {
  ASSERT_EQ(
      Run({"assign", PathOf("q-is-a.mvk"), "--profile", "1", "--key", "q", "--send", "A"}).exitCode,
      0);
  const ToolRun run = Run({"apply", PathOf("q-is-a.mvk"), "--trace"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  auto matrix = sim::FactoryDefaultMatrix();
  const std::size_t q = PositionOfUsage(matrix, 0x14);
  ASSERT_LT(q, kMatrixSize);
  matrix[q + 2] = 0x04;  // the usage of A
  std::vector<std::string> bank0;
  // Only bank 0's matrix writes are compared; the trace also holds other requests. The expected
  // packets, with their stale tail bytes, come from KeyMatrixWrite.
  std::ranges::copy_if(TracedRequests(run.err), std::back_inserter(bank0),
                       [](const std::string& hex) { return IsKeyMatrixWriteOfBank(hex, 0); });
  EXPECT_EQ(bank0, KeyMatrixWrite(matrix, 0));
  EXPECT_TRUE(std::equal(matrix.begin(), matrix.end(), Memory().keyMaps.begin()));
}

// Every field set is read back through "lighting show" in the JSON, which also holds the two
// fields left unset.
TEST_F(CliKeyboard, LightingSetWritesEachFieldAndShowReadsThemBack) {
  const ToolRun set =
      Run({"lighting", "set", "--profile", "2", "--effect", "breathing", "--brightness", "3",
           "--speed", "1", "--direction", "left", "--colour", "12AB34", "--report-rate", "2"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const ToolRun shown = Run({"lighting", "show", "--profile", "2", "--json"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.Json().object(), (QJsonObject{{"profile", 2},
                                                {"effect", 5},
                                                {"effect_name", "Breathing"},
                                                {"brightness", 3},
                                                {"speed", 1},
                                                {"direction", "left"},
                                                {"colour", "12AB34"},
                                                {"multi", false},
                                                {"report_rate", 2},
                                                {"effect_option", 0}}));
  const auto memory = Memory();
  // Each profile's lighting takes 42 bytes, so profile 2 starts at 42 and its speed sits two bytes
  // in.
  EXPECT_EQ(memory.lighting[42 + 2], 3);  // speed position 1 is stored as 3
  EXPECT_EQ(memory.lighting[0], sim::FactoryMemory().lighting[0]) << "profile 1 untouched";
}

// Each LED takes three bytes, red, green, blue. Profile 2's colours start at 512, so Q's LED 43 is
// at 512 + 129.
TEST_F(CliKeyboard, PaintingAKeyWritesItsLedAndKeepsItInTheUserMode) {
  const ToolRun run = Run({"keys", "paint", "--profile", "2", "--key", "Q", "--colour", "FF8000"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  constexpr int kLedOfQ = 43;
  const auto memory = Memory();
  EXPECT_EQ(memory.keyColours[512 + kLedOfQ * 3], 0xFF);
  EXPECT_EQ(memory.keyColours[512 + kLedOfQ * 3 + 1], 0x80);
  EXPECT_EQ(memory.keyColours[512 + kLedOfQ * 3 + 2], 0x00);
  const LightingModeStore store({ConfigFolderIn(folders_.Root() / "data"), {}});
  // The mode store counts profiles from 0, so profile 2 is read as 1. The painted key must also be
  // in the profile's present user mode.
  EXPECT_EQ(store.ReadKeyEntry(1, store.ReadPresentMode(1), kLedOfQ),
            (KeyEntry{ColourOf(0xFF, 0x80, 0x00), false}));
}

// "--simulate" without a file, first thing on a fresh account: the simulated
// keyboard's memory must not create the configuration folder unseeded, or
// the user mode files would later hold single keys instead of the template.
TEST_F(CliKeyboard, SimulatedKeyboardLeavesTheConfigurationFolderToBeSeeded) {
  ASSERT_EQ(RunWithoutKeyboard({"status", "--simulate"}).exitCode, 0);
  const ToolRun paint = RunWithoutKeyboard(
      {"keys", "paint", "--profile", "2", "--key", "Q", "--colour", "FF8000", "--simulate"});
  ASSERT_EQ(paint.exitCode, 0) << paint.err;

  const ConfigFolder folder{ConfigFolderIn(folders_.Root() / "data"), {}};
  // The seed template comes from the build folder; an empty read would make the comparison below
  // pass for the wrong reason, hence the ASSERT.
  const std::string seed =
      ReadWholeFile(MORVAKIN_BUILD_DIR "/Skins/UserDengColor_3.userd");
  ASSERT_FALSE(seed.empty());
  // The two profiles that were not painted (store indexes 0 and 2) must hold the template
  // unchanged.
  for (const int profile : {0, 2}) {
    EXPECT_EQ(ReadWholeFile(UserModeFilePath(folder, profile)), seed) << profile;
  }
  // The painted profile holds the template's modes around the painted key.
  EXPECT_NE(ReadWholeFile(UserModeFilePath(folder, 1)).find("[MODENAME]"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.folder / "simulated-keyboard.bin"));
}

// A file holding one macro and three assignments, each of a different kind, is applied; the
// keyboard is then read into a new file, and both dumps must agree on assignments and macros.
TEST_F(CliKeyboard, ReadGivesBackWhatApplyWrote) {
  const QString file = PathOf("edited.mvk");
  ASSERT_EQ(Run({"macro", "add", file, "--name", "Spin", "--events",
                 "press:Left Shift:20 release:Left Shift:0"})
                .exitCode,
            0);
  ASSERT_EQ(Run({"assign", file, "--profile", "1", "--key", "Q", "--function", "2"}).exitCode, 0);
  ASSERT_EQ(
      Run({"assign", file, "--profile", "2", "--key", "Caps Lock", "--send", "left ctrl"}).exitCode,
      0);
  ASSERT_EQ(Run({"assign", file, "--profile", "3", "--key", "Esc", "--media", "mute"}).exitCode, 0);
  ASSERT_EQ(Run({"apply", file}).exitCode, 0);
  const ToolRun read = Run({"read", PathOf("read.mvk")});
  ASSERT_EQ(read.exitCode, 0) << read.err;

  const QJsonObject written = Run({"dump", file, "--json"}).Json().object();
  const QJsonObject back = Run({"dump", PathOf("read.mvk"), "--json"}).Json().object();
  EXPECT_EQ(back["assignments"], written["assignments"]);
  EXPECT_EQ(back["macros"], written["macros"]);
}

TEST_F(CliKeyboard, ResetRestoresKeyMapsAndLightingOnlyWhenConfirmed) {
  ASSERT_EQ(Run({"assign", PathOf("f.mvk"), "--profile", "1", "--key", "Q", "--disable"}).exitCode,
            0);
  ASSERT_EQ(Run({"apply", PathOf("f.mvk")}).exitCode, 0);
  ASSERT_EQ(
      Run({"lighting", "set", "--profile", "3", "--effect", "6", "--report-rate", "3"}).exitCode,
      0);
  const auto changed = Memory();

  // The answer to the prompt is fed on standard input; "n" gives exit code 1 and must leave every
  // byte of memory as it was.
  const ToolRun declined = Run({"reset"}, "n\n");
  EXPECT_EQ(declined.exitCode, 1);
  EXPECT_NE(declined.err.find("Restore the factory settings"), std::string::npos) << declined.err;
  EXPECT_EQ(Memory(), changed);

  ASSERT_EQ(Run({"reset"}, "y\n").exitCode, 0);
  const auto memory = Memory();
  // After "y", all three banks hold the factory matrix, and two lighting bytes of each profile
  // hold the values expected after a reset, including profile 3, which was changed.
  for (int bank = 0; bank < 3; ++bank) {
    SCOPED_TRACE(bank);
    const auto& defaults = sim::FactoryDefaultMatrix();
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), memory.keyMaps.begin() + bank * 512));
    EXPECT_EQ(memory.lighting[bank * 42], 1);
    EXPECT_EQ(memory.lighting[bank * 42 + 15], 0);
  }
}

TEST_F(CliKeyboard, MacrosThatDoNotFitAreNotWritten) {
  {
    sim::SimulatedKeyboard keyboard("keyboard", KeyboardFile());
    keyboard.SetMacroCapacity(1);
  }
  const auto before = Memory();
  std::string events;
  // Forty press/release pairs make 80 events, far more than one unit of macro memory can hold.
  for (int i = 0; i < 40; ++i) events += "press:A:10 release:A:10 ";
  ASSERT_EQ(Run({"macro", "add", PathOf("long.mvk"), "--name", "Long", "--events",
                 QString::fromStdString(events)})
                .exitCode,
            0);
  const ToolRun run = Run({"apply", PathOf("long.mvk")});
  // The file edit succeeds; only apply refuses, with exit code 2, and the memory is left
  // untouched.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("do not fit into the keyboard's macro memory"), std::string::npos)
      << run.err;
  EXPECT_EQ(Memory(), before);
}

}  // namespace
}  // namespace mvk::test
