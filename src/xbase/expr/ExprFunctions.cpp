// The pure functions of the expression language.
#include <algorithm>
#include <cmath>

#include "xbase/base/AsciiCase.h"
#include "xbase/expr/ExprNode.h"
#include "xbase/expr/RecordTest.h"
#include "xbase/text/CodePage.h"
#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace xbase {

namespace {

using Args = std::vector<NodePtr>;

// Whole-number argument of a text function; NaN and huge values are cut to the long range.
long wholeArg(const ExprNode& n) {
  // The limits are tested before the cast because converting a double outside long's range is
  // undefined, and a billion fits even a 32-bit long. NaN also fails d > -1e9, so d != d tells it
  // apart and gives 0. An ordinary -3.7 gives -3.
  const double d = std::trunc(n.num());
  if (!(d > -1e9)) return d != d ? 0 : -1000000000L;
  if (d > 1e9) return 1000000000L;
  return static_cast<long>(d);
}

// Replaces each byte of its argument through a 256-entry table, so the length never changes. The
// result is a view of scratch_, good until this node's next text() call. As that const call writes
// scratch_, one node must not be evaluated on two threads at once.
class CaseNode : public ExprNode {
 public:
  CaseNode(NodePtr a, const std::array<std::uint8_t, 256>& map)
      : ExprNode(ValueType::Character), a_(std::move(a)), map_(map) {}
  std::string_view text() const override {
    const std::string_view s = a_->text();
    scratch_.resize(s.size());
    // Through local pointers: writes to the text's bytes might otherwise alias the map's.
    const std::uint8_t* map = map_.data();
    const char* in = s.data();
    char* out = scratch_.data();
    for (std::size_t i = 0; i < s.size(); ++i) {
      out[i] = static_cast<char>(map[static_cast<std::uint8_t>(in[i])]);
    }
    return scratch_;
  }
  // A constant goes through the map now; a field's bytes do as they are read.
  bool lowerOperand(RecordTest& t, ByteOperand& o) const override {
    // An operand carries a single map, so a field that already has one, as in upper(lower(name)),
    // is refused. A constant is rewritten at once and its map stays null, so the same nesting over
    // a constant is accepted.
    if (!a_->lowerOperand(t, o) || o.kind != ByteOperand::Kind::Text || o.map != nullptr) {
      return false;
    }
    if (o.field) {
      o.map = &map_;
    } else {
      for (char& c : o.text) c = static_cast<char>(map_[static_cast<std::uint8_t>(c)]);
    }
    return true;
  }

 private:
  NodePtr a_;
  // Held by reference, so the table must outlive the node.
  const std::array<std::uint8_t, 256>& map_;
  mutable std::string scratch_;
};

enum class Part { Left, Right, Substr, RTrim, LTrim, AllTrim };

// Cuts a piece out of its argument's text without copying it, so the result is good only as long
// as the view args_[0] returned. Of the six parts only Left can become a byte operand.
class PartNode : public ExprNode {
 public:
  PartNode(Part part, Args args)
      : ExprNode(ValueType::Character), part_(part), args_(std::move(args)) {}
  std::string_view text() const override {
    const std::string_view s = args_[0]->text();
    switch (part_) {
      case Part::Left:
        return leftPart(s, wholeArg(*args_[1]));
      case Part::Right:
        return rightPart(s, wholeArg(*args_[1]));
      case Part::RTrim:
        return rTrimView(s);
      case Part::LTrim:
        return lTrimView(s);
      case Part::AllTrim:
        return allTrimView(s);
      case Part::Substr:
        break;
    }
    // With 10 bytes of text, a start of -3 becomes 10 - 3 + 1 = 8, which leaves the last three
    // bytes; -20 becomes -9 and is raised to 1.
    long start = wholeArg(*args_[1]);
    const long size = static_cast<long>(s.size());
    // A negative start counts from the end; 0 reads as 1.
    if (start < 0) start = std::max(1L, size + start + 1);
    if (start == 0) start = 1;
    // Keeps start - 1 inside the text, since string_view::substr() throws beyond the end. Empty
    // text ends here too, as start is at least 1 by now.
    if (start > size) return {};
    const std::string_view rest = s.substr(start - 1);
    return args_.size() > 2 ? leftPart(rest, wholeArg(*args_[2])) : rest;
  }
  // left() of a constant count: the first bytes of a field, or of a constant.
  bool lowerOperand(RecordTest& t, ByteOperand& o) const override {
    // The count must be constant because the operand holds one length for whatever record is read.
    // A map set by an inner upper() may stay: it works byte by byte, so left(upper(name), 3) is
    // the same whether cut or mapped first.
    if (part_ != Part::Left || !args_[1]->constant() || !args_[0]->lowerOperand(t, o) ||
        o.kind != ByteOperand::Kind::Text) {
      return false;
    }
    const long n = wholeArg(*args_[1]);
    if (o.field) {
      // As leftPart() cuts the field's bytes.
      o.length = n <= 0 ? 0 : static_cast<std::uint32_t>(std::min<long>(n, o.length));
    } else {
      o.text = std::string(leftPart(o.text, n));
    }
    return true;
  }

