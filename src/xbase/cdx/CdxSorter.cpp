#include "xbase/cdx/CdxSorter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "xbase/base/ByteOrder.h"
#include "xbase/base/Failure.h"

namespace xbase {

namespace {

constexpr std::size_t kMinChunk = 16;
constexpr std::size_t kMaxChunk = std::size_t{1} << 17;
// A run in the scratch file is read a window at a time: the windows share what the runs kept in
// memory leave of the budget, within these bounds.
constexpr std::size_t kReadBuffer = std::size_t{1} << 16;
constexpr std::size_t kMinReadBuffer = std::size_t{1} << 12;
constexpr std::size_t kAhead = 16;  // keys fetched ahead of a pass over places

// What one entry of a chunk costs while it is sorted and coded: its key, record number and
// place in the order, two sets of sort items (CdxEntries::sort's for short keys, Sorting for
// longer ones) and the most its coding can take.
std::size_t chunkBytesPerEntry(std::size_t keyLength) {
  return keyLength + 4 + 4 + 2 * std::size_t{16} + keyLength + 6;
}

}  // namespace

// Reads a run's entries back in order, a window of the scratch file at a time for a run there.
class CdxSorter::Reader {
 public:
  Reader(CdxSorter& sorter, const Run& run, std::size_t window)
      : sorter_(sorter), key_(sorter.keyLength_, sorter.pad_), left_(run.count) {
    if (run.file) {
      file_ = run.file;
      buffer_.resize(window);
      fileAt_ = run.offset;
      fileEnd_ = run.offset + run.length;
      p_ = end_ = buffer_.data();
    } else {
      p_ = run.bytes.data();
      end_ = p_ + run.bytes.size();
    }
  }

  bool next() {
    if (left_ == 0) return false;
    --left_;
    if (static_cast<std::size_t>(end_ - p_) < 6 + key_.size() && fileAt_ < fileEnd_) refill();
    const std::size_t dup = p_[0];
    const std::size_t kept = p_[1];
    same_ = dup == kept && kept == keptBefore_;
    p_ += 2;
    std::memcpy(key_.data() + dup, p_, kept - dup);
    // Past the key before's kept bytes the buffer holds fill already.
    const std::size_t filled = std::min(keptBefore_, key_.size());
    if (kept < filled) {
      std::fill(key_.begin() + static_cast<std::ptrdiff_t>(kept),
                key_.begin() + static_cast<std::ptrdiff_t>(filled), sorter_.pad_);
    }
    keptBefore_ = kept;
    p_ += kept - dup;
    recNo_ = getLe32(p_);
    p_ += 4;
    // Most comparisons are settled by the first eight bytes in rank order, as one number; it
    // stays while the key shares them with the one before.
    if (dup < 8) {
      head_ = 0;
      const CollationRank* rank = sorter_.rules_.rank();
      for (std::size_t b = 0; b < 8; ++b) {
        const std::uint8_t c = b < key_.size() ? key_[b] : 0;
        head_ = (head_ << 8) | (rank ? (*rank)[c] : c);
      }
    }
    return true;
  }
  const std::uint8_t* key() const { return key_.data(); }
  std::uint32_t recNo() const { return recNo_; }
  bool sameKeyAsBefore() const { return same_; }
  // Whether this entry comes before other's in tag order.
  bool before(const Reader& other) const {
    if (head_ != other.head_) return head_ < other.head_;
    if (key_.size() > 8) {
      const int c = sorter_.rules_.compare(key_.data() + 8, other.key_.data() + 8, key_.size() - 8);
      if (c != 0) return c < 0;
    }
    return recNo_ < other.recNo_;
  }

