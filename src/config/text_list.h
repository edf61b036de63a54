// A list of short texts stored end to end.
#ifndef BRIVALTO_CONFIG_TEXT_LIST_H_
#define BRIVALTO_CONFIG_TEXT_LIST_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace brivalto::config {

// The ignore entries of a configuration: a hundred thousand of them are
// read, kept and looked through, and each would take a 32-byte string of
// its own, touching three times the memory their bytes need. Here they
// share one buffer, with where each ends.
class TextList {
 public:
  class Iterator {
   public:
    Iterator(const TextList& list, std::size_t at) : list_(&list), at_(at) {}
    std::string_view operator*() const { return (*list_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const TextList* list_;
    std::size_t at_;
  };

  TextList() = default;
  TextList(std::initializer_list<std::string_view> texts);
  // For tests and fuzzers, which build their cases as strings.
  TextList(const std::vector<std::string>& texts);  // NOLINT: converts on purpose

  // Room for `texts` texts of `bytes` bytes in all, never touched unless used.
  void reserve(std::size_t texts, std::size_t bytes);
  void push_back(std::string_view text);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size()); }
  std::vector<std::string> strings() const;

  friend bool operator==(const TextList& a, const TextList& b) {
    return a.ends_ == b.ends_ && a.bytes_ == b.bytes_;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

}  // namespace brivalto::config

#endif  // BRIVALTO_CONFIG_TEXT_LIST_H_
