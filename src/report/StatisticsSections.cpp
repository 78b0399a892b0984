#include "report/StatisticsSections.h"

#include "app/i18n/Catalogue.h"

namespace report {

namespace {

std::string count(long n) { return figureText(static_cast<double>(n)); }

StatisticsSection countSection(const char* id, const char* title, const char* group,
                               const std::vector<data::GroupCount>& counts) {
  StatisticsSection s{id, app::I18N(title), {app::I18N(group), app::I18N("Jugadores")}, {}, {}};
  for (const data::GroupCount& c : counts) {
    s.rows.push_back({c.label, count(c.players)});
    s.bars.push_back({c.label, static_cast<double>(c.players)});
  }
  return s;
}

}  // namespace

std::vector<StatisticsSection> statisticsSections(const data::ListStatistics& st) {
  std::vector<StatisticsSection> out;

  StatisticsSection summary{"Resumen", app::I18N("Resumen"), {}, {}, {}};
  summary.rows = {{app::I18N("Jugadores"), count(st.players)},
                  {app::I18N("Elo medio"), meanText(st.meanElo)},
                  {app::I18N("Elo mediano"), meanText(st.medianElo)},
                  {app::I18N("Elo m\xE1s alto"), figureText(st.highestElo)}};
  out.push_back(std::move(summary));

  StatisticsSection histogram{"Histograma",
                              app::I18N("Distribuci\xF3n del Elo"),
                              {app::I18N("ELO"), app::I18N("Jugadores")},
                              {},
                              {}};
  for (const data::EloBin& b : st.histogram) {
    const std::string from = std::to_string(b.from);
    histogram.rows.push_back(
        {from + "-" + std::to_string(b.from + data::kEloBinWidth - 1), count(b.players)});
    histogram.bars.push_back({from, static_cast<double>(b.players)});
  }
  out.push_back(std::move(histogram));

  out.push_back(countSection("Provincias", "Jugadores por provincia", "Provincia", st.provinces));
  out.push_back(countSection("Sexos", "Jugadores por sexo", "Sexo", st.sexes));
  out.push_back(countSection("Categorias",
                             "Jugadores por categor\xED"
                             "a de edad",
                             "Categor\xED"
                             "a",
                             st.ageCategories));

  StatisticsSection largest{"ClubesJugadores",
                            app::I18N("Clubes con m\xE1s jugadores"),
                            {app::I18N("Club"), app::I18N("Jugadores")},
                            {},
                            {}};
  largest.codePages = {st.clubsCodePage};
  for (const data::ClubFigure& c : st.largestClubs) {
    largest.rows.push_back({c.name, count(c.players)});
    largest.bars.push_back({c.name, static_cast<double>(c.players)});
  }
  out.push_back(std::move(largest));

  StatisticsSection strongest{"ClubesElo",
                              app::I18N("Clubes por el Elo medio de sus 5 mejores jugadores"),
                              {app::I18N("Club"), app::I18N("Jugadores"), app::I18N("Elo medio")},
                              {},
                              {}};
  strongest.codePages = {st.clubsCodePage};
  for (const data::ClubFigure& c : st.strongestClubs) {
    strongest.rows.push_back({c.name, count(c.players), meanText(c.bestMean)});
  }
  out.push_back(std::move(strongest));

  StatisticsSection gains{"Subidas",
                          app::I18N("Mayores subidas de Elo"),
                          {app::I18N("C\xF3"
                                     "d.ZKF"),
                           app::I18N("Jugador"), app::I18N("Club"), app::I18N("Partidas"),
                           app::I18N("ELO"), app::I18N("Subida")},
                          {},
                          {},
                          3};
  gains.codePages = {st.playersCodePage, st.playersCodePage, st.clubsCodePage};
  for (const data::EloGain& g : st.largestGains) {
    gains.rows.push_back(
        {g.lic, g.jug, g.club, figureText(g.games), figureText(g.elo), "+" + figureText(g.varElo)});
  }
  out.push_back(std::move(gains));
  return out;
}

}  // namespace report