 private:
  void refill() {
    const std::size_t rest = static_cast<std::size_t>(end_ - p_);
    std::memmove(buffer_.data(), p_, rest);
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer_.size() - rest, fileEnd_ - fileAt_));
    if (!file_->readAt(fileAt_, buffer_.data() + rest, n)) {
      raiseAndThrow(makeFailure("DBFCDX", FailureKind::Read, Subcode::CreateIndex,
                                sorter_.reportPath_, "read", file_->osCode()));
    }
    fileAt_ += n;
    p_ = buffer_.data();
    end_ = p_ + rest + n;
  }

  CdxSorter& sorter_;
  std::vector<std::uint8_t> key_;
  std::uint32_t recNo_ = 0;
  std::uint64_t head_ = 0;
  std::size_t keptBefore_ = ~std::size_t{0};
  bool same_ = false;
  std::size_t left_;
  std::vector<std::uint8_t> buffer_;
  OsFile* file_ = nullptr;
  std::uint64_t fileAt_ = 0;
  std::uint64_t fileEnd_ = 0;
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

CdxSorter::CdxSorter(const CdxKeyRules& rules, std::size_t memoryBudget, std::string scratchPath,
                     std::string reportPath)
    : rules_(rules),
      keyLength_(static_cast<std::size_t>(rules.length())),
      pad_(rules.fill()),
      budget_(memoryBudget),
      chunkCapacity_(chunkEntries(rules, memoryBudget)),
      scratchPath_(std::move(scratchPath)),
      reportPath_(std::move(reportPath)),
      chunk_(rules.length()) {}

CdxSorter::~CdxSorter() = default;

std::size_t CdxSorter::chunkEntries(const CdxKeyRules& rules, std::size_t memoryBudget) {
  return std::clamp(memoryBudget / 2 / chunkBytesPerEntry(static_cast<std::size_t>(rules.length())),
                    kMinChunk, kMaxChunk);
}

void CdxSorter::add(std::string_view key, std::uint32_t recNo) {
  if (inOrder_ && count_ > 0) {
    // Equal keys are in order too: they come in record order, as the sort leaves them.
    const std::uint8_t* before =
        chunk_.size() > 0 ? chunk_.key(chunk_.size() - 1) : lastKey_.data();
    inOrder_ =
        rules_.compare(reinterpret_cast<const std::uint8_t*>(key.data()), before, keyLength_) >= 0;
  }
  if (chunk_.size() == 0) chunk_.reserve(chunkCapacity_);
  chunk_.add(key, recNo);
  ++count_;
  if (chunk_.size() == chunkCapacity_) closeChunk();
}

const std::vector<std::uint32_t>& CdxSorter::sortChunk() {
  std::vector<std::uint32_t>& order = order_;
  order.resize(chunk_.size());
  if (keyLength_ <= 8 || inOrder_) {
    // In order already, or short keys: those sort fastest in place (CdxEntries::sort).
    if (!inOrder_) chunk_.sort(rules_);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    return order;
  }
  // Longer keys stay where they are and are sorted by their places, byte by byte in rank
  // order. The chunk holds its entries in record order, so a place's order is its record's.
  std::vector<Sorting>& items = items_;
  items.resize(chunk_.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = Sorting{wordAt(static_cast<std::uint32_t>(i), 0), static_cast<std::uint32_t>(i)};
  }
  std::vector<Sorting>& spare = spare_;
  spare.resize(items.size());
  sortByBytes(items.data(), spare.data(), items.size(), 0);
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].place;
  return order;
}

std::uint64_t CdxSorter::wordAt(std::uint32_t place, std::size_t from) const {
  const CollationRank* rank = rules_.rank();
  const std::uint8_t* k = chunk_.key(place);
  std::uint64_t w = 0;
  for (std::size_t b = from; b < from + 8; ++b) {
    const std::uint8_t c = b < keyLength_ ? k[b] : 0;
    w = (w << 8) | (rank ? (*rank)[c] : c);
  }
  return w;
}

