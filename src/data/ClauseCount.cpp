#include "data/ClauseCount.h"

#include <bit>
#include <cstdio>

#include "app/core/TableAliases.h"

namespace data {

namespace {

bool isJoin(std::string_view text, std::size_t i) {
  if (i + 5 > text.size() || text[i] != '.' || text[i + 4] != '.') return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(text[i + 1]) == 'a' && lower(text[i + 2]) == 'n' && lower(text[i + 3]) == 'd';
}

// The value a clause is worked out with, as text: the kept set holds for the same text only.
void describe(std::string& key, const xbase::Value& v) {
  char number[40];
  switch (v.type()) {
    case xbase::ValueType::Character:
      key += 'C';
      key += std::to_string(v.text().size());
      key += ':';
      key += v.text();
      break;
    case xbase::ValueType::Number:
      std::snprintf(number, sizeof number, "N%.17g", v.number());
      key += number;
      break;
    case xbase::ValueType::Date:
      key += 'D' + std::to_string(v.date().julian);
      break;
    case xbase::ValueType::Logical:
      key += v.logical() ? "LT" : "LF";
      break;
  }
  if (v.isNull()) key += "null";
}

// The clause's text with the values of the variables it names.
std::string clauseKey(const std::string& clause, const xbase::Variables& variables) {
  std::string key = clause;
  for (const auto& [name, value] : variables) {
    if (clause.find(name) == std::string::npos) continue;
    key += '\0';
    key += name;
    key += '=';
    describe(key, value);
  }
  return key;
}

}  // namespace

std::vector<std::string> topLevelClauses(std::string_view text) {
  std::vector<std::string> clauses;
  int depth = 0;
  char quote = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      quote = ']';
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && isJoin(text, i)) {
      clauses.emplace_back(text.substr(from, i - from));
      from = i + 5;
      i += 4;
    }
  }
  clauses.emplace_back(text.substr(from));
  // Anything unbalanced is left to the whole condition.
  if (quote != 0 || depth != 0) return {std::string(text)};
  return clauses;
}

std::uint32_t ClauseCounter::count(xbase::Workspace& workspace, const FilterCondition& condition) {
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  const bool hidden = workspace.settings().deletedHidden;
  if (area_ != &players || changes_ != players.changeCount() || records_ != players.recCount() ||
      deletedHidden_ != hidden) {
    area_ = &players;
    changes_ = players.changeCount();
    records_ = players.recCount();
    deletedHidden_ = hidden;
    sets_.clear();
  }
  std::vector<std::pair<std::string, std::vector<std::uint64_t>>> sets;
  for (const std::string& clause : topLevelClauses(condition.text)) {
    std::string key = clauseKey(clause, condition.variables);
    std::vector<std::uint64_t> set;
    for (auto& [keptKey, keptSet] : sets_) {
      if (keptKey == key && !keptSet.empty()) {
        set = std::move(keptSet);
        break;
      }
    }
    if (set.empty() && records_ > 0) {
      const xbase::ExpressionPtr compiled = players.compile(clause, condition.variables);
      // A part that is no condition of its own: the whole is counted at once.
      if (!compiled || compiled->type() != xbase::ValueType::Logical) {
        sets_.clear();
        return players.countHolding(*players.compile(condition.text, condition.variables));
      }
      set = players.recordsHolding(*compiled);
    }
    sets.emplace_back(std::move(key), std::move(set));
  }
  std::uint32_t count = 0;
  const std::size_t words = (std::size_t{records_} + 63) / 64;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t all = ~std::uint64_t{0};
    for (const auto& s : sets) all &= s.second[w];
    count += static_cast<std::uint32_t>(std::popcount(all));
  }
  sets_ = std::move(sets);
  return count;
}

}  // namespace data
