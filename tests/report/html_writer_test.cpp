/*
 * Drives the HTML document functions through real files and compares the bytes they leave. A
 * document is opened with a title and a heading, takes texts through an integer handle and is
 * closed, which adds the end tags; a failed open gives kNoDocument instead. Writing and closing do
 * not report failures through their results, so the tests ask htmlFailed, htmlErrorCode and
 * htmlError, with the handle or with kNoDocument for an open that failed. Other tests cover how an
 * open document is kept from other openers, and what a handle does once its document has ended.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/HtmlWriter.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/base/FailureCodes.h"
#include "xbase/base/OsFile.h"

namespace report {
namespace {

namespace fs = std::filesystem;

// The frame of a document up to its first writeHtmlText.
std::string head(const std::string& title, const std::string& heading) {
  // The title is used twice, in the TITLE element and in the H1, while the heading appears only in
  // the H2. Both go in as they are, without escaping.
  return "<HTML><HEAD><TITLE>" + title + "</TITLE>" + std::string(kHtmlStyle) +
         "</HEAD><BODY>\r\n<H1 Align=Center>" + title + "</H1><H2 Align=Center>" + heading +
         "</H2><BR>\r\n";
}
const std::string kEnd = "</BODY></HTML>";

class HtmlWriterTest : public ::testing::Test {
 protected:
  // Only the path is set; the file does not exist until a test writes it or opens a document.
  void SetUp() override { file_ = (dir_ / "EloZKF.htm").string(); }
  static std::string read(const std::string& path) { return ::rankdesk::testing::fileBytes(path); }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Whether another opener could take the file for itself now.
  static bool lockableElsewhere(const std::string& path) {
    xbase::OsFile other;
    return other.openReadOnly(path) && other.lockExclusive();
  }

  // Declared before dir_, whose initializer reads its path; members are initialized in the order
  // of declaration.
  testing_support::TempFolder folder_;
  fs::path dir_ = folder_.path();
  std::string file_;
};

TEST_F(HtmlWriterTest, StyleBlockIsTheFixedText) {
  const std::string rules[] = {
      "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: "
      "#000000;}",
      "h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: bold;"
      "background-color: #f0f0f0;}",
      "h2{font-family: sans-serif;font-size: 100%;color: #0000cc;font-weight: bold;"
      "background-color: #f0f0f0;}",
      "</style>"};
  EXPECT_EQ(kHtmlStyle, rules[0] + rules[1] + rules[2] + rules[3]);
  EXPECT_EQ(kHtmlStyle.size(), 309u);
}

TEST_F(HtmlWriterTest, WritesDocumentsByteExact) {
  const struct {
    const char* name;
    std::string title, heading;
    std::vector<std::string> texts;
    // Blanks are cut at the end of each single text, not of the document: "abc   ", " lead" and "x
    // " give "abc leadx". Only the space counts, so "c\t  " keeps its tab and "d \n " the space
    // before its line break. The text with a NUL is built with its length, as it would otherwise
    // end at that byte.
    std::string body;  // what the texts leave in the file
  } cases[] = {
      {"Listing",
       "Lista Elo ZKF",
       "Lista Elo ZKF",
       {"<TABLE>", "<TR><TD>1</TD></TR>\r\n"},
       "<TABLE><TR><TD>1</TD></TR>\r\n"},
      {"EmptyTitleAndHeading", "", "", {}, ""},
      {"MarkupAndBytesRaw", "A & B <i>", " \"x\"\xF3 ", {"a&b<c>\xBF"}, "a&b<c>\xBF"},
      {"TrailingBlanksCut", "t", "h", {"abc   ", " lead", "x "}, "abc leadx"},
      {"OnlyBlankCounts", "t", "h", {"a\t", "b \r\n", "c\t  ", "d \n "}, "a\tb \r\nc\td \n"},
      {"EmptyAndAllBlankWriteNothing", "t", "h", {"", "    ", "z"}, "z"},
      {"NulByteKept", "t", "h", {std::string("a\0b", 3)}, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int h = openHtmlDocument(file_, c.title, c.heading);
    ASSERT_GE(h, 0);
    for (const auto& t : c.texts) EXPECT_TRUE(writeHtmlText(h, t));
    EXPECT_TRUE(closeHtmlDocument(h));
    EXPECT_EQ(read(file_), head(c.title, c.heading) + c.body + kEnd);
    // The handle can still be asked about failures after its document is closed.
    EXPECT_FALSE(htmlFailed(h));
    EXPECT_EQ(htmlError(h), "");
  }
}

TEST_F(HtmlWriterTest, ExistingLongerFileIsFullyReplaced) {
  // Far longer than the new document, so a file that was not cut to its new length would show a
  // tail of "o".
  write(file_, std::string(100000, 'o'));
  const int h = openHtmlDocument(file_, "t", "h");
  ASSERT_GE(h, 0);
  closeHtmlDocument(h);
  EXPECT_EQ(read(file_), head("t", "h") + kEnd);
}

TEST_F(HtmlWriterTest, LongDocumentKeepsEveryByteInOrder) {
  const int h = openHtmlDocument(file_, "t", "h");
  ASSERT_GE(h, 0);
  std::string expected = head("t", "h");
  // The rows come to 118,890 bytes, more than the size of 65,536 around which the next test picks
  // its texts.
  for (int i = 0; i < 5000; ++i) {
    const std::string row = "<TR><TD>" + std::to_string(i) + "</TD></TR>\r\n";
    writeHtmlText(h, row);
    expected += row;
  }
  closeHtmlDocument(h);
  EXPECT_EQ(read(file_), expected + kEnd);
}

// Texts around and far past the size at which the writer passes them on without a copy: every
// byte in order, with what was pending before them, and trailing blanks still dropped.
TEST_F(HtmlWriterTest, LargeTextsKeepTheirPlaceAmongSmallOnes) {
  const std::size_t sizes[] = {10, 65535, 3, 65536, 65537, 1, 300000, 70000, 2};
  const int h = openHtmlDocument(file_, "t", "h");
  ASSERT_GE(h, 0);
  std::string expected = head("t", "h");
  char fill = 'a';
  for (const std::size_t size : sizes) {
    // Three blanks are added to be dropped again, so a size of 65535 hands over 65,540 bytes and
    // leaves 65,537 in the file. The letter changes from text to text, which makes a swapped or
    // lost piece visible.
    const std::string text = std::string(size, fill) + "\r\n" + "   ";
    writeHtmlText(h, text);
    expected += text.substr(0, text.size() - 3);
    fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
  }
  closeHtmlDocument(h);
  EXPECT_EQ(read(file_), expected + kEnd);
}

TEST_F(HtmlWriterTest, DocumentIsSharedWithNobodyWhileOpen) {
  const int h = openHtmlDocument(file_, "t", "h");
  ASSERT_GE(h, 0);
  EXPECT_FALSE(lockableElsewhere(file_));
  // The second open fails, but the first document must go on unharmed, as the text written after
  // it shows.
  EXPECT_EQ(openHtmlDocument(file_, "second", "opener"), kNoDocument);
  EXPECT_TRUE(htmlFailed(kNoDocument));
  writeHtmlText(h, "still mine");
  closeHtmlDocument(h);
  EXPECT_TRUE(lockableElsewhere(file_));
  EXPECT_EQ(read(file_), head("t", "h") + "still mine" + kEnd);
}

TEST_F(HtmlWriterTest, FileHeldElsewhereFailsAndKeepsItsContents) {
  write(file_, "page the browser shows");
  xbase::OsFile holder;
  ASSERT_TRUE(holder.openReadOnly(file_));
  ASSERT_TRUE(holder.lockExclusive());
  const int h = openHtmlDocument(file_, "t", "h");
  // Released before the checks so that the file can be read again; the error code asked for below
  // was kept from the failed open.
  holder.close();

  EXPECT_EQ(h, kNoDocument);
  EXPECT_TRUE(htmlFailed(kNoDocument));
  EXPECT_EQ(htmlErrorCode(kNoDocument), xbase::oscode::kSharingViolation);
  EXPECT_FALSE(htmlError(kNoDocument).empty());
  EXPECT_EQ(read(file_), "page the browser shows");
}

TEST_F(HtmlWriterTest, UncreatableFileGivesMinusOneAndTheRestIsHarmless) {
  const struct {
    const char* name;
    std::string path;
    int err;
  } cases[] = {
      {"MissingFolder", (dir_ / "no" / "EloZKF.htm").string(), xbase::oscode::kPathNotFound},
      {"FolderInThePlace", dir_.string(), xbase::oscode::kAccessDenied},
#ifdef _WIN32
      {"EmptyName", "", xbase::oscode::kPathNotFound},
#else
      {"EmptyName", "", xbase::oscode::kFileNotFound},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int h = openHtmlDocument(c.path, "t", "h");
    EXPECT_EQ(h, kNoDocument);
    EXPECT_TRUE(htmlFailed(h));
    EXPECT_EQ(htmlErrorCode(h), c.err);
    // With kNoDocument, writing and closing do nothing and still return true, so a caller may run
    // through its whole output and ask about failure once.
    EXPECT_TRUE(writeHtmlText(h, "text"));
    EXPECT_TRUE(closeHtmlDocument(h));
  }
  // None of the failed opens may leave a file or a folder behind.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(HtmlWriterTest, FailureIsForgottenByTheNextDocument) {
  ASSERT_EQ(openHtmlDocument((dir_ / "no" / "x.htm").string(), "t", "h"), kNoDocument);
  ASSERT_TRUE(htmlFailed(kNoDocument));
  const int h = openHtmlDocument(file_, "t", "h");
  ASSERT_GE(h, 0);
  // The failure of an open is kept under kNoDocument, apart from any document, and the next open
  // that succeeds clears it.
  EXPECT_FALSE(htmlFailed(kNoDocument));
  EXPECT_EQ(htmlError(kNoDocument), "");
  closeHtmlDocument(h);
}

TEST_F(HtmlWriterTest, WriteFailureIsRemembered) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full";
#endif
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const int h = openHtmlDocument("/dev/full", "t", "h");
  // Opening succeeds even on a full device; the failure shows only once bytes are passed on.
  ASSERT_GE(h, 0);
  writeHtmlText(h, "row");
  // Closing returns true although the bytes were lost, so htmlFailed has to be asked to learn of
  // it.
  EXPECT_TRUE(closeHtmlDocument(h));
  EXPECT_TRUE(htmlFailed(h));
  EXPECT_EQ(htmlErrorCode(h), xbase::oscode::kDiskFull);
  EXPECT_FALSE(htmlError(h).empty());
}

TEST_F(HtmlWriterTest, EndedHandleNeverWritesIntoAFileThatReusesIt) {
  const int h = openHtmlDocument(file_, "t", "h");
  ASSERT_GE(h, 0);
  closeHtmlDocument(h);
  const std::string other = (dir_ / "other.txt").string();
  write(other, "other");
  xbase::OsFile opened;  // takes the system handle the ended document had, where reused
  ASSERT_TRUE(opened.openReadWrite(other));
  // The ended document's number must not be taken for a system handle: the call returns true, and
  // neither file receives the text.
  EXPECT_TRUE(writeHtmlText(h, "stray"));
  EXPECT_TRUE(closeHtmlDocument(h));
  opened.close();
  EXPECT_EQ(read(other), "other");
  EXPECT_EQ(read(file_), head("t", "h") + kEnd);
}

}  // namespace
}  // namespace report
