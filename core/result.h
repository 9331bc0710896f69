#pragma once

#include <string>
#include <utility>
#include <variant>

namespace strandly {

// An expected refusal: bad option text, empty input, a limit reached. `field` names what
// was refused (an option, a box, a file) where there is one, so that a caller can point at
// it; `message` is the text the user sees. Programming errors are exceptions, not refusals.
struct Refusal {
  std::string message;
  std::string field;
};

// Either a value or the reason it was refused. Small on purpose: the compiler's library has
// no std::expected in C++20.
template <typename T>
class Result {
 public:
  Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Refusal refusal) : m_v(std::in_place_index<1>, std::move(refusal)) {}  // NOLINT

  bool ok() const { return m_v.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(m_v); }
  const T& value() const& { return std::get<0>(m_v); }
  T&& value() && { return std::get<0>(std::move(m_v)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Refusal& refusal() const { return std::get<1>(m_v); }

 private:
  std::variant<T, Refusal> m_v;
};

// For work that gives nothing back but may be refused.
struct Done {};
using Status = Result<Done>;

}  // namespace strandly
