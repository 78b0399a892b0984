// RecordTest: a condition decided on one record's bytes alone, without the expression tree.
//
// Built from a compiled condition of a simple shape (ExprNode::lowerTo): comparisons of texts
// that are a character field's bytes or constants, joined by .and., .or. and .not. Such a
// condition cannot fail and cannot be null, so it gives the tree's answer on every record
// while sparing the calls from node to node. Comparisons follow the tree's own text rules
// (textComparison in ExprNode.h); the common one, a field = a constant, is settled when the
// test is built into a plain comparison of bytes (or an answer known beforehand).
//
// Built once, then only read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr/ExprNode.h"
#include "xbase/expr/RecordSource.h"

namespace xbase {

// A text a comparison reads: a field's bytes in the record, or a constant.
struct ByteOperand {
  bool field = false;
  std::uint32_t offset = 0;  // field: where its bytes lie in the record
  std::uint32_t length = 0;
  std::string text;  // not a field: the constant

  std::string_view view(const std::uint8_t* record) const {
    return field ? std::string_view(reinterpret_cast<const char*>(record) + offset, length)
                 : std::string_view(text);
  }
};

class RecordTest {
 public:
  // The area whose loaded record the fields are read from; null while no field was added.
  const RecordSource* area() const { return area_; }
  // Whether fields of area may be added: every field must come from one area.
  bool readsArea(const RecordSource* area);

  // Building: each adds a part and returns its number, for combining it further.
  // REQUIRES: op is a comparison or Contains; parts are ones already added.
  int compare(BinaryOp op, ByteOperand left, ByteOperand right);
  int andOr(bool isAnd, int left, int right);
  int negate(int part);
  // Makes part the whole condition and readies the test. REQUIRES: called once, last.
  void finish(int part);

  // Whether the record satisfies the condition. REQUIRES: finish() was called; record holds
  // the bytes of every field.
  bool holds(const std::uint8_t* record) const {
    int i = entry_;
    for (;;) {
      const Step& s = steps_[static_cast<std::size_t>(i)];
      const int next = decides(s, record) ? s.onTrue : s.onFalse;
      if (next < 0) return next == kTrue;
      i = next;
    }
  }

 private:
  static constexpr int kTrue = -1, kFalse = -2;  // where a step leads once the answer is known
  struct Part {
    enum class Kind : std::uint8_t { Compare, And, Or, Not } kind = Kind::Compare;
    BinaryOp op = BinaryOp::Eq;
    int left = -1, right = -1;  // the parts combined
    ByteOperand l, r;           // the texts compared
  };
  // One comparison, and where each outcome leads: the next step or the answer.
  struct Step {
    enum class Kind : std::uint8_t {
      Bytes,  // the field's first bytes equal text
      Known,  // the outcome does not depend on the record: known
      Other   // op on the operands, by the tree's rules
    } kind = Kind::Other;
    bool known = false;
    std::uint32_t offset = 0;
    std::string text;
    BinaryOp op = BinaryOp::Eq;
    ByteOperand l, r;
    int onTrue = kTrue, onFalse = kFalse;
  };

  static bool decides(const Step& s, const std::uint8_t* record) {
    switch (s.kind) {
      case Step::Kind::Bytes: {
        // A loop beats a call for the few bytes of a key.
        const std::uint8_t* p = record + s.offset;
        for (const char c : s.text) {
          if (*p++ != static_cast<std::uint8_t>(c)) return false;
        }
        return true;
      }
      case Step::Kind::Known:
        return s.known;
      case Step::Kind::Other:
        break;
    }
    return textComparison(s.op, s.l.view(record), s.r.view(record));
  }
  int add(Part p);
  // Adds the steps of part, whose outcomes lead to onTrue and onFalse; returns the first.
  int emit(int part, int onTrue, int onFalse);
  Step comparison(const Part& p) const;

  const RecordSource* area_ = nullptr;
  std::vector<Part> parts_;  // while building
  std::vector<Step> steps_;
  int entry_ = 0;
};

}  // namespace xbase
