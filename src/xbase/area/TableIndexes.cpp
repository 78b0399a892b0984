#include "xbase/area/TableIndexes.h"

#include <algorithm>
#include <filesystem>

#include "xbase/area/TagBuilds.h"
#include "xbase/base/AsciiCase.h"
#include "xbase/base/Failure.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/FilePaths.h"
#include "xbase/base/Os.h"
#include "xbase/base/OsFile.h"
#include "xbase/cdx/CdxCursor.h"
#include "xbase/cdx/CdxFile.h"
#include "xbase/text/CodePage.h"

namespace xbase {

namespace {

// One tag of an open index file, with its compiled expressions. Shared with the Orders handed
// out, which hold it weakly: an Order over a closed file goes dead instead of dangling.
struct OpenTag {
  CdxTag* tag = nullptr;
  std::string indexPath;
  ExpressionPtr key;
  ExpressionPtr forCondition;  // null: every record
  char keyType = 'C';
  const KeyContext* context = nullptr;
  std::string pendingKey;  // the key before a change (recordChanging)
  bool pendingIn = false;  // whether the record was in the tag before the change
  bool lettersSettled = false;

  // The record's key and whether the tag holds the record at all.
  bool keyOf(std::uint32_t recNo, std::string& out) {
    if (!lettersSettled) settleLetters();
    context->loadRecord(recNo);
    if (forCondition && !forCondition->test()) return false;
    out = tag->rules().keyOf(key->evaluate());
    return true;
  }

  // A tag in byte order comes from an engine that knows no code page, and its upper() and
  // lower() change a-z only: its keys are computed that way too. Decided with the order, at
  // the first key computed, so that opening reads no keys.
  void settleLetters() {
    lettersSettled = true;
    if (keyType != 'C' || tag->keyOrder() != CdxKeyOrder::Bytes) return;
    key = context->compile(tag->header().keyExpr, LetterCase::Ascii);
    if (forCondition) forCondition = context->compile(tag->header().forExpr, LetterCase::Ascii);
  }
};

struct OpenFile {
  std::unique_ptr<CdxFile> file;
  std::vector<std::shared_ptr<OpenTag>> tags;
  bool own = false;
  bool written = false;  // this process wrote the file whole: its structure is known sound
};

char keyTypeOf(ValueType t) {
  switch (t) {
    case ValueType::Number:
      return 'N';
    case ValueType::Date:
      return 'D';
    case ValueType::Logical:
      return 'L';
    case ValueType::Character:
      break;
  }
  return 'C';
}

CdxKeyKind kindOf(char keyType) {
  return keyType == 'N' || keyType == 'D' ? CdxKeyKind::Binary : CdxKeyKind::Character;
}

bool samePath(const std::string& rawA, const std::string& rawB) {
  const std::string a = findPath(rawA);
  const std::string b = findPath(rawB);
  std::error_code ec;
  if (std::filesystem::equivalent(os::fsPath(a), os::fsPath(b), ec)) return true;
  return std::filesystem::absolute(os::fsPath(a), ec).lexically_normal() ==
         std::filesystem::absolute(os::fsPath(b), ec).lexically_normal();
}

// Where a new index file is built before it replaces path.
std::string temporaryPath(const std::string& path) { return path + ".tmp"; }

bool namesOwnIndex(const std::string& path, const std::string& ownPath) {
  std::error_code ec;
  const std::string p =
      os::utf8Path(std::filesystem::absolute(os::fsPath(findPath(path)), ec).lexically_normal());
  const std::string own =
      os::utf8Path(std::filesystem::absolute(os::fsPath(ownPath), ec).lexically_normal());
  return equalsIgnoringAsciiCase(p, own);
}

[[noreturn]] void reraiseNaming(FailureError& e, const std::string& path) {
  Failure f = e.failure();
  if (!f.fileName.empty()) throw;
  f.fileName = path;
  raiseAndThrow(f);
}

const std::uint8_t* bytesOf(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// An Order over one tag, walking it through a CdxCursor. Descending tags are stored ascending
// and walked backwards.
class TagOrder : public Order {
 public:
  explicit TagOrder(const std::shared_ptr<OpenTag>& tag)
      : tag_(tag), cursor_(*tag->tag), descending_(tag->tag->header().descending) {}

  std::uint32_t first() override {
    return live() ? at(descending_ ? cursor_.last() : cursor_.first()) : 0;
  }
  std::uint32_t last() override {
    return live() ? at(descending_ ? cursor_.first() : cursor_.last()) : 0;
  }
  std::uint32_t next() override {
    if (!live() || !cursor_.valid()) return 0;
    return at(descending_ ? cursor_.prev() : cursor_.next());
  }
  std::uint32_t prev() override {
    if (!live() || !cursor_.valid()) return 0;
    return at(descending_ ? cursor_.next() : cursor_.prev());
  }
  bool positionAt(std::uint32_t recNo) override {
    auto t = tag_.lock();
    if (!t || !t->tag) return false;
    std::string key;
    if (recNo == 0 || recNo > t->context->recCount() || !t->keyOf(recNo, key)) return false;
    if (cursor_.positionAt(key, recNo)) return true;
    // A stale index may hold the record under another key: look for it the long way.
    for (bool ok = cursor_.first(); ok; ok = cursor_.next()) {
      if (cursor_.recNo() == recNo) return true;
    }
    return false;
  }
  std::uint32_t seek(const Value& key) override {
    auto t = tag_.lock();
    if (!t || !t->tag) return 0;
    return at(cursor_.seek(t->tag->rules().seekPrefixOf(key)));
  }
  bool currentMatches(const Value& key) const override {
    auto t = tag_.lock();
    if (!t || !t->tag || !cursor_.valid()) return false;
    return cursor_.matches(t->tag->rules().seekPrefixOf(key));
  }
  std::uint32_t keyCount() const override {
    auto t = tag_.lock();
    return t && t->tag ? t->tag->keyCount() : 0;
  }
  double fraction() const override {
    if (!live() || !cursor_.valid()) return 1.0;
    const double f = cursor_.fraction();
    return descending_ ? 1.0 - f : f;
  }
  std::uint32_t goFraction(double f) override {
    if (!live()) return 0;
    return at(cursor_.goFraction(descending_ ? 1.0 - f : f));
  }
  bool arrange(std::vector<std::uint32_t>& recNos) override {
    auto t = tag_.lock();
    if (!t || !t->tag) return false;
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    entries.reserve(recNos.size());
    for (std::uint32_t r : recNos) {
      std::string key;
      if (r == 0 || r > t->context->recCount() || !t->keyOf(r, key)) return false;
      // A stale index may hold the record under another key, or not at all.
      if (!cursor_.positionAt(key, r)) return false;
      entries.emplace_back(std::move(key), r);
    }
    const CdxKeyRules& rules = t->tag->rules();
    const std::size_t length = static_cast<std::size_t>(rules.length());
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
      const int c = rules.compare(bytesOf(a.first), bytesOf(b.first), length);
      return c != 0 ? c < 0 : a.second < b.second;
    });
    if (descending_) std::reverse(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size(); ++i) recNos[i] = entries[i].second;
    return true;
  }
  std::uint32_t ahead(int k) const override { return cursor_.recNoAhead(descending_ ? -k : k); }

