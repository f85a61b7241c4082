/*
 * Wraps one HID collection reached through a backend. The device list is walked with a cursor.
 * Open closes what was open, asks the backend for a connection, parses its report descriptor, and
 * builds report sets and top-level caps from the chosen collection before it publishes the
 * connection. The connection lives in a shared pointer guarded by mutex_. Read, Write and
 * DiscardInput each take their own copy, so Close can stop and drop it while a call still waits.
 * The static UnpackReport fills data items from one report through the helpers above it.
 */
#include "device/hid_device.h"

#include <algorithm>
#include <iterator>

namespace mvk {

namespace {

// Builds one report kind's set: a zeroed buffer of the kind's report length and the collection's
// button and value capabilities of that kind, in their original order. Then it adds one item per
// button capability, followed by one item per usage of each value capability.
HidReportSet BuildReportSet(const HidCollection& collection, HidReportKind kind) {
  HidReportSet set;
  set.reportBuffer.assign(collection.ReportLength(kind), 0);
  const auto ofKind = [kind](const HidCapability& cap) { return cap.kind == kind; };
  std::copy_if(collection.buttonCaps.begin(), collection.buttonCaps.end(),
               std::back_inserter(set.buttonCaps), ofKind);
  std::copy_if(collection.valueCaps.begin(), collection.valueCaps.end(),
               std::back_inserter(set.valueCaps), ofKind);

  for (const HidCapability& cap : set.buttonCaps) {
    HidDataItem item;
    item.isButtonData = true;
    item.usagePage = cap.usagePage;
    item.reportId = cap.reportId;
    item.usageMin = cap.usageMin;
    item.usageMax = cap.usageMax;
    item.maxUsageLength = MaxUsageListLength(collection, kind, cap.usagePage);
    item.usages.assign(item.maxUsageLength, 0);
    set.dataItems.push_back(std::move(item));
  }
  for (const HidCapability& cap : set.valueCaps) {
    // A value capability that spans a usage range expands into one item per usage. For example,
    // usageMin 0x30 and usageMax 0x32 give three items, with usages 0x30, 0x31 and 0x32.
    for (uint32_t usage = cap.usageMin; usage <= cap.usageMax; ++usage) {
      HidDataItem item;
      item.usagePage = cap.usagePage;
      item.reportId = cap.reportId;
      item.usage = static_cast<uint16_t>(usage);
      set.dataItems.push_back(std::move(item));
    }
  }
  return set;
}

void UnpackButtons(std::span<const uint8_t> report, HidReportKind kind, HidDataItem& item,
                   const HidCollection& description) {
  // Takes every usage the report marks pressed on the item's page, then drops those outside this
  // item's range, so two button capabilities on one page each keep only their own usages.
  std::vector<uint16_t> pressed = ReportUsages(description, kind, item.usagePage, report);
  std::erase_if(pressed, [&item](uint16_t u) { return u < item.usageMin || u > item.usageMax; });
  // Keep the list as long as built; what no usage fills is 0, so the first 0
  // ends the pressed usages.
  item.usages.assign(item.maxUsageLength, 0);
  // The list keeps its built length and pressed usages beyond it are dropped. For example, with
  // room for 6 and pressed {4, 5}, the list becomes {4, 5, 0, 0, 0, 0}.
  std::copy_n(pressed.begin(), std::min<std::size_t>(pressed.size(), item.maxUsageLength),
              item.usages.begin());
  item.status = kHidpStatusSuccess;
}

bool UnpackValue(std::span<const uint8_t> report, HidReportKind kind, HidDataItem& item,
                 const HidCollection& description) {
  const auto cap = std::find_if(
      description.valueCaps.begin(), description.valueCaps.end(), [&](const HidCapability& c) {
        return c.kind == kind && c.reportId == item.reportId && c.usagePage == item.usagePage &&
               item.usage >= c.usageMin && item.usage <= c.usageMax;
      });
  const auto raw = cap == description.valueCaps.end() ? std::nullopt
                                                      : ReportValue(*cap, item.usage, report);
  // A missing capability, or a value the report cannot give, marks the item and returns false,
  // which makes UnpackReport stop at this item.
  if (!raw) {
    item.status = kHidpStatusUsageNotFound;
    return false;
  }
  item.value = *raw;
  // Without a usable logical range the raw value is still stored, but scaledValue keeps what it
  // held, and UnpackReport goes on to later items.
  if (cap->logicalMin >= cap->logicalMax) {
    item.status = kHidpStatusBadLogPhyValues;
    return true;
  }
  // A negative logical minimum makes the field signed, so the raw bits are sign-extended from
  // bitSize. For example, an 8-bit raw 0xFF reads as -1. Otherwise the raw value is taken as
  // unsigned.
  const int64_t logical = cap->logicalMin < 0 ? SignExtend(*raw, cap->bitSize) : int64_t{*raw};
  // A logical value outside the declared range leaves scaledValue with its previous content.
  if (logical < cap->logicalMin || logical > cap->logicalMax) {
    item.status = kHidpStatusNull;  // the field's "no value"
    return true;
  }
  item.scaledValue = static_cast<int32_t>(logical);
  item.status = kHidpStatusSuccess;
  return true;
}

}  // namespace

CHidDevice::CHidDevice(HidBackend& backend) : backend_(backend) {}

CHidDevice::~CHidDevice() { Close(); }

// The cursor restarts on each call. On failure the list is emptied, so NextDevicePath yields
// nothing rather than paths from an earlier enumeration.
bool CHidDevice::EnumerateDevices() {
  auto paths = backend_.Enumerate();
  cursor_ = 0;
  if (!paths) {
    deviceList_.clear();
    return false;
  }
  deviceList_ = std::move(*paths);
  return true;
}

std::optional<std::string> CHidDevice::NextDevicePath() {
  if (cursor_ >= deviceList_.size()) {
    return std::nullopt;
  }
  return deviceList_[cursor_++];
}

void CHidDevice::FreeDeviceList() {
  deviceList_.clear();
  cursor_ = 0;
}

bool CHidDevice::Open(const std::string& path, const HidOpenOptions& options) {
  // Closing first ends any read or write waiting on the old connection and clears the old
  // description before a new one is built.
  Close();
  {
    std::lock_guard lock(mutex_);
    // The path is stored before the attempt, so DevicePath reports it even when the open fails.
    devicePath_ = path;
  }
  HidOpenResult opened = backend_.TryOpen(path, options);
  lastOpenError_ = opened.error;
  std::shared_ptr<HidConnection> connection = std::move(opened.connection);
  if (!connection) {
    return false;
  }
  // A descriptor that does not parse, or a collection index beyond the parsed collections, fails
  // the open. The new connection is then released when it goes out of scope, and nothing stays
  // open.
  if (!BuildDescription(*connection)) {
    lastOpenError_ = HidOpenError::Absent;
    return false;
  }
  std::lock_guard lock(mutex_);
  attributes_ = connection->Attributes();
  open_ = std::move(connection);
  return true;
}

bool CHidDevice::Close() {
  std::shared_ptr<HidConnection> closing;
  {
    std::lock_guard lock(mutex_);
    closing.swap(open_);
    if (closing) {
      closing->Stop();  // ends every call still waiting on it
    }
    attributes_ = {};
    caps_ = {};
  }
  // The description and report sets are cleared outside the lock, since mutex_ does not guard
  // them.
  ReleaseDescription();
  return closing != nullptr;
}

bool CHidDevice::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_ != nullptr;
}

