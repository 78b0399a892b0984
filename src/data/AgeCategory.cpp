/*
 * Assigns age categories from one table of inclusive age bounds, age being the reference year
 * minus the birth year. Membership tests, the narrowest category and the birth-year range read the
 * same row, so a changed bound moves all three together.
 */
#include "data/AgeCategory.h"

#include <cstddef>

#include "xbase/base/AsciiCase.h"

namespace data {

namespace {

struct Rule {
  AgeCategory category;
  int minAge;  // Y - B at least ...
  int maxAge;  // ... and at most
  std::string_view label;
  std::string_view option;
};

// Sub-N ends at N - 1 years; the senior categories have no upper end.
constexpr int kNoEnd = 1 << 20;
// Each row must sit at its enumerator's value, since ruleOf() indexes by it without comparing the
// category member.
constexpr std::array<Rule, kAgeCategories.size()> kRules = {{
    {AgeCategory::Sub8, 0, 7, "Sub-8", "sub8"},
    {AgeCategory::Sub10, 0, 9, "Sub-10", "sub10"},
    {AgeCategory::Sub12, 0, 11, "Sub-12", "sub12"},
    {AgeCategory::Sub14, 0, 13, "Sub-14", "sub14"},
    {AgeCategory::Sub16, 0, 15, "Sub-16", "sub16"},
    {AgeCategory::Sub18, 0, 17, "Sub-18", "sub18"},
    {AgeCategory::Sub20, 0, 19, "Sub-20", "sub20"},
    {AgeCategory::Over50, 50, kNoEnd, "+50", "+50"},
    {AgeCategory::Over65, 65, kNoEnd, "+65", "+65"},
}};

const Rule& ruleOf(AgeCategory category) { return kRules[static_cast<std::size_t>(category)]; }

}  // namespace

bool belongsTo(AgeCategory category, std::optional<int> birthYear, int referenceYear) {
  if (!birthYear) return false;
  // A birth year after the reference year gives a negative age, which every minAge rejects.
  const long age = static_cast<long>(referenceYear) - *birthYear;
  const Rule& rule = ruleOf(category);
  return age >= rule.minAge && age <= rule.maxAge;
}

std::optional<AgeCategory> narrowestCategory(std::optional<int> birthYear, int referenceYear) {
  std::optional<AgeCategory> narrowest;
  for (AgeCategory category : kAgeCategories) {
    if (!belongsTo(category, birthYear, referenceYear)) continue;
    // The Sub categories come youngest first, the senior ones oldest last.
    if (ruleOf(category).minAge == 0) return category;
    // A later match replaces an earlier one: at 70 both senior rows hold and +65 stays.
    narrowest = category;
  }
  return narrowest;
}

BirthYears birthYearsOf(AgeCategory category, int referenceYear) {
  const Rule& rule = ruleOf(category);
  // The lowest age gives the latest birth year: for 2024, Sub-8 runs from 2017 to 2024, while +50
  // ends at 1974 with no first year.
  BirthYears years{std::nullopt, referenceYear - rule.minAge};
  if (rule.maxAge != kNoEnd) years.first = referenceYear - rule.maxAge;
  return years;
}

std::string_view label(AgeCategory category) { return ruleOf(category).label; }

std::string_view optionName(AgeCategory category) { return ruleOf(category).option; }

std::optional<AgeCategory> parseAgeCategory(std::string_view text) {
  for (const Rule& rule : kRules) {
    // The whole text must match, so "SUB8" and "sub-8" are both found but "8" is not.
    if (xbase::equalsIgnoringAsciiCase(text, rule.option) ||
        xbase::equalsIgnoringAsciiCase(text, rule.label)) {
      return rule.category;
    }
  }
  return std::nullopt;
}

}  // namespace data
