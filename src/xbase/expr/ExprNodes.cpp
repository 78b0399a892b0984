// Operands and operators of compiled expressions.
#include <cmath>

#include "xbase/dbf/DbfField.h"
#include "xbase/expr/ExprNode.h"
#include "xbase/expr/RecordTest.h"
#include "xbase/text/CodePage.h"
#include "xbase/text/Text.h"

namespace xbase {

// Evaluates the operands and operators of a compiled expression as a tree of small nodes over the
// record currently loaded in an area. The make functions check operand types, pick the node class
// and give null when nothing fits. A parent pulls values from its children through the accessor of
// their type, so nothing is cached between records except a constant right-hand text. Logical
// nodes can also describe themselves to a RecordTest through lowerTo(), which asks their operands
// for a ByteOperand. value() asks isNull() before any accessor, because the accessors give a blank
// for a null.
Value ExprNode::value() const {
  if (isNull()) return Value::null(type(), width(), decimals());
  switch (type()) {
    case ValueType::Character:
      return Value::character(std::string(text()));
    case ValueType::Number:
      return Value::number(num(), width(), decimals());
    case ValueType::Date:
      return Value::date(date());
    case ValueType::Logical:
      return Value::logical(logic());
  }
  return {};
}

namespace {

class ConstantNode : public ExprNode {
 public:
  // The base is initialised before v_, so type, width and decimals are read from v before it is
  // moved away.
  explicit ConstantNode(Value v) : ExprNode(v.type(), v.width(), v.decimals()), v_(std::move(v)) {}
  double num() const override { return v_.number(); }
  bool logic() const override { return v_.logical(); }
  Date date() const override { return v_.date(); }
  std::string_view text() const override { return v_.text(); }
  bool constant() const override { return true; }
  Value value() const override { return v_; }
  // Describes the constant for a byte comparison. The character case leaves o.kind at its default,
  // and only numbers and dates set it.
  bool lowerOperand(RecordTest& /*t*/, ByteOperand& o) const override {
    o.field = false;
    switch (type()) {
      case ValueType::Character:
        o.text = v_.text();
        return true;
      case ValueType::Number:
        o.kind = ByteOperand::Kind::Number;
        o.number = v_.number();
        return true;
      case ValueType::Date:
        o.kind = ByteOperand::Kind::Date;
        o.julian = v_.date().julian;
        if (!v_.date().empty()) {
          int y = 0, m = 0, d = 0;
          v_.date().toYmd(y, m, d);
          // Packs the date as one eight-digit number: 5 March 2024 gives (2024 * 100 + 3) * 100 +
          // 5 = 20240305. Years outside 1000 to 9999 would not give exactly eight digits, so for
          // them, as for an empty date, o.ymd keeps its initial value and only the julian number
          // is set.
          if (y >= 1000 && y <= 9999) o.ymd = (y * 100 + m) * 100 + d;
        }
        return true;
      // A logical constant has no operand form, so the function falls out of the switch and
      // returns false.
      case ValueType::Logical:
        break;
    }
    return false;
  }

