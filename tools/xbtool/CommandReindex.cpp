// xbtool reindex T.dbf [NAME=EXPR ...]: writes the table's own index file anew, with the tags
// given, or else with the tags whose definitions (key, FOR condition, unique) can still be read
// from the file as it is, damaged or empty as it may be: a way out for a user whose index
// file is reported as damaged. Written under a temporary name and renamed into place, the file
// is always whole. Prints each tag with its number of keys.
#include <iostream>
#include <utility>

#include "Command.h"
#include "FailureText.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/FilePaths.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/dbf/DbfTable.h"
#include "xbase/text/CodePage.h"

namespace xbtool {

namespace {

// The definitions of every tag of the index file that can be read; said on stderr for those
// that cannot.
std::vector<xbase::TagDefinition> readableTags(const std::string& indexPath) {
  std::vector<xbase::TagDefinition> out;
  if (!xbase::fileExists(indexPath)) return out;
  try {
    auto file = xbase::CdxFile::open(indexPath, false, &xbase::collationRank());
    for (const xbase::CdxFile::DirectoryEntry& e : file->directory()) {
      try {
        const xbase::CdxTag* tag = file->tag(e.name);
        if (!tag) continue;
        const xbase::CdxTagHeader& h = tag->header();
        out.push_back({e.name, h.keyExpr, h.forExpr, h.unique()});
      } catch (const xbase::FailureError&) {
        std::cerr << "xbtool: tag " << e.name << " cannot be read; it is left out\n";
      }
    }
  } catch (const xbase::FailureError&) {
    // No directory to read: only the tags given on the command line can be built.
  }
  return out;
}

int reindex(Args& args, std::ostream& out) {
  args.expect(1, static_cast<std::size_t>(-1));
  std::vector<xbase::TagDefinition> tags;
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto [name, expr] = args.tagDefinition(i);
    tags.push_back({std::move(name), std::move(expr), "", false});
  }
  const std::string table = xbase::findPath(xbase::DbfTable::tablePath(args.path(0)));
  const std::string index = xbase::findPath(xbase::besidePath(table, ".cdx"));
  if (tags.empty()) tags = readableTags(index);
  if (tags.empty()) {
    throw CommandFailure("no tag can be read from " + args.shownPath(index) +
                         ": give them as NAME=EXPR");
  }
  xbase::Workspace ws;
  ws.settings().openOwnIndex = false;
  xbase::WorkArea& area = openTable(ws, args.path(0));
  area.reindex(tags);
  for (const xbase::TagDefinition& t : tags) {
    area.setOrder(t.name);
    out << xbase::cdxTagName(t.name) << '\t' << area.keyCount() << '\n';
  }
  ws.closeAll();
  return 0;
}

const CommandRegistration kReindex({"reindex", "T.dbf [NAME=EXPR ...]", reindex});

}  // namespace

}  // namespace xbtool