 private:
  Part part_;
  Args args_;
};

// Counts bytes, with any trailing blanks the argument gives; len(rtrim(x)) is the length without
// them.
class LenNode : public ExprNode {
 public:
  explicit LenNode(NodePtr a) : ExprNode(ValueType::Number, 10), a_(std::move(a)) {}
  double num() const override { return static_cast<double>(a_->text().size()); }

 private:
  NodePtr a_;
};

class StrNode : public ExprNode {
 public:
  explicit StrNode(Args args) : ExprNode(ValueType::Character), args_(std::move(args)) {}
  std::string_view text() const override {
    const double n = args_[0]->num();
    int width = args_[0]->width(), decimals = args_[0]->decimals();
    if (args_.size() > 1) {
      // Given arguments win over the number's own format, and a width alone means no decimals:
      // str(x, 8) formats with width 8 and 0 decimals. Negative arguments become 0.
      width = static_cast<int>(std::clamp(wholeArg(*args_[1]), 0L, 255L));
      decimals = args_.size() > 2 ? static_cast<int>(std::clamp(wholeArg(*args_[2]), 0L, 15L)) : 0;
    } else if (!args_[0]->constant()) {
      // The format of a computed number can change with the record, so it is taken from the value:
      // val() of the text 3.14 reports width 13 and 2 decimals there, which its node's fixed width
      // of 10 does not show.
      const Value v = args_[0]->value();
      width = v.width(), decimals = v.decimals();
    }
    scratch_ = numberText(n, width, decimals);
    return scratch_;
  }

 private:
  Args args_;
  mutable std::string scratch_;
};

class ValNode : public ExprNode {
 public:
  explicit ValNode(NodePtr a) : ExprNode(ValueType::Number, 10), a_(std::move(a)) {}
  double num() const override { return numberFromText(a_->text()); }
  Value value() const override {
    int decimals = 0;
    const double n = numberFromText(a_->text(), &decimals);
    // Ten places for the whole part, one for the point, then the decimals: the text 3.14 gives
    // width 13 with 2 decimals, and 7 gives width 10 with none.
    return Value::number(n, decimals > 0 ? 11 + decimals : 10, decimals);
  }

 private:
  NodePtr a_;
};

class DateTextNode : public ExprNode {
 public:
  DateTextNode(NodePtr a, bool key) : ExprNode(ValueType::Character), a_(std::move(a)), key_(key) {}
  std::string_view text() const override {
    scratch_ = key_ ? dateKey(a_->date()) : dateText(a_->date());
    return scratch_;
  }

 private:
  NodePtr a_;
  // True for dtos(), false for dtoc().
  bool key_;
  mutable std::string scratch_;
};

class CtodNode : public ExprNode {
 public:
  explicit CtodNode(NodePtr a) : ExprNode(ValueType::Date), a_(std::move(a)) {}
  Date date() const override { return dateFromText(a_->text()); }

 private:
  NodePtr a_;
};

class IifNode : public ExprNode {
 public:
  // The base class is initialised before args_, so args is still whole when its types and widths
  // are read; moving it earlier would leave nothing to read. Width and decimals are each the
  // larger of the two branches: 5,2 and 8,0 declare 8,2, while value() keeps the format of the
  // branch chosen.
  explicit IifNode(Args args)
      : ExprNode(args[1]->type(), std::max(args[1]->width(), args[2]->width()),
                 std::max(args[1]->decimals(), args[2]->decimals())),
        args_(std::move(args)) {}
  double num() const override { return pick().num(); }
  bool logic() const override { return pick().logic(); }
  Date date() const override { return pick().date(); }
  std::string_view text() const override { return pick().text(); }
  Value value() const override { return pick().value(); }

 private:
  // Only the chosen branch is evaluated, and the condition is tested again on each call, so the
  // result follows the record now loaded.
  const ExprNode& pick() const { return args_[0]->logic() ? *args_[1] : *args_[2]; }
  Args args_;
};

class EmptyNode : public ExprNode {
 public:
  explicit EmptyNode(NodePtr a) : ExprNode(ValueType::Logical), a_(std::move(a)) {}
  bool logic() const override {
    switch (a_->type()) {
      case ValueType::Character:
        // Text of no bytes skips the loop and counts as empty, like text of blanks, tabs and line
        // ends alone.
        for (char c : a_->text()) {
          if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
        }
        return true;
      case ValueType::Number:
        // NaN equals nothing, so it is not empty.
        return a_->num() == 0;
      case ValueType::Date:
        return a_->date().empty();
      case ValueType::Logical:
        return !a_->logic();
    }
    return true;
  }

