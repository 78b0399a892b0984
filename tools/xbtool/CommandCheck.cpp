// xbtool check T.dbf: every tag of the table's index files against the table: the tree's
// structure, then every entry against the key computed from its record. Exit 1 naming the
// first fault.
#include <algorithm>

#include "Command.h"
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
  auto key = a.compile(t.keyExpr);
  auto cond = t.forExpr.empty() ? nullptr : a.compile(t.forExpr);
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

int check(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 1) return 2;
  xbase::Workspace ws;
  ws.settings().deletedHidden = false;
  xbase::WorkArea* a = openTable(ws, args[0]);
  if (!a) return 1;
  for (const xbase::TagInfo& t : a->tags()) {
    StoredTag stored = openStored(t);
    const std::string fault = stored.tag->verify();
    if (!fault.empty()) {
      out << t.name << "\tbad\t" << fault << '\n';
      return 1;
    }
    const std::vector<Entry> want = expected(*a, t, *stored.tag);
    xbase::CdxCursor c(*stored.tag);
    std::size_t i = 0;
    for (bool ok = c.first(); ok; ok = c.next(), ++i) {
      if (i >= want.size() || c.recNo() != want[i].recNo || c.key() != want[i].key) {
        out << t.name << "\tbad\tentry " << i + 1 << ": record " << c.recNo() << " key \""
            << shownKey(c.key(), t.keyType) << '"';
        if (i < want.size()) {
          out << ", expected record " << want[i].recNo << " key \""
              << shownKey(want[i].key, t.keyType) << '"';
        }
        out << '\n';
        return 1;
      }
    }
    if (i != want.size()) {
      out << t.name << "\tbad\t" << want.size() - i << " entries missing, the first record "
          << want[i].recNo << '\n';
      return 1;
    }
    out << t.name << "\tok\t" << i << '\n';
  }
  return 0;
}

const CommandRegistration kCheck({"check", "T.dbf", check});

}  // namespace

}  // namespace xbtool
