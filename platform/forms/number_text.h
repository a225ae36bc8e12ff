// The windowed system's text of numbers.
#pragma once

#include <string>

namespace platform::forms {

// The text of a single-precision real as the system's general conversion
// gives it: at most 7 significant digits, trailing zeros dropped, an exponent
// only for very large or small values ("1.234568E+07"), with the decimal
// separator of the environment's numeric locale ("." by default).
std::string RealText(float value);
std::string RealText(float value, char decimal_separator);

// The decimal separator of the named locale's numbers ("" names the
// environment's, as LC_ALL, LC_NUMERIC and LANG choose it); "." when the
// locale cannot be loaded or its separator is more than one byte.
char DecimalSeparatorOf(const char* locale_name);

}  // namespace platform::forms