 private:
  NodePtr a_;
};

// Argument types a function takes: C N D L, or '?' for any; lower case marks optional ones.
struct Signature {
  std::string_view name;
  // Optional letters must come last, because arguments are matched by position and the required
  // ones are merely counted.
  std::string_view args;
};

constexpr Signature kSignatures[] = {
    {"UPPER", "C"}, {"LOWER", "C"},  {"LEFT", "CN"}, {"RIGHT", "CN"},  {"SUBSTR", "CNn"},
    {"TRIM", "C"},  {"RTRIM", "C"},  {"LTRIM", "C"}, {"ALLTRIM", "C"}, {"STR", "Nnn"},
    {"VAL", "C"},   {"DTOS", "D"},   {"DTOC", "D"},  {"CTOD", "C"},    {"IIF", "L??"},
    {"RECNO", ""},  {"DELETED", ""}, {"EMPTY", "?"}, {"LEN", "C"},
};

bool argumentsFit(std::string_view pattern, const Args& args) {
  std::size_t required = 0;
  for (char c : pattern) required += (c >= 'A' && c <= 'Z') || c == '?' ? 1 : 0;
  if (args.size() < required || args.size() > pattern.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Clearing bit 0x20 turns an optional letter into its capital, n into N, so both kinds compare
    // alike.
    const char want = static_cast<char>(pattern[i] & ~0x20);
    if (pattern[i] == '?') continue;
    const ValueType t = args[i]->type();
    const char got = t == ValueType::Character ? 'C'
                     : t == ValueType::Number  ? 'N'
                     : t == ValueType::Date    ? 'D'
                                               : 'L';
    if (got != want) return false;
  }
  return true;
}

}  // namespace

// Looks the name up, checks the arguments, then builds the node, which takes over the arguments it
// needs. Names are compared exactly with the capitals in kSignatures, so the caller must pass name
// in upper case. Null comes with Unknown or WrongArguments in error; that check lets the
// constructors below index their arguments without testing the count.
NodePtr makeCall(std::string_view name, Args args, RecordSource* home, LetterCase letterCase,
                 CallError& error) {
  const Signature* sig = nullptr;
  for (const Signature& s : kSignatures) {
    if (s.name == name) sig = &s;
  }
  if (!sig) {
    error = CallError::Unknown;
    return nullptr;
  }
  // argumentsFit() must run first: it guarantees the three arguments that the IIF test indexes.
  // Both branches need one type because the node declares a single type for either result.
  if (!argumentsFit(sig->args, args) || ((name == "RECNO" || name == "DELETED") && !home) ||
      (name == "IIF" && args[1]->type() != args[2]->type())) {
    error = CallError::WrongArguments;
    return nullptr;
  }
  error = CallError::None;
  const bool ascii = letterCase == LetterCase::Ascii;
  if (name == "UPPER")
    return std::make_unique<CaseNode>(std::move(args[0]), ascii ? asciiUpperMap() : upperMap());
  if (name == "LOWER")
    return std::make_unique<CaseNode>(std::move(args[0]), ascii ? asciiLowerMap() : lowerMap());
  if (name == "LEFT") return std::make_unique<PartNode>(Part::Left, std::move(args));
  if (name == "RIGHT") return std::make_unique<PartNode>(Part::Right, std::move(args));
  if (name == "SUBSTR") return std::make_unique<PartNode>(Part::Substr, std::move(args));
  if (name == "TRIM" || name == "RTRIM")
    return std::make_unique<PartNode>(Part::RTrim, std::move(args));
  if (name == "LTRIM") return std::make_unique<PartNode>(Part::LTrim, std::move(args));
  if (name == "ALLTRIM") return std::make_unique<PartNode>(Part::AllTrim, std::move(args));
  if (name == "STR") return std::make_unique<StrNode>(std::move(args));
  if (name == "VAL") return std::make_unique<ValNode>(std::move(args[0]));
  if (name == "DTOS") return std::make_unique<DateTextNode>(std::move(args[0]), true);
  if (name == "DTOC") return std::make_unique<DateTextNode>(std::move(args[0]), false);
  if (name == "CTOD") return std::make_unique<CtodNode>(std::move(args[0]));
  if (name == "IIF") return std::make_unique<IifNode>(std::move(args));
  if (name == "RECNO") return makeRecNo(home);
  if (name == "DELETED") return makeDeleted(home);
  if (name == "EMPTY") return std::make_unique<EmptyNode>(std::move(args[0]));
  // LEN is what remains, so a name added to kSignatures needs its own branch above or it would be
  // built as a length.
  return std::make_unique<LenNode>(std::move(args[0]));
}

}  // namespace xbase
