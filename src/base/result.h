#pragma once

#include <string>
#include <utility>
#include <variant>

// Used by every layer, so it lives below all of them.
namespace zelvo {

// Why an operation failed: a one-line description and, where the
// system gave one, its error number (errno on Linux).
struct Error {
  std::string message;
  int code = 0;
};

// A value, or the Error that prevented it.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  T* operator->() { return &value(); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// Success, or the Error of a failed operation that returns nothing.
using Status = Result<std::monostate>;
inline Status ok_status() { return Status(std::monostate{}); }

}  // namespace zelvo
