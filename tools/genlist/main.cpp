// genlist: writes a sample Elo list into a folder.
//   genlist FOLDER [--players N] [--clubs N] [--seed S] [--year Y] [--period P]
// The list is of this year unless --year names another.
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "ListGenerator.h"
#include "xbase/base/Failure.h"
#include "xbase/base/Os.h"

namespace {

// Returns the exit status for a wrong command line, so that main() can leave with "return
// usage()".
int usage() {
  std::cerr << "usage: genlist FOLDER [--players N] [--clubs N] [--seed S] [--year Y] "
               "[--period P]\n";
  return 2;
}

// Accepts only text that strtoll() reads to its end: "12x" stops at the x and an empty text
// converts nothing, so both are refused. out is written even then. A number too large comes back
// as the largest long long, which lies above each upper limit that main() sets.
bool number(const char* text, long long min, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && out >= min;
}

int thisYear() { return xbase::os::localTime(std::time(nullptr)).tm_year + 1900; }

}  // namespace

int main(int argc, char** argv) {
  xbase::os::useRawStandardStreams();
  const xbase::os::Utf8Arguments utf8(argc, argv);
  std::string folder;
  long long players = genlist::kDefaultPlayers;
  long long clubs = genlist::kDefaultClubs;
  long long seed = static_cast<long long>(genlist::kDefaultSeed);
  long long year = thisYear();
  long long period = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A switch that ends the line matches no branch that wants a value and, as it begins with '-',
    // cannot pass for the folder either, so it ends in usage().
    const bool hasValue = i + 1 < argc;
    if (arg == "--players" && hasValue) {
      // The limits are tested on the long long, before the casts to int in the call of
      // writeList().
      if (!number(argv[++i], 0, players) || players > 10000000) return usage();
    } else if (arg == "--clubs" && hasValue) {
      if (!number(argv[++i], genlist::kMinClubs, clubs) || clubs > 99999) return usage();
    } else if (arg == "--period" && hasValue) {
      if (!number(argv[++i], 0, period) || period > 100) return usage();
    } else if (arg == "--seed" && hasValue) {
      if (!number(argv[++i], 0, seed)) return usage();
    } else if (arg == "--year" && hasValue) {
      if (!number(argv[++i], 1998, year) || year > 9000) return usage();
    } else if (folder.empty() && !arg.empty() && arg[0] != '-') {
      // A second folder name ends in usage(), because folder is no longer empty.
      folder = arg;
    } else {
      return usage();
    }
  }
  if (folder.empty()) return usage();
  try {
    genlist::writeList(folder, static_cast<int>(players), static_cast<int>(clubs),
                       static_cast<std::uint64_t>(seed), static_cast<int>(year),
                       static_cast<int>(period));
  } catch (const xbase::FailureError& e) {
    std::cerr << "genlist: " << e.failure().description << ": " << e.failure().fileName << "\n";
    return 1;
  }
  return 0;
}
