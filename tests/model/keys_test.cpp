/*
 * Tests the key model: converting key codes to table indexes and back, the key table's records and
 * list positions, naming keys through a language-text lookup, mapping keys to HID usages in both
 * directions, G-key words, and deriving a key code from a keyboard message. Naming tests pass a
 * small in-memory lookup built by Texts into KeyName and KeyNameByListPosition. The whole-table
 * tests at the end walk every index that has a record. They check that usage lookups and
 * virtual-key lookups lead back to one chosen record. The aliases, shared virtual keys and folded
 * codes declared beside those tests are the only exceptions allowed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "model/keys.h"

namespace mvk {
namespace {

// A language file in miniature: missing keys read "#Error" as they do from
// the real lookup.
KeyTextLookup Texts(std::map<std::string, std::u16string> texts) {
  // The map is moved into the lambda, so the returned lookup owns its texts and outlives the
  // argument. The key is copied into a std::string because the map's default comparator cannot
  // search with a string_view.
  return [texts = std::move(texts)](std::string_view key) {
    const auto it = texts.find(std::string(key));
    // A missing key gives "#Error" rather than an empty string. This lets the tests tell a missing
    // text apart from an empty one, such as IDS_KEYBOARD_A below.
    return it != texts.end() ? it->second : std::u16string(u"#Error");
  };
}

// The rows show the mapping. Codes below 0x100 keep their value. Extended codes 0x1xx move to
// index code - 0x100 + 0x80, for example 0x145 gives 0xC5 and 0x17E gives 0xFE. G codes 0x2xx move
// to code - 0x100, so 0x200 gives 0x100.
TEST(KeyIndex, ConvertsBothWays) {
  const struct {
    KeyCode code;
    KeyIndex index;
  } rows[] = {
      {0x000, 0x00},  {0x045, 0x45},  // Pause
      {0x145, 0xC5},                  // Num Lock
      {0x11D, 0x9D},  {0x17E, 0xFE},  {0x200, 0x100},  // G1
      {0x201, 0x101}, {0x211, 0x111},
  };
  // Each row is checked both ways, so every listed pair must round-trip.
  for (const auto& row : rows) {
    EXPECT_EQ(KeyIndexOf(row.code), row.index) << std::hex << row.code;
    EXPECT_EQ(KeyCodeOf(row.index), row.code) << std::hex << row.index;
  }
}

TEST(KeyTable, ListPositionsCoverTheKeyListOnce) {
  std::map<uint16_t, std::vector<KeyIndex>> byPosition;
  // Groups every index by its list position. A map of kKeyListSize distinct keys whose smallest
  // key is 0 and largest is kKeyListSize - 1 can only hold every position exactly once.
  for (KeyIndex index = 0; index < kKeyTableSize; ++index) {
    const uint16_t position = KeyRecordAt(index).listPosition;
    if (position != kNoListPosition) byPosition[position].push_back(index);
  }
  ASSERT_EQ(byPosition.size(), size_t(kKeyListSize));
  EXPECT_EQ(byPosition.begin()->first, 0);
  EXPECT_EQ(byPosition.rbegin()->first, kKeyListSize - 1);
  for (const auto& [position, indexes] : byPosition) {
    // Position 103 is the only one that two indexes share: Right Shift at 0x36 and its E0 copy at
    // 0xB6. Every other position must belong to exactly one index.
    const size_t expected = position == 103 ? 2 : 1;  // Right Shift at 0x36 and 0xB6
    EXPECT_EQ(indexes.size(), expected) << position;
  }
}

// A listed record needs a name key, a usage and a virtual key. F13 at 0x64 has a virtual key
// (0x7C) but no name key, so it stays out of the list. Index 0x100, which G1 maps to, returns an
// empty record rather than failing.
TEST(KeyTable, RecordsOfListedKeysAreComplete) {
  for (KeyIndex index = 0; index < kKeyTableSize; ++index) {
    const KeyRecord& record = KeyRecordAt(index);
    if (record.listPosition == kNoListPosition) continue;
    EXPECT_NE(record.nameKey, nullptr) << index;
    EXPECT_NE(record.usage, 0) << index;
    EXPECT_NE(record.vk, 0) << index;
  }
  EXPECT_EQ(KeyRecordAt(0x64).nameKey, nullptr);  // F13
  EXPECT_EQ(KeyRecordAt(0x64).vk, 0x7C);
  EXPECT_EQ(KeyRecordAt(0x100).nameKey, nullptr);  // past the table: empty
}

// KeyName tries three sources in order. First it uses the record's name text when the text is
// found and not empty. Then it uses the UNKNOWN_KEY format, filled with the code in hex. G codes
// instead get "G" followed by code - 0x200 + 1. This is arithmetic, not a table read, so 0x211
// gives G18 and 0xFFFF gives 0xFE00, which prints as G65024.
TEST(KeyName, UsesLanguageTextElseUnknownFormatElseGName) {
  const auto texts = Texts({{"IDS_KEYBOARD_ESC", u"Esc"},
                            {"IDS_KEYBOARD_A", u""},
                            {"UNKNOWN_KEY", u"Key %03X"}});
  const struct {
    KeyCode code;
    std::u16string name;
  } rows[] = {
      {0x001, u"Esc"},
      {0x01E, u"Key 01E"},  // name text empty
      {0x064, u"Key 064"},  // F13 has no name key
      {0x055, u"Key 055"},  // no record at all
      {0x200, u"G1"},
      {0x208, u"G9"},
      {0x211, u"G18"},
      {0xFFFF, u"G65024"},  // never reads past the table
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KeyName(row.code, texts), row.name) << std::hex << row.code;
  }
}

// KeyName fills in the language file's format itself, with the code 0x64 as its only argument. The
// first %d or %x/%X is filled, and "%%" becomes "%". Conversions such as %s and %n stay literal,
// as does a second conversion, an oversized width and a lone trailing "%". A format with no
// conversion at all is returned as it is.
TEST(KeyName, UnknownFormatIsNeverTrusted) {
  const struct {
    std::u16string format;
    std::u16string name;
  } rows[] = {
      {u"Key %d", u"Key 100"},
      {u"Key 0x%04x", u"Key 0x0064"},
      {u"%s %n %d", u"%s %n 100"},
      {u"%d and %d", u"100 and %d"},
      {u"100%% %X", u"100% 64"},
      {u"%999999d", u"%999999d"},
      {u"trailing %", u"trailing %"},
      {u"#Error", u"#Error"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KeyName(0x064, Texts({{"UNKNOWN_KEY", row.format}})), row.name);
  }
}

// The capacity counts a terminator, so a name keeps at most capacity - 1 characters. With the
// default, 300 x's are cut to kKeyNameCapacity - 1; capacity 4 keeps "xxx" and capacity 0 gives an
// empty name.
TEST(KeyName, CutsToCapacity) {
  const auto texts = Texts({{"IDS_KEYBOARD_ESC", std::u16string(300, u'x')}});
  EXPECT_EQ(KeyName(0x001, texts).size(), kKeyNameCapacity - 1);
  EXPECT_EQ(KeyName(0x001, texts, 4), u"xxx");
  EXPECT_EQ(KeyName(0x001, texts, 0), u"");
}

// Position 103 gives the first of its two indexes, 0x036. Position 110 has no text, and the
// lookup's "#Error" is passed through unchanged. Positions 111 and -1 lie outside the list and
// give code 0 and an empty name.
TEST(KeyList, ByPosition) {
  const auto texts = Texts({{"IDS_KEYBOARD_A", u"A"}, {"IDS_KEYBOARD_RSHIFT", u"Right Shift"}});
  const struct {
    int position;
    KeyCode code;
    std::u16string name;
  } rows[] = {
      {0, 0x01E, u"A"},
      {103, 0x036, u"Right Shift"},  // 0x036, not 0x136
      {110, 0x162, u"#Error"},       // no text: no unknown-key fallback here
      {111, 0, u""},
      {-1, 0, u""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KeyCodeOfListPosition(row.position), row.code) << row.position;
    EXPECT_EQ(KeyNameByListPosition(row.position, texts), row.name) << row.position;
  }
  // The reverse lookup also accepts the E0 copy 0x136. F13 and the G keys have no position.
  EXPECT_EQ(ListPositionOfKey(0x136), 103);
  EXPECT_EQ(ListPositionOfKey(0x064), kNoListPosition);
  EXPECT_EQ(ListPositionOfKey(0x200), kNoListPosition);
}

// Consumer keys report the keyboard kind with the record's own usage byte; 0x130 carries 0xC0, the
// start of the consumer range. Mouse codes give the mouse kind. Code 0 and G codes give
// kUsageNone.
TEST(KeyUsage, OfCode) {
  const struct {
    KeyCode code;
    KeyUsage usage;
  } rows[] = {
      {0x171, {kUsageMouse, 0xF1}},    {0x161, {kUsageMouse, 0xF4}},
      {0x15E, {kUsageSystem, 0x81}},   {0x176, {kUsageNone, 0}},
      {0x01E, {kUsageKeyboard, 0x04}}, {0x130, {kUsageKeyboard, 0xC0}},  // consumer keys too
      {0x000, {kUsageNone, 0}},        {0x200, {kUsageNone, 0}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KeyUsageOf(row.code), row.usage) << std::hex << row.code;
  }
}

// The first matching record wins, so keyboard usage 0x48 gives Pause 0x045 rather than Break.
// Consumer usages go through ConsumerTable at the record usage minus 0xC0. Entry 18, at usage
// 0xD2, holds zero, so consumer usage 0 finds 0x174. A mouse usage is never looked up and gives 0,
// as do an unknown value and keyboard usage 0.
TEST(KeyUsage, CodeOfUsage) {
  const struct {
    uint8_t kind;
    uint16_t value;
    KeyCode code;
  } rows[] = {
      {kUsageKeyboard, 0xE5, 0x036},   {kUsageKeyboard, 0x48, 0x045},  // Pause before Break
      {kUsageConsumer, 0x0CD, 0x122},  {kUsageConsumer, 0x000, 0x174},  // empty entry 18 is 0xD2
      {kUsageConsumer, 0x999, 0x000},  {kUsageSystem, 0x81, 0x15E},
      {kUsageSystem, 0x84, 0x000},     {kUsageMouse, 0xF1, 0x000},
      {kUsageKeyboard, 0x00, 0x000},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KeyCodeOfUsage(row.kind, row.value), row.code)
        << int(row.kind) << " " << std::hex << row.value;
  }
}

// Each multimedia entry must match its record's name key, sit at or above 0xC0 so that the
// subtraction cannot index below the consumer table, carry the consumer usage found there, and
// lead back to its own code by that usage.
TEST(KeyUsage, MultimediaListAgreesWithTables) {
  const auto consumer = ConsumerTable();
  for (const MultimediaEntry& entry : MultimediaList()) {
    const KeyRecord& record = KeyRecordAt(KeyIndexOf(entry.code));
    EXPECT_STREQ(record.nameKey, entry.nameKey);
    ASSERT_GE(record.usage, 0xC0) << entry.nameKey;
    EXPECT_EQ(consumer[record.usage - 0xC0], entry.consumerUsage) << entry.nameKey;
    EXPECT_EQ(KeyCodeOfUsage(kUsageConsumer, entry.consumerUsage), entry.code);
  }
  for (const MouseEntry& entry : MouseList()) {
    EXPECT_STREQ(KeyRecordAt(KeyIndexOf(entry.code)).nameKey, entry.nameKey);
  }
}

// Indexes 0x100 to 0x108 give 0x0301 to 0x0309, and 0x109 to 0x111 give 0x1301 to 0x1309; anything
// outside gives 0. For example, 0x10A would give 0x1302.
TEST(GKeyWord, ByIndex) {
  const struct {
    KeyIndex index;
    uint16_t word;
  } rows[] = {{0x0FF, 0}, {0x100, 0x0301}, {0x108, 0x0309}, {0x109, 0x1301}, {0x111, 0x1309}, {0x112, 0}};
  for (const auto& row : rows) EXPECT_EQ(GKeyWord(row.index), row.word) << std::hex << row.index;
}

TEST(KeyCodeFromMessage, FromScanCodeOrVirtualKey) {
  // Builds message flags with the scan code at bit 16, the extended flag at bit 24 and 1 in the
  // low bits. Zero flags mean no scan code, so only the virtual key is left to go on.
  const auto flags = [](uint32_t scan, bool extended = false) {
    return (scan << 16) | (extended ? 1u << 24 : 0u) | 1u;
  };
  const struct {
    const char* what;
    uint32_t vk;
    uint32_t keyFlags;
    KeyCode code;
  } rows[] = {
      {"A", 0x41, flags(0x1E), 0x01E},
      {"Right Ctrl", 0xA3, flags(0x1D, true), 0x11D},
      {"Alt+Print Screen", 0x2C, flags(0x54), 0x137},
      {"Ctrl+Pause", 0x13, flags(0x46, true), 0x045},
      {"Scroll Lock", 0x91, flags(0x46), 0x046},
      {"E0 Right Shift", 0xA1, flags(0x36, true), 0x036},
      {"Control without scan code", 0x11, 0, 0x01D},
      {"Return without scan code", 0x0D, 0, 0x01C},
      {"Right Shift without scan code", 0xA1, 0, 0x036},
      {"Snapshot without scan code", 0x2C, 0, 0x137},
      {"Left button without scan code", 0x01, 0, 0},
      {"Copy pseudo-key without scan code", 0x97, 0, 0},
      {"Unknown VK", 0x07, 0, 0},
      {"Out-of-range VK", 0x1234, 0, 0},
      {"No VK, Sys Req", 0xFF, flags(0x54), 0x137},
  };
  // When a scan code is present it decides the result. Plain 0x54 gives 0x137 even with virtual
  // key 0xFF. Extended 0x46 gives Pause 0x045, plain 0x46 stays Scroll Lock, and extended 0x36
  // folds to 0x036. Without a scan code, shared virtual keys pick their chosen record. Mouse
  // buttons, pseudo-keys, unknown virtual keys and out-of-range virtual keys give 0.
  for (const auto& row : rows) {
    EXPECT_EQ(KeyCodeFromMessage(row.vk, row.keyFlags), row.code) << row.what;
  }
}

// Naming every key code and every list position asks for texts; each one
// must be in the list that the language file is checked against, and the
// list must hold nothing that naming never asks for.
TEST(KeyLanguageKeys, AreExactlyTheTextsThatNamingAsksFor) {
  // The transparent std::less<> lets the set take string_views; the recording lookup stores every
  // key it is asked for and answers with a dummy name.
  std::set<std::string, std::less<>> asked;
  const KeyTextLookup recording = [&asked](std::string_view key) {
    asked.emplace(key);
    return std::u16string(u"name");
  };
  // Codes below 0x300 cover the plain, extended and G ranges. Positions run from -1 to
  // kKeyListSize, so one out-of-range position on each side is asked too.
  for (uint32_t code = 0; code < 0x300; ++code) KeyName(static_cast<KeyCode>(code), recording);
  for (int position = -1; position <= kKeyListSize; ++position) {
    KeyNameByListPosition(position, recording);
  }
  // The name keys of the multimedia and mouse lists count as asked as well.
  for (const MultimediaEntry& entry : MultimediaList()) asked.emplace(entry.nameKey);
  for (const MouseEntry& entry : MouseList()) asked.emplace(entry.nameKey);

  const auto keys = KeyLanguageKeys();
  // A sorted list with no equal neighbours is strictly increasing. The set comparison then
  // requires it to match the asked keys exactly, with none missing and none extra.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "a key repeats";
  const std::set<std::string, std::less<>> listed(keys.begin(), keys.end());
  EXPECT_EQ(listed, asked);
}

// -------------------------------------------------- whole-table properties
// A wrong record anywhere in the key table breaks one of these.

std::vector<KeyIndex> IndexesWithRecords() {
  std::vector<KeyIndex> indexes;
  for (KeyIndex index = 0; index < kKeyTableSize; ++index) {
    const KeyRecord& record = KeyRecordAt(index);
    // A record counts if any of its usage, virtual key or name key is set, so F13, with only a
    // virtual key, is included.
    if (record.usage != 0 || record.vk != 0 || record.nameKey != nullptr) indexes.push_back(index);
  }
  return indexes;
}

TEST(KeyTable, HoldsItsRecordsEachWithALabel) {
  const auto indexes = IndexesWithRecords();
  // Exactly 157 indexes have records, and each one, named or not, must carry a label.
  EXPECT_EQ(indexes.size(), 157u);
  for (const KeyIndex index : indexes) {
    EXPECT_NE(KeyRecordAt(index).label, nullptr) << std::hex << index;
  }
}

// Keys that share a usage with an earlier one: the E0 copy of Right Shift,
// and Break, which the keyboard sends as Pause.
const std::map<KeyIndex, KeyIndex> kUsageAliases = {{0xB6, 0x36}, {0xC6, 0x45}};

// Indexes arrive in ascending order, so the first index seen with a given raw usage byte owns it.
// An alias must find its listed earlier index as the owner; any other index must be the first.
// Reverse lookup by kind and value must then return the owner's code, so Break resolves to Pause.
TEST(KeyTable, NoTwoKeysShareAUsageAndEachRoundTripsThroughIt) {
  std::map<uint8_t, KeyIndex> firstWithUsage;
  for (const KeyIndex index : IndexesWithRecords()) {
    const KeyUsage usage = KeyUsageOf(KeyCodeOf(index));
    if (usage.kind == kUsageNone) continue;
    // emplace never overwrites, so first->second stays the earliest index with that usage byte.
    const auto [first, isFirst] = firstWithUsage.emplace(KeyRecordAt(index).usage, index);
    const auto alias = kUsageAliases.find(index);
    if (alias != kUsageAliases.end()) {
      EXPECT_EQ(first->second, alias->second) << std::hex << index;
    } else {
      EXPECT_TRUE(isFirst) << std::hex << index << " shares its usage with " << first->second;
    }
    // Mouse buttons and wheel steps go to the keyboard as mouse actions,
    // never looked up by usage.
    if (usage.kind == kUsageMouse) continue;
    EXPECT_EQ(KeyCodeOfUsage(usage.kind, usage.value), KeyCodeOf(first->second))
        << std::hex << index;
  }
}

// Virtual keys that several records carry, and the record each one stands for.
const std::map<uint32_t, KeyIndex> kSharedVirtualKeys = {
    {0x0D, 0x1C},  // Return: Enter, not Num Enter
    {0xA1, 0x36},  // Right Shift: 0x36, not its E0 copy
    {0x2C, 0xB7},  // Snapshot: Print Screen, not Sys Req
    {0x13, 0x45},  // Pause and Break
};

// Codes a keyboard message never gives: the key they share a usage with.
const std::map<KeyCode, KeyCode> kFoldedCodes = {{0x146, 0x045}, {0x136, 0x036}, {0x054, 0x137}};

TEST(KeyTable, EveryTypableKeyRoundTripsThroughItsVirtualKey) {
  // Groups every record by its virtual key.
  std::map<uint32_t, std::vector<KeyIndex>> byVk;
  for (const KeyIndex index : IndexesWithRecords()) {
    if (KeyRecordAt(index).vk != 0) byVk[KeyRecordAt(index).vk].push_back(index);
  }
  for (const auto& [vk, indexes] : byVk) {
    // Mouse buttons and the two listed virtual-key ranges must look up to no key, so index 0,
    // whichever records carry them.
    const bool pointerOrFunction =
        vk == 0x01 || vk == 0x02 || vk == 0x04 || (vk >= 0x88 && vk <= 0x8C) ||
        (vk >= 0x97 && vk <= 0x9F);
    const auto shared = kSharedVirtualKeys.find(vk);
    // An unshared virtual key expects its only record, and the EXPECT below insists there is only
    // one.
    KeyIndex expected = indexes.front();
    if (pointerOrFunction) {
      expected = 0;
    } else if (shared != kSharedVirtualKeys.end()) {
      expected = shared->second;
    } else {
      EXPECT_EQ(indexes.size(), 1u) << "VK " << std::hex << vk << " on several keys";
    }
    EXPECT_EQ(KeyIndexOfVk(vk), expected) << "VK " << std::hex << vk;
    // Index 0 stands for no key and becomes code 0. A code that a message never gives is expected
    // back as its folded partner; for example, code 0x146 would be expected back as 0x045.
    const KeyCode code = expected == 0 ? 0 : KeyCodeOf(expected);
    const auto folded = kFoldedCodes.find(code);
    EXPECT_EQ(KeyCodeFromMessage(vk, 0), folded != kFoldedCodes.end() ? folded->second : code)
        << "VK " << std::hex << vk;
  }
}

}  // namespace
}  // namespace mvk
