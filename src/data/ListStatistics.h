// ListStatistics: the figures a federation reports on its list, over the visible players.
//
// computeListStatistics() passes once over the visible players of the table "listaelo" (those
// its filter lets through, exactly the players the grid shows), and returns plain values: the
// count; mean, median and highest Elo; an Elo histogram in 100-point bins; counts by
// province, sex and age category; the clubs with most players and the strongest clubs by the
// mean Elo of their best five; the largest Elo gains among players with games in this list.
// Labels are ready to show (the program's Spanish texts through the catalogue); the result
// owns everything and keeps nothing of the tables. No figure depends on the active order, so
// a click on a header changes none. Neither table moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/ModuleState.h"
#include "xbase/area/Workspace.h"

namespace data {

inline constexpr int kEloBinWidth = 100;
inline constexpr std::size_t kTopClubs = 10;
inline constexpr std::size_t kTopGains = 10;
inline constexpr std::size_t kBestOfClub = 5;  // a club's strength: the mean of its best five

// Players whose Elo lies in [from, from + kEloBinWidth).
struct EloBin {
  int from = 0;
  long players = 0;
};

// One bar of a count chart.
struct GroupCount {
  std::string label;
  long players = 0;
};

struct ClubFigure {
  std::string key;   // the players' club key, trimmed
  std::string name;  // the club's name, trimmed, as the relation finds it
  long players = 0;
  double bestMean = 0;  // mean Elo of the club's best kBestOfClub players
};

struct EloGain {
  std::uint32_t recNo = 0;
  std::string lic;  // texts trimmed
  std::string jug;
  std::string club;
  double elo = 0;
  double varElo = 0;
  double games = 0;
};

struct ListStatistics {
  // The code pages of the tables the texts come from (null: Windows-1252): club names are the
  // club table's texts, a gain's licence and name the player table's (xbase::TableCodePage).
  const xbase::TableCodePage* playersCodePage = nullptr;
  const xbase::TableCodePage* clubsCodePage = nullptr;
  long players = 0;
  // Zero when there is no player.
  double meanElo = 0;
  double medianElo = 0;  // the mean of the two middle ratings for an even count
  double highestElo = 0;
  // From the lowest bin holding a player to the highest, empty bins between included (only
  // the bins holding players when they span more than 100); empty when there is no player.
  std::vector<EloBin> histogram;
  // The five provinces of the filter dialog always, in its order, then any other province
  // code present (by its first letter, upper-cased) and players without one.
  std::vector<GroupCount> provinces;
  // Women ("M"), men ("V" or "H"), and, when present, players whose sex code is neither.
  std::vector<GroupCount> sexes;
  // Each player in his narrowest age category, every category in its order; then, when
  // present, the players with none (aged 20 to 49, or without a birth date).
  std::vector<GroupCount> ageCategories;
  // Most players first; ties by club name. Players whose club key finds no club are left out.
  std::vector<ClubFigure> largestClubs;  // at most kTopClubs
  // Clubs of at least kBestOfClub players, highest bestMean first; ties by club name.
  std::vector<ClubFigure> strongestClubs;  // at most kTopClubs
  // Players with games in this list and a positive VAR_ELO, largest first; ties in name
  // order.
  std::vector<EloGain> largestGains;  // at most kTopGains
};

// The statistics of the visible players; age categories in referenceYear.
// REQUIRES: the tables "listaelo" and "clubs" are open with the relation in force (as
// openTables leaves them). A missing field raises the engine's failure for it.
ListStatistics computeListStatistics(xbase::Workspace& workspace, const app::ModuleState& state,
                                     int referenceYear);

}  // namespace data
