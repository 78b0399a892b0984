// IndexTools: what the index commands of xbtool share — finding a tag of an open table and
// reading its stored entries straight from its compound index file.
//
// Everything here is stateless; the CdxFile handed out is the caller's and lives as long as
// the caller keeps it. Failures are raised as xbase::FailureError.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "xbase/area/Workspace.h"
#include "xbase/cdx/CdxFile.h"

namespace xbtool {

// The tag of that name among the table's open tags (case-insensitive).
std::optional<xbase::TagInfo> findTag(xbase::WorkArea& area, const std::string& name);

// The stored tag, read from its index file, its keys compared as the table's tags are.
struct StoredTag {
  std::unique_ptr<xbase::CdxFile> file;
  xbase::CdxTag* tag = nullptr;
};
StoredTag openStored(const xbase::TagInfo& info);

// A stored key as the listings show it: character keys without trailing blanks (escaped like
// field values, read through the table's code page when it has one), numbers as their value,
// dates as dd-mm-yyyy.
std::string shownKey(std::string_view key, char keyType,
                     const xbase::TableCodePage* codePage = nullptr);

}  // namespace xbtool
