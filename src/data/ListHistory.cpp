/*
 * Opens the player tables of the rating lists named in the settings, each read-only in its own
 * workspace, and follows one licence through them. Sections become candidates; those whose table
 * is absent or cannot be used are dropped with a note, and the rest are sorted by date. lists_ and
 * opened_ run in parallel, so one index means the same list in both, and finding the previous list
 * relies on their date order. Looking up a player moves the record pointers of the opened tables,
 * although that method is const.
 */
#include "data/ListHistory.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "app/core/TableAliases.h"
#include "app/failure/FailureReport.h"
#include "app/settings/SettingsFile.h"
#include "data/Tables.h"
#include "xbase/base/Failure.h"
#include "xbase/base/FileLookup.h"
#include "xbase/dbf/DbfField.h"
#include "xbase/text/DateText.h"
#include "xbase/text/Text.h"

namespace data {

namespace {

// A section's values, before the list is opened.
struct Candidate {
  RatingList list;
  std::size_t order = 0;  // of its section in the file
};

std::vector<Candidate> candidates(const app::IniFile& ini, const std::string& inForceSection) {
  std::vector<Candidate> out;
  std::vector<std::string> names = ini.sectionNames();
  // The list in force counts even when its section is missing: the viewer shows it all the same.
  const bool named = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
    return app::equalsIgnoringCase(n, inForceSection);
  });
  if (!named) names.push_back(inForceSection);
  for (const std::string& name : names) {
    // The comparison ignores case, as the check above does; otherwise a section spelled
    // differently would be found there and yet not be marked as in force.
    const bool inForce = app::equalsIgnoringCase(name, inForceSection);
    const std::string folder = ini.get(name, "PATHFICHS");
    // A section without PATHFICHS names no list and is passed over, except the one in force, which
    // falls back to the default folder.
    if (folder.empty() && !inForce) continue;
    Candidate c;
    c.list.section = name;
    c.list.title = ini.get(name, "TITLISTA", app::kDefaultListTitle);
    c.list.folder = folder.empty() ? app::kDefaultDataFolder : folder;
    c.list.date = listDate(ini.get(name, kListDateKey));
    // Recorded while the date can only come from the settings; open() may later fill an empty date
    // from the table, and this flag then stays false.
    c.list.dateFromSettings = !c.list.date.empty();
    c.list.inForce = inForce;
    c.order = out.size();
    out.push_back(std::move(c));
  }
  return out;
}

// The licence as its field stores it: padded with blanks to the field's width.
std::string paddedLicence(const xbase::WorkArea& players, int field, std::string_view licence) {
  std::string key(xbase::rTrimView(licence));
  // With a field 10 wide, "12345" gets five blanks; a licence already as long as the field or
  // longer is left whole.
  const auto width =
      static_cast<std::size_t>(players.fields()[static_cast<std::size_t>(field)].length);
  if (key.size() < width) key.append(width - key.size(), ' ');
  return key;
}

// Whether the list's index has the viewer's LIC tag, whose keys are the licence as stored.
bool hasLicenceTag(const xbase::WorkArea& players) {
  for (const xbase::TagInfo& t : players.tags()) {
    // Both the name and the key expression must match: a tag called LIC over another expression
    // would hold other keys, and seeking a padded licence in it would mislead. Such a list is
    // scanned instead.
    if (xbase::upper(t.name) == "LIC" && xbase::upper(xbase::allTrim(t.keyExpr)) == "LIC") {
      return true;
    }
  }
  return false;
}

}  // namespace

// What an entry of opened_ holds. Positions are -1 when the table lacks the field; open() keeps no
// list without lic and elo, so only games and name can still be -1 afterwards.
struct ListHistory::Opened {
  xbase::Workspace workspace;
  xbase::WorkArea* players = nullptr;
  int lic = -1, elo = -1, games = -1, name = -1;
  bool licenceTag = false;
};

// The special members are defaulted here, where Opened is complete, because destroying a
// unique_ptr to it needs the full type.
ListHistory::ListHistory() = default;
ListHistory::ListHistory(ListHistory&&) noexcept = default;
ListHistory& ListHistory::operator=(ListHistory&&) noexcept = default;
ListHistory::~ListHistory() = default;

xbase::Date listDate(std::string_view text) {
  const std::string_view t = xbase::allTrimView(text);
  // Ten characters with dashes third and sixth and digits elsewhere: "01-05-2020" goes on to be
  // converted, while "1-5-2020" gives an empty date, for which open() uses the table's own.
  if (t.size() != 10 || t[2] != '-' || t[5] != '-') return {};
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (t[i] < '0' || t[i] > '9') return {};
  }
  return xbase::dateFromText(t);
}

