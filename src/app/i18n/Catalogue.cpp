/*
 * Decodes a binary translation table into memory, finds texts in it by bisection and keeps one
 * table in force for the process. setLanguage turns a code into a path, Catalogue::load reads that
 * path under a size limit, and parse walks the bytes with a Reader that hands out one text at a
 * time. Only a fully decoded table moves into catalogueSlot, where the free translate looks texts
 * up; without a table, a match or a translation the text comes back unchanged.
 * setInstalledCatalogueFolder has to run before setLanguage for the second folder to be tried.
 */
#include "app/i18n/Catalogue.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "xbase/base/ByteOrder.h"
#include "xbase/base/FailureCodes.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/Os.h"
#include "xbase/base/OsFile.h"

namespace app {
namespace {

// Bounded reader over a catalogue file's bytes; it never reads past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool atEnd() const { return pos_ == bytes_.size(); }
  std::size_t pos() const { return pos_; }

  // One text (length field and bytes): nullopt for an absent text; fails on a fault, saying
  // what and where.
  Outcome<std::optional<std::string>> readText() {
    // pos_ never passes the end, so this unsigned difference cannot wrap; comparing what is left,
    // rather than pos_ plus a length, keeps it that way.
    if (bytes_.size() - pos_ < kCatalogueLengthFieldSize) {
      return failed("length field cut short at offset " + std::to_string(pos_));
    }
    const long length = parseLength(bytes_.substr(pos_, kCatalogueLengthFieldSize));
    pos_ += kCatalogueLengthFieldSize;
    if (length <= 0) return std::optional<std::string>();
    const auto size = static_cast<std::size_t>(length);
    if (bytes_.size() - pos_ < size) {
      return failed("text of " + std::to_string(size) + " bytes cut short at offset " +
                    std::to_string(pos_));
    }
    if (bytes_[pos_ + size - 1] != '\0') {
      return failed("text at offset " + std::to_string(pos_) + " does not end in a zero byte");
    }
    // A length of 1 is just the zero byte and gives a text that is present but empty; as a
    // translation it replaces the key with nothing, while an absent one leaves the key showing.
    std::optional<std::string> text(bytes_.substr(pos_, size - 1));
    pos_ += size;
    return text;
  }

