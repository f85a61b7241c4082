// What the tool does with bad arguments, damaged files and a missing
// keyboard: the documented exit status, a message, and nothing changed.
#include <QJsonObject>

#include <fstream>
#include <numeric>

#include "cli_fixture.h"

namespace mvk::test {
namespace {

// message is a fragment that must appear somewhere in stderr, not the whole text.
struct BadUsage {
  const char* name;
  QStringList arguments;
  const char* message;
};

class CliErrors : public CliTest {};

TEST_F(CliErrors, BadArgumentsExitWithOneAndSayWhatIsWrong) {
  const BadUsage cases[] = {
      {"no command", {}, "no command given"},
      {"unknown command", {"fly"}, "unknown command fly"},
      {"unknown option", {"status", "--colur", "FF0000"}, "unknown option --colur"},
      {"option of another command", {"status", "--profile", "1"}, "does not go with"},
      {"missing file", {"dump"}, "usage: morvakinctl dump FILE"},
      {"profile out of range", {"profile", "4"}, "profiles are 1 to 3"},
      {"brightness out of range", {"lighting", "set", "--brightness", "6"}, "0 to 5"},
      {"effect unknown", {"lighting", "set", "--effect", "Sparkle"}, "effect code 1 to 20"},
      {"effect not offered", {"lighting", "set", "--effect", "19"}, "does not offer effect 19"},
      {"nothing to set", {"lighting", "set", "--profile", "1"}, "say what to set"},
      {"bad colour",
       {"keys", "paint", "--profile", "1", "--key", "Q", "--colour", "red"},
       "RRGGBB"},
      {"key without light",
       {"keys", "paint", "--profile", "1", "--key", "Wheel up", "--colour", "FF0000"},
       "no key with a light"},
      {"value missing", {"lighting", "set", "--effect"}, "needs a value"},
  };
  // Each bad invocation must exit with 1 and name its fault.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // None of the runs wrote anything to the simulated keyboard's memory.
  EXPECT_EQ(Memory(), sim::FactoryMemory());
}

TEST_F(CliErrors, HelpListsTheCommandsAndSucceeds) {
  const ToolRun all = Run({"--help"});
  EXPECT_EQ(all.exitCode, 0);
  for (const char* usage : {"morvakinctl lighting set", "morvakinctl macro delete FILE"}) {
    EXPECT_NE(all.out.find(usage), std::string::npos) << all.out;
  }
  const ToolRun one = Run({"assign", "--help"});
  EXPECT_EQ(one.exitCode, 0);
  // rfind with position 0 returns 0 only if the output starts with the usage line.
  EXPECT_EQ(one.out.rfind("usage: morvakinctl assign FILE --profile N --key NAME", 0), 0u) << one.out;
}

// `good` with a header that declares a string area of almost 4 GB, as long
// as it declares without holding it (a sparse file).
void WriteHugeStringAreaFile(const std::filesystem::path& path, std::string good) {
  // kStringBytes plus the 32832-byte fixed part is exactly 0xFFFFFFFF, so the declared total fits
  // in uint32_t.
  constexpr uint32_t kStringBytes = 0xFFFFFFFFu - 32832;
  const uint32_t total = 32832 + kStringBytes;
  for (int i = 0; i < 4; ++i) {
    // Writes the total at bytes 8 to 11 and the string-area length at bytes 16 to 19, low byte
    // first. `good` must be at least 32 bytes long.
    good[16 + i] = static_cast<char>((kStringBytes >> (8 * i)) & 0xFF);
    good[8 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
  }
  // Byte 31 becomes the sum of bytes 0 to 30 modulo 256, so the header's checksum still matches.
  good[31] = static_cast<char>(std::accumulate(good.begin(), good.begin() + 31, 0u) & 0xFF);
  std::ofstream(path, std::ios::binary) << good.substr(0, 32832);
  // Only the fixed part is written; resize_file extends the file to the declared total.
  std::filesystem::resize_file(path, total);
}

// A file's size and its first bytes: enough to see a change to any file
// here without reading the sparse one whole.
std::string SizeAndHead(const std::filesystem::path& path) {
  std::error_code error;
  // Reads at most 64 KiB, and gcount trims the buffer to what was actually read.
  std::string head(64 * 1024, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  // For an absent file, the error_code overload returns −1 as the size instead of throwing. The
  // string stays stable, and comparing it before and after also shows the file was not created.
  return std::to_string(std::filesystem::file_size(path, error)) + ":" + head;
}

TEST_F(CliErrors, DamagedConfigurationFilesAreRefusedWithTwoAndLeftAlone) {
  { std::ofstream(File("short.mvk"), std::ios::binary) << "not a configuration"; }
  // The assign command writes good.mvk, which validate later accepts with exit status 0.
  ASSERT_EQ(
      Run({"assign", PathOf("good.mvk"), "--profile", "1", "--key", "Q", "--disable"}).exitCode, 0);
  std::string damaged = ReadWholeFile(File("good.mvk"));
  damaged[31] = static_cast<char>(damaged[31] + 1);  // the header's checksum
  std::ofstream(File("damaged.mvk"), std::ios::binary) << damaged;
  WriteHugeStringAreaFile(File("huge.mvk"), ReadWholeFile(File("good.mvk")));

  const struct {
    const char* file;
    const char* reason;
  } files[] = {{"short.mvk", "too short"},
               {"damaged.mvk", "not a valid configuration file"},
               {"huge.mvk", "not a valid configuration file"},
               {"absent.mvk", "no such file"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string before = SizeAndHead(File(f.file));
    // Each of these four commands must refuse every bad file with exit status 2 and a reason.
    for (const QStringList& command :
         {QStringList{"validate", PathOf(f.file)}, QStringList{"dump", PathOf(f.file)},
          QStringList{"apply", PathOf(f.file)},
          QStringList{"macro", "delete", PathOf(f.file), "--name", "M"}}) {
      const ToolRun run = Run(command);
      EXPECT_EQ(run.exitCode, 2) << command.join(' ').toStdString();
      EXPECT_NE(run.err.find(f.reason), std::string::npos) << run.out << run.err;
    }
    // No command changed the file's size or its first bytes.
    EXPECT_EQ(SizeAndHead(File(f.file)), before);
  }
  // With --json, validate reports "valid": false while the reason still goes to stderr.
  const ToolRun verdict = Run({"validate", PathOf("damaged.mvk"), "--json"});
  EXPECT_EQ(verdict.Json().object()["valid"], false);
  EXPECT_NE(verdict.err.find("not a valid configuration file"), std::string::npos) << verdict.err;
  EXPECT_EQ(Run({"validate", PathOf("good.mvk")}).exitCode, 0);
  EXPECT_EQ(Memory(), sim::FactoryMemory());
}

TEST_F(CliErrors, AnAbsentKeyboardExitsWithThreeAndWritesNothing) {
  const QStringList commands[] = {
      {"status"},         {"profile", "2"}, {"lighting", "show"}, {"read", PathOf("keyboard.mvk")},
      {"reset", "--yes"},
  };
  // Each command that needs the keyboard exits with 3, including reset, even with --yes.
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(' ').toStdString());
    const ToolRun run = RunWithoutKeyboard(command);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("The keyboard was not found"), std::string::npos) << run.err;
  }
  // read creates no output file when no keyboard is found.
  EXPECT_FALSE(std::filesystem::exists(File("keyboard.mvk")));
  // Even with --json, status reports "connected": false.
  EXPECT_EQ(RunWithoutKeyboard({"status", "--json"}).Json().object()["connected"], false);
}

}  // namespace
}  // namespace mvk::test
