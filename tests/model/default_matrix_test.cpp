/*
 * Checks the built-in default key matrix. Sampled positions must hold known three-byte actions and
 * every byte past position 63 must be zero. Every filled position must also name a key of its own,
 * and disabling that key through a profile must change that position and no other.
 */
#include "model/default_matrix.h"

#include <gtest/gtest.h>

#include <map>

#include "model/key_map.h"
#include "model/keys.h"

namespace mvk {
namespace {

TEST(BuiltInDefaultMatrix, HoldsTheKnownActionsAndNothingPastPosition63) {
  const KeyMatrix& matrix = BuiltInDefaultMatrix();
  const struct {
    std::size_t position;
    uint8_t action[3];
  } rows[] = {
      {0, {0x05, 0x00, 0x00}},  {5, {0x05, 0x00, 0x00}},  {6, {0x00, 0x00, 0x00}},
      {8, {0x02, 0x02, 0x29}},  {12, {0x02, 0x01, 0x02}}, {13, {0x02, 0x01, 0x01}},
      {19, {0x02, 0x02, 0x04}}, {21, {0x02, 0x01, 0x08}}, {29, {0x02, 0x01, 0x04}},
      {37, {0x02, 0x02, 0x2C}}, {38, {0x02, 0x02, 0x46}}, {45, {0x02, 0x01, 0x40}},
      {53, {0x05, 0x02, 0x02}}, {54, {0x02, 0x02, 0x2E}}, {61, {0x02, 0x02, 0x65}},
      {62, {0x02, 0x02, 0x48}}, {63, {0x00, 0x00, 0x00}},
  };
  for (const auto& row : rows) {
    // Byte offset of the position's three-byte action within the matrix.
    const uint8_t* action = matrix.data() + row.position * kKeyActionSize;
    EXPECT_EQ(action[0], row.action[0]) << row.position;
    EXPECT_EQ(action[1], row.action[1]) << row.position;
    EXPECT_EQ(action[2], row.action[2]) << row.position;
  }
  // From the first byte of position 64 to the end of the matrix.
  for (std::size_t i = 64 * kKeyActionSize; i < matrix.size(); ++i) {
    ASSERT_EQ(matrix[i], 0) << i;
  }
}

// Every filled position belongs to a key of its own, and a change of that
// key's assignment reaches exactly that position.
TEST(BuiltInDefaultMatrix, EveryPositionConvertsBackToItsOwnKey) {
  const KeyMatrix& defaults = BuiltInDefaultMatrix();
  std::map<KeyCode, std::size_t> positionOfKey;
  for (std::size_t position = 0; position < 64; ++position) {
    const KeyAction standard = ActionAt(defaults, static_cast<int>(position));
    const KeyCode code = KeyCodeOfAction(standard);
    // Positions whose action names no key, such as the all-zero positions 6 and 63, have no key to
    // convert back to.
    if (code == 0) continue;
    // A second position with the same code would make emplace fail and report both positions.
    const auto [other, unique] = positionOfKey.emplace(code, position);
    EXPECT_TRUE(unique) << "positions " << other->second << " and " << position;
    // Plain keyboard usages must also map back through KeyUsageOf to the same usage value.
    if (standard.cls == action::kKeyboard && standard.sub == action::kUsage) {
      EXPECT_EQ(KeyUsageOf(code), (KeyUsage{kUsageKeyboard, standard.value})) << position;
    }

    ProfileKeyMap map{};
    map[KeyIndexOf(code)] = {kAssignDisabled, 0, 0, 0, 0};
    // The macro callback returns 0 because this map has no macro assignments.
    const KeyMatrix changed = KeyMatrixFromProfile(map, defaults, [](uint16_t) -> uint16_t {
      return 0;
    });
    for (std::size_t other = 0; other < kKeyMatrixPositions; ++other) {
      const bool disabled = ActionAt(changed, static_cast<int>(other)) == KeyAction{};
      const bool wasDisabled = ActionAt(defaults, static_cast<int>(other)) == KeyAction{};
      // The disabled positions must be exactly this one plus those already zero in the defaults.
      EXPECT_EQ(disabled, other == position || wasDisabled) << position << " reached " << other;
    }
  }
  // 45 positions of the first 64 name a key.
  EXPECT_EQ(positionOfKey.size(), 45u);
}

}  // namespace
}  // namespace mvk
