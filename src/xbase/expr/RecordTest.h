// RecordTest: a condition decided on one record's bytes alone, without the expression tree.
//
// Built from a compiled condition of a simple shape (ExprNode::lowerTo): comparisons of texts
// that are a character field's bytes or constants, of numbers or dates that are a field's or
// constants, and a constant text sought ($) in a field's bytes upper- or lower-cased, joined by
// .and., .or. and .not. Such a condition cannot fail and cannot be null, so it gives the tree's
// answer on every record while sparing the calls from node to node. Comparisons follow the
// tree's own rules (textComparison in ExprNode.h; numbers and dates decoded as the field nodes
// decode them); the common one, a field = a constant, is settled when the test is built into a
// plain comparison of bytes (or an answer known beforehand).
//
// Built once, then only read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/DbfField.h"
#include "xbase/expr/ExprNode.h"
#include "xbase/expr/RecordSource.h"

namespace xbase {

// What a comparison reads: a field's bytes in the record, or a constant; a text, a number or a
// date.
struct ByteOperand {
  enum class Kind : std::uint8_t { Text, Number, Date } kind = Kind::Text;
  bool field = false;
  std::uint32_t offset = 0;  // text field: where its bytes lie in the record
  std::uint32_t length = 0;
  std::string text;  // text, not a field: the constant
  // Text field: the case map its bytes go through first (upper() or lower()); none when null.
  const std::array<std::uint8_t, 256>* map = nullptr;
  DbfField decoded;         // number or date field: how it is read
  double number = 0;        // number constant
  std::int32_t julian = 0;  // date constant
  std::int32_t ymd = -1;    // date constant as yyyymmdd; -1 for the empty date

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

  // Building: each adds a part and returns its number, for combining it further; compare()
  // gives -1 for operands it cannot compare on the bytes (of two kinds, or a case map anywhere
  // but on the field a constant is sought in).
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
      Bytes,   // the field's first bytes equal text
      Known,   // the outcome does not depend on the record: known
      Number,  // op on two numbers
      Date,    // op on two dates
      Sought,  // text found in the field's bytes through the case map
      Other    // op on the operands, by the tree's rules
    } kind = Kind::Other;
    bool known = false;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;  // Sought: the field's width
    std::string text;
    const std::array<std::uint8_t, 256>* map = nullptr;  // Sought
    std::array<std::uint64_t, 4> first{};  // Sought: the bytes the map turns into text[0]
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
      case Step::Kind::Number: {
        const double a = number(s.l, record), b = number(s.r, record);
        return orderHolds(s.op, a < b ? -1 : a > b ? 1 : 0);
      }
      case Step::Kind::Date: {
        // Two days of the plain form are ordered as their digits are.
        std::int32_t a = ymd(s.l, record), b = ymd(s.r, record);
        if (a < 0 || b < 0) {
          a = s.l.field ? decodeDate(s.l.decoded, record).julian : s.l.julian;
          b = s.r.field ? decodeDate(s.r.decoded, record).julian : s.r.julian;
        }
        return orderHolds(s.op, a < b ? -1 : a > b ? 1 : 0);
      }
      case Step::Kind::Sought:
        return sought(s, record);
      case Step::Kind::Other:
        break;
    }
    return textComparison(s.op, s.l.view(record), s.r.view(record));
  }
  // The operand's number, as decodeNumber() reads a field: a field of blanks and up to 15
  // digits is read here, any other by it.
  static double number(const ByteOperand& o, const std::uint8_t* record) {
    if (!o.field) return o.number;
    if (o.decoded.info.type == 'N' || o.decoded.info.type == 'F') {
      const std::uint8_t* p = record + o.decoded.offset;
      const std::uint8_t* end = p + o.decoded.info.length;
      while (p != end && *p == ' ') ++p;
      if (p != end && end - p <= 15) {
        std::int64_t n = 0;
        for (; p != end && *p >= '0' && *p <= '9'; ++p) n = n * 10 + (*p - '0');
        if (p == end) return static_cast<double>(n);
      }
    }
    return decodeNumber(o.decoded, record);
  }
  // The operand's day as yyyymmdd when it is certainly a real one: a constant, or a date
  // field's eight digits with a month and a day of the first 28 (so always valid); -1 when it
  // is to be decoded.
  static std::int32_t ymd(const ByteOperand& o, const std::uint8_t* record) {
    if (!o.field) return o.ymd;
    if (o.decoded.info.type != 'D' || o.decoded.info.length != 8) return -1;
    const std::uint8_t* p = record + o.decoded.offset;
    std::int32_t v = 0;
    for (int i = 0; i < 8; ++i) {
      if (p[i] < '0' || p[i] > '9') return -1;
      v = v * 10 + (p[i] - '0');
    }
    const std::int32_t month = v / 100 % 100, day = v % 100;
    return v >= 10000000 && month >= 1 && month <= 12 && day >= 1 && day <= 28 ? v : -1;
  }
  static bool sought(const Step& s, const std::uint8_t* record);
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