ListHistory ListHistory::open(const app::IniFile& ini, const std::string& inForceSection) {
  ListHistory history;
  std::vector<Candidate> found = candidates(ini, inForceSection);
  std::vector<std::unique_ptr<Opened>> opened;
  std::vector<Candidate> kept;
  for (Candidate& c : found) {
    const std::string table = dataPath(c.list.folder, kPlayerTable);
    if (!xbase::Workspace::fileExists(xbase::findPath(table + ".dbf")) &&
        !xbase::Workspace::fileExists(xbase::findPath(table + ".DBF"))) {
      history.notes_.push_back(c.list.section + ": no player table in " + c.list.folder);
      continue;
    }
    auto list = std::make_unique<Opened>();
    try {
      // Another list's failure is a note, never the end of the program.
      xbase::ThrowingFailures throwing;
      list->players = list->workspace.useReadOnly(table, app::kPlayerAlias);
      xbase::WorkArea& players = *list->players;
      list->lic = players.fieldIndex("lic");
      list->elo = players.fieldIndex("elo");
      list->games = players.fieldIndex("n_par");
      list->name = players.fieldIndex("jug");
      // Without a licence no player can be matched, and without an Elo there is nothing to show; a
      // missing games or name field is tolerated.
      if (list->lic < 0 || list->elo < 0) {
        history.notes_.push_back(c.list.section + ": the player table " + players.path() +
                                 " has no LIC or ELO field");
        continue;
      }
      list->licenceTag = hasLicenceTag(players);
      if (list->licenceTag) players.setOrder("lic");
      if (c.list.date.empty()) c.list.date = players.lastUpdate();
    } catch (const xbase::FailureError& e) {
      history.notes_.push_back(c.list.section + ": " + app::failureHeadline(e.failure()));
      continue;
    }
    // Both are added only once opening has succeeded, so the two vectors stay in step.
    opened.push_back(std::move(list));
    kept.push_back(std::move(c));
  }
  // Sorting positions rather than lists lets one order serve both vectors: dates of March, January
  // and February give 1, 2, 0. The sort is stable, so lists of equal date keep their order in the
  // settings.
  std::vector<std::size_t> byDate(kept.size());
  std::iota(byDate.begin(), byDate.end(), std::size_t{0});
  std::stable_sort(byDate.begin(), byDate.end(), [&](std::size_t a, std::size_t b) {
    return kept[a].list.date < kept[b].list.date;
  });
  for (std::size_t i : byDate) {
    history.lists_.push_back(std::move(kept[i].list));
    history.opened_.push_back(std::move(opened[i]));
  }
  return history;
}

ListHistory ListHistory::openFromSettings() {
  const std::string path = app::kSettingsFileName;
  std::error_code ec;
  // With no settings file there are no sections, and the only candidate is the list in force with
  // the default title and folder.
  if (!std::filesystem::exists(xbase::findPath(path), ec)) {
    return open(app::IniFile(), "");
  }
  const app::Outcome<app::IniFile> read = app::openIniFile(path);
  if (!read) {
    ListHistory history = open(app::IniFile(), app::kDefaultListSection);
    // The reason the settings could not be read goes before the notes from opening the default
    // list.
    history.notes_.insert(history.notes_.begin(), read.reason());
    return history;
  }
  return open(*read, read->get("LISTA", "LISTA", app::kDefaultListSection));
}

std::optional<std::size_t> ListHistory::inForce() const {
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    if (lists_[i].inForce) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ListHistory::previous() const {
  const std::optional<std::size_t> current = inForce();
  // Position 0 is the earliest list, with nothing before it; subtracting one from it would wrap
  // around, the index being unsigned.
  if (!current || *current == 0) return std::nullopt;
  return *current - 1;
}

// The index is not checked; it must be below the number of lists kept.
xbase::Workspace& ListHistory::workspace(std::size_t i) const { return opened_[i]->workspace; }

xbase::WorkArea& ListHistory::players(std::size_t i) const { return *opened_[i]->players; }

std::vector<HistoryPoint> ListHistory::playerHistory(std::string_view licence) const {
  std::vector<HistoryPoint> points;
  const std::string_view code = xbase::rTrimView(licence);
  // Licences beginning with K get no history, in keeping with the base condition of the player
  // filter.
  if (code.empty() || code.front() == 'K') return points;
  for (std::size_t i = 0; i < opened_.size(); ++i) {
    Opened& list = *opened_[i];
    xbase::WorkArea& players = *list.players;
    const std::string key = paddedLicence(players, list.lic, code);
    const xbase::DbfField& licField = players.fieldLayout()[static_cast<std::size_t>(list.lic)];
    std::uint32_t at = 0;
    try {
      xbase::ThrowingFailures throwing;
      if (list.licenceTag) {
        // The tag leads to the first record of the key; one whose bytes are not the licence
        // (an index out of step with its table) is not taken for it.
        if (players.seek(xbase::Value::character(key), false) == xbase::SeekResult::Found &&
            xbase::rTrimView(players.field(list.lic).text()) == code) {
          at = players.recNo();
        }
      } else {
        players.scanVisible([&](std::uint32_t recNo, const std::uint8_t* record) {
          // Keeps the first match in the scan; 0 can mean "not found" because record numbers start
          // at 1.
          if (at == 0 && xbase::rTrimView(xbase::fieldBytes(licField, record)) == code) at = recNo;
        });
        // The scan leaves the record pointer where it was, and the field reads below take the
        // current record.
        if (at != 0) players.goTo(at);
      }
      if (at == 0) continue;
      HistoryPoint p;
      // A list without the player adds no point, so the position in points can differ from the
      // list's index, which is stored here.
      p.list = i;
      p.elo = players.field(list.elo).number();
      p.games = list.games >= 0 ? players.field(list.games).number() : 0;
      if (list.name >= 0) p.name = xbase::rTrim(players.field(list.name).text());
      points.push_back(p);
    } catch (const xbase::FailureError&) {
      // A list whose index turns out damaged shows no point; the list itself stays.
      continue;
    }
  }
  return points;
}

}  // namespace data