// A most-significant-byte-first radix sort of [a, a + n) by their keys from byte depth on, each
// distribution stable, so that places of equal keys stay in increasing order; small groups are
// sorted by comparing. Each item carries eight bytes of its key, from depth rounded down to a
// multiple of eight, so that the key itself is read once every eight bytes.
void CdxSorter::sortByBytes(Sorting* a, Sorting* spare, std::size_t n, std::size_t depth) const {
  constexpr std::size_t kSmall = 32;
  while (n > 1 && depth < keyLength_) {
    const std::size_t base = depth & ~std::size_t{7};
    if (n <= kSmall) {
      const std::size_t rest = keyLength_ > base + 8 ? keyLength_ - base - 8 : 0;
      std::sort(a, a + n, [&](const Sorting& x, const Sorting& y) {
        if (x.word != y.word) return x.word < y.word;
        if (rest > 0) {
          const int c =
              rules_.compare(chunk_.key(x.place) + base + 8, chunk_.key(y.place) + base + 8, rest);
          if (c != 0) return c < 0;
        }
        return x.place < y.place;
      });
      return;
    }
    const unsigned shift = static_cast<unsigned>(56 - 8 * (depth - base));
    std::array<std::size_t, 257> at{};
    std::size_t low = 255;
    std::size_t high = 0;
    std::uint64_t differ = 0;  // the bits in which some word differs from the first
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t c = (a[i].word >> shift) & 0xFF;
      ++at[c + 1];
      low = std::min(low, c);
      high = std::max(high, c);
      differ |= a[i].word ^ a[0].word;
    }
    if (low == high) {
      // Every key agrees here, and up to the first byte of the word in which one differs.
      const std::size_t agree =
          differ == 0 ? 8 : static_cast<std::size_t>(std::countl_zero(differ)) / 8;
      depth = std::min(base + agree, keyLength_);
      nextWord(a, n, depth);
      continue;
    }
    {
      for (std::size_t b = low + 1; b <= high + 1; ++b) at[b] += at[b - 1];
      const std::array<std::size_t, 257> start = at;
      for (std::size_t i = 0; i < n; ++i) spare[at[(a[i].word >> shift) & 0xFF]++] = a[i];
      std::copy(spare, spare + n, a);
      for (std::size_t b = low; b <= high; ++b) {
        const std::size_t size = start[b + 1] - start[b];
        if (size < 2) continue;
        nextWord(a + start[b], size, depth + 1);
        sortByBytes(a + start[b], spare + start[b], size, depth + 1);
      }
      return;
    }
  }
}

void CdxSorter::nextWord(Sorting* a, std::size_t n, std::size_t depth) const {
  if (depth % 8 != 0 || depth >= keyLength_) return;
  // Fetched ahead, as the keys are out of place.
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) prefetchKey(a[i + kAhead].place, depth);
    a[i].word = wordAt(a[i].place, depth);
  }
}

void CdxSorter::closeChunk() {
  if (inOrder_)
    lastKey_.assign(chunk_.key(chunk_.size() - 1), chunk_.key(chunk_.size() - 1) + keyLength_);
  const std::vector<std::uint32_t>& order = sortChunk();
  Run run;
  run.count = chunk_.size();
  // Coded into a buffer kept from chunk to chunk, then copied to a run of the coded size.
  encoded_.resize(std::max(encoded_.size(), run.count * (keyLength_ + 6)));
  std::uint8_t* out = encoded_.data();
  const std::uint8_t* previous = nullptr;
  for (std::size_t j = 0; j < order.size(); ++j) {
    // The keys are visited out of place: fetched ahead so as not to wait on each one.
    if (j + kAhead < order.size()) prefetchKey(order[j + kAhead], keyLength_ - 1);
    const std::uint32_t i = order[j];
    const std::uint8_t* k = chunk_.key(i);
    const std::size_t kept = cdxKeptLength(k, keyLength_, pad_);
    const std::size_t dup = previous ? cdxSharedLength(k, previous, kept) : 0;
    *out++ = static_cast<std::uint8_t>(dup);
    *out++ = static_cast<std::uint8_t>(kept);
    std::memcpy(out, k + dup, kept - dup);
    out += kept - dup;
    putLe32(out, chunk_.recNo(i));
    out += 4;
    previous = k;
  }
  chunk_.clear();
  run.length = static_cast<std::size_t>(out - encoded_.data());
  // A run that would take the sorter past its budget goes out straight from the coding buffer.
  if (inMemory_ + run.length + chunkCapacity_ * chunkBytesPerEntry(keyLength_) > budget_) {
    toScratch(run, encoded_.data(), run.length);
  } else {
    run.bytes.assign(encoded_.data(), out);
    inMemory_ += run.bytes.capacity();
  }
  runs_.push_back(std::move(run));
}

