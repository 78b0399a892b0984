// Escaping of table texts for HTML pages: the result does not depend on where in the text a
// markup character stands (the text is looked at a word at a time), nor on which of the two
// ways (a string, or a buffer filled in place) writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/HtmlText.h"

namespace app {
namespace {

// Byte by byte, as the entities are defined.
std::string escapedByteByByte(const std::string& text, bool quotes) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"' && quotes) {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string escapedInPlace(const std::string& text, bool quotes) {
  std::vector<char> buffer(kMaxEscapedPerByte * text.size() + 1, 'x');
  char* end = putHtmlEscaped(buffer.data(), text, quotes);
  return std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

TEST(HtmlTextTest, EveryMarkupCharacterAtEveryPlaceOfAWord) {
  for (const char special : {'&', '<', '>', '"'}) {
    for (std::size_t length = 1; length <= 19; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        text[at] = special;
        for (const bool quotes : {true, false}) {
          SCOPED_TRACE(std::string(1, special) + " at " + std::to_string(at) + " of " +
                       std::to_string(length) + (quotes ? " with quotes" : ""));
          const std::string expected = escapedByteByByte(text, quotes);
          std::string appended = "kept:";
          appendHtmlEscaped(appended, text, quotes);
          EXPECT_EQ(appended, "kept:" + expected);
          EXPECT_EQ(htmlEscaped(text, quotes), expected);
          EXPECT_EQ(escapedInPlace(text, quotes), expected);
        }
      }
    }
  }
}

TEST(HtmlTextTest, TextsOfManyShapes) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  const std::string texts[] = {
      "",
      "GARC\315A L\323PEZ, JOS\311 MAR\315A                 ",  // Windows-1252 letters
      "&&&&&&&&&&&&&&&&&",
      "\"\"<>",
      "ZUBIRI & <JON> \"TXIKI\" & &amp;",
      std::string("a\0&\0b", 5),
      everyByte,
      everyByte + everyByte.substr(3),
  };
  for (const std::string& text : texts) {
    for (const bool quotes : {true, false}) {
      SCOPED_TRACE(text.substr(0, 20) + (quotes ? " with quotes" : ""));
      const std::string expected = escapedByteByByte(text, quotes);
      EXPECT_EQ(htmlEscaped(text, quotes), expected);
      EXPECT_EQ(escapedInPlace(text, quotes), expected);
    }
  }
}

TEST(HtmlTextTest, AnEntityPerByteIsTheMostAnEscapedTextTakes) {
  const std::string quotes(40, '"');
  EXPECT_EQ(htmlEscaped(quotes, true).size(), kMaxEscapedPerByte * quotes.size());
  EXPECT_EQ(escapedInPlace(quotes, true), htmlEscaped(quotes, true));
}

// The pages' texts: the four markup characters only; an apostrophe and bytes above 127 as
// they are.
TEST(HtmlTextTest, EscapesTheFourMarkupCharactersOnly) {
  EXPECT_EQ(htmlEscaped("a&b<c>d\"e'f \xD1", true), "a&amp;b&lt;c&gt;d&quot;e'f \xD1");
  EXPECT_EQ(htmlEscaped("", true), "");
}

}  // namespace
}  // namespace app
