// The terminal's character set taken from the locale, and the conversions of the command-line
// programs between it and Windows-1252, through iconv for sets other than UTF-8.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <sstream>
#include <string>

#include "app/codepage/TerminalStreamBuf.h"
#include "app/codepage/TerminalText.h"
#include "support/Portable.h"

namespace app {
namespace {

// Sets LC_ALL for one scope and puts the old value back.
class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) old_ = old;
    testing_support::setEnv("LC_ALL", value);
  }
  ~ScopedLcAll() {
    if (old_) {
      testing_support::setEnv("LC_ALL", *old_);
    } else {
      testing_support::unsetEnv("LC_ALL");
    }
  }
  ScopedLcAll(const ScopedLcAll&) = delete;
  ScopedLcAll& operator=(const ScopedLcAll&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(TerminalText, TheLocaleNamesTheSet) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the programs set their console to UTF-8, whatever the locale";
#endif
  const struct {
    const char* locale;
    bool bytes;
  } cases[] = {
      {"C", true},
      {"POSIX", true},
      {"C.UTF-8", false},
      // No such locale: the set its name carries.
      {"xx_XX.UTF-8", false},
      {"xx_XX.utf8@euro", false},
      {"xx_XX", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedLcAll env(c.locale);
    const TerminalText t = TerminalText::fromLocale();
    EXPECT_EQ(t.passesBytes(), c.bytes) << t.codeset();
    if (!c.bytes) {
      EXPECT_EQ(t.fromCp1252("\xD1"), "\xC3\x91");
    }
  }
}

TEST(TerminalText, Utf8BothWays) {
  const TerminalText t = TerminalText::named("UTF-8");
  EXPECT_EQ(t.fromCp1252("MU\xD1OZ \x80"), "MU\xC3\x91OZ \xE2\x82\xAC");
  EXPECT_EQ(t.toCp1252("MU\xC3\x91OZ \xE2\x82\xAC"), "MU\xD1OZ \x80");
  EXPECT_EQ(t.toCp1252("\xC5\x81\xC3\xB3"
                       "d\xC5\xBA"),
            std::nullopt);                      // L with stroke
  EXPECT_EQ(t.toCp1252("\xC3"), std::nullopt);  // cut short
  EXPECT_EQ(t.toCp1252(""), "");
}

TEST(TerminalText, OtherSetsThroughIconv) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the programs set their console to UTF-8, and have no iconv";
#endif
  const TerminalText latin1 = TerminalText::named("ISO-8859-1");
  ASSERT_FALSE(latin1.passesBytes());
  EXPECT_EQ(latin1.toCp1252("MU\xD1OZ"), "MU\xD1OZ");
  EXPECT_EQ(latin1.fromCp1252("\xE9t\xE9 \x80"), "\xE9t\xE9 ?");  // no euro sign in Latin-1
  const TerminalText latin9 = TerminalText::named("ISO-8859-15");
  EXPECT_EQ(latin9.toCp1252("\xA4"), "\x80");  // the euro sign
  EXPECT_EQ(latin9.fromCp1252("\x80"), "\xA4");
  // A long text crosses the conversion's buffer.
  const std::string longText(1000, '\xF1');
  EXPECT_EQ(latin1.fromCp1252(longText), longText);
  // A set iconv does not know converts nothing.
  EXPECT_TRUE(TerminalText::named("NO-SUCH-SET").passesBytes());
  EXPECT_TRUE(TerminalText::named("ANSI_X3.4-1968").passesBytes());
}

TEST(TerminalStreamBuf, ConvertsWhatIsWrittenAtLineEndsAndFlush) {
  std::ostringstream target;
  const TerminalText t = TerminalText::named("UTF-8");
  {
    TerminalStreamBuf converted(*target.rdbuf(), t);
    std::ostream out(&converted);
    out << "Mu\xF1oz\t" << 12 << '\n';
    EXPECT_EQ(target.str(), "Mu\xC3\xB1oz\t12\n");
    out << "\xC1";
    EXPECT_EQ(target.str(), "Mu\xC3\xB1oz\t12\n");
    out.flush();
    EXPECT_EQ(target.str(), "Mu\xC3\xB1oz\t12\n\xC3\x81");
    out << "lvarez";
  }
  EXPECT_EQ(target.str(), "Mu\xC3\xB1oz\t12\n\xC3\x81lvarez");
}

}  // namespace
}  // namespace app