void CdxSorter::toScratch(Run& run, const std::uint8_t* bytes, std::size_t length) {
  if (!scratch_) scratch_ = std::make_unique<OsFile>();
  if (!scratch_->isOpen() && !scratch_->createScratch(scratchPath_)) {
    scratchFailed(scratch_->osCode());
  }
  if (!scratch_->writeAt(scratchEnd_, bytes, length)) scratchFailed(scratch_->osCode());
  run.file = scratch_.get();
  run.offset = scratchEnd_;
  scratchEnd_ += length;
}

void CdxSorter::absorb(CdxSorter& other) {
  // The runs of two ranges are merged, whatever order each came in.
  inOrder_ = false;
  if (other.chunk_.size() > 0) other.closeChunk();
  other.releaseChunk();
  for (Run& run : other.runs_) runs_.push_back(std::move(run));
  other.runs_.clear();
  inMemory_ += other.inMemory_;
  count_ += other.count_;
  if (other.scratch_) absorbed_.push_back(std::move(other.scratch_));
  for (auto& f : other.absorbed_) absorbed_.push_back(std::move(f));
  other.absorbed_.clear();
  other.inMemory_ = 0;
  other.scratchEnd_ = 0;
  other.count_ = 0;
}

void CdxSorter::scratchFailed(int osCode) {
  raiseAndThrow(
      makeFailure("DBFCDX", FailureKind::Write, Subcode::Write, reportPath_, "write", osCode));
}

void CdxSorter::releaseChunk() {
  chunk_ = CdxEntries(rules_.length());
  // Swapped with empty ones, as assigning {} keeps what a vector has reserved.
  std::vector<std::uint32_t>().swap(order_);
  std::vector<Sorting>().swap(items_);
  std::vector<Sorting>().swap(spare_);
  std::vector<std::uint8_t>().swap(encoded_);
}

template <class Emit>
void CdxSorter::mergeRuns(Emit&& emit) {
  if (chunk_.size() > 0) closeChunk();
  releaseChunk();  // not needed to merge, while the leaves grow
  const std::size_t inScratch = static_cast<std::size_t>(
      std::count_if(runs_.begin(), runs_.end(), [](const Run& r) { return r.file != nullptr; }));
  // The windows stay within the budget however many runs a long list makes.
  const std::size_t window =
      inScratch == 0 ? kReadBuffer
                     : std::clamp((budget_ > inMemory_ ? budget_ - inMemory_ : 0) / inScratch,
                                  std::max(kMinReadBuffer, 4 * (keyLength_ + 6)), kReadBuffer);
  if (inOrder_) {
    // Every run follows the one before in tag order: read one after another.
    for (const Run& r : runs_) {
      Reader reader(*this, r, window);
      while (reader.next()) emit(reader.key(), reader.recNo());
    }
    return;
  }
  std::vector<std::unique_ptr<Reader>> readers;
  for (const Run& r : runs_) readers.push_back(std::make_unique<Reader>(*this, r, window));
  // A heap of the runs by their next entry, the least on top. The top's next entry often
  // still comes first, so it is sifted down in place rather than popped and pushed.
  std::vector<Reader*> heap;
  for (auto& r : readers) {
    if (r->next()) heap.push_back(r.get());
  }
  const auto after = [](const Reader* a, const Reader* b) { return b->before(*a); };
  std::make_heap(heap.begin(), heap.end(), after);
  while (!heap.empty()) {
    Reader* top = heap.front();
    emit(top->key(), top->recNo());
    if (!top->next()) {
      std::pop_heap(heap.begin(), heap.end(), after);
      heap.pop_back();
      continue;
    }
    // The same key again comes next still: any other run's entries of that key belong to
    // later records, as each run holds a range of records no other run's records fall in.
    if (top->sameKeyAsBefore()) continue;
    const std::size_t n = heap.size();
    std::size_t at = 0;
    for (;;) {
      std::size_t child = 2 * at + 1;
      if (child >= n) break;
      if (child + 1 < n && heap[child + 1]->before(*heap[child])) ++child;
      if (!heap[child]->before(*top)) break;
      heap[at] = heap[child];
      at = child;
    }
    heap[at] = top;
  }
}

