// Tells how a file was opened, whoever runs the test: the kernel reports
// each close of the file apart for opens with and without write access.
// Root may open a read-only file for writing, so permissions alone cannot
// show that code opens a file for reading only.
#pragma once

#include <filesystem>

namespace mvk::test {

class OpenModeWatch {
 public:
  explicit OpenModeWatch(const std::filesystem::path& file);
  ~OpenModeWatch();
  OpenModeWatch(const OpenModeWatch&) = delete;
  OpenModeWatch& operator=(const OpenModeWatch&) = delete;

  bool IsWatching() const { return fd_ >= 0; }

  struct Opens {
    int readOnly = 0;
    int withWriteAccess = 0;
  };
  // The opens closed since the watch began or since the last call.
  Opens Take();

 private:
  int fd_ = -1;
};

}  // namespace mvk::test
