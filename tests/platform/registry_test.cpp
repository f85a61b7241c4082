/*
 * Tests RegistryStore, a file-backed store of typed number and text values, each under a key path
 * and a name. The file holds a header line and then one tab-separated line per value (key path,
 * name, type, value), with an empty first field for the root path. Every write replaces the file
 * whole. Lines that cannot be read are written back unchanged. A file with a header that is not
 * this format's has its bytes kept in a numbered .bad copy. Key paths and names match without
 * regard to case, and a path that exists but cannot be read is never overwritten.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace mvk {
namespace {

class RegistryStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path Folder() const { return dir_.path().toStdString(); }
  // The file sits one folder below the temporary folder, so a first write must also create that
  // folder.
  std::filesystem::path File() const { return Folder() / "config" / "settings"; }

  void WriteRaw(const std::string& bytes) const {
    std::filesystem::create_directories(File().parent_path());
    std::ofstream(File(), std::ios::binary) << bytes;
  }
  std::string ReadRaw(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  QTemporaryDir dir_;
};

TEST_F(RegistryStoreTest, ValuesSurviveANewStoreOnTheSameFile) {
  // Tabs, quotes, backslashes, a line break and characters beyond ASCII and the BMP test both the
  // escaping inside a tab-separated line and the UTF-8 round trip.
  const std::u16string awkward = u"Überall\t\"quoted\"\\path\nnext line 漢字 🎹";
  {
    RegistryStore store(File());
    ASSERT_TRUE(store.IsOpen());
    EXPECT_TRUE(store.SetNumber("", "LANGUAGE", 0x0409));
    // The largest 32-bit value must come back unsigned.
    EXPECT_TRUE(store.SetNumber("PROFILES", "Flip", 0xFFFFFFFFu));
    // Names are escaped too, since a raw tab or line break in them would split the line.
    EXPECT_TRUE(store.SetText("PROFILES", "Name\twith\\odd\nchars", awkward));
    EXPECT_TRUE(store.SetText("PROFILES", "Empty", u""));
  }
  // The second store can only see what the first store wrote to disk.
  const RegistryStore reopened(File());
  EXPECT_EQ(reopened.GetNumber("", "LANGUAGE"), 0x0409u);
  EXPECT_EQ(reopened.GetNumber("PROFILES", "Flip"), 0xFFFFFFFFu);
  EXPECT_EQ(reopened.GetText("PROFILES", "Name\twith\\odd\nchars"), awkward);
  // An empty text is a stored value, not a missing one.
  EXPECT_EQ(reopened.GetText("PROFILES", "Empty"), std::u16string());
  EXPECT_EQ(reopened.GetNumber("", "Missing"), std::nullopt);
  // The same name under another key path is another value.
  EXPECT_EQ(reopened.GetNumber("PROFILES", "LANGUAGE"), std::nullopt);
}

TEST_F(RegistryStoreTest, KeyPathsAndNamesMatchWithoutRegardToCase) {
  RegistryStore store(File());
  ASSERT_TRUE(store.SetNumber("Profiles", "Flip", 1));
  EXPECT_EQ(store.GetNumber("PROFILES", "FLIP"), 1u);
  EXPECT_EQ(store.GetNumber("profiles", "flip"), 1u);

  // Writing under another spelling replaces the value rather than adding one.
  ASSERT_TRUE(store.SetNumber("PROFILES", "FLIP", 0));
  EXPECT_EQ(store.GetNumber("Profiles", "Flip"), 0u);
  // A delete also matches under any spelling.
  ASSERT_TRUE(store.DeleteValue("pRoFiLeS", "fLiP"));
  EXPECT_EQ(store.GetNumber("Profiles", "Flip"), std::nullopt);
}

TEST_F(RegistryStoreTest, ValuesAreTyped) {
  RegistryStore store(File());
  ASSERT_TRUE(store.SetText("", "LANGUAGE", u"0409"));
  // A text value is not read as a number, even when its text is digits.
  EXPECT_EQ(store.GetNumber("", "LANGUAGE"), std::nullopt);

  // A write of the other type replaces the value and its type.
  ASSERT_TRUE(store.SetNumber("", "LANGUAGE", 0x0407));
  EXPECT_EQ(store.GetNumber("", "LANGUAGE"), 0x0407u);
  EXPECT_EQ(store.GetText("", "LANGUAGE"), std::nullopt);
}

TEST_F(RegistryStoreTest, DeletingAMissingValueReportsFailureAndWritesNothing) {
  RegistryStore store(File());
  EXPECT_FALSE(store.DeleteValue("", "Nothing"));
  // A delete that finds nothing does not create the file.
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(RegistryStoreTest, EmptyPathReadsNothingAndWritesNothing) {
  // Braces are needed here because parentheses would declare a function (the most vexing parse).
  RegistryStore store{std::filesystem::path()};
  EXPECT_FALSE(store.IsOpen());
  EXPECT_FALSE(store.SetNumber("", "LANGUAGE", 1));
  EXPECT_FALSE(store.SetText("", "LANGUAGE", u"x"));
  EXPECT_FALSE(store.DeleteValue("", "LANGUAGE"));
  EXPECT_EQ(store.GetNumber("", "LANGUAGE"), std::nullopt);
  EXPECT_EQ(store.GetText("", "LANGUAGE"), std::nullopt);
  // Not even a folder is created.
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(RegistryStoreTest, WritesReplaceTheFileWholeAndLeaveNoTemporaryFiles) {
  RegistryStore store(File());
  for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(store.SetNumber("", "Counter", i));
  // Only the store file is left after five replacements, with no temporary or backup file beside
  // it.
  const auto entries = QDir(QString::fromStdString(File().parent_path().string()))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  EXPECT_EQ(entries, QStringList{"settings"});
  EXPECT_EQ(store.GetNumber("", "Counter"), 4u);
}

TEST_F(RegistryStoreTest, FileThatIsNotOursReadsAsEmptyAndEveryDamagedCopyIsKept) {
  // A well-formed body still counts as foreign when the header names another version.
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"not ours", "[Section]\nkey=value\n"},
      {"binary", std::string("\x00\xFF\x10garbage", 10)},
      {"header of another format version", "morvakin-settings 2\n\tLANGUAGE\tnumber\t1\n"},
  };
  // Copies are numbered from 1 in the order they are made, so each row's bytes end up in the next
  // number.
  int copies = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Replaces whatever the previous row's store wrote with this row's foreign bytes.
    WriteRaw(row.bytes);
    RegistryStore store(File());
    EXPECT_EQ(store.GetNumber("", "LANGUAGE"), std::nullopt);

    // Writing over a foreign file keeps its former bytes in the next .bad copy.
    ASSERT_TRUE(store.SetNumber("", "Flip", 1));
    EXPECT_EQ(store.GetNumber("", "Flip"), 1u);
    ++copies;
    EXPECT_EQ(ReadRaw(std::filesystem::path(File()) += ".bad." + std::to_string(copies)),
              row.bytes);
  }
  // The earlier copies are still there, each with what it held.
  EXPECT_EQ(ReadRaw(std::filesystem::path(File()) += ".bad.1"), rows[0].bytes);
}

// Values a start-up must never lose around a line it cannot read.
constexpr std::string_view kGoodLines =
    "PROFILES\tP1\ttext\tGaming\n"
    "\tRecordDelays\tnumber\t1\n"
    "\tFlip\tnumber\t2\n";

TEST_F(RegistryStoreTest, LinesThatCannotBeReadAreKeptAndCostNoOtherValue) {
  const struct {
    const char* name;
    std::string line;
  } rows[] = {
      {"missing field", "\tOdd\tnumber"},
      {"extra field", "\tOdd\tnumber\t1\t2"},
      {"type of a newer version", "\tOdd\tbinary\t01ff"},
      {"number too large", "\tOdd\tnumber\t4294967296"},
      {"number not decimal", "\tOdd\tnumber\t0x10"},
      {"empty number", "\tOdd\tnumber\t"},
      {"bad escape", "\tOdd\ttext\tab\\q"},
      {"escape cut off", "\tOdd\ttext\tab\\"},
      {"invalid utf-8", "\tOdd\ttext\t\xC3\x28"},
      {"no fields at all", "just words"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The bad line comes before the good lines, so reading cannot stop at it without losing them.
    WriteRaw("morvakin-settings 1\n" + row.line + "\n" + std::string(kGoodLines));
    RegistryStore store(File());
    EXPECT_EQ(store.GetNumber("", "Flip"), 2u);
    // The line's value is read neither as a number nor as a text.
    EXPECT_EQ(store.GetNumber("", "Odd"), std::nullopt);
    EXPECT_EQ(store.GetText("", "Odd"), std::nullopt);

    // The language value is written at every start-up.
    ASSERT_TRUE(store.SetNumber("", "LANGUAGE", 0x0409));
    // The write must keep every good value.
    EXPECT_EQ(store.GetText("PROFILES", "P1"), u"Gaming");
    EXPECT_EQ(store.GetNumber("", "RecordDelays"), 1u);
    EXPECT_EQ(store.GetNumber("", "Flip"), 2u);
    const std::string written = ReadRaw(File());
    // The unreadable line is written back byte for byte, so a value of another version survives.
    EXPECT_NE(written.find(row.line + "\n"), std::string::npos) << written;
    // A file with a valid header is not foreign, so no copy is made.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(File()) += ".bad.1"));
  }
}

TEST_F(RegistryStoreTest, WritingAValueOfAnUnknownTypeReplacesItsLine) {
  WriteRaw("morvakin-settings 1\n\tFlip\tbinary\t01\n\tOther\tnumber\t3\n");
  RegistryStore store(File());
  ASSERT_TRUE(store.SetNumber("", "FLIP", 5));
  // The unknown-type line is replaced in place: the write of FLIP keeps the stored spelling Flip,
  // and the other lines keep their order.
  EXPECT_EQ(ReadRaw(File()), "morvakin-settings 1\n\tFlip\tnumber\t5\n\tOther\tnumber\t3\n");
  ASSERT_TRUE(store.DeleteValue("", "Other"));
  // The rewrite after the delete keeps the value that was replaced.
  EXPECT_EQ(store.GetNumber("", "Flip"), 5u);
}

TEST_F(RegistryStoreTest, FileWithCrLfLineEndsReadsWhole) {
  WriteRaw("morvakin-settings 1\r\n\tFlip\tnumber\t2\r\nPROFILES\tP1\ttext\tA\r\n");
  RegistryStore store(File());
  EXPECT_EQ(store.GetNumber("", "Flip"), 2u);
  EXPECT_EQ(store.GetText("PROFILES", "P1"), u"A");
  ASSERT_TRUE(store.SetNumber("", "LANGUAGE", 0x0409));
  EXPECT_EQ(store.GetNumber("", "Flip"), 2u);
  EXPECT_EQ(store.GetText("PROFILES", "P1"), u"A");
  // CR before LF is not taken as part of a value, so nothing is judged unreadable and no copy is
  // made.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(File()) += ".bad.1"));
}

TEST_F(RegistryStoreTest, ValidFileWithHandEditsStillReads) {
  // A missing final line break, blank lines and a repeated value (the last wins).
  WriteRaw(
      "morvakin-settings 1\n\n\tLANGUAGE\tnumber\t1\n\n"
      "\tlanguage\tnumber\t2\nPROFILES\tName\ttext\tA\\tB");
  const RegistryStore store(File());
  // LANGUAGE and language name the same value, so the later line's 2 wins. The last line has no
  // line break, and its escaped \t decodes to a tab.
  EXPECT_EQ(store.GetNumber("", "LANGUAGE"), 2u);
  EXPECT_EQ(store.GetText("PROFILES", "Name"), u"A\tB");
}

TEST_F(RegistryStoreTest, FileThatCannotBeReadIsNeverOverwritten) {
  // A folder where the file should be: it exists but cannot be read as a file.
  std::filesystem::create_directories(File() / "inside");
  RegistryStore store(File());
  EXPECT_EQ(store.GetNumber("", "LANGUAGE"), std::nullopt);
  // A write is refused rather than replace a path that exists but could not be read.
  EXPECT_FALSE(store.SetNumber("", "LANGUAGE", 1));
  EXPECT_TRUE(std::filesystem::exists(File() / "inside"));
}

TEST_F(RegistryStoreTest, RefusesTextsAndNamesThatCannotBeStoredFaithfully) {
  RegistryStore store(File());
  // 0xD800 without a following low surrogate cannot be encoded as UTF-8.
  const char16_t loneSurrogate[] = {u'a', char16_t(0xD800), u'b'};
  EXPECT_FALSE(store.SetText("", "Name", std::u16string_view(loneSurrogate, 3)));
  // The bytes C3 28 are not valid UTF-8, so the name is refused.
  EXPECT_FALSE(store.SetNumber("", "\xC3\x28", 1));
  // Refused writes create no file.
  EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
}  // namespace mvk
