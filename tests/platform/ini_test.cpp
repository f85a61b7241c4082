/*
 * Tests ReadIniString, WriteIniString and ReadIniKeys on one file in a temporary folder. The
 * fixture writes raw bytes and reads them back, so each expected text is exact bytes. The read
 * cases cover case-blind lookup, trimming, quotes, first-match rules, capacity cuts and UTF-16
 * input. The write cases cover in-place replacement, appending, refusing entries that would not
 * read back, and failing. The last two tests show that a read result is kept per file and renewed
 * when the file changes, which needs LetTheFileAge to move the coarse clock past the file's change
 * time.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/ini.h"

namespace mvk {
namespace {

class IniTest : public ::testing::Test {
 protected:
  // Truncates file_ and writes the bytes unchanged in binary mode.
  std::filesystem::path Write(const std::string& bytes) {
    std::ofstream(file_, std::ios::binary) << bytes;
    return file_;
  }
  std::string Contents() const {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  QTemporaryDir dir_;
  // dir_ is declared first, so it exists when this initialiser asks it for a path.
  std::filesystem::path file_ = dir_.filePath("test.ini").toStdString();
};

timespec ChangeTime(const std::filesystem::path& file) {
  struct stat status {};
  ::stat(file.c_str(), &status);
  return status.st_ctim;
}

// A file stamped in the clock tick that is still running may be read anew
// each time; once the tick is over it is kept, which is what these cases
// need to show. Waits for the coarse clock to pass the file's stamp.
void LetTheFileAge(const std::filesystem::path& file) {
  const timespec stamped = ChangeTime(file);
  timespec now{};
  // The coarse clock moves in ticks, so the loop yields until it is strictly past the file's
  // change time.
  do {
    std::this_thread::yield();
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
  } while (now.tv_sec < stamped.tv_sec ||
           (now.tv_sec == stamped.tv_sec && now.tv_nsec <= stamped.tv_nsec));
}

TEST_F(IniTest, ReadsValuesAsWindowsDoes) {
  Write(
      "\xEF\xBB\xBF; a comment=not a key\r\n"
      "[Text]\r\n"
      "Caption = Morvakin  \r\n"
      "EMPTY=\r\n"
      "List=1,2, 3,4,x\r\n"
      "Quoted=\"  padded  \"\r\n"
      "Half=\"open\r\n"
      "Inner=a \"b\" c\r\n"
      "Caption=second\r\n"
      "Unicode=Tast\xC3\xA4tur\r\n"
      "[Other]\r\n"
      "Key=other\r\n"
      "[TEXT]\r\n"
      "Late=ignored\r\n");
  const struct {
    std::u16string section;
    std::u16string key;
    std::u16string value;
  } rows[] = {
      {u"TEXT", u"CAPTION", u"Morvakin"},  // any case, blanks trimmed, first wins
      {u"text", u"empty", u""},            // empty, not the default
      {u"TEXT", u"LIST", u"1,2, 3,4,x"},
      {u"TEXT", u"Quoted", u"  padded  "},
      {u"TEXT", u"Half", u"\"open"},
      {u"TEXT", u"Inner", u"a \"b\" c"},
      {u"TEXT", u"Unicode", u"Tastätur"},
      {u"TEXT", u"Key", u"#Error"},  // in another section
      {u"TEXT", u"Late", u"#Error"},  // only the first section of a name counts
      {u"TEXT", u"; a comment", u"#Error"},
      {u"MISSING", u"Key", u"#Error"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ReadIniString(file_, row.section, row.key, u"#Error"), row.value)
        << QString::fromStdU16String(row.key).toStdString();
  }
}

TEST_F(IniTest, MissingFileGivesDefault) {
  EXPECT_EQ(ReadIniString(file_, u"TEXT", u"KEY", u"#Error"), u"#Error");
  EXPECT_EQ(ReadIniString(dir_.path().toStdString(), u"TEXT", u"KEY", u"dir"), u"dir");
}

TEST_F(IniTest, CutsValueAndDefaultAtCapacity) {
  Write("[S]\nLong=" + std::string(300, 'v') + "\n");
  EXPECT_EQ(ReadIniString(file_, u"S", u"Long", u""), std::u16string(259, u'v'));
  // The default capacity keeps 259 of the 300 characters; a capacity of 2048 keeps all of them;
  // the default value is cut the same way; a capacity of 0 gives nothing.
  EXPECT_EQ(ReadIniString(file_, u"S", u"Long", u"", 2048).size(), 300u);
  EXPECT_EQ(ReadIniString(file_, u"S", u"None", std::u16string(300, u'd')).size(), 259u);
  EXPECT_EQ(ReadIniString(file_, u"S", u"Long", u"", 0), u"");
}

TEST_F(IniTest, ReadsUtf16FilesWithByteOrderMark) {
  const std::u16string text = u"[TEXT]\r\nKEY=W\u00e4rt\r\n";
  std::string bytes = "\xFF\xFE";
  // Builds little-endian UTF-16 after its FF FE mark: each unit's low byte first, then its high
  // byte.
  for (char16_t c : text) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  Write(bytes);
  EXPECT_EQ(ReadIniString(file_, u"text", u"key", u""), u"W\u00e4rt");
}

TEST_F(IniTest, WriteReplacesOneLineAndKeepsTheRest) {
  Write("; settings\n[A]\nx = 1 ; old\ny=2\n\n[B]\nz=3\n");
  ASSERT_TRUE(WriteIniString(file_, u"a", u"X", u"10"));
  // The whole x line is rewritten as x=10, without its blanks or trailing comment, and every other
  // byte stays as it was.
  EXPECT_EQ(Contents(), "; settings\n[A]\nx=10\ny=2\n\n[B]\nz=3\n");
}

TEST_F(IniTest, WriteAppendsNewKeyToItsSectionAndNewSectionAtEnd) {
  Write("[A]\r\nx=1\r\n\r\n[B]\r\nz=3");
  ASSERT_TRUE(WriteIniString(file_, u"A", u"w", u"0"));
  ASSERT_TRUE(WriteIniString(file_, u"C", u"k", u"v"));
  // w goes after A's last key and before the blank line; the unterminated last line gains a line
  // end; the new section follows a blank line and uses the file's CRLF endings.
  EXPECT_EQ(Contents(), "[A]\r\nx=1\r\nw=0\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nk=v\r\n");
}

TEST_F(IniTest, WriteKeepsByteOrderMarkAndCreatesMissingFile) {
  ASSERT_TRUE(WriteIniString(file_, u"S", u"k", u"v"));
  // A file that does not exist is created with plain \n endings and no mark.
  EXPECT_EQ(Contents(), "[S]\nk=v\n");
  Write("\xEF\xBB\xBF[S]\nk=v\n");
  ASSERT_TRUE(WriteIniString(file_, u"S", u"k", u"\u00e9"));
  EXPECT_EQ(Contents(), "\xEF\xBB\xBF[S]\nk=\xC3\xA9\n");
  // Only test.ini is left in the folder, so no temporary file remains after a write.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"test.ini"});
}

TEST_F(IniTest, WrittenValuesReadBackUnchanged) {
  // Blanks, quotes, commas, '=' and ';' in a value all come back unchanged, even though plain
  // reading would trim or unquote them.
  const std::u16string values[] = {u"", u"plain", u"  padded  ", u"\"quoted\"", u"'single'",
                                   u"a,b,c", u"x=y;z"};
  for (const auto& value : values) {
    ASSERT_TRUE(WriteIniString(file_, u"S", u"k", value));
    EXPECT_EQ(ReadIniString(file_, u"S", u"k", u"#Error"), value);
  }
}

TEST_F(IniTest, WriteRefusesWhatWouldNotReadBack) {
  Write("[S]\nk=v\n");
  const struct {
    std::u16string section;
    std::u16string key;
    std::u16string value;
  } rows[] = {
      {u"S", u"k", u"two\nlines"}, {u"S", u"k", u"cr\r"},  {u"S", u"a=b", u"v"},
      {u"S", u"", u"v"},           {u"S", u"  ", u"v"},    {u"S", u"[k]", u"v"},
      {u"S", u";k", u"v"},         {u"S]", u"k", u"v"},    {u"S\n", u"k", u"v"},
  };
  for (const auto& row : rows) {
    EXPECT_FALSE(WriteIniString(file_, row.section, row.key, row.value));
  }
  EXPECT_EQ(Contents(), "[S]\nk=v\n");
}

TEST_F(IniTest, WriteFailsWithoutTouchingWhatItCannotRead) {
  // A directory and a file whose parent folder is missing both fail.
  EXPECT_FALSE(WriteIniString(dir_.path().toStdString(), u"S", u"k", u"v"));
  EXPECT_FALSE(WriteIniString(file_.parent_path() / "missing" / "x.ini", u"S", u"k", u"v"));
}

TEST_F(IniTest, EnumeratesKeysOfFirstSection) {
  Write("[S]\nOne=1\n; Two=2\nthree=\nnot a key\n[T]\nfour=4\n[s]\nfive=5\n");
  // Lookup ignores case and uses only the first matching section; comment lines and lines without
  // '=' are skipped, while a key with an empty value is listed.
  EXPECT_EQ(ReadIniKeys(file_, u"s"), (std::vector<std::u16string>{u"One", u"three"}));
  EXPECT_TRUE(ReadIniKeys(file_, u"X").empty());
}

TEST_F(IniTest, ReadsAgainWhenAnotherWriterChangesTheFile) {
  const auto modified = [](const std::filesystem::path& file) {
    return std::filesystem::last_write_time(file);
  };
  const struct {
    const char* name;
    std::function<void()> change;
    std::u16string expected;
    std::vector<std::u16string> keys;
  } rows[] = {
      {"same size in place", [this] { Write("[S]\nk=2\n"); }, u"2", {u"k"}},
      {"same size, old time put back",
       [&] {
         const auto before = modified(file_);
         Write("[S]\nk=3\n");
         // Size and modification time match the cached read, yet the new value must be seen, so
         // the check cannot rely on those two alone.
         std::filesystem::last_write_time(file_, before);
       },
       u"3",
       {u"k"}},
      {"grown in place", [this] { Write("[S]\nk=longer\nm=1\n"); }, u"longer",
       {u"k", u"m"}},
      {"replaced by another file",
       [this] {
         const auto other = file_.parent_path() / "other.ini";
         std::ofstream(other, std::ios::binary) << "[S]\nj=0\nk=4\n";
         // rename swaps in a different file under the same name.
         std::filesystem::rename(other, file_);
       },
       u"4",
       {u"j", u"k"}},
      {"removed", [this] { std::filesystem::remove(file_); }, u"gone", {}},
  };
  for (const auto& row : rows) {
    Write("[S]\nk=1\n");
    // Each row starts from the same content, ages it and reads it once, so the value to be
    // replaced is already kept before the change.
    LetTheFileAge(file_);
    ASSERT_EQ(ReadIniString(file_, u"S", u"k", u"gone"), u"1") << row.name;
    ASSERT_EQ(ReadIniKeys(file_, u"S"), std::vector<std::u16string>{u"k"}) << row.name;
    row.change();
    EXPECT_EQ(ReadIniString(file_, u"S", u"k", u"gone"), row.expected) << row.name;
    EXPECT_EQ(ReadIniKeys(file_, u"S"), row.keys) << row.name;
  }
}

TEST_F(IniTest, OwnWritesAreReadBackAtOnce) {
  Write("[S]\nk=1\n");
  LetTheFileAge(file_);
  ASSERT_EQ(ReadIniString(file_, u"S", u"k", u""), u"1");
  for (const char16_t* value : {u"2", u"3", u"22", u"1"}) {
    ASSERT_TRUE(WriteIniString(file_, u"S", u"k", value));
    // An own write must be seen at once and again after the tick passes, including the 22 that
    // changes the file's size and the return to 1.
    EXPECT_EQ(ReadIniString(file_, u"S", u"k", u""), value);
    LetTheFileAge(file_);
    EXPECT_EQ(ReadIniString(file_, u"S", u"k", u""), value);
  }
  ASSERT_TRUE(WriteIniString(file_, u"T", u"new", u"v"));
  EXPECT_EQ(ReadIniKeys(file_, u"T"), std::vector<std::u16string>{u"new"});
}

}  // namespace
}  // namespace mvk