std::string CHidDevice::DevicePath() const {
  std::lock_guard lock(mutex_);
  return devicePath_;
}

bool CHidDevice::BuildDescription(const HidConnection& connection) {
  const auto collections = ParseReportDescriptor(connection.ReportDescriptor());
  const std::size_t index = connection.CollectionIndex();
  if (!collections || index >= collections->size()) {
    return false;
  }
  description_ = (*collections)[index];
  // Report sets are built before the caps because the count helper below reads them back through
  // Reports.
  for (std::size_t kind = 0; kind < kHidReportKinds; ++kind) {
    reports_[kind] = BuildReportSet(description_, static_cast<HidReportKind>(kind));
  }
  const auto count = [this](HidReportKind kind, bool buttons) {
    const HidReportSet& set = Reports(kind);
    return static_cast<uint16_t>(buttons ? set.buttonCaps.size() : set.valueCaps.size());
  };
  HidCaps caps;
  caps.usage = description_.usage;
  caps.usagePage = description_.usagePage;
  const auto length = [this](HidReportKind kind) {
    return static_cast<uint16_t>(description_.ReportLength(kind));
  };
  caps.inputReportByteLength = length(HidReportKind::Input);
  caps.outputReportByteLength = length(HidReportKind::Output);
  caps.featureReportByteLength = length(HidReportKind::Feature);
  caps.numberInputButtonCaps = count(HidReportKind::Input, true);
  caps.numberInputValueCaps = count(HidReportKind::Input, false);
  caps.numberOutputButtonCaps = count(HidReportKind::Output, true);
  caps.numberOutputValueCaps = count(HidReportKind::Output, false);
  caps.numberFeatureButtonCaps = count(HidReportKind::Feature, true);
  caps.numberFeatureValueCaps = count(HidReportKind::Feature, false);
  std::lock_guard lock(mutex_);
  caps_ = caps;
  return true;
}

