// Catalogue: a translation table loaded from a ".hit" catalogue file, and the process's
// catalogue in force behind setLanguage / translate.
//
// A Catalogue owns copies of its entries; parse() reads from caller-owned bytes and keeps
// nothing of them. The catalogue in force is one process-wide table, replaced only by a
// successful setLanguage and discarded by selecting "en_US"; it lives until the process
// ends. Only the user-interface thread uses it. Texts are Windows-1252 bytes.
//
// File layout (integers little-endian). Do not change: on disk.
//
//   OFFSET  SIZE  DESCRIPTION
//   0       5     signature 03 'H' 'I' 'T' 00, or 03 'H' 'I' 'L' 00
//   5       50    text, zero-padded (unused)
//   55      50    language name, zero-padded (unused)
//   105     50    text, zero-padded (unused)
//   155     10    text, zero-padded (unused)
//   165     3     padding
//   168     4     entry count, signed; -1 = entries run to the end of the file
//   172     ...   entries: key text, then translation text, back to back
//
// A text: an 8-byte length field (decimal ASCII, blank-padded on the left; leading blanks,
// optional sign, digits up to the first other byte, no digits = 0), then, for a length > 0,
// that many bytes whose last one is zero (the text is the bytes before it). A length <= 0 is
// an absent text: an absent key is the empty text, an absent translation leaves the key
// untranslated. Keys are in ascending unsigned byte order, a prefix first; lookup relies on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Outcome.h"

namespace app {

constexpr std::size_t kCatalogueHeaderSize = 172;
constexpr std::size_t kCatalogueCountOffset = 168;
constexpr std::size_t kCatalogueLengthFieldSize = 8;
constexpr std::string_view kCatalogueSignature{"\x03HIT\x00", 5};
constexpr std::string_view kCatalogueSignatureAlt{"\x03HIL\x00", 5};
// Largest catalogue file read; larger ones fail to load. Real catalogues are a few KiB.
constexpr std::size_t kMaxCatalogueFileBytes = 64u << 20;
constexpr const char* kBaseLanguage = "en_US";
constexpr const char* kCatalogueFolder = "i18n";

struct CatalogueEntry {
  std::string key;                         // absent key = empty text
  std::optional<std::string> translation;  // nullopt = not translated
};

class Catalogue {
 public:
  // Decodes a whole catalogue file. Fails on any fault (short header, unknown signature, a
  // length field or text cut short, a text whose last byte is not zero), the reason saying
  // what and where.
  static Outcome<Catalogue> parse(std::string_view bytes);

  // Reads and decodes the file at `path`. Fails when it cannot be read, is larger than
  // kMaxCatalogueFileBytes, or does not decode.
  static Outcome<Catalogue> load(const std::string& path);

  // The 0-based position the lookup's probe sequence finds `text` at, or nullopt. The sequence
  // is a bisection whose exact probes decide which of two equal keys, or whether a key of a
  // badly ordered file, is found.
  std::optional<std::size_t> find(std::string_view text) const;

  // The translation of `text`, or `text` itself when not found or not translated.
  std::string translate(const std::string& text) const;

  const std::vector<CatalogueEntry>& entries() const { return entries_; }

 private:
  std::vector<CatalogueEntry> entries_;
};

// Unsigned byte order with a prefix first: <0, 0, >0.
int compareBytes(std::string_view a, std::string_view b);

// baseFolder/i18n/<code>.hit; the code is used exactly as passed.
std::string catalogueFilePath(const std::string& code, const std::string& baseFolder = ".");

// The folder of the installed catalogue files (share/rankdesk/i18n), looked in for a code whose
// file the catalogue folder under the current (or base) folder does not hold; a file there,
// even a bad one, is always the one used. Empty (the default): no such folder. The program sets
// it once at start-up.
void setInstalledCatalogueFolder(const std::string& folder);

// "en_US" (exactly): discards the catalogue in force, true. Otherwise loads the code's file
// under the current folder (or the installed one, see above); success replaces the catalogue
// in force, true; any failure leaves it untouched, false.
bool setLanguage(const std::string& code);
// As above with the catalogue folder under `baseFolder` instead of the current folder.
bool setLanguage(const std::string& code, const std::string& baseFolder);

// The catalogue's translation of `text`, or `text` unchanged (also with no catalogue).
std::string translate(const std::string& text);

// The catalogue in force, or nullptr when there is none. Valid until the next selection.
const Catalogue* catalogueInForce();

// Start-up rule: the language named by LANG, or by LC_ALL when LANG is unset or empty; with
// neither, or when its file fails to load, there is no catalogue in force.
void initCatalogueFromEnvironment();
// As above with the two variables' values given (nullptr = unset) and a base folder.
void initCatalogueFromEnvironment(const char* lang, const char* lcAll,
                                  const std::string& baseFolder = ".");

}  // namespace app
