#include "platform/ini.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace mvk {
namespace {

// Settings and language files are a few kilobytes; anything far larger is
// not one of ours and is neither read nor rewritten.
constexpr qint64 kMaxIniBytes = 16 * 1024 * 1024;
constexpr char16_t kByteOrderMark = 0xFEFF;

struct IniText {
  QStringList lines;  // without their line ends
  QStringConverter::Encoding encoding = QStringConverter::Utf8;
  bool byteOrderMark = false;
  bool crlf = false;
};

struct IniLine {
  enum Kind { kOther, kSection, kEntry };
  Kind kind = kOther;
  QString name;
  QString value;
};

// Two writers in this process must not interleave their read-modify-write.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

bool SameName(const QString& a, std::u16string_view b) {
  return QString::compare(a, ToQString(b), Qt::CaseInsensitive) == 0;
}

QString PathText(const std::filesystem::path& file) { return QFile::decodeName(file.c_str()); }

std::optional<IniText> LoadIni(const std::filesystem::path& file) {
  QFile in(PathText(file));
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  // Ask for the file's own size and one byte more: asking for the whole
  // limit allocates it, and every key read opens the file anew.
  const QByteArray bytes = in.read(std::min(in.size(), kMaxIniBytes) + 1);
  if (bytes.size() > kMaxIniBytes || in.error() != QFileDevice::NoError) return std::nullopt;

  IniText ini;
  if (const auto encoding = QStringConverter::encodingForData(bytes)) {
    ini.encoding = *encoding;
    ini.byteOrderMark = true;
  }
  QStringDecoder decode(ini.encoding);
  QString text = decode(bytes);
  if (text.startsWith(QChar(kByteOrderMark))) text.remove(0, 1);
  ini.crlf = text.contains(QLatin1String("\r\n"));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  if (!text.isEmpty()) ini.lines = text.split(QLatin1Char('\n'));
  for (QString& line : ini.lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  return ini;
}

// One pair of matching quotes around a value is not part of it.
QString Unquote(const QString& value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))) {
    return value.mid(1, value.size() - 2);
  }
  return value;
}

IniLine ParseLine(const QString& raw) {
  const QString line = raw.trimmed();
  if (line.startsWith(QLatin1Char('['))) {
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    return {IniLine::kSection, line.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}};
  }
  if (line.startsWith(QLatin1Char(';'))) return {};
  const qsizetype equals = line.indexOf(QLatin1Char('='));
  if (equals <= 0) return {};
  const QString name = line.left(equals).trimmed();
  if (name.isEmpty()) return {};
  return {IniLine::kEntry, name, Unquote(line.mid(equals + 1).trimmed())};
}

// Lines [begin, end) of the first section of that name, the header excluded.
struct SectionRange {
  qsizetype header = -1;
  qsizetype end = -1;
};

std::optional<SectionRange> FindSection(const QStringList& lines, std::u16string_view section) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const IniLine line = ParseLine(lines[i]);
    if (line.kind != IniLine::kSection || !SameName(line.name, section)) continue;
    qsizetype end = i + 1;
    while (end < lines.size() && ParseLine(lines[end]).kind != IniLine::kSection) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<qsizetype> FindEntry(const QStringList& lines, SectionRange range,
                                   std::u16string_view key) {
  for (qsizetype i = range.header + 1; i < range.end; ++i) {
    const IniLine line = ParseLine(lines[i]);
    if (line.kind == IniLine::kEntry && SameName(line.name, key)) return i;
  }
  return std::nullopt;
}

// The first section of each name with its entries, as the readers see
// them: names folded for the case-insensitive match, the first of
// duplicate keys kept, keys in file order.
struct IniSection {
  std::vector<QString> keys;
  QHash<QString, QString> values;
};
// A map, not a hash: the index keeps a pointer to the section being filled.
using IniIndex = std::map<QString, IniSection>;

IniIndex IndexOf(const QStringList& lines) {
  IniIndex index;
  IniSection* current = nullptr;
  for (const QString& raw : lines) {
    const IniLine line = ParseLine(raw);
    if (line.kind == IniLine::kSection) {
      const QString name = line.name.toCaseFolded();
      const auto [section, added] = index.try_emplace(name);
      current = added ? &section->second : nullptr;
    } else if (line.kind == IniLine::kEntry && current) {
      current->keys.push_back(line.name);
      const QString key = line.name.toCaseFolded();
      if (!current->values.contains(key)) current->values.insert(key, line.value);
    }
  }
  return index;
}

// What tells one state of a file from another. The inode changes with
// every replacing write (ours rename a new file over the old one); size
// and the two times catch writers that change the file in place.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// The file system stamps files from the coarse clock. A file whose times
// are not older than the moment its reading began may change again within
// the same clock tick without its stamp showing it, so it is not kept.
timespec CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// Parsed files, used again only while their stamp is unchanged: the
// language and skin files are read one key at a time, hundreds of keys
// per start.
class IniCache {
 public:
  std::shared_ptr<const IniIndex> Find(const std::filesystem::path& file,
                                       const FileStamp& stamp) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(file);
    if (found == entries_.end() || !(found->second.stamp == stamp)) return nullptr;
    return found->second.index;
  }
  void Keep(const std::filesystem::path& file, const FileStamp& stamp,
            std::shared_ptr<const IniIndex> index) {
    const std::lock_guard lock(mutex_);
    // A handful of files are ours; anything beyond that starts afresh.
    if (entries_.size() >= kMaxFiles && !entries_.contains(file)) entries_.clear();
    entries_[file] = Entry{stamp, std::move(index)};
  }
  void Forget(const std::filesystem::path& file) {
    const std::lock_guard lock(mutex_);
    entries_.erase(file);
  }

 private:
  static constexpr size_t kMaxFiles = 32;
  struct Entry {
    FileStamp stamp;
    std::shared_ptr<const IniIndex> index;
  };
  std::mutex mutex_;
  std::map<std::filesystem::path, Entry> entries_;
};