void CHidDevice::ReleaseDescription() {
  description_ = {};
  for (HidReportSet& set : reports_) {
    set = {};
  }
}

// A waiting call holds its own reference, so Close or a re-open on another
// thread can drop the connection without pulling it from under the call.
std::shared_ptr<HidConnection> CHidDevice::CurrentConnection() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// Reads wait in poll() (or on a condition) inside the backend, so when the
// time-out passes nothing stays queued that could later fill `buffer`.
bool CHidDevice::Read(std::span<uint8_t> buffer, std::size_t* transferred, uint32_t timeoutMs) {
  // The count is zeroed first, so a failed or cut-short read reports 0 bytes.
  if (transferred != nullptr) {
    *transferred = 0;
  }
  const auto open = CurrentConnection();
  if (!open) {
    return false;
  }
  std::size_t got = 0;
  const HidIoStatus status = open->Read(buffer, got, timeoutMs);
  // Any status other than Ok, including a time-out or a wait ended by Stop, gives false, and the
  // connection's byte count is not passed on.
  if (status != HidIoStatus::Ok) {
    return false;
  }
  if (transferred != nullptr) {
    *transferred = got;
  }
  return true;
}

bool CHidDevice::Write(std::span<const uint8_t> data, std::size_t* transferred,
                       uint32_t timeoutMs) {
  if (transferred != nullptr) {
    *transferred = 0;
  }
  const auto open = CurrentConnection();
  if (!open) {
    return false;
  }
  std::size_t sent = 0;
  const HidIoStatus status = open->Write(data, sent, timeoutMs);
  if (status != HidIoStatus::Ok) {
    return false;
  }
  if (transferred != nullptr) {
    *transferred = sent;
  }
  return true;
}

void CHidDevice::DiscardInput() {
  if (const auto open = CurrentConnection()) {
    open->DiscardInput();
  }
}

bool CHidDevice::UnpackReport(std::span<const uint8_t> report, HidReportKind kind,
                              std::span<HidDataItem> items, const HidCollection& description) {
  // The first byte is taken as the report id, so an empty report can match no item.
  if (report.empty()) {
    return false;
  }
  for (HidDataItem& item : items) {
    if (item.reportId != report[0]) {
      continue;
    }
    if (item.isButtonData) {
      UnpackButtons(report, kind, item, description);
    } else if (!UnpackValue(report, kind, item, description)) {
      return false;
    }
    // Set for every matched item that was unpacked, also when its status is Null or
    // BadLogPhyValues.
    item.isDataSet = true;
  }
  return true;
}

HidAttributes CHidDevice::Attributes() const {
  std::lock_guard lock(mutex_);
  return attributes_;
}

HidCaps CHidDevice::Capabilities() const {
  std::lock_guard lock(mutex_);
  return caps_;
}

}  // namespace mvk