 private:
  bool live() const {
    auto t = tag_.lock();
    return t && t->tag;
  }
  // The record the cursor stands on. An entry naming no record of the table is damage, never
  // a blank row.
  std::uint32_t at(bool ok) const {
    if (!ok) return 0;
    const std::uint32_t r = cursor_.recNo();
    auto t = tag_.lock();
    if (r == 0 || r > t->context->recCount()) {
      t->tag->corrupt(cursor_.pageOffset(), 0,
                      "an entry names record " + std::to_string(r) + " of a table of " +
                          std::to_string(t->context->recCount()) + " records");
    }
    return r;
  }

  std::weak_ptr<OpenTag> tag_;
  // The cursor caches the leaf it stands on; moving it does not change the order's meaning.
  mutable CdxCursor cursor_;
  bool descending_;
};

// Adds the record's entry; a unique tag keeps only the first record of each key.
void addEntry(OpenTag& t, const std::string& key, std::uint32_t recNo) {
  if (t.tag->header().unique()) {
    CdxCursor c(*t.tag);
    if (c.seek(key) && c.key() == key) return;
  }
  t.tag->insert(bytesOf(key), recNo);
}

}  // namespace

// A tag about to be written: its definition and its entries, packed into leaves.
struct NewTag {
  CdxTagDefinition definition;
  std::unique_ptr<CdxBuilder> builder;
};

struct TableIndexes::Impl {
  std::string ownPath;
  KeyContext context;
  std::vector<OpenFile> files;

