/*
 * Words the messages for positions and names that cannot be used, returning them as text so that
 * the caller decides how to report them.
 */
#include "position_text.h"

#include "conversion_error.h"
#include "numbers.h"

std::string position_problem(std::string_view text, const char* what, std::int32_t& value) {
  const number_status status = parse_position(text.data(), text.size(), value);
  // The empty string means success; the two kinds of failure differ only in the middle of the
  // message.
  if (status == number_status::ok) return "";
  return std::string(what) +
         (status == number_status::out_of_range ? " is outside the signed 32-bit range: " : " is not an integer: ") +
         quoted(text.data(), text.size());
}

std::string byte_order_mark_problem(std::string_view name, const char* what) {
  return std::string(what) + " " + quoted(name.data(), name.size()) +
         " starts with the bytes of a UTF-8 byte-order mark (EF BB BF), which weighted_ld would drop from the "
         "start of its file";
}
