/*
 * Checks the rules that place a player in an age category by the reference year minus the birth
 * year, with no regard to month or day. One function tests a single category, one picks the
 * narrowest, and one turns a category into a range of birth years for a filter. The range is
 * compared with belongsTo() year by year, so that the two forms of the rule cannot drift apart.
 * Labels and option names are read back through parseAgeCategory().
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/AgeCategory.h"

namespace {

using data::AgeCategory;

// The cases give ages and subtract them from this year: age 7 is a birth in 2017, age -1 one in
// 2025.
constexpr int kYear = 2024;

// Membership at both sides of every edge of the rule: Sub-N up to N - 1 years, +50 and +65
// from 50 and 65 years.
TEST(AgeCategoryTest, MembershipAtTheEdges) {
  struct Case {
    AgeCategory category;
    int age;  // reference year minus birth year
    bool belongs;
  };
  // Categories overlap: age 7 is in Sub20 as well as Sub8, and 65 in +50 as well as +65. A birth
  // after the reference year is in neither Sub category tried.
  const Case cases[] = {
      {AgeCategory::Sub8, 0, true},     {AgeCategory::Sub8, 7, true},
      {AgeCategory::Sub8, 8, false},    {AgeCategory::Sub10, 9, true},
      {AgeCategory::Sub10, 10, false},  {AgeCategory::Sub12, 11, true},
      {AgeCategory::Sub12, 12, false},  {AgeCategory::Sub14, 13, true},
      {AgeCategory::Sub14, 14, false},  {AgeCategory::Sub16, 15, true},
      {AgeCategory::Sub16, 16, false},  {AgeCategory::Sub18, 17, true},
      {AgeCategory::Sub18, 18, false},  {AgeCategory::Sub20, 19, true},
      {AgeCategory::Sub20, 20, false},  {AgeCategory::Sub20, 7, true},
      {AgeCategory::Over50, 49, false}, {AgeCategory::Over50, 50, true},
      {AgeCategory::Over50, 65, true},  {AgeCategory::Over50, 120, true},
      {AgeCategory::Over65, 64, false}, {AgeCategory::Over65, 65, true},
      {AgeCategory::Sub8, -1, false},   {AgeCategory::Sub20, -30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(data::label(c.category)) + " at " + std::to_string(c.age));
    EXPECT_EQ(data::belongsTo(c.category, kYear - c.age, kYear), c.belongs);
  }
}

TEST(AgeCategoryTest, NoBirthYearNoCategory) {
  for (AgeCategory category : data::kAgeCategories) {
    // An unknown year must not be taken as 0, which would make the player 2024 years old and over
    // 65.
    EXPECT_FALSE(data::belongsTo(category, std::nullopt, kYear));
  }
  EXPECT_EQ(data::narrowestCategory(std::nullopt, kYear), std::nullopt);
}

TEST(AgeCategoryTest, NarrowestCategoryAtTheEdges) {
  struct Case {
    int age;
    std::optional<AgeCategory> category;
  };
  // Where several fit, the tightest wins: 13 gives Sub14 and not Sub16, 65 gives +65 and not +50.
  // Ages 20 to 49 have no category.
  const Case cases[] = {
      {-1, std::nullopt},        {0, AgeCategory::Sub8},    {7, AgeCategory::Sub8},
      {8, AgeCategory::Sub10},   {9, AgeCategory::Sub10},   {10, AgeCategory::Sub12},
      {13, AgeCategory::Sub14},  {14, AgeCategory::Sub16},  {16, AgeCategory::Sub18},
      {18, AgeCategory::Sub20},  {19, AgeCategory::Sub20},  {20, std::nullopt},
      {49, std::nullopt},        {50, AgeCategory::Over50}, {64, AgeCategory::Over50},
      {65, AgeCategory::Over65}, {99, AgeCategory::Over65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    EXPECT_EQ(data::narrowestCategory(kYear - c.age, kYear), c.category);
  }
}

// The birth-year range a filter tests holds exactly the years belongsTo() accepts.
TEST(AgeCategoryTest, BirthYearsAgreeWithMembership) {
  for (AgeCategory category : data::kAgeCategories) {
    SCOPED_TRACE(std::string(data::label(category)));
    const data::BirthYears years = data::birthYearsOf(category, kYear);
    for (int born = kYear - 130; born <= kYear + 5; ++born) {
      // A range without a first year is open downwards. The loop runs from 1894 to 2029, so births
      // after the reference year are compared too.
      const bool inRange = (!years.first || born >= *years.first) && born <= years.last;
      EXPECT_EQ(inRange, data::belongsTo(category, born, kYear)) << born;
    }
  }
  // Sub12 takes ages 0 to 11, so 2024 - 11 = 2013 is its first year; +65 ends at 2024 - 65 = 1959.
  EXPECT_EQ(data::birthYearsOf(AgeCategory::Sub12, kYear).first, 2013);
  EXPECT_EQ(data::birthYearsOf(AgeCategory::Sub12, kYear).last, 2024);
  EXPECT_EQ(data::birthYearsOf(AgeCategory::Over65, kYear).first, std::nullopt);
  EXPECT_EQ(data::birthYearsOf(AgeCategory::Over65, kYear).last, 1959);
}

TEST(AgeCategoryTest, LabelsAndNamesRoundTrip) {
  // Both lists follow the order of kAgeCategories and are read by its index, so a category added
  // there needs an entry in each, or the loop reads past their end.
  const char* labels[] = {"Sub-8",  "Sub-10", "Sub-12", "Sub-14", "Sub-16",
                          "Sub-18", "Sub-20", "+50",    "+65"};
  const char* names[] = {"sub8",  "sub10", "sub12", "sub14", "sub16",
                         "sub18", "sub20", "+50",   "+65"};
  for (std::size_t i = 0; i < data::kAgeCategories.size(); ++i) {
    const AgeCategory category = data::kAgeCategories[i];
    EXPECT_EQ(data::label(category), labels[i]);
    EXPECT_EQ(data::optionName(category), names[i]);
    EXPECT_EQ(data::parseAgeCategory(names[i]), category);
    EXPECT_EQ(data::parseAgeCategory(labels[i]), category);
  }
  EXPECT_EQ(data::parseAgeCategory("SUB12"), AgeCategory::Sub12);
  // The whole text has to match: "sub80" is not taken for sub8, blanks are not trimmed, and "50"
  // lacks its plus sign.
  for (const char* bad : {"", "sub", "sub9", "sub 8", "sub-8x", "50", "+5", "sub80", " +65"}) {
    EXPECT_EQ(data::parseAgeCategory(bad), std::nullopt) << bad;
  }
}

}  // namespace
