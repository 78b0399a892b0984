#include "xbase/expr/RecordTest.h"

#include <algorithm>
#include <utility>

namespace xbase {

bool RecordTest::readsArea(const RecordSource* area) {
  if (area_ == nullptr) area_ = area;
  return area_ == area;
}

int RecordTest::add(Part p) {
  parts_.push_back(std::move(p));
  return static_cast<int>(parts_.size()) - 1;
}

int RecordTest::compare(BinaryOp op, ByteOperand left, ByteOperand right) {
  if (left.kind != right.kind) return -1;
  if (left.kind == ByteOperand::Kind::Text && (left.map != nullptr || right.map != nullptr)) {
    // Only a constant sought in a field through its case map; the constant cannot be empty,
    // which $ never finds.
    if (op != BinaryOp::Contains || left.field || !right.field || right.map == nullptr ||
        left.map != nullptr || left.text.empty()) {
      return -1;
    }
  }
  Part p;
  p.op = op;
  p.l = std::move(left);
  p.r = std::move(right);
  return add(std::move(p));
}

int RecordTest::andOr(bool isAnd, int left, int right) {
  Part p;
  p.kind = isAnd ? Part::Kind::And : Part::Kind::Or;
  p.left = left;
  p.right = right;
  return add(std::move(p));
}

int RecordTest::negate(int part) {
  Part p;
  p.kind = Part::Kind::Not;
  p.left = part;
  return add(std::move(p));
}

void RecordTest::finish(int part) {
  steps_.clear();
  entry_ = emit(part, kTrue, kFalse);
  parts_.clear();
}

// The steps are taken in the tree's order: the left operand of .and. and .or. first, the
// right one only when the left does not settle it.
int RecordTest::emit(int part, int onTrue, int onFalse) {
  const Part& p = parts_[static_cast<std::size_t>(part)];
  switch (p.kind) {
    case Part::Kind::And: {
      const int right = emit(p.right, onTrue, onFalse);
      return emit(p.left, right, onFalse);
    }
    case Part::Kind::Or: {
      const int right = emit(p.right, onTrue, onFalse);
      return emit(p.left, onTrue, right);
    }
    case Part::Kind::Not:
      return emit(p.left, onFalse, onTrue);
    case Part::Kind::Compare:
      break;
  }
  Step s = comparison(p);
  // Bytes and known outcomes are those of =; <> leads the other way.
  if (p.op == BinaryOp::Ne && (s.kind == Step::Kind::Bytes || s.kind == Step::Kind::Known)) {
    std::swap(onTrue, onFalse);
  }
  s.onTrue = onTrue;
  s.onFalse = onFalse;
  steps_.push_back(std::move(s));
  return static_cast<int>(steps_.size()) - 1;
}

bool RecordTest::sought(const Step& s, const std::uint8_t* record) {
  const std::size_t n = s.text.size();
  if (n > s.length) return false;
  const std::uint8_t* field = record + s.offset;
  const std::uint8_t* map = s.map->data();
  const auto* text = reinterpret_cast<const std::uint8_t*>(s.text.data());
  // Most places are passed over on their first byte, looked up in a set.
  for (std::size_t i = 0; i + n <= s.length; ++i) {
    const std::uint8_t b = field[i];
    if ((s.first[b >> 6] >> (b & 63) & 1) == 0) continue;
    std::size_t k = 1;
    while (k < n && map[field[i + k]] == text[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// A field compared with a constant by =, <> or == becomes a comparison of bytes or a known
// outcome, by the rules of textEquals() and of ==; anything else is left to textComparison().
RecordTest::Step RecordTest::comparison(const Part& p) const {
  Step s;
  if (p.l.kind != ByteOperand::Kind::Text) {
    s.kind = p.l.kind == ByteOperand::Kind::Number ? Step::Kind::Number : Step::Kind::Date;
    s.op = p.op;
    s.l = p.l;
    s.r = p.r;
    return s;
  }
  if (p.r.map != nullptr) {
    s.kind = Step::Kind::Sought;
    s.offset = p.r.offset;
    s.length = p.r.length;
    s.text = p.l.text;
    s.map = p.r.map;
    for (int b = 0; b < 256; ++b) {
      if ((*s.map)[static_cast<std::size_t>(b)] == static_cast<std::uint8_t>(s.text[0])) {
        s.first[static_cast<std::size_t>(b) >> 6] |= std::uint64_t{1} << (b & 63);
      }
    }
    return s;
  }
  const bool equality = p.op == BinaryOp::Eq || p.op == BinaryOp::Ne;
  if ((equality || p.op == BinaryOp::ExactEq) && p.l.field != p.r.field) {
    const ByteOperand& field = p.l.field ? p.l : p.r;
    const std::string& constant = p.l.field ? p.r.text : p.l.text;
    const std::size_t length = field.length;
    if (p.op == BinaryOp::ExactEq) {
      s.kind = length == constant.size() ? Step::Kind::Bytes : Step::Kind::Known;
      s.text = constant;
    } else if (p.l.field) {
      // textEquals(field, constant): the field begins with the whole constant.
      s.kind =
          !constant.empty() && length >= constant.size() ? Step::Kind::Bytes : Step::Kind::Known;
      s.known = constant.empty();
      s.text = constant;
    } else {
      // textEquals(constant, field): the constant begins with the whole field.
      s.kind = length != 0 && constant.size() >= length ? Step::Kind::Bytes : Step::Kind::Known;
      s.known = length == 0;
      s.text = constant.substr(0, std::min(length, constant.size()));
    }
    s.offset = field.offset;
    return s;
  }
  s.op = p.op;
  s.l = p.l;
  s.r = p.r;
  return s;
}

}  // namespace xbase
