/*
 * Decides whether a call is listed from its address and its age in days, with today's day number
 * worked out once in the constructor.
 */
#include "stats/listing.h"

#include "stats/days_back.h"

namespace brivalto {

namespace {

// Both day numbers come from 16-bit fields, so the difference fits.
std::int32_t days_before(std::int64_t today, const HistoryRecord& call) {
  // Positive for a past call and negative for one dated after today, so a future call passes with
  // a period of 0.
  return static_cast<std::int32_t>(today - day_number(call.year, call.month, call.day));
}

}  // namespace

Listing::Listing(const Settings& settings, const Date& today)
    : ignored_(settings.ignore_list),
      period_(settings.period),
      today_(day_number(today.year, today.month, today.day)) {}

bool Listing::lists(const HistoryRecord& record, std::string_view address) const {
  return lists(record, address, probe(address));
}

bool Listing::lists(const HistoryRecord& record, std::string_view address,
                    AddressSet::Probe probe) const {
  // The period itself is included: with 7, a call seven days old is listed and one eight days old
  // is not.
  return !ignored_.contains(address, probe) && days_before(today_, record) <= period_;
}

}  // namespace brivalto
