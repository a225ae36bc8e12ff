#include "platform/forms/number_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/sanitizers.h"
#include "tests/support/test_folder.h"

#ifdef PAGEDEMOS_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::forms {
namespace {

TEST(RealTextTest, GivesAtMostSevenSignificantDigitsWithTheDecimalSeparator) {
  EXPECT_EQ(RealText(128.0f, '.'), "128");
  EXPECT_EQ(RealText(128.5f, '.'), "128.5");
  EXPECT_EQ(RealText(0.1f, '.'), "0.1");
  EXPECT_EQ(RealText(137.32f, ','), "137,32");
  EXPECT_EQ(RealText(138.05048f, '.'), "138.0505");  // nine digits read back the same; seven are shown
  EXPECT_EQ(RealText(128.0f + 0.0003272f * 10, '.'), "128.0033");
  EXPECT_EQ(RealText(-0.5f, '.'), "-0.5");
  EXPECT_EQ(RealText(12345678.0f, '.'), "1.234568E+07");
}

// Sets an environment variable (or removes it, for nothing) and puts the
// old value back when it goes.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A German locale, whose numbers have a decimal comma, is compiled into a
// test folder from the system's locale sources.
TEST(DecimalSeparatorTest, IsTheNamedLocalesOrTheEnvironmentsNumericOne) {
  if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) GTEST_SKIP() << "no locale sources for de_DE";
  TestFolder folder("pagedemos_locale_");
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (folder.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ScopedVariable locale_path("LOCPATH", folder.str().c_str());
#ifdef PAGEDEMOS_ADDRESS_SANITIZER
  // The C library never frees the search path that newlocale makes of LOCPATH.
  __lsan::ScopedDisabler locales_from_the_test_folder;
#endif
  ScopedVariable all("LC_ALL", nullptr), numeric("LC_NUMERIC", nullptr), lang("LANG", nullptr);

  EXPECT_EQ(DecimalSeparatorOf("de_DE.UTF-8"), ',');
  EXPECT_EQ(DecimalSeparatorOf("C"), '.');
  EXPECT_EQ(DecimalSeparatorOf("xx_NOWHERE.UTF-8"), '.');  // cannot be loaded

  struct Case {
    const char *lc_all, *lc_numeric, *lang;
    char separator;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, '.'},
      {nullptr, nullptr, "de_DE.UTF-8", ','},
      {nullptr, "de_DE.UTF-8", "C", ','},
      {nullptr, "C", "de_DE.UTF-8", '.'},
      {"C", "de_DE.UTF-8", nullptr, '.'},
      {"de_DE.UTF-8", "C", nullptr, ','},
  };
  for (const Case& c : cases) {
    all.Set(c.lc_all);
    numeric.Set(c.lc_numeric);
    lang.Set(c.lang);
    EXPECT_EQ(DecimalSeparatorOf(""), c.separator)
        << "LC_ALL " << (c.lc_all ? c.lc_all : "-") << ", LC_NUMERIC " << (c.lc_numeric ? c.lc_numeric : "-")
        << ", LANG " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace platform::forms
