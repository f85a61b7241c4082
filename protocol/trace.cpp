/*
 * Writes packet-trace lines with a time measured from construction by an injectable clock, either
 * to a stream the caller owns or to one the trace owns. The factories choose standard error or a
 * truncated file from the environment variable or the caller's choice. A mutex serializes the
 * lines so concurrent logging does not interleave.
 */
#include "protocol/trace.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

namespace mvk {
namespace {

int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

PacketTrace::PacketTrace(std::ostream& out, Clock clock)
    : out_(out), clock_(clock ? std::move(clock) : SteadyMicroseconds), start_(clock_()) {}

// owned_ is declared before out_, so the reference binds to a stream that already exists.
PacketTrace::PacketTrace(std::unique_ptr<std::ostream> out, Clock clock)
    : owned_(std::move(out)),
      out_(*owned_),
      clock_(clock ? std::move(clock) : SteadyMicroseconds),
      start_(clock_()) {}

std::unique_ptr<PacketTrace> PacketTrace::FromEnvironment() {
  const char* target = std::getenv("MORVAKIN_TRACE");
  // An unset or empty variable both mean tracing is off.
  if (target == nullptr || *target == '\0') {
    return nullptr;
  }
  if (std::string(target) == "-") {
    return ToStandardError();
  }
  return ToFile(target);
}

std::unique_ptr<PacketTrace> PacketTrace::ToFile(const std::filesystem::path& file) {
  auto out = std::make_unique<std::ofstream>(file, std::ios::out | std::ios::trunc);
  // A stream that failed to open gives nullptr rather than a trace that writes nothing.
  if (!*out) {
    return nullptr;
  }
  return std::make_unique<PacketTrace>(std::move(out));
}

std::unique_ptr<PacketTrace> PacketTrace::ToStandardError() {
  return std::make_unique<PacketTrace>(std::cerr);
}

void PacketTrace::LogRequest(std::span<const uint8_t> bytes) { LogLine('>', bytes); }

void PacketTrace::LogReply(std::span<const uint8_t> bytes) { LogLine('<', bytes); }

void PacketTrace::LogLine(char direction, std::span<const uint8_t> bytes) {
  std::string line;
  // About 24 characters cover the direction, the time and the two spaces, plus two hex digits per
  // byte.
  line.reserve(24 + 2 * bytes.size());
  // The clock is read under the lock, so lines appear in time order even across threads.
  std::lock_guard lock(mutex_);
  line += direction;
  line += ' ';
  // For example, with start_ at 1000 and the clock at 1500, the line shows 500.
  line += std::to_string(clock_() - start_);
  line += ' ';
  for (uint8_t byte : bytes) {
    // High nibble first, so the byte 0xa5 is written as "a5".
    line += kHexDigits[byte >> 4];
    line += kHexDigits[byte & 0x0F];
  }
  line += '\n';
  // Flushed per line so that a trace of a run that ends badly is complete.
  out_ << line << std::flush;
}

}  // namespace mvk