 private:
  // Leading blanks, an optional sign, digits up to the first other byte; no digits = 0.
  static long parseLength(std::string_view field) {
    // The field "     12x" gives 12; "      -3" gives -3, which readText treats as an absent text.
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
      negative = field[i] == '-';
      ++i;
    }
    long value = 0;  // at most 8 digits: no overflow
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
      value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The cast gives the count its sign: bytes FF FF FF FF become -1, the mark for entries up to the
// end.
std::int32_t readInt32LE(std::string_view bytes, std::size_t offset) {
  return static_cast<std::int32_t>(xbase::getLe(bytes, offset, 4));
}

// The catalogue in force; empty optional = none.
std::optional<Catalogue>& catalogueSlot() {
  // Built on the first call, so it does not depend on the order in which other static objects are
  // set up.
  static std::optional<Catalogue> slot;
  return slot;
}

}  // namespace

int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  // memcmp compares bytes as unsigned, so E1 sorts after 'z' even where char is signed. The test
  // for n == 0 keeps the null pointer of a default string_view away from it.
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

Outcome<Catalogue> Catalogue::parse(std::string_view bytes) {
  // Guarantees that the signature and the count, at fixed offsets below 172, can be read without
  // further checks.
  if (bytes.size() < kCatalogueHeaderSize) {
    return failed("header cut short: " + std::to_string(bytes.size()) + " bytes");
  }
  const std::string_view signature = bytes.substr(0, kCatalogueSignature.size());
  if (signature != kCatalogueSignature && signature != kCatalogueSignatureAlt) {
    return failed("unknown signature");
  }
  const std::int32_t count = readInt32LE(bytes, kCatalogueCountOffset);

  Catalogue catalogue;
  Reader reader(bytes.substr(kCatalogueHeaderSize));
  // Entries are numbered from 1, and the Reader's offsets start after the header: offset 0 in a
  // message is byte 172 of the file.
  auto fail = [](std::size_t entry, const std::string& why) {
    return failed("entry " + std::to_string(entry + 1) + ": " + why + " (past the header)");
  };
  // With a positive count every entry must be complete, and bytes after the last one are ignored.
  // A count of 0, or a negative one other than -1, gives an empty catalogue, not a failure.
  if (count > 0) {
    for (std::int32_t i = 0; i < count; ++i) {
      Outcome<std::optional<std::string>> key = reader.readText();
      if (!key) return fail(static_cast<std::size_t>(i), key.reason());
      Outcome<std::optional<std::string>> translation = reader.readText();
      if (!translation) return fail(static_cast<std::size_t>(i), translation.reason());
      // Key order is not checked here; a badly ordered file still decodes, but find can then miss
      // keys that are present.
      catalogue.entries_.push_back({key->value_or(std::string()), std::move(*translation)});
    }
  } else if (count == -1) {
    while (!reader.atEnd()) {
      Outcome<std::optional<std::string>> key = reader.readText();
      if (!key) return fail(catalogue.entries_.size(), key.reason());
      if (reader.atEnd()) break;  // cut off after its key: dropped
      Outcome<std::optional<std::string>> translation = reader.readText();
      if (!translation) return fail(catalogue.entries_.size(), translation.reason());
      catalogue.entries_.push_back({key->value_or(std::string()), std::move(*translation)});
    }
  }
  return catalogue;
}

Outcome<Catalogue> Catalogue::load(const std::string& path) {
  // Non-blocking, and regular files only: a pipe or device in the file's place must not hang
  // or flood the start-up.
  xbase::OsFile file;
  if (!file.openFileReadOnly(path)) {
    return failed("cannot open " + path + ": " + xbase::osCodeText(file.osCode()));
  }
  const std::string tooLarge =
      "larger than " + std::to_string(kMaxCatalogueFileBytes) + " bytes: " + path;
  if (file.diskSize() > kMaxCatalogueFileBytes) return failed(tooLarge);
  std::string bytes;
  // One byte past the largest size read tells a file grown meanwhile.
  if (!file.readUpTo(kMaxCatalogueFileBytes + 1, bytes)) {
    return failed("read error in " + path + ": " + xbase::osCodeText(file.osCode()));
  }
  if (bytes.size() > kMaxCatalogueFileBytes) return failed(tooLarge);
  file.close();
  return parse(bytes);
}

// With 5 keys and a match at position 5, the probes are 3, 4 and 4 again; low is then 4 and high
// 5, so the key at high is compared and index 4 returned.
std::optional<std::size_t> Catalogue::find(std::string_view text) const {
  // Positions are 1-based here, as the probe sequence is defined on them.
  const std::size_t n = entries_.size();
  if (n == 0) return std::nullopt;
  auto keyAt = [this](std::size_t pos) -> std::string_view { return entries_[pos - 1].key; };
  std::size_t low = 1;
  std::size_t high = n;
  std::size_t probe = (low + high) / 2;
  for (;;) {
    const int c = compareBytes(keyAt(probe), text);
    if (c == 0) return probe - 1;
    if (low == high) return std::nullopt;
    // With neighbours left, the midpoint rounds down to low, which has just been compared, so high
    // is the last candidate. Without this exit low = probe would repeat forever.
    if (low == high - 1) {
      if (compareBytes(keyAt(high), text) == 0) return high - 1;
      return std::nullopt;
    }
    // The probe stays inside the range instead of being stepped over. Changing that to the usual
    // probe - 1 or probe + 1 alters which of two equal keys is found.
    if (c > 0) {
      high = probe;
    } else {
      low = probe;
    }
    probe = (low + high) / 2;
  }
}

std::string Catalogue::translate(const std::string& text) const {
  const auto pos = find(text);
  if (!pos) return text;
  const auto& translation = entries_[*pos].translation;
  return translation ? *translation : text;
}

std::string catalogueFilePath(const std::string& code, const std::string& baseFolder) {
  return xbase::os::utf8Path(xbase::os::fsPath(baseFolder) / kCatalogueFolder /
                             xbase::os::fsPath(code + ".hit"));
}

namespace {

std::string& installedFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void setInstalledCatalogueFolder(const std::string& folder) { installedFolder() = folder; }

bool setLanguage(const std::string& code) { return setLanguage(code, "."); }

bool setLanguage(const std::string& code, const std::string& baseFolder) {
  if (code == kBaseLanguage) {
    catalogueSlot().reset();
    return true;
  }
  std::string path = catalogueFilePath(code, baseFolder);
  // A folder bearing the file's name also blocks the fallback, so the load is tried on it rather
  // than on the installed file.
  if (!installedFolder().empty() && !xbase::fileExists(path) && !xbase::folderExists(path)) {
    path = xbase::os::utf8Path(xbase::os::fsPath(installedFolder()) /
                               xbase::os::fsPath(code + ".hit"));
  }
  // Loaded into a local first, so that a failure returns with the catalogue in force still in
  // place.
  Outcome<Catalogue> loaded = Catalogue::load(path);
  if (!loaded) return false;
  catalogueSlot() = std::move(loaded).value();
  return true;
}

std::string translate(const std::string& text) {
  const auto& slot = catalogueSlot();
  return slot ? slot->translate(text) : text;
}

// The pointer leads into the shared slot itself, not to a copy, so callers must not keep it across
// a setLanguage call.
const Catalogue* catalogueInForce() {
  const auto& slot = catalogueSlot();
  return slot ? &*slot : nullptr;
}

void initCatalogueFromEnvironment() {
  initCatalogueFromEnvironment(std::getenv("LANG"), std::getenv("LC_ALL"));
}

void initCatalogueFromEnvironment(const char* lang, const char* lcAll,
                                  const std::string& baseFolder) {
  // setLanguage keeps the old catalogue when it fails, so the slot is cleared first; that is why
  // its result can be ignored below.
  catalogueSlot().reset();
  // An empty variable counts as unset, as in POSIX locale selection.
  const char* code = (lang && *lang) ? lang : lcAll;
  if (code && *code) setLanguage(code, baseFolder);
}

}  // namespace app
