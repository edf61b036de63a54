/*
 * Splits account file text into lines of fields and judges from them whether a group belongs to a
 * single account. account_lines() builds the lines that line_with() searches;
 * is_private_group_in() looks up both the account and the group there, then checks the accounts
 * for another one with the same primary group.
 */
#include "platform/account_files_posix.h"

namespace brivalto::platform {

AccountLines account_lines(std::string_view text) {
  AccountLines lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string> fields;
    for (std::size_t from = at;;) {
      std::size_t colon = text.find(':', from);
      // The search may run into a later line: in "a:b\nc:d" it finds the colon at 5, past the
      // line's end at 3, so the field "b" stops at 3.
      if (colon == std::string_view::npos || colon > end) colon = end;
      fields.emplace_back(text.substr(from, colon - from));
      if (colon == end) break;
      from = colon + 1;
    }
    lines.push_back(std::move(fields));
    at = end + 1;
  }
  return lines;
}

const std::vector<std::string>* line_with(const AccountLines& lines, std::size_t index,
                                          std::uint32_t number) {
  const std::string wanted = std::to_string(number);
  for (const auto& line : lines)
    if (line.size() > index && line[index] == wanted) return &line;
  return nullptr;
}

bool is_private_group_in(const AccountLines& accounts, const AccountLines& groups,
                         std::uint32_t account, std::uint32_t group) {
  const auto* user = line_with(accounts, 2, account);
  const auto* line = line_with(groups, 2, group);
  // Field 0 is there: line_with() returned these for index 2, so both have at least three fields.
  if (user == nullptr || line == nullptr || (*line)[0] != (*user)[0]) return false;
  // Members listed beside the account, or accounts whose own group it is.
  if (line->size() > 3 && !(*line)[3].empty() && (*line)[3] != (*user)[0]) return false;
  const std::string number = std::to_string(group);
  for (const auto& other : accounts)
    if (other.size() > 3 && other[3] == number && other[0] != (*user)[0]) return false;
  return true;
}

}  // namespace brivalto::platform
