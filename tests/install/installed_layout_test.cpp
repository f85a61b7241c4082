// Installs the build into a temporary prefix and checks that the program
// would find everything it reads beside itself there.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <set>
#include <string>

#include "app/app_paths.h"

namespace mvk {
namespace {

// Installs the build once for the whole suite into a temporary directory. Every test then inspects
// that one installed tree.
class InstalledLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new QTemporaryDir;
    QProcess install;
    // MORVAKIN_BUILD_DIR has to name the build tree that is being installed.
    install.start("cmake", {"--install", MORVAKIN_BUILD_DIR, "--prefix", prefix_->path()});
    // Bounded at two minutes, so a stuck install fails here instead of hanging the suite.
    ASSERT_TRUE(install.waitForFinished(120000)) << "cmake --install did not finish";
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  }
  static void TearDownTestSuite() {
    // Deleting the QTemporaryDir also removes the installed tree.
    delete prefix_;
    prefix_ = nullptr;
  }

  // Valid only between suite setup and teardown, since it dereferences prefix_.
  static std::filesystem::path Prefix() { return prefix_->path().toStdString(); }

  static QTemporaryDir* prefix_;
};

QTemporaryDir* InstalledLayoutTest::prefix_ = nullptr;

TEST_F(InstalledLayoutTest, ProgramFindsItsResourcesUnderShare) {
  const auto program = Prefix() / "bin/morvakin";
  const auto permissions = std::filesystem::status(program).permissions();
  // The installed program must be executable by its owner.
  ASSERT_NE(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::none);

  // Paths are derived from where the program lies, so the resource folder is expected to be
  // share/morvakin/ beside the bin folder.
  const AppPaths paths = BuildAppPaths(program);
  EXPECT_EQ(paths.ResourceFolder, Prefix() / "share/morvakin/");
  for (const auto& file : {paths.MainIni, paths.CompositeIni, paths.ProfileIni, paths.UpdateIni,
                           paths.HelpFolder / "index.html", paths.ResourceFolder / "Lang0409.ini"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  }
}

TEST_F(InstalledLayoutTest, SystemFilesGoToTheirFolders) {
  // Outside /usr the autostart entry stays under the prefix.
  for (const char* file : {"lib/udev/rules.d/70-morvakin.rules",
                           "share/applications/morvakin.desktop",
                           "share/icons/hicolor/scalable/apps/morvakin.svg",
                           "share/metainfo/org.morvakin.morvakin.metainfo.xml",
                           "share/man/man1/morvakin.1.gz",
                           "share/man/man1/morvakinctl.1.gz",
                           "share/bash-completion/completions/morvakinctl",
                           "share/doc/morvakin/copyright",
                           "share/doc/morvakin/changelog.gz",
                           "etc/xdg/autostart/morvakin.desktop"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(Prefix() / file)) << file;
  }
}

// What bash offers after the typed words (the last one being completed),
// through the installed completion and the installed tool.
std::set<std::string> Completions(const std::filesystem::path& prefix, const QStringList& words) {
  QProcess bash;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The installed bin folder is put first in PATH so the completion runs the installed tool.
  environment.insert("PATH", QString::fromStdString((prefix / "bin").string()) + ":" +
                                 environment.value("PATH"));
  bash.setProcessEnvironment(environment);
  // With bash -c, $1 is the completion script, which is sourced and then shifted away. The
  // remaining words follow the command name in COMP_WORDS, and COMP_CWORD points at the last of
  // them. COMPREPLY is then printed one entry per line.
  const QString script =
      "source \"$1\"; shift; COMP_WORDS=(morvakinctl \"$@\"); "
      "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _morvakinctl; printf '%s\\n' \"${COMPREPLY[@]}\"";
  bash.start("bash", QStringList{"-c", script, "bash",
                                 QString::fromStdString(
                                     (prefix / "share/bash-completion/completions/morvakinctl")
                                         .string())} +
                         words);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
  // void.
  EXPECT_TRUE(bash.waitForFinished(30000));
  EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
  std::set<std::string> offered;
  for (const QString& line : QString::fromUtf8(bash.readAllStandardOutput()).split('\n')) {
    // Blank lines are skipped, so an empty reply gives an empty set.
    if (!line.isEmpty()) offered.insert(line.toStdString());
  }
  return offered;
}

TEST_F(InstalledLayoutTest, BashCompletesTheToolsCommandsOptionsAndValues) {
  using Offered = std::set<std::string>;
  const struct {
    QStringList words;
    Offered offered;
  } exact[] = {
      {{"lighting", ""}, {"set", "show"}},
      {{"ma"}, {"macro"}},
      {{"macro", "d"}, {"delete"}},
      {{"assign", "my.mvk", "--mouse", ""}, {"left", "right", "middle", "wheel-up", "wheel-down"}},
      {{"lighting", "set", "--direction", "l"}, {"left"}},
      // A flag takes no value: the word after it is the command.
      {{"--json", "d"}, {"descriptor", "devices", "dump"}},
      {{"reset", "--y"}, {"--yes"}},
      // A file name: bash offers the files itself.
      {{"dump", ""}, {}},
      {{"lighting", "set", "--effect", ""}, {}},
  };
  for (const auto& row : exact) {
    EXPECT_EQ(Completions(Prefix(), row.words), row.offered) << row.words.join(' ').toStdString();
  }
  const Offered commands = Completions(Prefix(), {""});
  for (const char* command : {"devices", "status", "profile", "lighting", "keys", "read", "apply",
                              "validate", "dump", "assign", "macro", "reset"}) {
    // Checked by containment, so extra commands do not fail the test.
    EXPECT_TRUE(commands.contains(command)) << command;
  }
  const Offered options = Completions(Prefix(), {"lighting", "set", "--"});
  for (const char* option : {"--profile", "--effect", "--brightness", "--report-rate",
                             "--simulate", "--trace", "--json", "--help"}) {
    EXPECT_TRUE(options.contains(option)) << option;
  }
  // The options offered depend on the command: --key is not among those for lighting set.
  EXPECT_FALSE(options.contains("--key"));
}

}  // namespace
}  // namespace mvk