 private:
  Value v_;
};

// The display width of a field's number. For types I, B and Y the stored length says nothing about
// the digits shown, so a fixed width stands in for it.
int fieldWidth(const FieldInfo& f) {
  if (f.type == 'I') return 10;
  if (f.type == 'B' || f.type == 'Y') return 20;
  return f.length;
}

int fieldDecimals(const FieldInfo& f) { return f.type == 'Y' ? 4 : f.type == 'I' ? 0 : f.decimals; }

// Reads one field of whatever record its area has loaded at the time of the call, so moving to
// another record changes the value without rebuilding the tree. The area is borrowed and must
// outlive the node.
class FieldNode : public ExprNode {
 public:
  FieldNode(RecordSource* area, int index)
      : ExprNode(valueTypeOf(area->table().fields()[index].info.type),
                 fieldWidth(area->table().fields()[index].info),
                 fieldDecimals(area->table().fields()[index].info)),
        area_(area),
        index_(index),
        field_(area->table().fields()[index]),
        memo_(field_.info.type == 'M'),
        codePage_(field_.info.type == 'C' || field_.info.type == 'V' ? area->table().codePage()
                                                                     : nullptr) {}
  bool isNull() const override {
    // The null bit is tested first, so the table is asked only about fields that have one.
    return field_.nullBit >= 0 && area_->table().isNull(area_->loadedRecord(), index_);
  }
  bool canBeNull() const override { return field_.nullBit >= 0; }
  double num() const override { return decodeNumber(field_, area_->loadedRecord()); }
  bool logic() const override { return decodeLogical(field_, area_->loadedRecord()); }
  Date date() const override { return decodeDate(field_, area_->loadedRecord()); }
  // Chooses the source of the text in a fixed order: memo, converted code page, stored text for a
  // field with a varBit, and plain record bytes last. The first two fill scratch_, so the next
  // call on this node overwrites what an earlier view showed.
  std::string_view text() const override {
    if (memo_) {
      scratch_ = area_->table().memoText(area_->loadedRecord(), index_);
      return scratch_;
    }
    if (codePage_) {
      // Another code page's bytes are read as the program's.
      scratch_.assign(area_->table().storedText(area_->loadedRecord(), index_));
      codePage_->read(scratch_);
      return scratch_;
    }
    if (field_.varBit >= 0) return area_->table().storedText(area_->loadedRecord(), index_);
    return fieldBytes(field_, area_->loadedRecord());
  }
  // A memo's text is not in the record, and a null one would need its flag read too.
  bool lowerOperand(RecordTest& t, ByteOperand& o) const override {
    // Bytes of another code page are not the program's: such fields are read through text().
    if (memo_ || canBeNull() || field_.varBit >= 0 || codePage_ || !t.readsArea(area_))
      return false;
    // From here the field lies at a fixed place in the record and its bytes mean what they say.
    // Characters are described by offset and length alone, while numbers and dates pass the whole
    // field description so that they can be decoded.
    o.field = true;
    switch (type()) {
      case ValueType::Character:
        o.offset = field_.offset;
        o.length = static_cast<std::uint32_t>(field_.info.length);
        return true;
      case ValueType::Number:
        o.kind = ByteOperand::Kind::Number;
        o.decoded = field_;
        return true;
      case ValueType::Date:
        o.kind = ByteOperand::Kind::Date;
        o.decoded = field_;
        return true;
      case ValueType::Logical:
        break;
    }
    return false;
  }

 private:
  RecordSource* area_;
  int index_;
  // Must stay declared before memo_ and codePage_, whose initialisers read it.
  DbfField field_;
  bool memo_;
  const TableCodePage* codePage_;  // of a character field of such a table; null otherwise
  mutable std::string scratch_;
};

// Wraps an operator or call and reports null when an operand is null, while the value accessors
// pass straight through to the wrapped node. It overrides neither lowerTo() nor lowerOperand(), so
// a node wrapped this way is never decided from the record's bytes alone.
class NullPropagatingNode : public ExprNode {
 public:
  NullPropagatingNode(NodePtr inner, std::vector<const ExprNode*> operands)
      : ExprNode(inner->type(), inner->width(), inner->decimals()),
        inner_(std::move(inner)),
        operands_(std::move(operands)) {}
  double num() const override { return inner_->num(); }
  bool logic() const override { return inner_->logic(); }
  Date date() const override { return inner_->date(); }
  std::string_view text() const override { return inner_->text(); }
  bool isNull() const override {
    for (const ExprNode* o : operands_) {
      if (o->isNull()) return true;
    }
    return false;
  }
  // True without looking, because propagateNulls() builds this node only when at least one operand
  // may be null. The parent is then wrapped in turn, which carries the null up the tree.
  bool canBeNull() const override { return true; }

 private:
  NodePtr inner_;
  // Borrowed pointers to nodes inside inner_'s own tree, which keeps them alive.
  std::vector<const ExprNode*> operands_;
};

class RecNoNode : public ExprNode {
 public:
  explicit RecNoNode(RecordSource* area) : ExprNode(ValueType::Number, 7), area_(area) {}
  double num() const override { return area_->loadedRecNo(); }

