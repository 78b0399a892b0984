// ExprNode: the tree a compiled expression evaluates, one node per operator, operand or call.
//
// A node's result type is fixed when it is built; only the accessor of that type may be
// called. text() returns a view into the record buffer, the node's constant, or the node's own
// scratch buffer; it stays valid until the node is evaluated again or the record changes.
// Nodes keep scratch buffers so that evaluating on each record does not allocate, which makes
// a node tree usable from one thread at a time. The tree is owned by its compiled expression.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/base/Value.h"
#include "xbase/expr/Expression.h"
#include "xbase/expr/RecordSource.h"

namespace xbase {

class RecordTest;
struct ByteOperand;

class ExprNode {
 public:
  ExprNode(ValueType type, int width = 0, int decimals = 0)
      : type_(type), width_(width), decimals_(decimals) {}
  virtual ~ExprNode() = default;

  ValueType type() const { return type_; }
  int width() const { return width_; }        // numbers: shown in this width
  int decimals() const { return decimals_; }  // numbers: with these decimals

  // REQUIRES: type() matches.
  virtual double num() const { return 0; }
  virtual bool logic() const { return false; }
  virtual Date date() const { return {}; }
  virtual std::string_view text() const { return {}; }
  // Whether the node's value never changes (a literal, a bound variable).
  virtual bool constant() const { return false; }
  // Whether the value is null (a Visual FoxPro nullable field holding none); the accessors
  // then give the type's blank. canBeNull() tells, when the node is built, whether it may be.
  virtual bool isNull() const { return false; }
  virtual bool canBeNull() const { return false; }
  virtual Value value() const;

  // Adds the node to t as a part that decides it on the loaded record's bytes alone and
  // returns the part's number; -1 when the node has no such form (RecordTest.h).
  virtual int lowerTo(RecordTest& /*t*/) const { return -1; }
  // Sets o to the text the node gives, when that is a character field's bytes in an area t
  // reads or a constant; false otherwise.
  virtual bool lowerOperand(RecordTest& /*t*/, ByteOperand& /*o*/) const { return false; }

 private:
  ValueType type_;
  int width_;
  int decimals_;
};
using NodePtr = std::unique_ptr<ExprNode>;

enum class BinaryOp {
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Pow,
  Eq,
  ExactEq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Contains,
  And,
  Or
};

// Whether a comparison whose three-way result is cmp (< 0, 0, > 0) makes op hold; false for an
// operator that does not compare.
inline bool orderHolds(BinaryOp op, int cmp) {
  switch (op) {
    case BinaryOp::Eq:
    case BinaryOp::ExactEq:
      return cmp == 0;
    case BinaryOp::Ne:
      return cmp != 0;
    case BinaryOp::Lt:
      return cmp < 0;
    case BinaryOp::Le:
      return cmp <= 0;
    case BinaryOp::Gt:
      return cmp > 0;
    case BinaryOp::Ge:
      return cmp >= 0;
    default:
      return false;
  }
}

// Whether left op right holds for two texts, as every comparison of texts decides it: = and
// <> compare the beginning of left with right (all of left when right is longer), == the whole
// texts, $ looks for left within right, and the order is the code page's collation of the
// beginning of left. REQUIRES: op is a comparison or Contains.
bool textComparison(BinaryOp op, std::string_view left, std::string_view right);

NodePtr makeConstant(Value v);
NodePtr makeField(RecordSource* area, int index);
NodePtr makeRecNo(RecordSource* area);
NodePtr makeDeleted(RecordSource* area);
// Null when the operand types do not fit the operator.
NodePtr makeNegate(NodePtr operand);
NodePtr makeNot(NodePtr operand);
NodePtr makeBinary(BinaryOp op, NodePtr left, NodePtr right);

// An operator or function over operands that may be null gives null when one of them is
// (as Visual FoxPro does); n itself when none may be. REQUIRES: operands outlive n (they are
// its children).
NodePtr propagateNulls(NodePtr n, std::vector<const ExprNode*> operands);

enum class CallError { None, Unknown, WrongArguments };
// name in upper case. Null with error set when the function is unknown or its arguments do
// not fit.
NodePtr makeCall(std::string_view name, std::vector<NodePtr> args, RecordSource* home,
                 LetterCase letterCase, CallError& error);

}  // namespace xbase
