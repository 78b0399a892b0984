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

// The value a clause is worked out with, as text: a kept set holds for the same text only.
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

std::uint32_t countOf(const std::vector<std::uint64_t>& set) {
  std::uint32_t n = 0;
  for (std::uint64_t w : set) n += static_cast<std::uint32_t>(std::popcount(w));
  return n;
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
    last_ = {};
  }
  const std::vector<std::string> clauses = topLevelClauses(condition.text);
  std::vector<std::string> keys;
  for (const std::string& clause : clauses) keys.push_back(clauseKey(clause, condition.variables));
  // The clauses whose sets are kept, and the last of the others.
  std::vector<std::pair<std::string, std::vector<std::uint64_t>>> sets(keys.size());
  std::size_t missing = keys.size();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    sets[i].first = keys[i];
    for (auto& [key, set] : sets_) {
      if (key == keys[i] && !set.empty()) {
        sets[i].second = std::move(set);
        break;
      }
    }
    if (sets[i].second.empty()) missing = i;
  }
  const auto compile = [&](const std::string& text) {
    xbase::ExpressionPtr compiled = players.compile(text, condition.variables);
    return compiled && compiled->type() == xbase::ValueType::Logical ? compiled : nullptr;
  };
  std::uint32_t count = 0;
  const std::size_t words = (std::size_t{records_} + 63) / 64;
  // The others' records first, each in full (what the next count may keep), then the last
  // missing clause tested only on the records all the others hold on: typing in one box
  // tests that box's clause on those records alone.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i == missing || !sets[i].second.empty()) continue;
    const xbase::ExpressionPtr compiled = compile(clauses[i]);
    // A part that is no condition of its own: the whole is counted at once.
    if (!compiled) {
      sets_.clear();
      last_ = {};
      return players.countHolding(*players.compile(condition.text, condition.variables));
    }
    sets[i].second = players.recordsHolding(*compiled, nullptr);
  }
  std::vector<std::uint64_t> among(words, ~std::uint64_t{0});
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i == missing) continue;
    for (std::size_t w = 0; w < words; ++w) among[w] &= sets[i].second[w];
  }
  if (missing == keys.size()) {
    count = countOf(among);
  } else {
    std::string basis;
    for (std::size_t i = 0; i < keys.size(); ++i) basis += keys[i] + '\1';
    if (last_.basis != basis || last_.key != keys[missing]) {
      const xbase::ExpressionPtr compiled = compile(clauses[missing]);
      if (!compiled) {
        sets_.clear();
        last_ = {};
        return players.countHolding(*players.compile(condition.text, condition.variables));
      }
      last_ = {keys[missing], basis, countOf(players.recordsHolding(*compiled, &among))};
    }
    count = last_.count;
  }
  sets_.clear();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i != missing) sets_.push_back(std::move(sets[i]));
  }
  return count;
}

}  // namespace data
