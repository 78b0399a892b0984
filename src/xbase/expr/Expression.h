// Expression: a compiled key, filter or search expression, and the variables it may name.
//
// Compiled by ExprCompiler.h (through WorkArea::compile for the program); evaluated on the
// records loaded in the areas it names.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "xbase/base/Value.h"

namespace xbase {

class RecordTest;

// How upper() and lower() change letters: by the code page's letter lists, or only a-z as the
// engines that know no code page do (their index keys are computed that way).
enum class LetterCase { CodePage, Ascii };

// Variables an expression may name, bound by value when it is compiled.
using Variables = std::map<std::string, Value, std::less<>>;

// A compiled expression: parsed once, evaluated on the current records of the workspace's
// areas. Lives as long as the last shared_ptr to it; REQUIRES the workspace and the areas it
// names to outlive its evaluations.
class Expression {
 public:
  virtual ~Expression() = default;
  virtual Value evaluate() const = 0;
  // The value as a condition; raises "Error de tipo de datos" when it is not logical.
  virtual bool test() const;
  // What test() decides a simple condition by, on the record's bytes without the tree
  // (RecordTest.h); null when the tree decides. Lives as long as the expression.
  virtual const RecordTest* byteTest() const { return nullptr; }
  // A character result that is not null, without building a Value (index builds ask it of
  // every record): true with out viewing it until the next evaluation; false when the result
  // is of another type or null, for evaluate() to give.
  virtual bool textOf(std::string_view& out) const;
  // A numeric result that is not null, without building a Value, as textOf for numbers.
  virtual bool numberOf(double& out) const;
  virtual ValueType type() const = 0;  // type of the result, known at compile time
  // Whether the result may be null (it reads a Visual FoxPro nullable field), known at compile
  // time: a tag on it keeps a null marker before each key.
  virtual bool canBeNull() const = 0;
  const std::string& text() const { return text_; }

 protected:
  explicit Expression(std::string text) : text_(std::move(text)) {}

 private:
  std::string text_;
};
using ExpressionPtr = std::shared_ptr<const Expression>;

}  // namespace xbase
