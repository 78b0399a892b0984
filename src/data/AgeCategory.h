// AgeCategory: the age categories of the rating list and the one rule that assigns them.
//
// In the reference year Y a player born in year B belongs to Sub-N (N = 8, 10, ..., 20) when
// Y - B <= N - 1, and to +50 / +65 when Y - B >= 50 / 65; without a birth date a player has
// no category. The Sub categories nest (a Sub-8 player is also Sub-10 ... Sub-20) and so do
// the senior ones (+65 players are +50 too): belongsTo() answers membership, which filters
// use; narrowestCategory() picks the single most specific one, which tallies use. A player
// born after the reference year has no age yet and belongs to no category. Plain functions on
// plain values; no state.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace data {

enum class AgeCategory { Sub8, Sub10, Sub12, Sub14, Sub16, Sub18, Sub20, Over50, Over65 };

// Every category, youngest first, the order in which lists and tallies show them.
inline constexpr std::array<AgeCategory, 9> kAgeCategories = {
    AgeCategory::Sub8,  AgeCategory::Sub10,  AgeCategory::Sub12,
    AgeCategory::Sub14, AgeCategory::Sub16,  AgeCategory::Sub18,
    AgeCategory::Sub20, AgeCategory::Over50, AgeCategory::Over65};

// Whether a player born in birthYear belongs to the category in referenceYear.
bool belongsTo(AgeCategory category, std::optional<int> birthYear, int referenceYear);

// The most specific category the player belongs to (the youngest Sub, or +65 over +50);
// none between 20 and 49 years, without a birth year, or when born after referenceYear.
std::optional<AgeCategory> narrowestCategory(std::optional<int> birthYear, int referenceYear);

// The birth years, inclusive, that make up the category in referenceYear: what a filter
// over the birth date tests.
struct BirthYears {
  std::optional<int> first;  // none: no earliest year (the senior categories)
  int last;
};
BirthYears birthYearsOf(AgeCategory category, int referenceYear);

// The label shown to users: "Sub-8" ... "Sub-20", "+50", "+65".
std::string_view label(AgeCategory category);

// The command-line name: "sub8" ... "sub20", "+50", "+65".
std::string_view optionName(AgeCategory category);

// A category from its command-line name or its label, ignoring letter case; none for any
// other text.
std::optional<AgeCategory> parseAgeCategory(std::string_view text);

}  // namespace data