  // The collation of the table's character keys, and the map from the program's bytes to
  // the table's (null: the same bytes).
  const CollationRank* rank() const {
    return context.codePage ? &context.codePage->rank() : &collationRank();
  }
  const std::array<std::uint8_t, 256>* storedBytes() const {
    return context.codePage ? &context.codePage->toTable() : nullptr;
  }

  OpenFile* find(const std::string& path) {
    for (OpenFile& f : files) {
      if (samePath(f.file->path(), path)) return &f;
    }
    return nullptr;
  }

  std::shared_ptr<OpenTag> prepare(CdxFile& file, CdxTag* tag) {
    auto t = std::make_shared<OpenTag>();
    t->tag = tag;
    t->indexPath = file.path();
    t->context = &context;
    try {
      t->key = context.compile(tag->header().keyExpr, LetterCase::CodePage);
      if (!tag->header().forExpr.empty())
        t->forCondition = context.compile(tag->header().forExpr, LetterCase::CodePage);
    } catch (FailureError& e) {
      reraiseNaming(e, file.path());
    }
    t->keyType = keyTypeOf(t->key->type());
    tag->setKeyKind(kindOf(t->keyType), storedBytes());
    return t;
  }

  OpenFile& open(const std::string& path, bool own, bool writable = true) {
    OpenFile f;
    f.own = own;
    if (writable && !isWritable(path)) {
      // A table whose index cannot be kept in step with it is not to be written at all.
      raiseAndThrow(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenIndex, path, "open index",
                                oscode::kAccessDenied));
    }
    f.file = CdxFile::open(path, writable, rank());
    if (writable && context.journal) f.file->pages().enlist(*context.journal);
    for (const CdxFile::DirectoryEntry& e : f.file->directory()) {
      CdxTag* tag = f.file->tag(e.name);
      if (tag) f.tags.push_back(prepare(*f.file, tag));
    }
    files.push_back(std::move(f));
    return files.back();
  }

  void close(OpenFile& f) {
    for (auto& t : f.tags) t->tag = nullptr;
    f.tags.clear();
    f.file->close();
  }

  void closeOthers(const std::string& keep) {
    for (auto it = files.begin(); it != files.end();) {
      if (!it->own && (keep.empty() || !samePath(it->file->path(), keep))) {
        close(*it);
        it = files.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A tag over every record (those passing its FOR condition) as it is to be built: compiled,
  // its key's type and width fixed.
  TagToBuild plan(const std::string& path, const TagDefinition& t, CdxTagDefinition& definition) {
    ExpressionPtr key = context.compile(t.keyExpr, LetterCase::CodePage);
    ExpressionPtr condition =
        t.forExpr.empty() ? nullptr : context.compile(t.forExpr, LetterCase::CodePage);
    context.loadRecord(0);  // the blank record: its value gives the key's type and width
    const Value blank = key->evaluate();
    const char keyType = keyTypeOf(blank.type());
    int keyLength = 8;
    if (keyType == 'C') {
      keyLength =
          static_cast<int>(std::min<std::size_t>(blank.text().size(), CdxFormat::kMaxKeyLength));
    }
    if (keyType == 'L') keyLength = 1;
    if (keyLength < 1) {
      raiseAndThrow(
          makeFailure("DBFCDX", FailureKind::DataWidth, Subcode::TooWide, path, t.keyExpr));
    }
    // A key that may be null gets the marker byte before it, as Visual FoxPro keys such tags.
    const bool nullable = key->canBeNull();
    if (nullable) keyLength = std::min(keyLength + 1, CdxFormat::kMaxKeyLength);
    if (folderExists(path)) {
      raiseAndThrow(makeFailure("DBFCDX", FailureKind::Create, Subcode::CreateIndex, path,
                                "create index", oscode::kAccessDenied));
    }
    const CdxKeyRules rules =
        CdxKeyRules(kindOf(keyType), keyLength, rank(), nullable).withStoredBytes(storedBytes());
    definition =
        CdxTagDefinition{t.name, t.keyExpr, t.forExpr, rules.kind(), keyLength, t.unique, nullable};
    return TagToBuild{t.keyExpr, t.forExpr, rules, t.unique, std::move(key), std::move(condition)};
  }

  // The tags, built.
  std::vector<NewTag> build(const std::string& path, const std::vector<TagDefinition>& tags) {
    std::vector<NewTag> out(tags.size());
    std::vector<TagToBuild> plans;
    plans.reserve(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
      plans.push_back(plan(path, tags[i], out[i].definition));
    }
    const std::string target = findPath(path);
    std::vector<std::unique_ptr<CdxBuilder>> built =
        buildTags(context, plans, temporaryPath(target) + ".sort", path);
    for (std::size_t i = 0; i < tags.size(); ++i) out[i].builder = std::move(built[i]);
    return out;
  }

  // Writes the index file path anew with the tags added (to a copy of the file as it is when
  // keep, else to an empty one) under a temporary name, syncs it and renames it into place:
  // the file is always whole, as before or as after. Then opens it.
  void replace(const std::string& path, bool own, bool keep, std::vector<NewTag>& add) {
    OpenFile* open = find(path);
    const std::string target = findPath(path);
    if (open) open->file->flush();
    const std::string temp = temporaryPath(target);
    try {
      int os = 0;
      if (keep && !copyFile(target, temp, os)) {
        raiseAndThrow(makeFailure("DBFCDX", FailureKind::Create, Subcode::CreateIndex, path,
                                  "create index", os));
      }
      std::unique_ptr<CdxFile> building =
          keep ? CdxFile::open(temp, true, rank()) : CdxFile::create(temp, rank());
      if (keep && !(open && open->written)) checkStructure(path, open, *building, add);
      for (NewTag& t : add) building->addTag(t.definition, *t.builder);
      building->pages().sync();
      building->close();
    } catch (FailureError& e) {
      removeFile(temp);
      Failure f = e.failure();
      if (f.fileName == temp) f.fileName = path;
      raiseAndThrow(f);
    }
    // Nothing in the journal may refer to the file about to be replaced.
    if (context.journal) context.journal->checkpoint();
    if (open) {
      close(*open);
      std::erase_if(files, [&](const OpenFile& f) { return &f == open; });
    }
    int os = 0;
    if (!renameFile(temp, target, os)) {
      removeFile(temp);
      raiseAndThrow(makeFailure("DBFCDX", FailureKind::Create, Subcode::CreateIndex, path,
                                "create index", os));
    }
    syncFolderOf(target);
    this->open(path, own).written = true;
  }

  // Nothing is added to a damaged index file: every node of every tag of the copy must
  // decode, and the tags already open (their key types known) that stay must pass the whole
  // check of order, parent keys and links (a tag being replaced may be out of order: that is
  // why it is built anew). Raises corruption.
  void checkStructure(const std::string& path, OpenFile* open, CdxFile& copy,
                      const std::vector<NewTag>& replacing) {
    for (const CdxFile::DirectoryEntry& e : copy.directory()) {
      if (CdxTag* tag = copy.tag(e.name)) tag->pages();
    }
    if (!open) return;
    for (const auto& t : open->tags) {
      const bool replaced = std::any_of(replacing.begin(), replacing.end(), [&](const NewTag& n) {
        return cdxTagName(n.definition.name) == t->tag->name();
      });
      if (replaced) continue;
      const std::string fault = t->tag->verify();
      if (!fault.empty()) {
        raiseAndThrow(makeFailure("DBFCDX", FailureKind::Corruption, Subcode::Corruption, path,
                                  fault + " in tag " + t->tag->name()));
      }
    }
  }

  void forEachTag(const std::function<void(OpenTag&)>& f) {
    for (OpenFile& file : files) {
      for (auto& t : file.tags) f(*t);
    }
  }
};

TableIndexes::TableIndexes(const std::string& tablePath, KeyContext context)
    : impl_(std::make_unique<Impl>()) {
  impl_->ownPath = besidePath(tablePath, ".cdx");
  impl_->context = std::move(context);
}

const std::string& TableIndexes::ownPath() const { return impl_->ownPath; }

TableIndexes::~TableIndexes() {
  for (OpenFile& f : impl_->files) {
    for (auto& t : f.tags) t->tag = nullptr;
  }
}

bool TableIndexes::openOwn() {
  const std::string& own = impl_->ownPath;
  // Left by a build that did not finish.
  if (fileExists(temporaryPath(own))) removeFile(temporaryPath(own));
  if (impl_->find(own)) return true;
  if (!fileExists(own)) return true;
  if (!isWritable(own)) {
    raise(makeFailure("DBFCDX", FailureKind::Open, Subcode::OpenIndex, own, "open index",
                      oscode::kSharingViolation, true));
    return false;
  }
  impl_->open(own, true);
  return true;
}

void TableIndexes::openOwnReadOnly() {
  const std::string& own = impl_->ownPath;
  std::error_code ec;
  if (impl_->find(own) || !std::filesystem::is_regular_file(findPath(own), ec)) return;
  impl_->open(own, true, false);
}

void TableIndexes::attach(const std::string& path) {
  const std::string p = withExtension(path, ".cdx");
  impl_->closeOthers(p);
  if (impl_->find(p)) return;
  impl_->open(p, samePath(p, impl_->ownPath) || p == impl_->ownPath);
}

bool TableIndexes::createTag(const std::string& indexPath, const std::string& tagName,
                             const std::string& keyExpr) {
  Impl& m = *impl_;
  std::string path = indexPath.empty() ? m.ownPath : withExtension(indexPath, ".cdx");
  // A new index named like the table is its own index file, made in the case of the table's
  // name (LISTA.CDX beside LISTA.DBF) whatever case the name was given in.
  if (namesOwnIndex(path, m.ownPath)) path = m.ownPath;
  const bool own = samePath(path, m.ownPath) || path == m.ownPath;
  m.closeOthers(own ? std::string() : path);
  std::vector<NewTag> tag = m.build(path, {TagDefinition{tagName, keyExpr, "", false}});
  const bool existed = m.find(path) || fileExists(path);
  m.replace(path, own, existed, tag);
  return own && !existed;
}

void TableIndexes::rebuildOwn(const std::vector<TagDefinition>& tags) {
  Impl& m = *impl_;
  m.closeOthers({});
  std::vector<NewTag> built = m.build(m.ownPath, tags);
  m.replace(m.ownPath, true, false, built);
}

std::vector<TagInfo> TableIndexes::tags() const {
  std::vector<TagInfo> out;
  for (OpenFile& f : impl_->files) {
    for (const CdxFile::DirectoryEntry& e : f.file->directory()) {
      for (const auto& t : f.tags) {
        if (t->tag->name() != e.name) continue;
        TagInfo info;
        info.name = t->tag->name();
        info.keyExpr = t->tag->header().keyExpr;
        info.forExpr = t->tag->header().forExpr;
        info.keyType = t->keyType;
        info.keyLength = t->tag->header().keyLength;
        info.indexPath = t->indexPath;
        info.codePage = impl_->context.codePage;
        out.push_back(std::move(info));
      }
    }
  }
  return out;
}

bool TableIndexes::outOfRecordedOrder(std::string_view tag) {
  const std::string upperName = cdxTagName(tag);
  for (OpenFile& f : impl_->files) {
    for (const auto& t : f.tags) {
      if (t->tag->name() != upperName) continue;
      try {
        return t->tag->outOfRecordedOrder();
      } catch (FailureError& e) {
        reraiseNaming(e, f.file->path());
      }
    }
  }
  return false;
}

std::unique_ptr<Order> TableIndexes::orderFor(std::string_view tag) {
  const std::string upperName = cdxTagName(tag);
  for (OpenFile& f : impl_->files) {
    for (const auto& t : f.tags) {
      if (t->tag->name() == upperName) return std::make_unique<TagOrder>(t);
    }
  }
  return nullptr;
}

void TableIndexes::recordChanging(std::uint32_t recNo) {
  impl_->forEachTag([recNo](OpenTag& t) { t.pendingIn = t.keyOf(recNo, t.pendingKey); });
}

void TableIndexes::recordChanged(std::uint32_t recNo) {
  impl_->forEachTag([recNo](OpenTag& t) {
    std::string key;
    const bool in = t.keyOf(recNo, key);
    if (in == t.pendingIn && key == t.pendingKey) return;
    if (t.pendingIn) t.tag->remove(bytesOf(t.pendingKey), recNo);
    if (in) addEntry(t, key, recNo);
  });
  // An edit is on disk, in the table and in its indexes, once the write returns.
  flush();
}

void TableIndexes::recordAppended(std::uint32_t recNo) {
  impl_->forEachTag([recNo](OpenTag& t) {
    std::string key;
    if (t.keyOf(recNo, key)) addEntry(t, key, recNo);
  });
  flush();
}

void TableIndexes::flush() {
  for (OpenFile& f : impl_->files) f.file->flush();
}

void TableIndexes::closeAll() {
  for (OpenFile& f : impl_->files) impl_->close(f);
  impl_->files.clear();
}

void TableIndexes::reload() {
  std::vector<std::pair<std::string, bool>> paths;
  for (OpenFile& f : impl_->files) {
    paths.emplace_back(f.file->path(), f.own);
    for (auto& t : f.tags) t->tag = nullptr;
    f.tags.clear();
    f.file->discard();
  }
  impl_->files.clear();
  for (const auto& [path, own] : paths) impl_->open(path, own);
}

}  // namespace xbase
