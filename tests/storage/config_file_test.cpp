/*
 * Tests for writing, checking, saving and loading the configuration file: its exact default bytes,
 * header validation, the host-string area, macro records and failure handling. Most tests build a
 * file with CreateDefaultConfig or SaveConfigFile, change bytes on disk with the helpers below,
 * and then check what ValidateConfigFile, LoadConfigFile or DecodeConfigFile return. The fixture
 * gives each test a temporary folder, scripted prompts that record messages, and a ConfigState
 * built on two recursive mutexes. Header edits recompute the checksum so that only the field under
 * test decides the result.
 */
#include "storage/config_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <array>
#include <memory>
#include <mutex>

#include "model/little_endian.h"
#include "storage/file_bytes.h"
#include "support/open_mode_watch.h"
#include "support/scripted_file_prompts.h"

namespace mvk {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Key slots start 64 bytes in, after the two 32-byte headers compared in
// DefaultFileHasItsExactBytes.
constexpr std::size_t kSlotBytesOffset = 64;

// Byte offset of a key slot, with profiles laid out one block after another; for example,
// SlotOffset(1, 0x100) is 64 + kProfileBlockSize + 0x100 * key_slot::kSize.
std::size_t SlotOffset(int profile, int keyIndex) {
  return kSlotBytesOffset + profile * kProfileBlockSize + keyIndex * key_slot::kSize;
}

// Recomputes the header checksum over the first file_header::kSize bytes and stores it at
// kChecksum, so that an edited header field fails or passes on its own merits and not on a stale
// checksum.
void FixChecksum(std::vector<uint8_t>& bytes) {
  bytes[file_header::kChecksum] = HeaderChecksum(std::span(bytes).first<file_header::kSize>());
}

// Builds a record whose cycles, reserved field, event times (10 * e), key codes (0x1E upward) and
// alternating flags are all nonzero or varied, so a round trip that drops any of them fails the
// equality check.
MacroRecord MakeMacro(uint16_t id, std::u16string_view name, int events) {
  MacroRecord macro;
  macro.id = id;
  macro.cycles = 3;
  macro.reserved504 = 7;
  macro.SetName(name);
  macro.eventCount = static_cast<uint16_t>(events);
  for (int e = 0; e < events; ++e) {
    macro.events[e] = {static_cast<uint32_t>(10 * e), static_cast<KeyCode>(0x1E + e),
                       static_cast<uint16_t>(e % 2)};
  }
  return macro;
}

// Members are constructed in declaration order, so both mutexes exist before config_ takes
// references to them; they are destroyed in reverse order, so config_ goes first.
class ConfigFileTest : public ::testing::Test {
 protected:
  std::filesystem::path File(const char* name) const {
    return std::filesystem::path(dir_.path().toStdString()) / name;
  }

  QTemporaryDir dir_;
  test::ScriptedFilePrompts prompts_;
  std::recursive_mutex configLock_;
  std::recursive_mutex macroLock_;
  std::unique_ptr<ConfigState> config_ = std::make_unique<ConfigState>(configLock_, macroLock_);
};

TEST_F(ConfigFileTest, DefaultFileHasItsExactBytes) {
  const auto path = File("default.mvk");
  ASSERT_TRUE(CreateDefaultConfig(path));
  const auto bytes = ReadFileBytes(path);
  // With no macros and no strings, the file holds only the fixed image.
  ASSERT_EQ(bytes.size(), 32832u);

  std::vector<uint8_t> header = {0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00, 0x40, 0x80,
                                 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // The header is 31 bytes padded with zeros, followed by the checksum byte at offset 31.
  header.resize(31, 0x00);
  header.push_back(0x76);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32), header);

  const std::vector<uint8_t> keyHeader = {
      0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
      0x0F, 0x32, 0x5B, 0x50, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 64), keyHeader);

  // G words in the G key slots of profile 0 only.
  EXPECT_EQ(le::Get16(bytes, SlotOffset(0, 0x100) + key_slot::kExtra), 0x0301);
  EXPECT_EQ(le::Get16(bytes, SlotOffset(0, 0x111) + key_slot::kExtra), 0x1309);
  EXPECT_EQ(le::Get16(bytes, SlotOffset(1, 0x100) + key_slot::kExtra), 0);
  // A freshly created default file must also pass validation without raising any message.
  ASSERT_EQ(ValidateConfigFile(path, prompts_), kConfigFileValid);
  EXPECT_TRUE(prompts_.messages.empty());
}

