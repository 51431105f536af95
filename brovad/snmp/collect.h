// A list of owned copies: targets, identifiers and addresses of a
// notification registration.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

namespace vuredev {

template <typename T>
class SnmpCollection {
 public:
  SnmpCollection() = default;
  SnmpCollection(const SnmpCollection& other) { *this = other; }
  SnmpCollection& operator=(const SnmpCollection& other) {
    if (this == &other) return *this;
    std::vector<std::unique_ptr<T>> fresh;
    fresh.reserve(other.items_.size());
    for (const auto& item : other.items_) fresh.emplace_back(copy_of(*item));
    items_.swap(fresh);
    return *this;
  }
  ~SnmpCollection() = default;

  SnmpCollection& operator+=(const T& item) {
    items_.emplace_back(copy_of(item));
    return *this;
  }
  int size() const { return static_cast<int>(items_.size()); }
  // Element i, or null when i is out of range.
  const T* get(int i) const {
    return i >= 0 && i < size() ? items_[static_cast<std::size_t>(i)].get() : nullptr;
  }
  void clear() { items_.clear(); }

 private:
  static T* copy_of(const T& item) {
    if constexpr (std::is_abstract_v<T>)
      return static_cast<T*>(item.clone());
    else
      return new T(item);
  }

  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace vuredev