IniCache& Cache() {
  static IniCache cache;
  return cache;
}

std::shared_ptr<const IniIndex> IndexOfFile(const std::filesystem::path& file) {
  const timespec readStart = CoarseNow();
  const auto stamp = StampOf(file);
  if (!stamp) return nullptr;
  if (auto cached = Cache().Find(file, *stamp)) return cached;
  const auto ini = LoadIni(file);
  if (!ini) return nullptr;
  auto index = std::make_shared<const IniIndex>(IndexOf(ini->lines));
  // Kept only when what was read is what the stamp describes.
  const auto after = StampOf(file);
  if (after && *after == *stamp && Before(stamp->modified, readStart) &&
      Before(stamp->changed, readStart)) {
    Cache().Keep(file, *stamp, index);
  }
  return index;
}

std::u16string CutTo(std::u16string text, size_t capacity) {
  if (capacity == 0) return {};
  if (text.size() > capacity - 1) {
    text.resize(capacity - 1);
    // Never leave half of a surrogate pair at the end.
    if (!text.empty() && QChar::isHighSurrogate(text.back())) text.pop_back();
  }
  return text;
}

bool HasLineBreak(std::u16string_view text) {
  return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

bool IsWritable(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const QString keyName = ToQString(key).trimmed();
  return !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) &&
         section.find(u']') == std::u16string_view::npos &&
         key.find(u'=') == std::u16string_view::npos && !keyName.isEmpty() &&
         !keyName.startsWith(QLatin1Char('[')) && !keyName.startsWith(QLatin1Char(';'));
}

// Quotes keep blanks at either end, or a quoted value, as they were
// written: the reader removes exactly one pair.
QString EncodeValue(std::u16string_view value) {
  const QString text = ToQString(value);
  const bool needsQuotes = !text.isEmpty() && (text.trimmed() != text || Unquote(text) != text);
  return needsQuotes ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

void SetEntry(QStringList& lines, std::u16string_view section, std::u16string_view key,
              std::u16string_view value) {
  const QString encoded = EncodeValue(value);
  const auto range = FindSection(lines, section);
  if (!range) {
    if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines.append(QString());
    lines.append(QLatin1Char('[') + ToQString(section).trimmed() + QLatin1Char(']'));
    lines.append(ToQString(key).trimmed() + QLatin1Char('=') + encoded);
    return;
  }
  if (const auto entry = FindEntry(lines, *range, key)) {
    lines[*entry] = ParseLine(lines[*entry]).name + QLatin1Char('=') + encoded;
    return;
  }
  qsizetype insertAt = range->end;
  while (insertAt > range->header + 1 && lines[insertAt - 1].trimmed().isEmpty()) --insertAt;
  lines.insert(insertAt, ToQString(key).trimmed() + QLatin1Char('=') + encoded);
}

bool SaveIni(const std::filesystem::path& file, const IniText& ini) {
  const QString newline = ini.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  const QString text = ini.lines.join(newline) + newline;
  QStringEncoder encode(ini.encoding, ini.byteOrderMark ? QStringConverter::Flag::WriteBom
                                                        : QStringConverter::Flag::Default);
  const QByteArray bytes = encode(text);
  QSaveFile out(PathText(file));
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (out.write(bytes) != bytes.size()) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

}  // namespace

std::u16string ReadIniString(const std::filesystem::path& file, std::u16string_view section,
                             std::u16string_view key, std::u16string_view fallback,
                             size_t capacity) {
  if (const auto index = IndexOfFile(file)) {
    const auto found = index->find(ToQString(section).toCaseFolded());
    if (found != index->end()) {
      const auto& values = found->second.values;
      const auto value = values.constFind(ToQString(key).toCaseFolded());
      if (value != values.constEnd()) return CutTo(value->toStdU16String(), capacity);
    }
  }
  return CutTo(std::u16string(fallback), capacity);
}

bool WriteIniString(const std::filesystem::path& file, std::u16string_view section,
                    std::u16string_view key, std::u16string_view value) {
  if (!IsWritable(section, key, value)) return false;
  const std::lock_guard lock(WriteMutex());
  std::optional<IniText> ini = LoadIni(file);
  if (!ini) {
    // A file that is there but cannot be read is not replaced by one key.
    std::error_code error;
    if (std::filesystem::exists(file, error) || error) return false;
    ini.emplace();
  }
  SetEntry(ini->lines, section, key, value);
  const bool saved = SaveIni(file, *ini);
  Cache().Forget(file);
  return saved;
}

std::vector<std::u16string> ReadIniKeys(const std::filesystem::path& file,
                                        std::u16string_view section) {
  std::vector<std::u16string> keys;
  const auto index = IndexOfFile(file);
  if (!index) return keys;
  const auto found = index->find(ToQString(section).toCaseFolded());
  if (found == index->end()) return keys;
  for (const QString& key : found->second.keys) keys.push_back(key.toStdU16String());
  return keys;
}

}  // namespace mvk
