// Notices: what the engine did on its own that the user is to be told of once, though nothing
// failed: a journal left beside a table that was not written for the files found there is set
// aside instead of played back (doc/journal.md).
//
// The handler belongs to the process, like the failure handler: the viewer shows an
// information box, the headless commands and the tools print a line on stderr. The default
// handler prints the Spanish text on stderr.
#pragma once

#include <functional>
#include <string>

namespace xbase {

// Why a journal was set aside.
enum class JournalMismatch {
  OtherTable,    // written for a table of another name or of other fields
  FilesChanged,  // a file it would write into holds what none of its changes left there
  OlderFormat,   // written by an earlier version, whose journals cannot be checked
};

struct Notice {
  std::string table;   // the table opened
  std::string keptAs;  // the journal's new name
  JournalMismatch why = JournalMismatch::FilesChanged;
  std::string file;  // FilesChanged: the file that differs
};

// The text of the notice with "%1" (the table), "%2" (the new name) and "%3" (the file that
// differs) in it, in Spanish (Windows-1252 bytes): the key of its translation.
std::string noticeTemplate(const Notice& n);
// The template (or its translation) with the notice's names put in.
std::string noticeText(const std::string& textTemplate, const Notice& n);

using NoticeHandler = std::function<void(const Notice&)>;
// Installs the handler for the whole process and returns the previous one; an empty handler
// puts the default back.
NoticeHandler setNoticeHandler(NoticeHandler handler);
void notify(const Notice& n);

}  // namespace xbase
