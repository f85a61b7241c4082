// Checks the data files shipped beside the program: the language file, the
// skin geometry files, the lighting mode template and the help page.

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "simple_ini.h"

namespace mvk::testing {
namespace {

namespace fs = std::filesystem;

// The build copies resources/ beside the program; test that copy when it is
// there, else the source tree.
fs::path ResourceRoot() {
  // MORVAKIN_BUILD_DIR is the folder of the built program; Lang0409.ini there marks a completed
  // copy.
  const fs::path built(MORVAKIN_BUILD_DIR);
  if (fs::exists(built / "Lang0409.ini")) {
    return built;
  }
  // Otherwise the path is two parent_path steps above MORVAKIN_FIXTURES, plus resources.
  return fs::path(MORVAKIN_FIXTURES).parent_path().parent_path() / "resources";
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps any CR bytes, so the line-end check sees the file as it is stored.
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string rather than throwing.
  return {std::istreambuf_iterator<char>(in), {}};
}

IniDocument LoadIni(const fs::path& relative) {
  const auto path = ResourceRoot() / relative;
  // EXPECT lets the test go on with an empty document; the ASSERTs on missing sections then stop
  // it.
  EXPECT_TRUE(fs::exists(path)) << path;
  return ParseIni(ReadFile(path));
}

// A strict parse of comma-separated integers: "1,2,3" gives {1,2,3}. "1, 2", "1,", "" and a value
// out of int range all give {}, because from_chars rejects blanks, empty text and overflow. A
// leading minus sign is accepted, as in "-5".
std::vector<int> SplitInts(std::string_view text) {
  std::vector<int> numbers;
  while (true) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{}) {
      return {};
    }
    numbers.push_back(n);
    // end points just past the digits read, so only the consumed part is dropped.
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    if (text.empty()) {
      return numbers;
    }
    if (text.front() != ',') {
      return {};
    }
    text.remove_prefix(1);
  }
}

std::optional<int> ParseInt(std::string_view text) {
  const auto numbers = SplitInts(text);
  // "7" gives 7, but "7,8" and "x" give nullopt.
  return numbers.size() == 1 ? std::optional(numbers[0]) : std::nullopt;
}

const char* const kIniFiles[] = {"Lang0409.ini",          "Skins/Main.ini",    "Skins/Composite.ini",
                                 "Skins/Profile.ini",     "Skins/UpdateDlg.ini",
                                 "Skins/UserDengColor_3.userd"};

TEST(ResourceFiles, AreUtf8WithUnixLineEndsAndParse) {
  for (const char* name : kIniFiles) {
    SCOPED_TRACE(name);
    const auto text = ReadFile(ResourceRoot() / name);
    ASSERT_FALSE(text.empty());
    // The three bytes of a UTF-8 byte-order mark.
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF")) << "byte-order mark";
    EXPECT_EQ(text.find('\r'), std::string::npos) << "CR line end";
    EXPECT_TRUE(text.ends_with('\n'));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoded text is not used; decoding is what sets hasError.
    [[maybe_unused]] const QString decoded = utf8(QByteArrayView(text));
    EXPECT_FALSE(utf8.hasError()) << "not UTF-8";
    const auto doc = ParseIni(text);
    // Each parser problem becomes a separate failure, so all of them are reported in one run.
    for (const auto& problem : doc.problems) {
      ADD_FAILURE() << problem;
    }
    EXPECT_FALSE(doc.sections.empty());
  }
}

// ---------------------------------------------------------------- language

// The conversions of one printf format, in order: "%s" gives 's', "%03X" 'X'.
// "%%" counts as a conversion too: no text here prints a percent sign.
std::string Conversions(std::string_view text) {
  std::string found;
  // Trace: in "%-5.2s" the first character after '%' outside the flag, width and length set is
  // 's'. In "%%d" the second '%' is taken as the conversion, so the result is "%". A '%' at the
  // very end gives '?'.
  for (auto pos = text.find('%'); pos != std::string_view::npos; pos = text.find('%', pos + 1)) {
    const auto spec = text.find_first_not_of("-+ #0123456789.hlLqjzt", pos + 1);
    found += spec == std::string_view::npos ? '?' : text[spec];
    if (spec != std::string_view::npos) {
      // Jumping to the conversion character keeps a "%%" from being counted twice.
      pos = spec;
    }
  }
  return found;
}

