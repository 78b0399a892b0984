#include "xbase/area/TagBuilds.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

#include "xbase/area/TableView.h"
#include "xbase/base/Failure.h"
#include "xbase/cdx/CdxSorter.h"

namespace xbase {

namespace {

// Sorts the keys of every record the condition passes into a new builder. load makes recNo the
// record the expressions read.
template <class Load>
std::unique_ptr<CdxBuilder> build(const TagToBuild& tag, const Expression& key,
                                  const Expression* condition, std::uint32_t count, Load load,
                                  std::size_t memory, const std::string& scratchPath,
                                  const std::string& reportPath) {
  CdxSorter sorter(tag.rules, memory, scratchPath, reportPath);
  std::string bytes;
  std::string_view text;
  for (std::uint32_t r = 1; r <= count; ++r) {
    load(r);
    if (condition && !condition->test()) continue;
    if (key.textOf(text)) {
      tag.rules.keyOfText(text, bytes);
    } else {
      bytes = tag.rules.keyOf(key.evaluate());
    }
    sorter.add(bytes, r);
  }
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

int threadsFor(const KeyContext& context, std::size_t tags) {
  int threads = context.threads ? context.threads() : 1;
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::min(threads, static_cast<int>(tags));
}

// Each tag's share of memory, by its key length: whichever `threads` tags are built at once
// stay within it together.
std::vector<std::size_t> memoryShares(const std::vector<TagToBuild>& tags, int threads,
                                      std::size_t memory) {
  std::vector<std::size_t> weights(tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    weights[i] = static_cast<std::size_t>(tags[i].rules.length()) + 4;
  }
  std::vector<std::size_t> largest = weights;
  std::sort(largest.begin(), largest.end(), std::greater<>());
  largest.resize(std::min(largest.size(), static_cast<std::size_t>(std::max(threads, 1))));
  std::size_t together = 0;
  for (const std::size_t w : largest) together += w;
  for (std::size_t& w : weights) w = memory / together * w;
  return weights;
}

}  // namespace

std::vector<std::unique_ptr<CdxBuilder>> buildTags(const KeyContext& context,
                                                   const std::vector<TagToBuild>& tags,
                                                   const std::string& scratchPath,
                                                   const std::string& reportPath) {
  const std::uint32_t count = context.recCount();
  const int threads = threadsFor(context, tags.size());
  const std::vector<std::size_t> memory =
      memoryShares(tags, threads, context.memory ? context.memory() : Settings::kIndexMemory);
  const auto scratchOf = [&](std::size_t i) { return scratchPath + std::to_string(i); };
  std::vector<std::unique_ptr<CdxBuilder>> out(tags.size());

  if (threads > 1) {
    // Compiled here, on the program's thread, where a failure may be raised.
    std::vector<Apart> apart(tags.size());
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (compileApart(context, tags[i], apart[i])) todo.push_back(i);
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      // A failure here is only noted (the tag stays unbuilt): the tag is built again below,
      // on the program's thread, where the handler decides about it.
      const ThrowingFailures throwing;
      for (std::size_t k = next++; k < todo.size(); k = next++) {
        const std::size_t i = todo[k];
        Apart& a = apart[i];
        try {
          out[i] = build(
              tags[i], *a.key, a.condition.get(), count, [&a](std::uint32_t r) { a.view->load(r); },
              memory[i], scratchOf(i), reportPath);
        } catch (...) {
          out[i].reset();
        }
      }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min<int>(threads, static_cast<int>(todo.size())); ++t) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those running share the work
      }
    }
    work();
    for (std::thread& h : helpers) h.join();
  }

  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (out[i]) continue;
    out[i] = build(
        tags[i], *tags[i].key, tags[i].condition.get(), count,
        [&context](std::uint32_t r) { context.loadRecord(r); }, memory[i], scratchOf(i),
        reportPath);
  }
  return out;
}

}  // namespace xbase
