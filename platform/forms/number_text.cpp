/*
 * Prints a float with %.7G, then swaps the point for a separator looked up through a temporary
 * locale object, so the process's own locale stays unchanged.
 */
#include "platform/forms/number_text.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>

namespace platform::forms {

char DecimalSeparatorOf(const char* locale_name) {
  char found = '.';
  if (locale_t numeric = newlocale(LC_NUMERIC_MASK, locale_name, static_cast<locale_t>(0))) {
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') found = radix[0];
    // The radix string belongs to the locale object, so its byte is copied out before this call.
    freelocale(numeric);
  }
  return found;
}

std::string RealText(float value, char decimal_separator) {
  char text[32];
  // The longest results, such as -1.234568E+07, take 13 characters, so 32 bytes hold any float.
  std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
  std::string out(text);
  std::replace(out.begin(), out.end(), '.', decimal_separator);
  return out;
}

std::string RealText(float value) {
  // The environment is read once, at the first text.
  static const char separator = DecimalSeparatorOf("");
  return RealText(value, separator);
}

}  // namespace platform::forms
