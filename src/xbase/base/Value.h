// Value: one value of the engine's expression language and of a table field.
//
// A Value is a character text (single-byte Windows-1252, never converted), a number carrying the
// width and decimals it is shown with, a date (a calendar day or the empty date), or a logical.
// Any of them may be null: a Visual FoxPro nullable field that holds no value. A null keeps
// its type and reads as that type's blank (empty text, 0, the empty date, false) to code that
// does not ask isNull(). Values are plain copies; nothing is shared. Memo fields read as
// character values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

// A calendar day as a Julian day number; 0 is the empty date, earlier than every day.
struct Date {
  std::int32_t julian = 0;

  bool empty() const { return julian == 0; }
  friend auto operator<=>(const Date&, const Date&) = default;

  static Date fromYmd(int year, int month, int day);  // empty date when not a valid day
  void toYmd(int& year, int& month, int& day) const;  // REQUIRES: !empty()
};

enum class ValueType { Character, Number, Date, Logical };

class Value {
 public:
  // A whole number the program computes itself has width 10 and no decimals.
  static constexpr int kDefaultWidth = 10;

  Value() = default;  // the empty character text
  static Value character(std::string text);
  static Value number(double n, int width = kDefaultWidth, int decimals = 0);
  static Value date(Date d);
  static Value logical(bool b);
  static Value null(ValueType type, int width = 0, int decimals = 0);

  ValueType type() const { return type_; }
  bool isCharacter() const { return type_ == ValueType::Character; }
  bool isNumber() const { return type_ == ValueType::Number; }
  bool isDate() const { return type_ == ValueType::Date; }
  bool isLogical() const { return type_ == ValueType::Logical; }
  bool isNull() const { return null_; }

  // REQUIRES: the matching type.
  const std::string& text() const { return text_; }
  double number() const { return number_; }
  int width() const { return width_; }
  int decimals() const { return decimals_; }
  Date date() const { return date_; }
  bool logical() const { return logical_; }

 private:
  ValueType type_ = ValueType::Character;
  std::string text_;
  double number_ = 0;
  int width_ = 0;
  int decimals_ = 0;
  Date date_;
  bool logical_ = false;
  bool null_ = false;
};

}  // namespace xbase