TEST(LanguageFile, PrintfConversionsAreExactlyTheFormatsArguments) {
  const auto doc = LoadIni("Lang0409.ini");
  struct Format {
    const char* key;
    const char* conversions;  // "int" for any one integer conversion
  };
  const Format formats[] = {{"PROFILE_FORMAT_ERROR", "s"},
                            {"PROFILE_NEW_FAILED", "s"},
                            {"MACRO_ERR_MAX", "d"},
                            {"MACRO_ACTION_ERR_DELAY_MAX", "d"},
                            {"UNKNOWN_KEY", "int"}};
  const auto* text = doc.Section("TEXT");
  ASSERT_NE(text, nullptr);
  for (const auto& f : formats) {
    const auto* entry = text->Find(f.key);
    ASSERT_NE(entry, nullptr) << f.key;
    const auto found = Conversions(entry->Value());
    if (std::string_view(f.conversions) == "int") {
      // Exactly one conversion, and it is one of d, i, u, x, X or o.
      const bool oneInteger = found.size() == 1 && std::string_view("diuxXo").find(found[0]) != std::string_view::npos;
      EXPECT_TRUE(oneInteger) << f.key << ": " << found;
    } else {
      EXPECT_EQ(found, f.conversions) << f.key;
    }
  }
  // Every other entry, in any section, must hold no '%' in its raw value, so no text can be
  // printed as a format by mistake.
  for (const auto& section : doc.sections) {
    for (const auto& entry : section.entries) {
      // Keys are compared without regard to case, the way EqualNoCase matches them.
      const bool isFormat = section.name == "TEXT" && std::ranges::any_of(formats, [&](const Format& f) {
                              return EqualNoCase(f.key, entry.key);
                            });
      if (!isFormat) {
        EXPECT_EQ(entry.rawValue.find('%'), std::string::npos) << section.name << "/" << entry.key;
      }
    }
  }
}

TEST(LanguageFile, TextsFitTheLookupBufferAndKeepTheirBlanks) {
  const auto doc = LoadIni("Lang0409.ini");
  for (const auto& section : doc.sections) {
    for (const auto& entry : section.entries) {
      SCOPED_TRACE(section.name + "/" + entry.key);
      // The lookup reads at most 259 UTF-16 units; blanks around a value are
      // dropped by the reader, so a text must not rely on them.
      EXPECT_LE(QString::fromUtf8(entry.rawValue).size(), 259);
      EXPECT_FALSE(entry.Value().empty());
      EXPECT_EQ(entry.Value(), entry.rawValue);
    }
  }
}

TEST(LanguageFile, NamesEveryLightingEffectAndPanelLabel) {
  const auto doc = LoadIni("Lang0409.ini");
  const auto* modes = doc.Section("MODE");
  const auto* light = doc.Section("LIGHT");
  ASSERT_NE(modes, nullptr);
  ASSERT_NE(light, nullptr);
  ASSERT_NE(doc.Section("TEXT"), nullptr);
  // The effects are keyed by number, 1 to 20; together with the count check below, this rules out
  // gaps and extras.
  for (int code = 1; code <= 20; ++code) {
    EXPECT_NE(modes->Find(std::to_string(code)), nullptr) << "effect " << code;
  }
  EXPECT_EQ(modes->entries.size(), 20u);
  // Each label must have its own entry in LIGHT.
  for (const char* label : {"Deng", "Light", "FX", "Speed", "Color", "JColor", "DC", "Tool", "Usb"}) {
    EXPECT_NE(light->Find(label), nullptr) << label;
  }
}

