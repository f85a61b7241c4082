/*
 * Reads and writes configuration files laid out as the configuration image, then macroCount
 * fixed-size macro records, then the host string area. EncodeConfigFile rewrites the header,
 * writes the records after the image and appends the packed strings. DecodeConfigFile checks the
 * declared size and the counts before slicing, decodes into a separate store and moves it into the
 * caller's only when every part is accepted. LoadConfigFile reads the image first to learn the
 * declared size and checks it against the file size before reading the rest, while
 * ValidateConfigFile reads only the image and checks its header. Saving goes through
 * ReplaceFileContents under ConfigLock.
 */
#include "storage/config_file.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

#include "model/little_endian.h"
#include "storage/replace_file.h"

namespace mvk {
namespace {

constexpr std::size_t kMacroArrayOffset = kConfigImageSize;

// Computed in 64 bits, so a large 32-bit stringBytes added to the records cannot wrap around and
// pass a size check.
uint64_t DeclaredFileSize(uint16_t macroCount, uint32_t stringBytes) {
  return kConfigImageSize + uint64_t{macroCount} * kMacroRecordSize + stringBytes;
}

// Only launch-program and text-block slots hold a string offset in their value; every other slot
// is skipped.
bool HasHostString(const KeySlot& slot) {
  return slot.type == kAssignLaunch || slot.type == kAssignText;
}

bool StringAreaFits(const ConfigFileHeader& header) {
  return header.stringBytes <= HostStringTable::kMaxTotalBytes;
}

// The text at `offset` (rounded down to an even number), up to its
// terminator or the end of the area; nullopt when it is longer than an entry
// holds (slots may share a text, so the area's bound alone does not bound
// the table).
std::optional<std::u16string> TextAt(std::span<const uint8_t> area, uint32_t offset) {
  std::u16string text;
  // Each unit needs two bytes, so a final odd byte of the area is never read.
  for (std::size_t position = offset & ~1u; position + 2 <= area.size(); position += 2) {
    const char16_t unit = le::Get16(area, position);
    if (unit == 0) {
      break;
    }
    // Refuses before adding the unit that would reach kMaxTextUnits, so an accepted text has at
    // most kMaxTextUnits − 1 units.
    if (text.size() + 1 == HostStringTable::kMaxTextUnits) {
      return std::nullopt;
    }
    text += unit;
  }
  return text;
}

bool ReadHostStrings(const ConfigImage& image, std::span<const uint8_t> area,
                     HostStringTable& table) {
  for (std::size_t entry = 0; entry < HostStringTable::kEntries; ++entry) {
    // Entries run profile by profile: entry p × kSlotsPerProfile + s reads slot s of profile p.
    const KeySlot& slot = image.profiles[entry / kSlotsPerProfile][entry % kSlotsPerProfile];
    if (!HasHostString(slot)) {
      continue;
    }
    const auto text = TextAt(area, slot.value);
    // A single text that is too long fails the whole table; entries whose slots hold no string are
    // left as they were.
    if (!text) {
      return false;
    }
    table.Set(entry, *text);
  }
  return true;
}

// The header checks, in order; the file's length is not one of them.
bool HeaderIsConsistent(std::span<const uint8_t, file_header::kSize> bytes,
                        const ConfigFileHeader& header) {
  // Short-circuiting means the checksum over the header bytes is computed only when every other
  // field has passed.
  return header.magic == file_header::kMagicValue && header.headerSize == file_header::kSize &&
         header.profileCount == file_header::kProfileCountValue &&
         header.version == file_header::kVersionValue && header.totalSize >= kConfigImageSize &&
         header.slotCount == kSlotCount && header.macroCount <= kMaxMacros && header.flag <= 1 &&
         StringAreaFits(header) && header.totalSize == DeclaredFileSize(header.macroCount, header.stringBytes) &&
         header.checksum == HeaderChecksum(bytes);
}

std::optional<uint64_t> RegularFileSize(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overloads keep filesystem errors from throwing; a directory or a missing path
  // gives nullopt.
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, error);
  return error ? std::nullopt : std::optional<uint64_t>(size);
}

bool ReadBytes(std::ifstream& file, std::vector<uint8_t>& bytes) {
  // A short read leaves the stream failed, so a file that ends early gives false.
  return static_cast<bool>(file.read(reinterpret_cast<char*>(bytes.data()),
                                     static_cast<std::streamsize>(bytes.size())));
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeConfigFile(ConfigStore& store) {
  if (store.macros.size() > kMaxMacros) {
    return std::nullopt;
  }
  const auto macroCount = static_cast<uint16_t>(store.macros.size());
  RefreshFileHeader(store.image.header, macroCount, store.hostStrings.Total());
  const std::vector<uint8_t> area = PackHostStrings(store.image, store.hostStrings);

  std::vector<uint8_t> bytes = EncodeConfigImage(store.image);
  // Grows the buffer to the image plus zero-filled records, which are then filled in place; the
  // string area is appended after them.
  bytes.resize(DeclaredFileSize(macroCount, 0));
  const std::span<uint8_t> records = std::span(bytes).subspan(kMacroArrayOffset);
  for (std::size_t i = 0; i < store.macros.size(); ++i) {
    EncodeMacroRecord(store.macros[i], records.subspan(i * kMacroRecordSize).first<kMacroRecordSize>());
  }
  bytes.insert(bytes.end(), area.begin(), area.end());
  return bytes;
}

bool DecodeConfigFile(std::span<const uint8_t> bytes, ConfigStore& store) {
  auto decoded = std::make_unique<ConfigStore>();
  if (!DecodeConfigImage(bytes, decoded->image)) {
    return false;
  }
  const ConfigFileHeader& header = decoded->image.header;
  // The declared size is checked before slicing, so the record and string-area subspans below stay
  // inside `bytes`.
  if (header.macroCount > kMaxMacros || !StringAreaFits(header) ||
      bytes.size() < DeclaredFileSize(header.macroCount, header.stringBytes)) {
    return false;
  }
  decoded->macros.resize(header.macroCount);
  const auto records = bytes.subspan(kMacroArrayOffset);
  for (std::size_t i = 0; i < decoded->macros.size(); ++i) {
    if (!DecodeMacroRecord(records.subspan(i * kMacroRecordSize).first<kMacroRecordSize>(),
                           decoded->macros[i])) {
      return false;
    }
  }
  const auto area = records.subspan(header.macroCount * kMacroRecordSize, header.stringBytes);
  if (!ReadHostStrings(decoded->image, area, decoded->hostStrings)) {
    return false;
  }
  store = std::move(*decoded);
  return true;
}

bool CreateDefaultConfig(const std::filesystem::path& path) {
  return ReplaceFileContents(path, EncodeConfigImage(DefaultConfigImage()));
}

void CreateDefaultConfig(ConfigStore& store) {
  store.Release();
}

int ValidateConfigFile(const std::filesystem::path& path, FilePrompts& prompts) {
  const auto size = RegularFileSize(path);
  if (!size) {
    return kConfigFileInvalid;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return kConfigFileUnreadable;
  }
  // The size check comes after the open: a short file that cannot be opened counts as unreadable,
  // and one that opens counts as invalid, with no message.
  if (*size < kConfigImageSize) {
    return kConfigFileInvalid;
  }
  std::vector<uint8_t> head(kConfigImageSize);
  ConfigImage image;
  // A failed read or image decode counts as unreadable rather than invalid, and shows no message.
  if (!ReadBytes(file, head) || !DecodeConfigImage(head, image)) {
    return kConfigFileUnreadable;
  }
  if (!HeaderIsConsistent(std::span(head).first<file_header::kSize>(), image.header)) {
    prompts.ShowMessage(kProfileFormatErrorText, path.u16string());
    return kConfigFileInvalid;
  }
  return kConfigFileValid;
}

bool LoadConfigFile(const std::filesystem::path& path, ConfigStore& store) {
  const auto size = RegularFileSize(path);
  std::ifstream file(path, std::ios::binary);
  if (!size || *size < kConfigImageSize || !file) {
    return false;
  }
  try {
    std::vector<uint8_t> bytes(kConfigImageSize);
    ConfigImage image;
    // The macro count and string-area size are checked before the declared size is computed and
    // the buffer is grown to it, so a header cannot ask for more than those limits allow.
    if (!ReadBytes(file, bytes) || !DecodeConfigImage(bytes, image) ||
        image.header.macroCount > kMaxMacros || !StringAreaFits(image.header)) {
      return false;
    }
    const uint64_t declared = DeclaredFileSize(image.header.macroCount, image.header.stringBytes);
    // A file shorter than its header declares is refused before reading on; bytes past the
    // declared size are never read.
    if (*size < declared) {
      return false;
    }
    bytes.resize(declared);
    const auto rest = std::span(bytes).subspan(kConfigImageSize);
    if (!file.read(reinterpret_cast<char*>(rest.data()), static_cast<std::streamsize>(rest.size()))) {
      return false;
    }
    // DecodeConfigFile decodes the image again from the full buffer and applies all of its checks.
    return DecodeConfigFile(bytes, store);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SaveConfigFile(ConfigState& config, const std::filesystem::path& path) {
  std::lock_guard lock(config.ConfigLock);
  const auto bytes = EncodeConfigFile(config.working);
  return bytes && ReplaceFileContents(path, *bytes);
}

bool SaveWorkingFile(ConfigState& config, const ConfigFolder& folder) {
  std::lock_guard lock(config.ConfigLock);
  const std::filesystem::path path = WorkingFilePath(folder);
  std::error_code error;
  // Never creates the working file: a missing file, or an error while checking for it, gives false
  // without writing.
  return std::filesystem::exists(path, error) && SaveConfigFile(config, path);
}

}  // namespace mvk
