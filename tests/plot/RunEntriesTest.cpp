#include "plot/RunEntries.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ArithmeticFault.h"
#include "engine/PackedImage.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

struct TField {
  const char* name;
  Extended TRunEntries::*entry;
  double TDrawState::*stored;  // null for the angles, which are not kept in the drawing state
};

// In the order the control panel reads its boxes.
constexpr std::array<TField, 10> Fields{{
    {"X1", &TRunEntries::X1, &TDrawState::X1},
    {"X2", &TRunEntries::X2, &TDrawState::X2},
    {"Y1", &TRunEntries::Y1, &TDrawState::Y1},
    {"Y2", &TRunEntries::Y2, &TDrawState::Y2},
    {"Fi1", &TRunEntries::Fi1, &TDrawState::Fi1},
    {"Fi2", &TRunEntries::Fi2, &TDrawState::Fi2},
    {"Psi1", &TRunEntries::Psi1, &TDrawState::Psi1},
    {"Psi2", &TRunEntries::Psi2, &TDrawState::Psi2},
    {"Alfa", &TRunEntries::Alfa, nullptr},
    {"Beta", &TRunEntries::Beta, nullptr},
}};

// A typing error in the table ("6,28", a box or an option named twice) shows here rather than as
// a box that reads 6 or an option that sets the wrong number.
TEST(RunEntryTable, NamesEachNumberOnceWithAValidInitialText) {
  const TRunEntries defaults;
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i) {
    const TRunEntry& entry = RunEntryTable[i];
    SCOPED_TRACE(entry.Option);
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(entry.Field, RunEntryTable[j].Field);
      EXPECT_STRNE(entry.BoxName, RunEntryTable[j].BoxName);
      EXPECT_STRNE(entry.Option, RunEntryTable[j].Option);
    }
    EXPECT_TRUE(std::string_view(entry.Option).starts_with("--"));
    EXPECT_EQ(FindRunEntry(entry.Key()), &entry);

    const TNumberReading reading = ReadNumber(entry.InitialText);
    EXPECT_TRUE(reading.Valid) << entry.InitialText;
    EXPECT_EQ(defaults.*entry.Field, reading.Value);
  }
  for (const char* key : {"", "--alfa", "Alfa", "alfa ", "x"})
    EXPECT_EQ(FindRunEntry(key), nullptr);
}

// Each box has its own name and description for assistive technology, the words both front ends
// give it; only x from, x to and y from work out y to when they are left.
TEST(RunEntryTable, GivesEachBoxItsAccessibleWords) {
  const struct {
    const char *key, *name, *description;
    bool setsY2;
  } expected[] = {
      {"x1", "Scale x from", "Left end of the x range shown on the projection plane", true},
      {"x2", "Scale x to", "Right end of the x range shown on the projection plane", true},
      {"y1", "Scale y from", "Lower end of the y range shown on the projection plane", true},
      {"y2", "Scale y to",
       "Upper end of the y range shown on the projection plane; it follows the x range and "
       "cannot be typed into",
       false},
      {"fi1", "Parameter fi from",
       "First value of the parameter fi, the longitude on the sphere, in radians", false},
      {"fi2", "Parameter fi to",
       "Last value of the parameter fi, the longitude on the sphere, in radians", false},
      {"psi1", "Parameter psi from",
       "First value of the parameter psi, the latitude on the sphere, in radians", false},
      {"psi2", "Parameter psi to",
       "Last value of the parameter psi, the latitude on the sphere, in radians", false},
      {"alfa", "Horizont. angle", "Horizontal viewing angle in degrees", false},
      {"beta", "Vertical angle", "Vertical viewing angle in degrees", false},
  };
  ASSERT_EQ(std::size(expected), RunEntryTable.size());
  for (const auto& words : expected) {
    SCOPED_TRACE(words.key);
    const TRunEntry* entry = FindRunEntry(words.key);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->AccessibleName, nullptr);
    ASSERT_NE(entry->Description, nullptr);
    EXPECT_STREQ(entry->AccessibleName, words.name);
    EXPECT_STREQ(entry->Description, words.description);
    EXPECT_EQ(entry->SetsY2OnLeaving, words.setsY2);
  }
}

TEST(StoreRunEntries, StoresEachNumberAsTheDoubleNearestToIt) {
  TMemoryImage image;
  TDrawState state(image);
  TRunEntries entries;
  // Exactly halfway between 1 and the next double: the store rounds to even, once.
  entries.Fi2 = 1 + 0x1p-53L;
  entries.Beta = 0.1L;
  const TViewingAngles angles = StoreRunEntries(state, entries);
  EXPECT_EQ(state.X1, -3.5);
  EXPECT_EQ(state.Fi2, 1.0);
  EXPECT_EQ(state.Psi2, 1.57);
  EXPECT_EQ(angles.Alfa, 30.0);
  EXPECT_EQ(angles.Beta, 0.1);
}

class NumberBeyondDoubleRange : public ::testing::TestWithParam<std::size_t> {};

// The numbers are stored one by one: the one that overflows stops the others after it, and those
// before it stay stored.
TEST_P(NumberBeyondDoubleRange, OverflowsWhereItIsStored) {
  const std::size_t overflowing = GetParam();
  TMemoryImage image;
  TDrawState state(image);
  TRunEntries entries;
  for (const TField& field : Fields) entries.*field.entry = 7;
  entries.*Fields[overflowing].entry = -1e400L;
  try {
    StoreRunEntries(state, entries);
    FAIL() << "no fault";
  } catch (const ArithmeticFault& fault) {
    EXPECT_EQ(fault.Kind(), FaultKind::Overflow);
  }
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    if (Fields[i].stored != nullptr) {
      EXPECT_EQ(state.*Fields[i].stored, i < overflowing ? 7.0 : 0.0) << Fields[i].name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StoreRunEntries, NumberBeyondDoubleRange,
                         ::testing::Range(std::size_t{0}, Fields.size()),
                         [](const auto& info) { return std::string(Fields[info.param].name); });

}  // namespace
}  // namespace kestrune