 private:
  RecordSource* area_;
};

// Reads the deletion mark from the loaded record. With no lowerTo() of its own, it keeps a
// condition that contains it on the tree.
class DeletedNode : public ExprNode {
 public:
  explicit DeletedNode(RecordSource* area) : ExprNode(ValueType::Logical), area_(area) {}
  bool logic() const override { return DbfTable::isDeleted(area_->loadedRecord()); }

 private:
  RecordSource* area_;
};

// Negates at evaluation and folds nothing: -5 is this node over the constant 5. It therefore has
// no operand form, and a comparison with -5 is evaluated by the tree.
class NegateNode : public ExprNode {
 public:
  explicit NegateNode(NodePtr a)
      : ExprNode(ValueType::Number, a->width(), a->decimals()), a_(std::move(a)) {}
  double num() const override { return -a_->num(); }

 private:
  NodePtr a_;
};

class NotNode : public ExprNode {
 public:
  explicit NotNode(NodePtr a) : ExprNode(ValueType::Logical), a_(std::move(a)) {}
  bool logic() const override { return !a_->logic(); }
  int lowerTo(RecordTest& t) const override {
    const int a = a_->lowerTo(t);
    // A negative number means the operand has no byte form, so it must not be handed to negate()
    // as a part.
    return a < 0 ? -1 : t.negate(a);
  }

 private:
  NodePtr a_;
};

// Computes in double and never rounds to its decimals, which only describe how the result is
// shown: 1 / 3 is shown with 2 decimals but takes part in further arithmetic unrounded.
class NumberOpNode : public ExprNode {
 public:
  NumberOpNode(BinaryOp op, NodePtr l, NodePtr r, int width, int decimals)
      : ExprNode(ValueType::Number, width, decimals), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  double num() const override {
    const double a = l_->num(), b = r_->num();
    switch (op_) {
      case BinaryOp::Add:
        return a + b;
      case BinaryOp::Sub:
        return a - b;
      case BinaryOp::Mul:
        return a * b;
      case BinaryOp::Div:
        // Division by zero gives 0 rather than infinity, and so does the remainder below, so one
        // zero field does not stop a scan over many records.
        return b == 0 ? 0 : a / b;
      case BinaryOp::Mod:
        // fmod keeps the sign of the left operand: -7 % 3 gives -1.
        return b == 0 ? 0 : std::fmod(a, b);
      case BinaryOp::Pow:
        return std::pow(a, b);
      default:
        return 0;
    }
  }

 private:
  BinaryOp op_;
  NodePtr l_, r_;
};

// Text + text joins; text - text joins with the left text's trailing blanks moved to the end.
class ConcatNode : public ExprNode {
 public:
  ConcatNode(NodePtr l, NodePtr r, bool moveBlanks)
      : ExprNode(ValueType::Character),
        l_(std::move(l)),
        r_(std::move(r)),
        moveBlanks_(moveBlanks) {}
  std::string_view text() const override {
    const std::string_view a = l_->text();
    const std::string_view trimmed = moveBlanks_ ? rTrimView(a) : a;
    scratch_.assign(trimmed);
    scratch_.append(r_->text());
    // Puts back as many blanks as were trimmed, so the result is as long as both texts together:
    // "AB  " - "C" gives "ABC  ". For + nothing was trimmed and this appends nothing.
    scratch_.append(a.size() - trimmed.size(), ' ');
    return scratch_;
  }

