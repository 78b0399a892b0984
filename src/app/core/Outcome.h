// Outcome: what an operation above the engine that can fail gives back: done (with its value,
// if it has one), or not done with the reason to show the user.
//
// The one error style of report, data, app and main. The engine's own failures stay
// FailureError exceptions up to the places that turn them into the failure message; an Outcome
// carries the faults a user can mend (a file that cannot be written, a filter the table cannot
// hold, a wrong command line). The reason is the whole text shown, in the words and bytes the
// caller puts on screen, in a box or in the terminal. Plain values; nothing is kept elsewhere.
//
//   app::Outcome<> write(...) { if (...) return app::failed("cannot ..."); return {}; }
//   app::Outcome<IniFile> open(...) { ...; return ini; }
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace app {

// The reason an operation was not done; converts to an Outcome of any kind.
struct Failed {
  std::string reason;
};

inline Failed failed(std::string reason) { return Failed{std::move(reason)}; }

template <class T = void>
class [[nodiscard]] Outcome {
 public:
  // Implicit both ways, so that a function returns its value or failed(...) as they are.
  Outcome(T value) : value_(std::move(value)) {}
  Outcome(Failed failure) : reason_(std::move(failure.reason)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // REQUIRES: ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

  // Why it was not done; empty when ok().
  const std::string& reason() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

// Done or not, with no value: `return {};` is done.
template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;
  Outcome(Failed failure) : ok_(false), reason_(std::move(failure.reason)) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Why it was not done; empty when ok().
  const std::string& reason() const { return reason_; }

 private:
  bool ok_ = true;
  std::string reason_;
};

}  // namespace app
