// The interfaces' descriptors seen through the program's own parser: the
// collections it looks for are where it looks, and every report the tool
// sends has the length its descriptor declares.
#include <gtest/gtest.h>

#include "device/collection_match.h"
#include "platform/hid_descriptor.h"
#include "sim/keyboard_firmware.h"
#include "sim/simulated_keyboard.h"
#include "tools/uhid/keyboard_reports.h"

namespace mvk::uhid {
namespace {

// A descriptor that does not parse fails the test through EXPECT, yet an empty list is still
// returned, so callers stop at their size checks instead of indexing nothing.
std::vector<HidCollection> Parse(const std::vector<uint8_t>& descriptor) {
  auto collections = ParseReportDescriptor(descriptor);
  EXPECT_TRUE(collections);
  return collections.value_or(std::vector<HidCollection>{});
}

TEST(UhidKeyboardReports, BootInterfaceIsOneKeyboardWithoutReportIds) {
  const auto collections = Parse(BootInterfaceDescriptor());
  ASSERT_EQ(collections.size(), 1u);
  EXPECT_EQ(collections[0].usagePage, 0x01);
  EXPECT_EQ(collections[0].usage, 0x06);
  EXPECT_TRUE(collections[0].reportIds.empty());
  // Windows-style lengths count a zero id byte in front.
  EXPECT_EQ(collections[0].ReportLength(HidReportKind::Input), BootKeyReport(0).size() + 1);
  // The same rule holds for output: the zero id byte plus the report's single byte gives 2.
  EXPECT_EQ(collections[0].ReportLength(HidReportKind::Output), 2u);
}

TEST(UhidKeyboardReports, CompositeInterfaceCarriesFourCollections) {
  const auto collections = Parse(CompositeInterfaceDescriptor());
  ASSERT_EQ(collections.size(), 4u);
  // Listed in the order the parser returns the collections: keyboard, system, command, consumer.
  // Each carries exactly one report id, which is already inside its report, so the input length
  // equals the report size with nothing added.
  const struct {
    uint16_t page, usage;
    uint8_t id;
    std::size_t input;
  } expected[] = {
      {0x01, 0x06, kKeyboardReportId, CompositeKeyReport(0).size()},
      {0x01, 0x80, kSystemReportId, SystemReport(0).size()},
      {kCommandCollection.usagePage, kCommandCollection.usage, sim::kCommandReportId,
       sim::kReportSize},
      {kConsumerCollection.usagePage, kConsumerCollection.usage, sim::kConsumerReportId,
       sim::ConsumerReport(0).size()},
  };
  for (std::size_t i = 0; i < collections.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(collections[i].usagePage, expected[i].page);
    EXPECT_EQ(collections[i].usage, expected[i].usage);
    EXPECT_EQ(collections[i].reportIds, std::vector<uint8_t>{expected[i].id});
    EXPECT_EQ(collections[i].ReportLength(HidReportKind::Input), expected[i].input);
  }
  // Output is checked only for the command collection, whose length equals the packet size in both
  // directions.
  EXPECT_EQ(collections[2].ReportLength(HidReportKind::Output), sim::kReportSize);
}

TEST(UhidKeyboardReports, TypedKeysAndConsumerUsagesReadBack) {
  const auto boot = Parse(BootInterfaceDescriptor());
  const auto composite = Parse(CompositeInterfaceDescriptor());
  ASSERT_EQ(boot.size(), 1u);
  ASSERT_EQ(composite.size(), 4u);
  std::vector<uint8_t> bootReport = BootKeyReport(0x68);
  // The boot report carries no id byte, so a zero is put in front to match the layout the parser
  // reads.
  bootReport.insert(bootReport.begin(), 0);  // the parser's view: a zero id first
  EXPECT_EQ(ReportUsages(boot[0], HidReportKind::Input, 0x07, bootReport),
            std::vector<uint16_t>{0x68});
  EXPECT_EQ(ReportUsages(composite[0], HidReportKind::Input, 0x07, CompositeKeyReport(0x73)),
            std::vector<uint16_t>{0x73});
  // A zero usage means no key is held, so the report reads back empty.
  EXPECT_TRUE(ReportUsages(composite[0], HidReportKind::Input, 0x07, CompositeKeyReport(0)).empty());
  EXPECT_EQ(ReportUsages(composite[3], HidReportKind::Input, 0x0C,
                         sim::ConsumerReport(sim::kEventTrayAlternate)),
            std::vector<uint16_t>{sim::kEventTrayAlternate});
  // Bit 2 of the system report (0b100) is expected to read back as usage 0x83.
  EXPECT_EQ(ReportUsages(composite[1], HidReportKind::Input, 0x01, SystemReport(0b100)),
            std::vector<uint16_t>{0x83});
}

}  // namespace
}  // namespace mvk::uhid