struct HeaderCase {
  const char* name;
  std::size_t offset;
  uint8_t value;
  // When set, the checksum is recomputed after the edit, so the result depends only on whether the
  // field itself is accepted.
  bool fixChecksum;
  int expected;
  friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class HeaderValidationTest : public ConfigFileTest,
                             public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderValidationTest, ChecksHeaderAgainstItself) {
  const HeaderCase& c = GetParam();
  const auto path = File("case.mvk");
  ASSERT_TRUE(CreateDefaultConfig(path));
  auto bytes = ReadFileBytes(path);
  bytes[c.offset] = c.value;
  if (c.fixChecksum) {
    FixChecksum(bytes);
  }
  WriteFileBytes(path, bytes);

  EXPECT_EQ(ValidateConfigFile(path, prompts_), c.expected);
  // A refused header raises exactly one format message, with the file path as its argument.
  if (c.expected == kConfigFileValid) {
    EXPECT_TRUE(prompts_.messages.empty());
  } else {
    ASSERT_EQ(prompts_.messages, std::vector<std::string>{"PROFILE_FORMAT_ERROR"});
    EXPECT_EQ(prompts_.arguments[0], path.u16string());
  }
}

// The Reserved pair shows that the reserved byte is free to change but is covered by the checksum;
// the two Flag cases show that offset 30 accepts the value 1 but refuses 2.
INSTANTIATE_TEST_SUITE_P(
    Fields, HeaderValidationTest,
    ::testing::Values(HeaderCase{"Magic", 0, 0x47, true, kConfigFileInvalid},
                      HeaderCase{"HeaderSize", 2, 0x21, true, kConfigFileInvalid},
                      HeaderCase{"ProfileCount", 4, 4, true, kConfigFileInvalid},
                      HeaderCase{"Version", 6, 2, true, kConfigFileInvalid},
                      HeaderCase{"TotalSize", 8, 0x41, true, kConfigFileInvalid},
                      HeaderCase{"SlotCount", 13, 0x09, true, kConfigFileInvalid},
                      HeaderCase{"MacroCountAgainstTotal", 14, 1, true, kConfigFileInvalid},
                      HeaderCase{"StringBytesAgainstTotal", 16, 2, true, kConfigFileInvalid},
                      HeaderCase{"FlagOne", 30, 1, true, kConfigFileValid},
                      HeaderCase{"FlagTwo", 30, 2, true, kConfigFileInvalid},
                      HeaderCase{"ReservedWithChecksum", 20, 5, true, kConfigFileValid},
                      HeaderCase{"ReservedWithoutChecksum", 20, 5, false, kConfigFileInvalid},
                      HeaderCase{"Checksum", 31, 0x77, false, kConfigFileInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

// Flipping the low bit of each of the first 30 header bytes without fixing the checksum must be
// refused, and each refusal adds one message, 30 in total.
TEST_F(ConfigFileTest, AnyHeaderByteChangedWithoutItsChecksumIsRefused) {
  const auto path = File("default.mvk");
  ASSERT_TRUE(CreateDefaultConfig(path));
  const auto good = ReadFileBytes(path);
  for (std::size_t offset = 0; offset < 30; ++offset) {
    auto bytes = good;
    bytes[offset] ^= 0x01;
    WriteFileBytes(path, bytes);
    EXPECT_EQ(ValidateConfigFile(path, prompts_), kConfigFileInvalid) << "byte " << offset;
  }
  EXPECT_EQ(prompts_.messages.size(), 30u);
}

TEST_F(ConfigFileTest, HeaderAnnouncingTooManyMacrosIsRefused) {
  const auto path = File("many.mvk");
  ASSERT_TRUE(CreateDefaultConfig(path));
  auto bytes = ReadFileBytes(path);
  le::Put16(bytes, file_header::kMacroCount, 101);
  // The total size is made to agree with 101 records, so the refusal comes from the macro count
  // itself and not from a size mismatch.
  le::Put32(bytes, file_header::kTotalSize, 32832 + 101 * 32512);
  FixChecksum(bytes);
  WriteFileBytes(path, bytes);
  EXPECT_EQ(ValidateConfigFile(path, prompts_), kConfigFileInvalid);
  EXPECT_EQ(prompts_.messages, std::vector<std::string>{"PROFILE_FORMAT_ERROR"});
}

TEST_F(ConfigFileTest, MissingOrShortFileIsRefusedWithoutFormatMessage) {
  const auto path = File("short.mvk");
  // The file does not exist yet; a missing file, a file one byte short and a folder are all
  // refused without any format message.
  EXPECT_EQ(ValidateConfigFile(path, prompts_), kConfigFileInvalid);
  ASSERT_TRUE(CreateDefaultConfig(path));
  auto bytes = ReadFileBytes(path);
  bytes.pop_back();
  WriteFileBytes(path, bytes);
  EXPECT_EQ(ValidateConfigFile(path, prompts_), kConfigFileInvalid);
  // An empty name yields the temporary folder's own path.
  EXPECT_EQ(ValidateConfigFile(File(""), prompts_), kConfigFileInvalid) << "a folder";
  EXPECT_TRUE(prompts_.messages.empty());
  ConfigStore store;
  EXPECT_FALSE(LoadConfigFile(path, store));
}

TEST_F(ConfigFileTest, SaveAndLoadKeepMacrosAndHostStrings) {
  ConfigStore& working = config_->working;
  working.macros = {MakeMacro(4, u"First", 3), MakeMacro(9, u"Second", 4000)};
  working.image.profiles[0][0x1E] = {kAssignLaunch, 0, 0, 1, 0};
  working.image.profiles[2][0x30] = {kAssignText, 0, 0, 0, 0};
  working.image.profiles[1][0x10] = {kAssignMacro, 5, 9, 0, 0};
  working.hostStrings.Set(HostStringTable::EntryOf(0, 0x1E), u"/usr/bin/true");
  working.hostStrings.Set(HostStringTable::EntryOf(2, 0x30), u"Grüße");
  const auto path = File("round.mvk");
  ASSERT_TRUE(SaveConfigFile(*config_, path));

  // "/usr/bin/true" is 13 UTF-16 units and "Grüße" is 5; each gets a terminator at two bytes per
  // unit, giving 28 + 12 = 40 bytes.
  const uint32_t strings = (13 + 1) * 2 + (5 + 1) * 2;
  // Each of the two macros adds 32512 bytes after the image, and the string area comes last.
  EXPECT_EQ(ReadFileBytes(path).size(), 32832u + 2 * 32512 + strings);
  ASSERT_EQ(ValidateConfigFile(path, prompts_), kConfigFileValid);
  auto loaded = std::make_unique<ConfigStore>();
  ASSERT_TRUE(LoadConfigFile(path, *loaded));
  EXPECT_EQ(loaded->image, working.image);
  EXPECT_EQ(loaded->image.header.macroCount, 2);
  EXPECT_EQ(loaded->image.header.stringBytes, strings);
  // The first text fills bytes 0 to 27 of the area, so the second one starts at offset 28.
  EXPECT_EQ(loaded->image.profiles[2][0x30].value, 28u) << "second text after the first";
  EXPECT_EQ(loaded->macros, working.macros);
  EXPECT_EQ(loaded->hostStrings.Text(HostStringTable::EntryOf(0, 0x1E)), u"/usr/bin/true");
  EXPECT_EQ(loaded->hostStrings.Text(HostStringTable::EntryOf(2, 0x30)), u"Grüße");
  EXPECT_EQ(loaded->hostStrings.Total(), strings);
}

TEST_F(ConfigFileTest, StringAreaHoldsOnlyTextsOfLaunchAndTextSlots) {
  ConfigStore& working = config_->working;
  working.image.profiles[0][5] = {kAssignText, 0, 0x1234, 0, 0};
  working.image.profiles[0][6] = {kAssignKey, 0, 0x1234, 0, 0};
  // Slot 5 is a text slot, so its entry is stored; slot 6 is a plain key, so its entry is not.
  working.hostStrings.Set(5, u"ABCDEFGHI");       // 20 bytes
  working.hostStrings.Set(6, u"abcdefghijklmn");  // 30 bytes
  const auto path = File("strings.mvk");
  ASSERT_TRUE(SaveConfigFile(*config_, path));

  const auto bytes = ReadFileBytes(path);
  // The area length is 50, the sum of both entries, yet only the first 20 bytes carry text; the
  // key slot's 30 bytes stay zero.
  ASSERT_EQ(bytes.size(), 32832u + 50);
  EXPECT_EQ(le::Get32(bytes, file_header::kStringBytes), 50u);
  std::vector<uint8_t> area(50, 0);
  for (int i = 0; i < 9; ++i) {
    area[2 * i] = static_cast<uint8_t>('A' + i);
  }
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32832, bytes.end()), area);
  // The text slot's value is rewritten as its offset into the area, while the key slot keeps its
  // own value 0x1234.
  EXPECT_EQ(le::Get32(bytes, SlotOffset(0, 5) + key_slot::kValue), 0u);
  EXPECT_EQ(le::Get32(bytes, SlotOffset(0, 6) + key_slot::kValue), 0x1234u);
}

// A file with one text slot pointing into a string area of its own making.
std::vector<uint8_t> FileWithStringArea(uint32_t offset, std::vector<uint8_t> area) {
  ConfigStore store;
  store.image.profiles[1][7] = {kAssignLaunch, 0, 0, 0, 0};
  // The encoded image is copied so its header and slot can be patched before the area is appended.
  auto bytes = *EncodeConfigFile(store);
  le::Put32(bytes, SlotOffset(1, 7) + key_slot::kValue, offset);
  le::Put32(bytes, file_header::kStringBytes, static_cast<uint32_t>(area.size()));
  // The total is taken before the insert below, so it counts the image plus the area exactly once.
  le::Put32(bytes, file_header::kTotalSize, static_cast<uint32_t>(bytes.size() + area.size()));
  // The checksum covers only the header, so it can be fixed before the area is appended.
  FixChecksum(bytes);
  bytes.insert(bytes.end(), area.begin(), area.end());
  return bytes;
}

struct StringAreaCase {
  const char* name;
  uint32_t offset;
  std::vector<uint8_t> area;
  std::u16string text;
  friend void PrintTo(const StringAreaCase& c, std::ostream* os) { *os << c.name; }
};

class StringAreaTest : public ConfigFileTest,
                       public ::testing::WithParamInterface<StringAreaCase> {};

// Traces: "Terminated" reads from byte 2 up to the zero unit, giving "ab"; offset 3 rounds down to
// 2; a 5-byte area without a terminator yields "ab" and drops the half unit 'c'; offsets at or
// past the end of the area yield an empty text.
TEST_P(StringAreaTest, TextsStayInsideTheArea) {
  const StringAreaCase& c = GetParam();
  ConfigStore store;
  ASSERT_TRUE(DecodeConfigFile(FileWithStringArea(c.offset, c.area), store));
  const std::size_t entry = HostStringTable::EntryOf(1, 7);
  EXPECT_EQ(store.hostStrings.Text(entry), c.text);
  // The entry size counts a terminator even when the file had none; "ab" gives 6 bytes.
  EXPECT_EQ(store.hostStrings.Size(entry), (c.text.size() + 1) * 2);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, StringAreaTest,
    ::testing::Values(
        StringAreaCase{"Terminated", 2, {'x', 0, 'a', 0, 'b', 0, 0, 0}, u"ab"},
        StringAreaCase{"OddOffsetRoundsDown", 3, {'x', 0, 'a', 0, 'b', 0, 0, 0}, u"ab"},
        StringAreaCase{"NoTerminatorEndsWithArea", 0, {'a', 0, 'b', 0, 'c'}, u"ab"},
        StringAreaCase{"OffsetPastArea", 8, {'a', 0, 0, 0}, u""},
        StringAreaCase{"HugeOffset", 0xFFFFFFFF, {'a', 0, 0, 0}, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// A text of `units` letters and its terminator.
std::vector<uint8_t> AreaWithText(std::size_t units) {
  // Each unit is two bytes, little-endian, so only the low byte of each letter is set; the final
  // unit stays zero as the terminator.
  std::vector<uint8_t> area((units + 1) * 2, 0);
  for (std::size_t i = 0; i < units; ++i) {
    area[2 * i] = 'a';
  }
  return area;
}

TEST_F(ConfigFileTest, TextLongerThanAnEntryHoldsIsRefused) {
  ConfigStore store;
  // kMaxTextUnits - 1 letters plus the terminator exactly fill an entry and are accepted.
  ASSERT_TRUE(DecodeConfigFile(
      FileWithStringArea(0, AreaWithText(HostStringTable::kMaxTextUnits - 1)), store));
  EXPECT_EQ(store.hostStrings.Size(HostStringTable::EntryOf(1, 7)),
            HostStringTable::kMaxTextUnits * 2);

  store.macros = {MakeMacro(3, u"Kept", 1)};
  // One more letter overflows the entry; the decode fails and leaves the store's existing macros
  // in place.
  EXPECT_FALSE(DecodeConfigFile(
      FileWithStringArea(0, AreaWithText(HostStringTable::kMaxTextUnits)), store));
  EXPECT_EQ(store.macros.size(), 1u);
}

// The default file with a header that declares `stringBytes` of host strings,
// made as long as it declares without writing the area (a sparse file).
void WriteFileDeclaringStringArea(const std::filesystem::path& path, uint32_t stringBytes) {
  auto bytes = EncodeConfigImage(DefaultConfigImage());
  le::Put32(bytes, file_header::kStringBytes, stringBytes);
  le::Put32(bytes, file_header::kTotalSize, kConfigImageSize + stringBytes);
  FixChecksum(bytes);
  WriteFileBytes(path, bytes);
  // Extends the file to its declared length without writing the area; the sum is computed in 64
  // bits so that it cannot wrap.
  std::filesystem::resize_file(path, kConfigImageSize + uint64_t{stringBytes});
}

// A string area larger than all host strings can hold is refused before
// anything of its size is allocated: validation, load and decode alike.
TEST_F(ConfigFileTest, StringAreaLargerThanTheHostStringsHoldIsRefused) {
  const struct {
    const char* name;
    uint32_t stringBytes;
    bool accepted;
  } rows[] = {
      {"as large as all entries hold", HostStringTable::kMaxTotalBytes, true},
      {"one byte more", HostStringTable::kMaxTotalBytes + 1, false},
      {"almost 4 GB", 0xFFFFFFFFu - kConfigImageSize, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    prompts_.messages.clear();
    const auto path = File("area.mvk");
    WriteFileDeclaringStringArea(path, row.stringBytes);
    EXPECT_EQ(ValidateConfigFile(path, prompts_),
              row.accepted ? kConfigFileValid : kConfigFileInvalid);
    EXPECT_EQ(prompts_.messages.empty(), row.accepted);

    ConfigStore store;
    store.macros = {MakeMacro(3, u"Kept", 1)};
    // An accepted load replaces the macros with the default file's, which has none; a refused load
    // keeps "Kept".
    EXPECT_EQ(LoadConfigFile(path, store), row.accepted);
    EXPECT_EQ(store.macros.empty(), row.accepted);
    std::filesystem::remove(path);
  }
  const auto path = File("decoded.mvk");
  // The decode path is checked on its own with bytes read from disk, two bytes over the limit.
  WriteFileDeclaringStringArea(path, HostStringTable::kMaxTotalBytes + 2);
  ConfigStore store;
  EXPECT_FALSE(DecodeConfigFile(ReadFileBytes(path), store));
}

TEST_F(ConfigFileTest, FileShorterThanDeclaredIsRefusedAndStoreKept) {
  config_->working.macros = {MakeMacro(1, u"M", 2)};
  const auto path = File("cut.mvk");
  ASSERT_TRUE(SaveConfigFile(*config_, path));
  auto bytes = ReadFileBytes(path);
  bytes.resize(bytes.size() - 100);
  WriteFileBytes(path, bytes);
  // Validation checks the header alone, which is still consistent; only loading compares it
  // against the real length.
  ASSERT_EQ(ValidateConfigFile(path, prompts_), kConfigFileValid) << "the header alone is sound";

  ConfigStore store;
  store.macros = {MakeMacro(3, u"Kept", 1)};
  const ConfigStore before = store;
  EXPECT_FALSE(LoadConfigFile(path, store));
  EXPECT_EQ(store.macros, before.macros);
  EXPECT_EQ(store.image, before.image);
}

TEST_F(ConfigFileTest, RecordWithTooManyEventsIsRefused) {
  config_->working.macros = {MakeMacro(1, u"M", 2)};
  const auto path = File("events.mvk");
  ASSERT_TRUE(SaveConfigFile(*config_, path));
  auto bytes = ReadFileBytes(path);
  // The first macro record starts directly after the image; 4000 events are accepted elsewhere in
  // these tests, so 4001 is the first count past that.
  le::Put16(bytes, kConfigImageSize + macro_record::kEventCount, 4001);
  ConfigStore store;
  EXPECT_FALSE(DecodeConfigFile(bytes, store));
  EXPECT_TRUE(store.macros.empty());
}

TEST_F(ConfigFileTest, ReadOnlyFileValidatesAndLoads) {
  const auto path = File("readonly.mvk");
  config_->working.macros = {MakeMacro(2, u"RO", 1)};
  ASSERT_TRUE(SaveConfigFile(*config_, path));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  // Root could open the file for writing anyway: the opens themselves are checked.
  test::OpenModeWatch watch(path);
  ASSERT_TRUE(watch.IsWatching());
  EXPECT_EQ(ValidateConfigFile(path, prompts_), kConfigFileValid);
  ConfigStore store;
  ASSERT_TRUE(LoadConfigFile(path, store));
  EXPECT_EQ(store.macros.size(), 1u);
  const auto opens = watch.Take();
  EXPECT_EQ(opens.withWriteAccess, 0);
  EXPECT_GE(opens.readOnly, 1);
}

// Lets writes past `limit` bytes fail with EFBIG instead of a signal.
class FileSizeLimit {
 public:
  // Saves the current limit and ignores SIGXFSZ, so a write past the limit fails with an error
  // rather than ending the process; the destructor restores both.
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_{};
};

TEST_F(ConfigFileTest, SaveFailingPartWayLeavesOldFileIntact) {
  const auto path = File("old.mvk");
  ASSERT_TRUE(CreateDefaultConfig(path));
  const auto old = ReadFileBytes(path);
  config_->working.macros = {MakeMacro(1, u"Big", 4000)};
  {
    // The default file of 32832 bytes fits under the limit, but a save with one macro needs 32832
    // + 32512 bytes, so the write fails partway.
    FileSizeLimit limit(40000);
    EXPECT_FALSE(SaveConfigFile(*config_, path));
  }
  EXPECT_EQ(ReadFileBytes(path), old);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    ++files;
  }
  // A failed save must leave no temporary or partial file in the folder.
  EXPECT_EQ(files, 1u) << "nothing left beside the file";
  // A save into a folder that does not exist must fail.
  EXPECT_FALSE(SaveConfigFile(*config_, File("missing/folder.mvk")));
}

TEST_F(ConfigFileTest, WorkingFileIsSavedOnlyOnceItExists) {
  const ConfigFolder folder{File("config"), File("no-template")};
  // Saving the working file fails while the file does not exist yet, and the failure does not
  // create it.
  EXPECT_FALSE(SaveWorkingFile(*config_, folder));
  EXPECT_FALSE(std::filesystem::exists(WorkingFilePath(folder)));
  ASSERT_TRUE(CreateDefaultConfig(WorkingFilePath(folder)));
  config_->working.macros = {MakeMacro(1, u"W", 1)};
  ASSERT_TRUE(SaveWorkingFile(*config_, folder));
  // Once the file exists, a save with one macro writes the image plus one 32512-byte record.
  EXPECT_EQ(ReadFileBytes(WorkingFilePath(folder)).size(), 32832u + 32512);
}

}  // namespace
}  // namespace mvk