// What each of the eleven keyboard functions does is the keyboard's to
// decide; the program cannot know it, so the texts name them by number only.
TEST(LanguageFile, NamesTheKeyboardFunctionsByNumberOnly) {
  const auto doc = LoadIni("Lang0409.ini");
  const auto* texts = doc.Section("TEXT");
  ASSERT_NE(texts, nullptr);
  for (int number = 1; number <= 11; ++number) {
    const auto* entry = texts->Find("FUNC_KEY_DESC" + std::to_string(number));
    ASSERT_NE(entry, nullptr) << number;
    // The exact text is required, e.g. "Keyboard function 3" for FUNC_KEY_DESC3.
    EXPECT_EQ(entry->Value(), "Keyboard function " + std::to_string(number));
  }
}

// -------------------------------------------------------------------- skins

struct Rect {
  // Origin x, y with width w and height h, in skin pixels.
  int x, y, w, h;
  // Edges are half-open, so rectangles that only touch do not overlap: {0,0,10,10} and {10,0,5,5}
  // fail the check 10 < 10.
  bool Overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  // The defaulted equality also compares optional<Rect>, which MayShareSpace relies on.
  bool operator==(const Rect&) const = default;
};

std::optional<Rect> ParseRect(std::string_view value) {
  const auto n = SplitInts(value);
  // Anything other than exactly four integers is not a rectangle.
  if (n.size() != 4) {
    return std::nullopt;
  }
  return Rect{n[0], n[1], n[2], n[3]};
}

const char* const kSkinFiles[] = {"Skins/Main.ini", "Skins/Composite.ini", "Skins/Profile.ini",
                                  "Skins/UpdateDlg.ini"};

TEST(SkinFiles, EveryControlLiesInsideItsWindow) {
  for (const char* name : kSkinFiles) {
    SCOPED_TRACE(name);
    const auto doc = LoadIni(name);
    const auto* screen = doc.Section("SCREEN");
    const auto* buttons = doc.Section("BUTTONINFO");
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(buttons, nullptr);
    for (const char* picture : {"Main", "Mask"}) {
      const auto* entry = screen->Find(picture);
      // Both pictures must be named, or the window has no image or mask.
      EXPECT_TRUE(entry != nullptr && !entry->Value().empty()) << picture;
    }
    const auto* widthEntry = screen->Find("Width");
    const auto* heightEntry = screen->Find("Height");
    ASSERT_TRUE(widthEntry != nullptr && heightEntry != nullptr);
    const auto width = ParseInt(widthEntry->Value());
    const auto height = ParseInt(heightEntry->Value());
    // Sizes must parse as single positive integers before any control can be checked against them.
    ASSERT_TRUE(width && height && *width > 0 && *height > 0);
    for (const auto& entry : buttons->entries) {
      const auto r = ParseRect(entry.Value());
      ASSERT_TRUE(r) << entry.key << "=" << entry.Value();
      EXPECT_TRUE(r->w > 0 && r->h > 0) << entry.key;
      // The right edge may equal the width: x 90 and w 10 in a window 100 wide passes.
      EXPECT_TRUE(r->x >= 0 && r->y >= 0 && r->x + r->w <= *width && r->y + r->h <= *height) << entry.key;
      // A control placed at (1, 1) is taken as missing and disabled.
      EXPECT_FALSE(r->x == 1 && r->y == 1) << entry.key;
    }
    // BUTTONINFO2 is optional; its entries need a non-negative origin and a positive size but are
    // not checked against the window.
    if (const auto* origins = doc.Section("BUTTONINFO2")) {
      for (const auto& entry : origins->entries) {
        const auto r = ParseRect(entry.Value());
        EXPECT_TRUE(r && r->x >= 0 && r->y >= 0 && r->w > 0 && r->h > 0) << entry.key;
      }
    }
  }
}

// Controls that are never shown together may share space: the pages of the
// assignment dialog, and the alternative places of the direction controls.
std::string PageOf(std::string_view key) {
  const struct {
    const char* prefix;
    const char* page;
  } pages[] = {{"TISHI_SINGLE_STATIC", "key"},  {"FUNC_KEY_", "key"},
               {"MEDIA_SETTING_TISHI", "media"}, {"FUNC_MEDIA_", "media"},
               {"FUNCTION_KEY_SETTING_TISHI", "function"}, {"FUNC_FUNCTION_", "function"},
               {"MARCO_NAME_SETTING", "macro"},  {"FUNC_MACRO_", "macro"}};
  // The first matching prefix wins; a key that matches none is on no page.
  for (const auto& p : pages) {
    if (key.starts_with(p.prefix)) {
      return p.page;
    }
  }
  return {};
}

