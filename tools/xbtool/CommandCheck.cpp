// xbtool check T.dbf: every tag of the table's index files against the table: the order its
// header declares, the tree's structure, then every entry against the key computed from its
// record, then the leaf form other engines read. Exit 1 naming the
// first fault: the tag, the index file, the page and what is wrong; "no index" when the table
// has none.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Command.h"
#include "FailureText.h"
#include "IndexTools.h"
#include "xbase/cdx/CdxCursor.h"

namespace xbtool {

namespace {

struct Entry {
  std::string key;
  std::uint32_t recNo;
};

// The entries the tag should hold, in tag order.
std::vector<Entry> expected(xbase::WorkArea& a, const xbase::TagInfo& t, xbase::CdxTag& tag) {
  const xbase::CdxKeyRules& rules = tag.rules();
  // Keys of a byte-ordered tag are upper-cased as its writer does (TableIndexes does the same).
  const xbase::LetterCase letters = t.keyType == 'C' && tag.keyOrder() == xbase::CdxKeyOrder::Bytes
                                        ? xbase::LetterCase::Ascii
                                        : xbase::LetterCase::CodePage;
  auto key = a.compile(t.keyExpr, {}, letters);
  auto cond = t.forExpr.empty() ? nullptr : a.compile(t.forExpr, {}, letters);
  std::vector<Entry> out;
  for (std::uint32_t r = 1; r <= a.recCount(); ++r) {
    a.goTo(r);
    if (!cond || cond->test()) out.push_back({rules.keyOf(key->evaluate()), r});
  }
  auto bytes = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
  std::stable_sort(out.begin(), out.end(), [&](const Entry& x, const Entry& y) {
    return rules.compare(bytes(x.key), bytes(y.key), x.key.size()) < 0;
  });
  if (tag.header().unique()) {
    auto same = [&](const Entry& x, const Entry& y) { return x.key == y.key; };
    out.erase(std::unique(out.begin(), out.end(), same), out.end());
  }
  return out;
}

constexpr const char* kEarlierOrder =
    "keys in the code page's collation under a header that declares byte order, as an earlier "
    "Rankdesk build wrote them: rebuild with xbtool reindex";
constexpr const char* kEarlierLeaves =
    "leaf keys repeat the blanks that end the key before them, as an earlier Rankdesk build "
    "wrote them, which other engines' seeks miss: rebuild with xbtool reindex";

// The engine passes over a folder where the table's own index file belongs, as over no file;
// a check must not call that "no index".
void refuseIndexFolder(const std::string& tablePath) {
  for (const char* ext : {".cdx", ".CDX"}) {
    const std::string path = std::filesystem::path(tablePath).replace_extension(ext).string();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      xbase::raiseAndThrow(xbase::makeFailure("DBFCDX", xbase::FailureKind::Open,
                                              xbase::Subcode::OpenIndex, path, "open index",
                                              xbase::oscode::kAccessDenied));
    }
  }
}

// A fault of one tag: its name, "bad", the index file, and where in it and what.
void bad(std::ostream& out, const Args& args, const xbase::TagInfo& t, std::uint32_t page,
         const std::string& what) {
  char where[24];
  std::snprintf(where, sizeof where, "page 0x%x: ", static_cast<unsigned>(page));
  out << t.name << "\tbad\t" << args.shownPath(t.indexPath) << '\t' << where << what << '\n';
}

int check(Args& args, std::ostream& out) {
  args.expect(1, 1);
  xbase::Workspace ws;
  ws.settings().deletedHidden = false;
  xbase::WorkArea& a = openTable(ws, args.path(0));
  if (a.tags().empty()) {
    refuseIndexFolder(a.path());
    out << "no index\n";
    return 0;
  }
  for (const xbase::TagInfo& t : a.tags()) {
    TagScope scope(t.name);
    StoredTag stored = openStored(t);
    // Checked against the order the file declares; tags an earlier build of ours wrote differ
    // from it in ways a rebuild mends.
    if (stored.tag->outOfRecordedOrder()) {
      out << t.name << "\tbad\t" << args.shownPath(t.indexPath) << '\t' << kEarlierOrder << '\n';
      return 1;
    }
    const std::string fault = stored.tag->verify();
    if (!fault.empty()) {
      out << t.name << "\tbad\t" << args.shownPath(t.indexPath) << '\t' << fault << '\n';
      return 1;
    }
    const std::vector<Entry> want = expected(a, t, *stored.tag);
    xbase::CdxCursor c(*stored.tag);
    std::uint32_t page = stored.tag->header().root;
    std::size_t i = 0;
    for (bool ok = c.first(); ok; ok = c.next(), ++i) {
      page = c.pageOffset();
      if (i >= want.size() || c.recNo() != want[i].recNo || c.key() != want[i].key) {
        std::string what = "entry " + std::to_string(i + 1) + ": record " +
                           std::to_string(c.recNo()) + " key \"" +
                           shownKey(c.key(), t.keyType, t.codePage) + '"';
        if (i < want.size()) {
          what += ", expected record " + std::to_string(want[i].recNo) + " key \"" +
                  shownKey(want[i].key, t.keyType, t.codePage) + '"';
        }
        bad(out, args, t, page, what);
        return 1;
      }
    }
    if (i != want.size()) {
      bad(out, args, t, page,
          std::to_string(want.size() - i) + " entries missing after the last, the first record " +
              std::to_string(want[i].recNo));
      return 1;
    }
    if (stored.tag->repeatsFill()) {
      out << t.name << "\tbad\t" << args.shownPath(t.indexPath) << '\t' << kEarlierLeaves << '\n';
      return 1;
    }
    out << t.name << "\tok\t" << i << '\n';
  }
  return 0;
}

const CommandRegistration kCheck({"check", "T.dbf", check});

}  // namespace

}  // namespace xbtool
