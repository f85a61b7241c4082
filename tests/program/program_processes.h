// Copies of the built program started as the user starts them, over the
// temporary user folders of the test; whatever still runs at the end of the
// test is killed.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "support/qt_application.h"
#include "support/temp_user_folders.h"

namespace mvk::test {

inline constexpr int kProgramLimitMs = 30000;
inline const QString kListening = "listening on";

class ProgramProcesses : public ::testing::Test {
 protected:
  void SetUp() override { Application(); }

  void TearDown() override {
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(kProgramLimitMs);
      }
    }
  }

  QProcess& Start(const QStringList& arguments) {
    auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
    QProcessEnvironment environment = folders_.ChildEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_LOGGING_RULES", "morvakin.instance.info=true");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(MORVAKIN_BUILD_DIR "/morvakin", arguments);
    EXPECT_TRUE(process.waitForStarted(kProgramLimitMs));
    return process;
  }

  // Waits until the process has written `text` (true) or has ended or the
  // limit has passed without writing it (false).
  bool WaitForOutput(QProcess& process, const QString& text) {
    QString& seen = output_[&process];
    const QDeadlineTimer deadline(kProgramLimitMs);
    for (;;) {
      seen += QString::fromUtf8(process.readAll());
      if (seen.contains(text)) return true;
      if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return false;
      process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
  }

  QString Output(QProcess& process) {
    return output_[&process] += QString::fromUtf8(process.readAll());
  }

  // Starts a copy and waits until it answers requests.
  QProcess& StartRunningCopy(const QStringList& arguments = {}) {
    QProcess& process = Start(arguments);
    EXPECT_TRUE(WaitForOutput(process, kListening)) << Output(process).toStdString();
    return process;
  }

  static void ExpectCleanExit(QProcess& process) {
    ASSERT_TRUE(process.waitForFinished(kProgramLimitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }

  TempUserFolders folders_;
  std::vector<std::unique_ptr<QProcess>> processes_;
  std::map<QProcess*, QString> output_;
};

}  // namespace mvk::test
