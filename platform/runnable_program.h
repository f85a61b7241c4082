// Whether a file can be started as a program here, checked before anything
// that cannot be undone depends on the start.
#pragma once

#include <filesystem>

namespace mvk {

// True for a file we may execute that is a native executable (ELF) or a
// script whose "#!" interpreter exists and may be executed. A Windows
// program, a file without execute permission, a text without "#!" or a
// script naming a missing interpreter give false.
bool IsRunnableProgram(const std::filesystem::path& program);

}  // namespace mvk
