/*
 * Converts between calendar days and Julian day numbers, and builds typed values. Each factory
 * starts from a default Value and sets its type and matching payload, leaving the other fields
 * blank.
 */
#include "xbase/base/Value.h"

namespace xbase {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

// Julian day numbers of the proleptic Gregorian calendar (Fliegel and Van Flandern).
Date Date::fromYmd(int year, int month, int day) {
  // The month range is tested before daysInMonth, which indexes its table with month - 1
  // unchecked.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month)) {
    return Date{};
  }
  // Years are counted from March, so a leap day comes last: January and February become months 10
  // and 11 of the year before. 2000-03-01 gives a = 0, y = 6800, m = 0 and day number 2451605.
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return Date{day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045};
}

void Date::toYmd(int& year, int& month, int& day) const {
  // Widened to 64 bits because 4 * a can overflow 32.
  const std::int64_t a = std::int64_t{julian} + 32044;
  const std::int64_t b = (4 * a + 3) / 146097;
  const std::int64_t c = a - 146097 * b / 4;
  const std::int64_t d = (4 * c + 3) / 1461;
  const std::int64_t e = c - 1461 * d / 4;
  const std::int64_t m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

Value Value::character(std::string text) {
  Value v;
  v.type_ = ValueType::Character;
  v.text_ = std::move(text);
  return v;
}

Value Value::number(double n, int width, int decimals) {
  Value v;
  v.type_ = ValueType::Number;
  v.number_ = n;
  v.width_ = width;
  v.decimals_ = decimals;
  return v;
}

Value Value::date(Date d) {
  Value v;
  v.type_ = ValueType::Date;
  v.date_ = d;
  return v;
}

Value Value::logical(bool b) {
  Value v;
  v.type_ = ValueType::Logical;
  v.logical_ = b;
  return v;
}

Value Value::null(ValueType type, int width, int decimals) {
  // Width and decimals are dropped for types other than Number.
  Value v = type == ValueType::Number ? number(0, width, decimals) : Value();
  v.type_ = type;
  v.null_ = true;
  return v;
}

}  // namespace xbase
