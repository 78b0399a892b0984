/*
 * Builds the sections in display order, each filled row by row from figures already computed and
 * then appended to the result. Sections that are plain label counts share countSection, while the
 * others are laid out in place because they need ranges, code pages or more columns. Numbers
 * become text here for the table cells, but bars keep the raw values so that the chart can scale
 * them.
 */
#include "report/StatisticsSections.h"

#include "app/i18n/Catalogue.h"

namespace report {

namespace {

std::string count(long n) { return figureText(static_cast<double>(n)); }

// The id stays untranslated because the page builds element ids from it, such as "secSexos" and
// "chtSexos". With no counts the section still appears, with its column titles but no rows or
// bars.
StatisticsSection countSection(const char* id, const char* title, const char* group,
                               const std::vector<data::GroupCount>& counts) {
  StatisticsSection s{
      id, app::translate(title), {app::translate(group), app::translate("Jugadores")}, {}, {}};
  for (const data::GroupCount& c : counts) {
    s.rows.push_back({c.label, count(c.players)});
    s.bars.push_back({c.label, static_cast<double>(c.players)});
  }
  return s;
}

}  // namespace

std::vector<StatisticsSection> statisticsSections(const data::ListStatistics& st) {
  std::vector<StatisticsSection> out;

  StatisticsSection summary{"Resumen", app::translate("Resumen"), {}, {}, {}};
  summary.rows = {{app::translate("Jugadores"), count(st.players)},
                  {app::translate("Elo medio"), meanText(st.meanElo)},
                  {app::translate("Elo mediano"), meanText(st.medianElo)},
                  {app::translate("Elo m\xE1s alto"), figureText(st.highestElo)}};
  out.push_back(std::move(summary));

  StatisticsSection histogram{"Histograma",
                              app::translate("Distribuci\xF3n del Elo"),
                              {app::translate("ELO"), app::translate("Jugadores")},
                              {},
                              {}};
  for (const data::EloBin& b : st.histogram) {
    const std::string from = std::to_string(b.from);
    // The range includes both ends, hence the minus 1: with a width of 50, a bin from 1500 would
    // read "1500-1549". The bar carries only the lower bound.
    histogram.rows.push_back(
        {from + "-" + std::to_string(b.from + data::kEloBinWidth - 1), count(b.players)});
    histogram.bars.push_back({from, static_cast<double>(b.players)});
  }
  out.push_back(std::move(histogram));

  out.push_back(countSection("Provincias", "Jugadores por provincia", "Provincia", st.provinces));
  out.push_back(countSection("Sexos", "Jugadores por sexo", "Sexo", st.sexes));
  // The literals are split because a hex escape takes in every hex digit that follows, so an
  // unbroken "\xEDa" would be read as one oversized character.
  out.push_back(countSection("Categorias",
                             "Jugadores por categor\xED"
                             "a de edad",
                             "Categor\xED"
                             "a",
                             st.ageCategories));

  StatisticsSection largest{"ClubesJugadores",
                            app::translate("Clubes con m\xE1s jugadores"),
                            {app::translate("Club"), app::translate("Jugadores")},
                            {},
                            {}};
  // Only the name column gets a code page; the count column lies past the end and falls back to
  // Windows-1252. Each bar carries the page itself, since its label is drawn apart from the table.
  largest.codePages = {st.clubsCodePage};
  for (const data::ClubFigure& c : st.largestClubs) {
    largest.rows.push_back({c.name, count(c.players)});
    largest.bars.push_back({c.name, static_cast<double>(c.players), st.clubsCodePage});
  }
  out.push_back(std::move(largest));

  StatisticsSection strongest{
      "ClubesElo",
      app::translate("Clubes por el Elo medio de sus 5 mejores jugadores"),
      {app::translate("Club"), app::translate("Jugadores"), app::translate("Elo medio")},
      {},
      {}};
  strongest.codePages = {st.clubsCodePage};
  for (const data::ClubFigure& c : st.strongestClubs) {
    strongest.rows.push_back({c.name, count(c.players), meanText(c.bestMean)});
  }
  out.push_back(std::move(strongest));

  StatisticsSection gains{
      "Subidas",
      app::translate("Mayores subidas de Elo"),
      {app::translate("C\xF3"
                      "d.ZKF"),
       app::translate("Jugador"), app::translate("Club"), app::translate("Partidas"),
       app::translate("ELO"), app::translate("Subida")},
      {},
      {},
      3};
  // One entry per text column, in column order: licence and player come from the players' table,
  // the club from the clubs' table. Reordering the columns means reordering these and checking the
  // text column count of 3 above.
  gains.codePages = {st.playersCodePage, st.playersCodePage, st.clubsCodePage};
  for (const data::EloGain& g : st.largestGains) {
    gains.rows.push_back(
        {g.lic, g.jug, g.club, figureText(g.games), figureText(g.elo), "+" + figureText(g.varElo)});
  }
  out.push_back(std::move(gains));
  return out;
}

}  // namespace report