 private:
  NodePtr l_, r_;
  bool moveBlanks_;
  mutable std::string scratch_;
};

class DateArithmeticNode : public ExprNode {
 public:
  // sign: +1 date + number (or number + date), -1 date - number.
  DateArithmeticNode(NodePtr d, NodePtr n, int sign)
      : ExprNode(ValueType::Date), d_(std::move(d)), n_(std::move(n)), sign_(sign) {}
  Date date() const override {
    const Date d = d_->date();
    // An empty date stays empty whatever is added to it.
    if (d.empty()) return d;
    // Only whole days count, cut towards zero: adding 1.9 moves the date by one day. The sum is
    // made in double so that a large number cannot overflow an integer.
    const double j = d.julian + sign_ * std::trunc(n_->num());
    // The range is checked before the cast, since converting a double that does not fit an int32
    // is undefined. Results below 1 or too large become the empty date, as does NaN, which fails
    // the first test.
    return j >= 1 && j < 2147483647.0 ? Date{static_cast<std::int32_t>(j)} : Date{};
  }

 private:
  NodePtr d_, n_;
  int sign_;
};

class DateDifferenceNode : public ExprNode {
 public:
  DateDifferenceNode(NodePtr l, NodePtr r)
      : ExprNode(ValueType::Number, 10), l_(std::move(l)), r_(std::move(r)) {}
  double num() const override {
    // Both sides become double before the subtraction, so the difference cannot overflow the
    // integer type.
    return static_cast<double>(l_->date().julian) - static_cast<double>(r_->date().julian);
  }

 private:
  NodePtr l_, r_;
};

// Non-exact order of texts, consistent with non-exact equality: the left text counts as equal
// when it begins with the right one.
int compareTextNonExact(std::string_view l, std::string_view r) {
  // Every text begins with the empty one, so an empty right side counts as equal.
  if (r.empty()) return 0;
  const std::size_t n = std::min(l.size(), r.size());
  const int c = collate(l.substr(0, n), r.substr(0, n));
  if (c != 0) return c;
  // The shared beginning is equal here. "ABC" against "AB" gives 0 because the left begins with
  // the right, while "A" against "AB" gives -1 because the left ran out first.
  return l.size() < r.size() ? -1 : 0;
}

class TextCompareNode : public ExprNode {
 public:
  TextCompareNode(BinaryOp op, NodePtr l, NodePtr r)
      : ExprNode(ValueType::Logical), op_(op), l_(std::move(l)), r_(std::move(r)) {
    // A filter compares a field with the same text on every record: take it once.
    if (r_->constant()) {
      // Reads r_ and not r, which has already been moved from. This runs while the tree is being
      // built, so it relies on constant() being true only for nodes that need no loaded record.
      right_ = std::string(r_->text());
      constantRight_ = true;
    }
  }
  bool logic() const override {
    const std::string_view a = l_->text();
    const std::string_view b = constantRight_ ? std::string_view(right_) : r_->text();
    return textComparison(op_, a, b);
  }
  // Gives a part only when both operands have a byte form; otherwise the whole comparison stays
  // with logic().
  int lowerTo(RecordTest& t) const override {
    ByteOperand l, r;
    if (!l_->lowerOperand(t, l) || !r_->lowerOperand(t, r)) return -1;
    return t.compare(op_, std::move(l), std::move(r));
  }

 private:
  BinaryOp op_;
  NodePtr l_, r_;
  bool constantRight_ = false;
  std::string right_;  // r_'s text when it is constant
};

// Compares the doubles exactly, whatever decimals the operands are shown with. For numbers = and
// == mean the same, since orderHolds() treats them alike.
class NumberCompareNode : public ExprNode {
 public:
  NumberCompareNode(BinaryOp op, NodePtr l, NodePtr r)
      : ExprNode(ValueType::Logical), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  bool logic() const override {
    const double a = l_->num(), b = r_->num();
    return orderHolds(op_, a < b ? -1 : a > b ? 1 : 0);
  }

  int lowerTo(RecordTest& t) const override {
    ByteOperand l, r;
    if (!l_->lowerOperand(t, l) || !r_->lowerOperand(t, r)) return -1;
    return t.compare(op_, std::move(l), std::move(r));
  }