std::string PlaceFamily(std::string_view key) {
  // A key with this prefix loses a final 2 or 3, so two keys that differ only in that digit fall
  // in one family.
  if (key.starts_with("CONTROL_BLFX") && (key.ends_with('2') || key.ends_with('3'))) {
    key.remove_suffix(1);
  }
  return std::string(key);
}

// Controls on two different named pages may overlap. Otherwise only keys of one family at exactly
// the same rectangle may. A key on no page is checked against all others.
bool MayShareSpace(const IniEntry& a, const IniEntry& b) {
  const auto pageA = PageOf(a.key);
  const auto pageB = PageOf(b.key);
  if (!pageA.empty() && !pageB.empty() && pageA != pageB) {
    return true;
  }
  return PlaceFamily(a.key) == PlaceFamily(b.key) && ParseRect(a.Value()) == ParseRect(b.Value());
}

TEST(SkinFiles, ControlsShownTogetherDoNotOverlap) {
  for (const char* name : kSkinFiles) {
    SCOPED_TRACE(name);
    const auto doc = LoadIni(name);
    const auto* buttons = doc.Section("BUTTONINFO");
    ASSERT_NE(buttons, nullptr);
    const auto& e = buttons->entries;
    // j starts after i, so each unordered pair is tested once.
    for (size_t i = 0; i < e.size(); ++i) {
      for (size_t j = i + 1; j < e.size(); ++j) {
        const auto a = ParseRect(e[i].Value());
        const auto b = ParseRect(e[j].Value());
        // Entries that do not parse are skipped here; the test above already reports them.
        if (a && b && a->Overlaps(*b) && !MayShareSpace(e[i], e[j])) {
          ADD_FAILURE() << e[i].key << " overlaps " << e[j].key;
        }
      }
    }
  }
}

TEST(SkinFiles, MainWindowPlacesEveryKeyOfAFullSizeKeyboard) {
  // The key buttons' codes, keyed "KEY_%03X" by key index: the letters and
  // digits, the punctuation, the function row, the modifiers, the navigation
  // block and the keypad, plus the extra key beside left Shift.
  const int codes[] = {
      0x001, 0x002, 0x003, 0x004, 0x005, 0x006, 0x007, 0x008, 0x009, 0x00A, 0x00B, 0x00C, 0x00D, 0x00E, 0x00F,
      0x010, 0x011, 0x012, 0x013, 0x014, 0x015, 0x016, 0x017, 0x018, 0x019, 0x01A, 0x01B, 0x01C, 0x01D, 0x01E,
      0x01F, 0x020, 0x021, 0x022, 0x023, 0x024, 0x025, 0x026, 0x027, 0x028, 0x029, 0x02A, 0x02B, 0x02C, 0x02D,
      0x02E, 0x02F, 0x030, 0x031, 0x032, 0x033, 0x034, 0x035, 0x036, 0x037, 0x038, 0x039, 0x03A, 0x03B, 0x03C,
      0x03D, 0x03E, 0x03F, 0x040, 0x041, 0x042, 0x043, 0x044, 0x045, 0x046, 0x047, 0x048, 0x049, 0x04A, 0x04B,
      0x04C, 0x04D, 0x04E, 0x04F, 0x050, 0x051, 0x052, 0x053, 0x056, 0x057, 0x058, 0x11C, 0x11D, 0x135, 0x137,
      0x138, 0x145, 0x147, 0x148, 0x149, 0x14B, 0x14D, 0x14F, 0x150, 0x151, 0x152, 0x153, 0x15B, 0x15C, 0x15D};
  const auto doc = LoadIni("Skins/Main.ini");
  const auto* buttons = doc.Section("BUTTONINFO");
  ASSERT_NE(buttons, nullptr);
  std::set<std::string> expected;
  for (int code : codes) {
    // Codes below 0x100 are kept and the others lowered by 0x80: 0x11C gives 0x09C. The largest
    // low code, 0x058, is below the smallest lowered one, so no two codes map to the same key.
    const int index = code < 0x100 ? code : code - 0x80;
    char key[16];
    // Three uppercase hex digits: 0x01A gives "KEY_01A".
    std::snprintf(key, sizeof key, "KEY_%03X", index);
    expected.insert(key);
  }
  // Confirms that all 105 codes gave distinct keys.
  ASSERT_EQ(expected.size(), 105u);
  // The Fn key and the nine G keys bring the set to 115 names.
  expected.insert("KEY_FN");
  for (int g = 1; g <= 9; ++g) {
    expected.insert("FUNC_G" + std::to_string(g));
  }
  for (const auto& key : expected) {
    EXPECT_NE(buttons->Find(key), nullptr) << key;
  }
  // No other key button: in particular the hidden key beside right Shift
  // stays off the skin.
  for (const auto& entry : buttons->entries) {
    // Every KEY_ or FUNC_G button must be in the set.
    if (entry.key.starts_with("KEY_") || entry.key.starts_with("FUNC_G")) {
      EXPECT_TRUE(expected.contains(entry.key)) << entry.key;
    }
  }
}

