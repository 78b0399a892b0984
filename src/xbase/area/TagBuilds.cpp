#include "xbase/area/TagBuilds.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "xbase/area/TableView.h"
#include "xbase/base/Failure.h"
#include "xbase/cdx/CdxSorter.h"

namespace xbase {

namespace {

// Sorts the keys of the records first..last the condition passes into sorter. load makes recNo
// the record the expressions read.
template <class Load>
void gather(const TagToBuild& tag, const Expression& key, const Expression* condition,
            std::uint32_t first, std::uint32_t last, Load load, CdxSorter& sorter) {
  std::string bytes;
  std::string_view text;
  double number = 0;
  // A number's key is its eight bytes alone, without a marker before them.
  const bool plainNumbers = tag.rules.kind() == CdxKeyKind::Binary && tag.rules.length() == 8 &&
                            !tag.rules.nullMarker() && key.type() == ValueType::Number;
  for (std::uint32_t r = first; r <= last; ++r) {
    load(r);
    if (condition && !condition->test()) continue;
    if (key.textOf(text)) {
      tag.rules.keyOfText(text, bytes);
    } else if (plainNumbers && key.numberOf(number)) {
      bytes = cdxEncodeNumber(number);
    } else {
      bytes = tag.rules.keyOf(key.evaluate());
    }
    sorter.add(bytes, r);
  }
}

std::unique_ptr<CdxBuilder> drain(const TagToBuild& tag, CdxSorter& sorter,
                                  const std::string& scratchPath, const std::string& reportPath) {
  auto out = std::make_unique<CdxBuilder>(tag.rules, scratchPath, reportPath);
  sorter.drainInto(*out, tag.unique);
  return out;
}

// A tag's expressions compiled apart from the area, on a record of their own.
struct Apart {
  std::unique_ptr<TableView> view;
  ExpressionPtr key;
  ExpressionPtr condition;
};

bool compileApart(const KeyContext& context, const TagToBuild& tag, Apart& out) {
  if (!context.table || !context.compileApart) return false;
  out.view = std::make_unique<TableView>(*context.table);
  out.key = context.compileApart(tag.keyExpr, LetterCase::CodePage, *out.view);
  if (!out.key) return false;
  if (!tag.forExpr.empty()) {
    out.condition = context.compileApart(tag.forExpr, LetterCase::CodePage, *out.view);
    if (!out.condition) return false;
  }
  return true;
}

int threadsFor(const KeyContext& context) {
  const int threads = context.threads ? context.threads() : 1;
  if (threads > 0) return threads;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::size_t weightOf(const TagToBuild& tag) {
  return static_cast<std::size_t>(tag.rules.length()) + 4;
}

// Each sort's share of memory, by its key length: whichever `threads` sorts run at once stay
// within it together.
std::vector<std::size_t> memoryShares(std::vector<std::size_t> weights, int threads,
                                      std::size_t memory) {
  std::vector<std::size_t> largest = weights;
  std::sort(largest.begin(), largest.end(), std::greater<>());
  largest.resize(std::min(largest.size(), static_cast<std::size_t>(std::max(threads, 1))));
  std::size_t together = 0;
  for (const std::size_t w : largest) together += w;
  for (std::size_t& w : weights) w = memory / together * w;
  return weights;
}

// A range of records of one tag, sorted on a thread of its own.
struct Part {
  std::size_t tag;
  std::uint32_t first;
  std::uint32_t last;
  Apart apart;
  std::size_t memory = 0;
  std::unique_ptr<CdxSorter> sorter;
};

// Each tag's records in parts: the tag of the longest key (whose sort costs the most) in one a
// thread, the others in as many by their key lengths, so that the threads end together; the
// longest sorts come first, so that their merges overlap the others' sorts. Each part beyond a
// tag's first costs a merge more of its entries.
std::vector<Part> partsOf(const std::vector<TagToBuild>& tags, const std::vector<std::size_t>& todo,
                          std::uint32_t count, int threads, std::size_t memory) {
  std::size_t heaviest = 1;
  for (const std::size_t i : todo) heaviest = std::max(heaviest, weightOf(tags[i]));
  std::vector<Part> parts;
  for (const std::size_t i : todo) {
    const std::size_t byWeight =
        (static_cast<std::size_t>(threads) * weightOf(tags[i]) + heaviest / 2) / heaviest;
    // A part gathers at least a chunk of its sort: fewer records are sorted at once anyway.
    const std::size_t least =
        CdxSorter::chunkEntries(tags[i].rules, memory / static_cast<std::size_t>(threads));
    const std::size_t n = std::clamp<std::size_t>(std::min<std::size_t>(byWeight, count / least), 1,
                                                  static_cast<std::size_t>(threads));
    for (std::size_t k = 0; k < n; ++k) {
      Part p;
      p.tag = i;
      p.first = static_cast<std::uint32_t>(std::uint64_t{count} * k / n) + 1;
      p.last = static_cast<std::uint32_t>(std::uint64_t{count} * (k + 1) / n);
      parts.push_back(std::move(p));
    }
  }
  std::stable_sort(parts.begin(), parts.end(), [&](const Part& a, const Part& b) {
    return weightOf(tags[a.tag]) > weightOf(tags[b.tag]);
  });
  return parts;
}

}  // namespace

std::vector<std::unique_ptr<CdxBuilder>> buildTags(const KeyContext& context,
                                                   const std::vector<TagToBuild>& tags,
                                                   const std::string& scratchPath,
                                                   const std::string& reportPath) {
  const std::uint32_t count = context.recCount();
  const int threads = threadsFor(context);
  const std::size_t memory = context.memory ? context.memory() : Settings::kIndexMemory;
  const auto scratchOf = [&](std::size_t i) { return scratchPath + std::to_string(i); };
  std::vector<std::unique_ptr<CdxBuilder>> out(tags.size());

  if (threads > 1) {
    // Compiled here, on the program's thread, where a failure may be raised.
    std::vector<std::size_t> todo;
    {
      Apart probe;
      for (std::size_t i = 0; i < tags.size(); ++i) {
        if (compileApart(context, tags[i], probe)) todo.push_back(i);
      }
    }
    std::vector<Part> parts = partsOf(tags, todo, count, threads, memory);
    // No more than `threads` parts sort or merge at once: each may take an equal share.
    const std::size_t share = memory / static_cast<std::size_t>(threads);
    std::vector<std::size_t> partCount(tags.size(), 0);
    for (Part& p : parts) {
      compileApart(context, tags[p.tag], p.apart);
      p.memory = share;
      ++partCount[p.tag];
    }
    std::vector<std::size_t> partsLeft = partCount;
    std::vector<char> failed(tags.size(), 0);
    std::mutex lock;  // over partsLeft, failed and the sorters of finished parts
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      // A failure here is only noted (the tag stays unbuilt): the tag is built again below,
      // on the program's thread, where the handler decides about it.
      const ThrowingFailures throwing;
      const auto dropSortersOf = [&](std::size_t tag) {
        for (Part& q : parts) {
          if (q.tag == tag) q.sorter.reset();
        }
      };
      for (std::size_t k = next++; k < parts.size(); k = next++) {
        Part& p = parts[k];
        const TagToBuild& tag = tags[p.tag];
        bool ok = false;
        {
          const std::lock_guard<std::mutex> hold(lock);
          ok = !failed[p.tag];
        }
        try {
          if (ok) {
            p.sorter = std::make_unique<CdxSorter>(
                tag.rules, p.memory, scratchOf(p.tag) + "." + std::to_string(k), reportPath);
            gather(
                tag, *p.apart.key, p.apart.condition.get(), p.first, p.last,
                [&p](std::uint32_t r) { p.apart.view->load(r); }, *p.sorter);
            // Each part merges its own runs while the others still sort, into one run that
            // waits in its scratch file holding no memory: the tag's merge then reads a run a
            // part.
            if (partCount[p.tag] > 1) p.sorter->mergeIntoOne();
          }
        } catch (...) {
          ok = false;
        }
        // The last part of a tag to end merges the others' runs with its own.
        {
          const std::lock_guard<std::mutex> hold(lock);
          if (!ok) failed[p.tag] = 1;
          const bool last = --partsLeft[p.tag] == 0;
          if (failed[p.tag]) {
            p.sorter.reset();
            if (last) dropSortersOf(p.tag);
            continue;
          }
          if (!last) continue;
        }
        try {
          for (Part& q : parts) {
            if (q.tag == p.tag && &q != &p) p.sorter->absorb(*q.sorter);
          }
          out[p.tag] = drain(tag, *p.sorter, scratchOf(p.tag), reportPath);
        } catch (...) {
          out[p.tag].reset();
        }
        dropSortersOf(p.tag);
      }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min<int>(threads, static_cast<int>(parts.size())); ++t) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those running share the work
      }
    }
    work();
    for (std::thread& h : helpers) h.join();
  }

  // One sort at a time here: each may take as much memory as its key length allows.
  std::vector<std::size_t> weights(tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) weights[i] = weightOf(tags[i]);
  const std::vector<std::size_t> shares = memoryShares(weights, 1, memory);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (out[i]) continue;
    CdxSorter sorter(tags[i].rules, shares[i], scratchOf(i), reportPath);
    gather(
        tags[i], *tags[i].key, tags[i].condition.get(), 1, count,
        [&context](std::uint32_t r) { context.loadRecord(r); }, sorter);
    out[i] = drain(tags[i], sorter, scratchOf(i), reportPath);
  }
  return out;
}

}  // namespace xbase