 private:
  BinaryOp op_;
  NodePtr l_, r_;
};

class DateCompareNode : public ExprNode {
 public:
  DateCompareNode(BinaryOp op, NodePtr l, NodePtr r)
      : ExprNode(ValueType::Logical), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  bool logic() const override {
    const auto a = l_->date().julian, b = r_->date().julian;
    // The sign comes from two comparisons and not from a subtraction, which could overflow for
    // distant day numbers.
    return orderHolds(op_, a < b ? -1 : a > b ? 1 : 0);
  }

  int lowerTo(RecordTest& t) const override {
    ByteOperand l, r;
    if (!l_->lowerOperand(t, l) || !r_->lowerOperand(t, r)) return -1;
    return t.compare(op_, std::move(l), std::move(r));
  }

 private:
  BinaryOp op_;
  NodePtr l_, r_;
};

class LogicalCompareNode : public ExprNode {
 public:
  LogicalCompareNode(BinaryOp op, NodePtr l, NodePtr r)
      : ExprNode(ValueType::Logical), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  bool logic() const override {
    // As integers false is 0 and true is 1, so .F. sorts before .T. and a - b is already a
    // three-way result.
    const int a = l_->logic(), b = r_->logic();
    return orderHolds(op_, a - b);
  }

 private:
  BinaryOp op_;
  NodePtr l_, r_;
};

class AndOrNode : public ExprNode {
 public:
  AndOrNode(bool isAnd, NodePtr l, NodePtr r)
      : ExprNode(ValueType::Logical), isAnd_(isAnd), l_(std::move(l)), r_(std::move(r)) {}
  bool logic() const override {
    // The right operand is not evaluated when the left one settles the answer, so the cheaper or
    // more selective test is best written first.
    return isAnd_ ? l_->logic() && r_->logic() : l_->logic() || r_->logic();
  }
  // Both sides must lower or neither counts. Parts the left side added remain in t when the right
  // side fails, so after -1 the caller has to drop t as a whole, as CompiledExpression does.
  int lowerTo(RecordTest& t) const override {
    const int a = l_->lowerTo(t);
    if (a < 0) return -1;
    const int b = r_->lowerTo(t);
    return b < 0 ? -1 : t.andOr(isAnd_, a, b);
  }

