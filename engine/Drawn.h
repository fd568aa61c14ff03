#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

// Counts the changes to what the scene draws, wherever they are made: every value the
// picture is drawn from is a Drawn, whose assignment counts a change when the value differs,
// and the scene's tree counts its own (an object shown or hidden, moved to another parent,
// made or destroyed, a component added). A window that finds the count where it left it
// knows that the picture is the one it drew, without a walk over the scene. One count serves
// every scene of the process: a change in one only makes another look again.
class PictureChanges {
 public:
  static std::uint64_t Count() { return count_.load(std::memory_order_relaxed); }
  static void Mark() { count_.fetch_add(1, std::memory_order_relaxed); }

 private:
  // Atomic because a scene may be built on a loading thread while the window opens.
  static inline std::atomic<std::uint64_t> count_{0};
};

// A value that the picture is drawn from. It reads as a const T; only a whole new value can
// be assigned (no part of it can be written through a reference), and an assignment that
// changes it counts a change (PictureChanges).
template <class T>
class Drawn {
 public:
  Drawn() = default;
  Drawn(const T& value) : value_(value) {}        // NOLINT: as the plain field it stands for
  Drawn(T&& value) : value_(std::move(value)) {}  // NOLINT
  Drawn(const Drawn&) = default;

  Drawn& operator=(const Drawn& other) { return *this = other.value_; }
  Drawn& operator=(const T& value) {
    if (!(value_ == value)) {
      value_ = value;
      PictureChanges::Mark();
    }
    return *this;
  }
  Drawn& operator=(T&& value) {
    if (!(value_ == value)) {
      value_ = std::move(value);
      PictureChanges::Mark();
    }
    return *this;
  }
  // Anything a T is assigned from (a string literal to a string, a number to a float). A
  // string's text is written into the room it has.
  template <class U>
  requires(!std::same_as<std::remove_cvref_t<U>, T> && !std::same_as<std::remove_cvref_t<U>, Drawn> &&
           std::assignable_from<T&, U&&>) Drawn&
  operator=(U&& value) {
    if constexpr (std::same_as<T, std::string> && std::convertible_to<U&&, std::string_view>) {
      assign(std::string_view(value));
      return *this;
    } else {
      T v = T(std::forward<U>(value));
      return *this = std::move(v);
    }
  }
  // A new text written into the room the string has: no heap allocation once it has grown.
  void assign(std::string_view text) requires std::same_as<T, std::string> {
    if (value_ != text) {
      value_.assign(text.data(), text.size());
      PictureChanges::Mark();
    }
  }

  // Changes a part of the value (a coordinate, a channel): `change` edits a copy, which is
  // then assigned.
  template <class F>
  void Edit(F&& change) {
    T value = value_;
    change(value);
    *this = std::move(value);
  }

  // Writes a value without counting a change, for a caller that knows the change shows
  // nowhere (a leaf moved from one place out of sight to another).
  void SetUnseen(T value) { value_ = std::move(value); }

  operator const T&() const { return value_; }  // NOLINT: reads as the value itself
  const T& get() const { return value_; }
  // The members of the value; of a pointer, those of what it points to.
  auto operator->() const {
    if constexpr (std::is_pointer_v<T>)
      return value_;
    else
      return &value_;
  }

  template <class U>
  requires(!std::same_as<std::remove_cvref_t<U>, Drawn> && std::equality_comparable_with<T, U>) friend bool operator==(
      const Drawn& a, const U& b) {
    return a.value_ == b;
  }
  friend bool operator==(const Drawn& a, const Drawn& b) { return a.value_ == b.value_; }
  friend std::ostream& operator<<(std::ostream& out, const Drawn& d) requires requires(std::ostream& o, const T& v) {
    o << v;
  }
  { return out << d.value_; }

 private:
  T value_{};
};

}  // namespace engine
