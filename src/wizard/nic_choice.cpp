/*
 * Lists the network interfaces by index and asks for one until the answer is an index in the list.
 * decimal_answer separates text that is not a number from a number that is too large, which lets
 * choose_nic_from_list give each its own message. The index returned counts from 0, as in the
 * printed list.
 */
#include "wizard/nic_choice.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "console/colour.h"
#include "console/exit_status.h"

namespace zelvo::wizard {
namespace {

std::string pad_right(std::string_view text, std::size_t width) {
  std::string padded(text);
  const std::size_t length = console::display_length(text);
  // Longer names are kept whole and simply run past the column.
  if (length < width) padded.append(width - length, ' ');
  return padded;
}

}  // namespace

std::optional<std::uint64_t> decimal_answer(std::string_view answer) {
  if (answer.empty() || !std::all_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto parsed = std::from_chars(answer.data(), answer.data() + answer.size(), value);
  // A number too large for 64 bits becomes the largest value, so the caller reports it as too high
  // and not as invalid input.
  if (parsed.ec == std::errc::result_out_of_range) return std::numeric_limits<std::uint64_t>::max();
  return value;
}

void print_nics_list(console::Console& console, const std::vector<std::string>& available_nics) {
  console.line(pad_right("Index", 5) + " " + pad_right("Available Networks", 20));
  console.line("=========================");
  for (std::size_t index = 0; index < available_nics.size(); ++index) {
    console.line(pad_right(std::to_string(index), 5) + " " + pad_right(available_nics[index], 20));
  }
}

std::size_t choose_nic_from_list(console::Console& console, std::size_t list_length) {
  // No answer could be accepted: end here rather than ask forever.
  if (list_length == 0) {
    console::print_error(console, "There is no NIC to choose from");
    throw FatalExit{kExitFailure};
  }
  const std::string prompt = "Please enter NIC ID (from 0 to " + std::to_string(list_length - 1) +
                             ") of device you are receiving PTP on : ";
  for (;;) {
    const std::string answer = console.ask(prompt);
    // Both refusals end with a line break of their own, so an empty line follows them.
    const auto index = decimal_answer(answer);
    if (!index) {
      console::print_error(console, "Invalid input \"" + answer + "\": you must choose one valid NIC Id\n");
    } else if (*index >= list_length) {
      console::print_error(console, "Index too high \"" + answer + "\": you must choose one valid NIC Id\n");
    } else {
      // The value is below list_length here, so the cast cannot lose anything.
      return static_cast<std::size_t>(*index);
    }
  }
}

}  // namespace zelvo::wizard