// ------------------------------------------------------ lighting templates

bool IsColour(std::string_view value, size_t parts) {
  // "255,0,128" with three parts passes; "256,0,0" and "1,2" fail.
  const auto n = SplitInts(value);
  return n.size() == parts && std::ranges::all_of(n, [](int c) { return c >= 0 && c <= 255; });
}

TEST(LightingModeTemplate, HoldsTenWellFormedUserModes) {
  const auto doc = LoadIni("Skins/UserDengColor_3.userd");
  const auto* present = doc.Section("PRESENTMODE");
  const auto* names = doc.Section("MODENAME");
  ASSERT_TRUE(present != nullptr && names != nullptr);
  const auto* mode = present->Find("mode");
  ASSERT_NE(mode, nullptr);
  const auto current = ParseInt(mode->Value());
  // The saved current mode must be one of the ten, 0 to 9.
  EXPECT_TRUE(current && *current >= 0 && *current <= 9);
  for (int m = 0; m <= 9; ++m) {
    SCOPED_TRACE("mode " + std::to_string(m));
    EXPECT_NE(names->Find(std::to_string(m)), nullptr);
    const auto* section = doc.Section("Mode" + std::to_string(m));
    ASSERT_NE(section, nullptr);
    const auto* tool = section->Find("tool");
    ASSERT_NE(tool, nullptr);
    // The tool entry holds only 0 or 1.
    EXPECT_TRUE(tool->Value() == "0" || tool->Value() == "1");
    for (const auto& entry : section->entries) {
      // Both colour keys are matched without regard to case and hold three values from 0 to 255.
      if (EqualNoCase(entry.key, "jcolor") || EqualNoCase(entry.key, "color")) {
        EXPECT_TRUE(IsColour(entry.Value(), 3)) << entry.key;
      } else if (!EqualNoCase(entry.key, "tool")) {
        // Keys only: the G keys' shared LED 125 is not kept per user mode.
        const auto led = ParseInt(entry.key);
        // Any other key must be an LED number from 0 to 124.
        EXPECT_TRUE(led && *led >= 0 && *led < 125) << "LED " << entry.key;
        const auto n = SplitInts(entry.Value());
        // The last of the four values is 0 or 1. IsColour is checked first, so n[3] is never read
        // when n has fewer than four numbers.
        EXPECT_TRUE(IsColour(entry.Value(), 4) && (n[3] == 0 || n[3] == 1)) << "LED " << entry.key;
      }
    }
  }
}

// --------------------------------------------------------------------- help

TEST(HelpPage, IsOneSelfContainedPage) {
  const auto path = ResourceRoot() / "Help" / "index.html";
  ASSERT_TRUE(fs::exists(path));
  const auto page = ReadFile(path);
  EXPECT_NE(page.find("<html"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  // Each of these would load a script, style, image or other file from outside the page.
  for (const char* external : {"<script", "<link", "<img", "src=", "url(", "@import"}) {
    EXPECT_EQ(page.find(external), std::string::npos) << external;
  }
}

}  // namespace
}  // namespace mvk::testing