 private:
  bool isAnd_;
  NodePtr l_, r_;
};

// Leaves out Contains, which makeBinary() handles separately because it accepts only texts.
bool isComparison(BinaryOp op) {
  return op == BinaryOp::Eq || op == BinaryOp::ExactEq || op == BinaryOp::Ne ||
         op == BinaryOp::Lt || op == BinaryOp::Le || op == BinaryOp::Gt || op == BinaryOp::Ge;
}

// Picks the node for an arithmetic operator by the operand types, and gives null for a pair it
// does not know, such as date + date or number - date.
NodePtr makeArithmetic(BinaryOp op, NodePtr l, NodePtr r) {
  const ValueType lt = l->type(), rt = r->type();
  if (lt == ValueType::Number && rt == ValueType::Number) {
    int width = std::max(l->width(), r->width());
    int decimals = std::max(l->decimals(), r->decimals());
    // A product can need the decimals of both factors. 12.5 * 3.25 gets 1 + 2 = 3 decimals, and
    // the width then grows to 11 + 3 = 14.
    if (op == BinaryOp::Mul) decimals = l->decimals() + r->decimals();
    if (op == BinaryOp::Div || op == BinaryOp::Pow) decimals = std::max(decimals, 2);
    width = std::max(width, decimals > 0 ? 11 + decimals : 10);
    return std::make_unique<NumberOpNode>(op, std::move(l), std::move(r), width, decimals);
  }
  if (lt == ValueType::Character && rt == ValueType::Character &&
      (op == BinaryOp::Add || op == BinaryOp::Sub)) {
    return std::make_unique<ConcatNode>(std::move(l), std::move(r), op == BinaryOp::Sub);
  }
  if (lt == ValueType::Date && rt == ValueType::Number &&
      (op == BinaryOp::Add || op == BinaryOp::Sub)) {
    return std::make_unique<DateArithmeticNode>(std::move(l), std::move(r),
                                                op == BinaryOp::Add ? 1 : -1);
  }
  if (lt == ValueType::Number && rt == ValueType::Date && op == BinaryOp::Add) {
    // The operands are swapped because DateArithmeticNode expects the date first.
    return std::make_unique<DateArithmeticNode>(std::move(r), std::move(l), 1);
  }
  if (lt == ValueType::Date && rt == ValueType::Date && op == BinaryOp::Sub) {
    return std::make_unique<DateDifferenceNode>(std::move(l), std::move(r));
  }
  return nullptr;
}

}  // namespace

bool textComparison(BinaryOp op, std::string_view left, std::string_view right) {
  switch (op) {
    case BinaryOp::Eq:
      return textEquals(left, right);
    case BinaryOp::Ne:
      return !textEquals(left, right);
    case BinaryOp::ExactEq:
      // Compares byte for byte with lengths included, so "AB " and "AB" differ here.
      return left == right;
    case BinaryOp::Contains:
      return isSubstring(left, right);
    default:
      return orderHolds(op, compareTextNonExact(left, right));
  }
}

NodePtr makeConstant(Value v) { return std::make_unique<ConstantNode>(std::move(v)); }
// index must be a valid position in the table's fields, since FieldNode uses it unchecked. The
// parser passes only results of fieldIndex() that are not negative.
NodePtr makeField(RecordSource* area, int index) {
  return std::make_unique<FieldNode>(area, index);
}
NodePtr makeRecNo(RecordSource* area) { return std::make_unique<RecNoNode>(area); }
NodePtr makeDeleted(RecordSource* area) { return std::make_unique<DeletedNode>(area); }

// The operand is taken by value, so on a type mismatch it is destroyed along with the failed call.
// The same holds for makeNot() and makeBinary().
NodePtr makeNegate(NodePtr a) {
  if (a->type() != ValueType::Number) return nullptr;
  return std::make_unique<NegateNode>(std::move(a));
}

NodePtr makeNot(NodePtr a) {
  if (a->type() != ValueType::Logical) return nullptr;
  return std::make_unique<NotNode>(std::move(a));
}

NodePtr makeBinary(BinaryOp op, NodePtr l, NodePtr r) {
  const ValueType lt = l->type(), rt = r->type();
  if (op == BinaryOp::And || op == BinaryOp::Or) {
    if (lt != ValueType::Logical || rt != ValueType::Logical) return nullptr;
    return std::make_unique<AndOrNode>(op == BinaryOp::And, std::move(l), std::move(r));
  }
  if (op == BinaryOp::Contains) {
    if (lt != ValueType::Character || rt != ValueType::Character) return nullptr;
    return std::make_unique<TextCompareNode>(op, std::move(l), std::move(r));
  }
  if (isComparison(op)) {
    // Types are not converted to fit: 1 = "1" gives null, which the parser reports as a type
    // error.
    if (lt != rt) return nullptr;
    switch (lt) {
      case ValueType::Character:
        return std::make_unique<TextCompareNode>(op, std::move(l), std::move(r));
      case ValueType::Number:
        return std::make_unique<NumberCompareNode>(op, std::move(l), std::move(r));
      case ValueType::Date:
        return std::make_unique<DateCompareNode>(op, std::move(l), std::move(r));
      case ValueType::Logical:
        return std::make_unique<LogicalCompareNode>(op, std::move(l), std::move(r));
    }
  }
  return makeArithmetic(op, std::move(l), std::move(r));
}

NodePtr propagateNulls(NodePtr n, std::vector<const ExprNode*> operands) {
  // Must come before operands are touched. When building n failed, the operand nodes were
  // destroyed with it and the pointers in the list dangle.
  if (!n) return n;
  // Drops operands that can never be null. If none remains, n is returned unwrapped, which spares
  // a check on each record and keeps its lowerTo() reachable.
  std::erase_if(operands, [](const ExprNode* o) { return !o->canBeNull(); });
  if (operands.empty()) return n;
  return std::make_unique<NullPropagatingNode>(std::move(n), std::move(operands));
}

}  // namespace xbase
