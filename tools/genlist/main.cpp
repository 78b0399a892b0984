// genlist: writes a sample Elo list into a folder.
//   genlist FOLDER [--players N] [--clubs N] [--seed S]
#include <cstdlib>
#include <iostream>
#include <string>

#include "ListGenerator.h"
#include "xbase/base/Failure.h"
#include "xbase/base/Os.h"

namespace {

int usage() {
  std::cerr << "usage: genlist FOLDER [--players N] [--clubs N] [--seed S]\n";
  return 2;
}

bool number(const char* text, long long min, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && out >= min;
}

}  // namespace

int main(int argc, char** argv) {
  xbase::os::useRawStandardStreams();
  const xbase::os::Utf8Arguments utf8(argc, argv);
  std::string folder;
  long long players = genlist::kDefaultPlayers;
  long long clubs = genlist::kDefaultClubs;
  long long seed = static_cast<long long>(genlist::kDefaultSeed);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--players" && hasValue) {
      if (!number(argv[++i], 0, players) || players > 10000000) return usage();
    } else if (arg == "--clubs" && hasValue) {
      if (!number(argv[++i], genlist::kMinClubs, clubs) || clubs > 99999) return usage();
    } else if (arg == "--seed" && hasValue) {
      if (!number(argv[++i], 0, seed)) return usage();
    } else if (folder.empty() && !arg.empty() && arg[0] != '-') {
      folder = arg;
    } else {
      return usage();
    }
  }
  if (folder.empty()) return usage();
  try {
    genlist::writeList(folder, static_cast<int>(players), static_cast<int>(clubs),
                       static_cast<std::uint64_t>(seed));
  } catch (const xbase::FailureError& e) {
    std::cerr << "genlist: " << e.failure().description << ": " << e.failure().fileName << "\n";
    return 1;
  }
  return 0;
}
