// The stand-in work area for an alias that is not open.
#include "xbase/area/WorkAreaImpl.h"
#include "xbase/base/Failure.h"

namespace xbase {

namespace {

// Answers as an area with no table. Nearly every call goes through fail(), which raises and then,
// if raise returns, supplies a neutral result so that the caller can go on; alias(), path(),
// codePage() and textInPlace() answer without raising.
class UnusedWorkArea : public WorkArea {
 public:
  // Set by unusedWorkArea() before the area is handed out; alias() returns it and fail() reports
  // it as the failure's operation.
  std::string name;

  const std::string& alias() const override { return name; }
  const std::string& path() const override { return empty_; }
  // Returned by reference, so fail() must be given a member: a temporary would be gone once this
  // returns. fieldLayout() and filterText() do the same.
  const std::vector<FieldInfo>& fields() const override { return fail(noFields_); }
  int fieldIndex(std::string_view) const override { return fail(-1); }
  std::uint32_t recCount() const override { return fail(0u); }
  Date lastUpdate() const override { return fail(Date{}); }
  const TableCodePage* codePage() const override { return nullptr; }
  std::uint32_t recNo() const override { return fail(0u); }
  // True together with bof(), as in an empty table, so that a loop running until eof() ends if the
  // raise returns.
  bool eof() const override { return fail(true); }
  bool bof() const override { return fail(true); }
  bool deleted() const override { return fail(false); }
  Value field(int) const override { return fail(Value()); }
  // False without raising, and the view is left as it was; field() is the call that raises.
  bool textInPlace(int, std::string_view&) const override { return false; }
  void writeField(int, const Value&) override { fail(0); }
  void appendBlank() override { fail(0); }
  void setDeleted(bool) override { fail(0); }
  // The function passed in is never run, nor are those given to evaluate() and the scans.
  void changeAtomically(const std::function<void()>&) override { fail(0); }
  std::vector<std::string> openFiles() const override { return fail(std::vector<std::string>{}); }
  void attachIndex(const std::string&) override { fail(0); }
  void createTag(const std::string&, const std::string&, const std::string&) override { fail(0); }
  std::vector<TagInfo> tags() const override { return fail(std::vector<TagInfo>{}); }
  bool outOfRecordedOrder(std::string_view) override { return fail(false); }
  void reindex(const std::vector<TagDefinition>&) override { fail(0); }
  void setOrder(std::string_view) override { fail(0); }
  std::string order() const override { return fail(std::string()); }
  void setListOrder(std::shared_ptr<const std::vector<std::uint32_t>>) override { fail(0); }
  bool listOrdered() const override { return fail(false); }
  void goTop() override { fail(0); }
  void goBottom() override { fail(0); }
  void goTo(std::uint32_t) override { fail(0); }
  void skip(long) override { fail(0); }
  SeekResult seek(const Value&, bool) override { return fail(SeekResult::End); }
  bool locate(ExpressionPtr, bool) override { return fail(false); }
  bool continueLocate() override { return fail(false); }
  bool found() const override { return fail(false); }
  void evaluate(const std::function<void()>&, ExpressionPtr) override { fail(0); }
  void scanVisible(const RecordVisitor&) override { fail(0); }
  void scanAll(const RecordVisitor&) override { fail(0); }
  const std::vector<DbfField>& fieldLayout() const override { return fail(noLayout_); }
  void setFilter(ExpressionPtr, std::string) override { fail(0); }
  const std::string& filterText() const override { return fail(empty_); }
  void setRelation(WorkArea&, ExpressionPtr, std::string) override { fail(0); }
  std::uint32_t keyCount() const override { return fail(0u); }
  double fraction() const override { return fail(0.0); }
  void goFraction(double) override { fail(0); }
  void scan(const Expression&,
            const std::function<void(std::uint32_t, bool, const Value&)>&) override {
    fail(0);
  }
  std::uint32_t countHolding(const Expression&) override { return fail(0u); }
  std::uint64_t changeCount() const override { return fail(std::uint64_t{0}); }
  // Gives a null expression when raise returns, whatever the text.
  ExpressionPtr compile(std::string_view, const Variables&, LetterCase) override {
    return fail(ExpressionPtr());
  }

 private:
  // Raises the failure, then hands result back: callers return a copy of it, made before a
  // temporary argument ends.
  template <typename T>
  const T& fail(const T& result) const {
    Failure f;
    f.subsystem = "DBCMD";
    f.kind = FailureKind::NoTable;
    f.subcode = code(Subcode::AreaNotUsed);
    // Read at the time of the call, so the failure names the alias set last.
    f.operation = name;
    raise(f);
    // Reached only when raise returns instead of throwing.
    return result;
  }

  std::string empty_;
  std::vector<FieldInfo> noFields_;
  std::vector<DbfField> noLayout_;
};

}  // namespace

WorkArea& unusedWorkArea(const std::string& alias) {
  // One object serves all aliases and lives until the program ends, so the reference stays valid.
  // A later call renames it: after asking for A and then B, the reference got for A also reports
  // B.
  static UnusedWorkArea area;
  area.name = alias;
  return area;
}

}  // namespace xbase