void CdxSorter::mergeIntoOne() {
  if (runs_.empty() && chunk_.size() == 0) return;
  if (runs_.size() == 1 && runs_.front().file && chunk_.size() == 0) return;
  auto merged = std::make_unique<OsFile>();
  if (!merged->createScratch(scratchPath_)) scratchFailed(merged->osCode());
  // Coded as closeChunk codes a run, into a buffer written out whenever it fills.
  const std::size_t entryMost = keyLength_ + 6;
  std::vector<std::uint8_t> buffer(std::max<std::size_t>(kReadBuffer, 2 * entryMost));
  std::size_t used = 0;
  std::uint64_t written = 0;
  const auto flush = [&] {
    if (!merged->writeAt(written, buffer.data(), used)) scratchFailed(merged->osCode());
    written += used;
    used = 0;
  };
  std::vector<std::uint8_t> previous(keyLength_);
  bool first = true;
  Run run;
  mergeRuns([&](const std::uint8_t* key, std::uint32_t recNo) {
    if (buffer.size() - used < entryMost) flush();
    std::uint8_t* out = buffer.data() + used;
    const std::size_t kept = cdxKeptLength(key, keyLength_, pad_);
    const std::size_t dup = first ? 0 : cdxSharedLength(key, previous.data(), kept);
    *out++ = static_cast<std::uint8_t>(dup);
    *out++ = static_cast<std::uint8_t>(kept);
    std::memcpy(out, key + dup, kept - dup);
    out += kept - dup;
    putLe32(out, recNo);
    out += 4;
    used = static_cast<std::size_t>(out - buffer.data());
    std::memcpy(previous.data(), key, keyLength_);
    first = false;
    ++run.count;
  });
  if (used > 0) flush();
  run.file = merged.get();
  run.length = written;
  runs_.clear();
  runs_.push_back(std::move(run));
  inMemory_ = 0;
  absorbed_.clear();
  scratch_ = std::move(merged);  // the runs' own scratch file goes with the one it replaces
  scratchEnd_ = written;
}

void CdxSorter::drainInto(CdxBuilder& out, bool unique) {
  std::vector<std::uint8_t> last;
  const auto emit = [&](const std::uint8_t* key, std::uint32_t recNo) {
    if (unique) {
      if (!last.empty() && std::equal(key, key + keyLength_, last.begin())) return;
      last.assign(key, key + keyLength_);
    }
    out.add(key, recNo);
  };
  if (runs_.empty()) {
    // Everything fitted one chunk: no runs to merge.
    for (const std::uint32_t i : sortChunk()) emit(chunk_.key(i), chunk_.recNo(i));
  } else {
    mergeRuns(emit);
  }
  releaseChunk();
  runs_.clear();
  inMemory_ = 0;
  scratch_.reset();
  absorbed_.clear();
  scratchEnd_ = 0;
  count_ = 0;
  inOrder_ = true;
  std::vector<std::uint8_t>().swap(lastKey_);
}

}  // namespace xbase
