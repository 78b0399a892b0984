// hitc: compiles a gettext translation source into a ".hit" catalogue file.
//
//   hitc INPUT.po -o OUTPUT.hit       hitc --help       hitc --version
//
// Exit status 0 on success; 1 when the source cannot be read or compiled (the message names
// the line) or the output cannot be written; 2 on a usage error (the problem and the usage on
// stderr). Every message on stderr begins with "hitc: ". A failed run leaves no output file
// behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "CatalogueWriter.h"
#include "PoFile.h"
#include "xbase/base/Os.h"

namespace {

constexpr std::size_t kMaxSourceBytes = 64u << 20;

constexpr const char* kUsage =
    "usage: hitc INPUT.po -o OUTPUT.hit\n"
    "       hitc --help | --version\n"
    "Compiles a gettext translation source into a .hit catalogue for Rankdesk.\n"
    "Exit status: 0 written, 1 a failure, 2 a wrong command line.\n";

int usage(const std::string& problem) {
  std::cerr << "hitc: " << problem << '\n' << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  xbase::os::useRawStandardStreams();
  const xbase::os::Utf8Arguments utf8(argc, argv);
  std::string input;
  std::string output;
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "hitc " RANKDESK_VERSION "\n";
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o") {
      if (!output.empty()) return usage("-o given twice");
      if (++i >= argc || argv[i][0] == '\0') return usage("-o needs a file name");
      output = argv[i];
    } else if (input.empty() && !arg.empty() && arg[0] != '-') {
      input = arg;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option: " + arg);
    } else {
      return usage("one source at a time: " + arg);
    }
  }
  if (input.empty()) return usage("no source given");
  if (output.empty()) return usage("no output given (-o OUTPUT.hit)");

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << "hitc: cannot open " << input << "\n";
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();
  if (in.bad() || source.str().size() > kMaxSourceBytes) {
    std::cerr << "hitc: cannot read " << input << "\n";
    return 1;
  }

  const hitc::PoCompileResult po = hitc::compilePo(source.str());
  if (!po.ok) {
    std::cerr << "hitc: " << input << ":" << po.errorLine << ": error: " << po.error << "\n";
    return 1;
  }

  app::CatalogueHeaderTexts texts;
  texts.text1 = "hitc";
  texts.language = po.language.empty() ? std::filesystem::path(input).stem().string() : po.language;
  const std::string bytes = app::encodeCatalogue(po.entries, texts);

  const std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      std::cerr << "hitc: cannot write " << output << "\n";
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    std::remove(temp.c_str());
    std::cerr << "hitc: cannot write " << output << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
