#include "platform/account_files.h"

namespace brivalto::platform {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Calls `take` with the fields of each record of `text`; the C library
// passes over empty lines and those that begin with "#", and so does this.
// Stops, giving false, where `take` does.
template <typename Take>
bool each_record(std::string_view text, Take take) {
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    fields.clear();
    for (;;) {
      const std::size_t colon = line.find(':');
      fields.push_back(line.substr(0, colon));
      if (colon == std::string_view::npos) break;
      line.remove_prefix(colon + 1);
    }
    if (!take(fields)) return false;
  }
  return true;
}

std::string_view field(const std::vector<std::string_view>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string_view();
}

// Whether a comma-separated list of account names names any but `name`.
bool names_another(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view entry = trimmed(list.substr(0, comma));
    if (!entry.empty() && entry != name) return true;
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  }
  return false;
}

// Whether a group's password field lets an account that knows it join the
// group (newgrp, sg): anything but empty, "x" (the password is kept in
// /etc/gshadow) or a locked one ("!", "*").
bool has_password(std::string_view password) {
  return !password.empty() && password != "x" && password.front() != '!' && password.front() != '*';
}

}  // namespace

AccountLines account_lines(std::string_view text) {
  AccountLines lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string> fields;
    for (std::size_t from = at;;) {
      std::size_t colon = text.find(':', from);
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

bool holds_number(std::string_view text, std::uint32_t number) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // As strtoul reads it where unsigned long has 64 bits: past the largest
  // value it stays there, whatever the sign.
  std::uint64_t value = 0;
  bool digits = false, overflow = false;
  for (; !text.empty() && text.front() >= '0' && text.front() <= '9'; text.remove_prefix(1)) {
    digits = true;
    const auto digit = static_cast<std::uint64_t>(text.front() - '0');
    if (value > (UINT64_MAX - digit) / 10) overflow = true;
    value = value * 10 + digit;
  }
  if (!digits) return false;
  if (overflow)
    value = UINT64_MAX;
  else if (negative)
    value = 0 - value;
  return static_cast<std::uint32_t>(value) == number;
}

const std::vector<std::string>* line_with(const AccountLines& lines, std::size_t index,
                                          std::uint32_t number) {
  for (const auto& line : lines)
    if (line.size() > index && holds_number(line[index], number)) return &line;
  return nullptr;
}

bool is_private_group_in(const AccountFile& accounts, const AccountFile& groups,
                         const AccountFile& shadow_groups, std::uint32_t account,
                         std::uint32_t group) {
  using State = AccountFile::State;
  if (accounts.state != State::kRead || groups.state != State::kRead ||
      shadow_groups.state == State::kBroken)
    return false;
  // The account's name is that of its first line, as getpwuid finds it.
  std::string name;
  bool found = false;
  each_record(accounts.text, [&](const std::vector<std::string_view>& fields) {
    if (!holds_number(field(fields, 2), account)) return true;
    name = fields[0];
    found = true;
    return false;
  });
  if (!found) return false;
  // No other account has it as its primary group: a line of another
  // number is another account, whatever its name.
  const bool alone = each_record(accounts.text, [&](const std::vector<std::string_view>& fields) {
    return !holds_number(field(fields, 3), group) || holds_number(field(fields, 2), account);
  });
  if (!alone) return false;
  // Every line with the group's number: a second one (groupadd -o) of
  // another name or with other members gives the group to them too.
  bool listed = false;
  const bool own = each_record(groups.text, [&](const std::vector<std::string_view>& fields) {
    if (!holds_number(field(fields, 2), group)) return true;
    listed = true;
    return fields[0] == name && !has_password(field(fields, 1)) &&
           !names_another(field(fields, 3), name);
  });
  if (!listed || !own) return false;
  // Its shadow lines: members (sg, newgrp), administrators, who may add
  // members (gpasswd), and a password.
  if (shadow_groups.state != State::kRead) return true;
  return each_record(shadow_groups.text, [&](const std::vector<std::string_view>& fields) {
    return fields[0] != name ||
           (!has_password(field(fields, 1)) && !names_another(field(fields, 2), name) &&
            !names_another(field(fields, 3), name));
  });
}

}  // namespace brivalto::platform
