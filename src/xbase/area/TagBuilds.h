// TagBuilds: the entries of new tags over every record of a table, sorted and packed into
// leaves, ready for CdxFile::addTag.
//
// With more than one thread (KeyContext::threads), the records of each tag whose expressions can
// be compiled apart from the area (KeyContext::compileApart) are sorted in parts, one a thread
// (a table too short for that in fewer), each part on a thread of its own, and the part that ends
// last merges them all; the rest, and any tag whose build failed on a thread, are built on the
// calling thread through the area, where a failure is raised as the program's handler decides.
// The sorts running at once share KeyContext::memory, each by its key length; beyond its share,
// a sort's runs go to scratch files beside the index file (CdxSorter). The file comes out the
// same byte for byte whatever the threads and the memory. A table's records must not change
// while this runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xbase/area/TableIndexes.h"
#include "xbase/cdx/CdxBuilder.h"
#include "xbase/cdx/CdxKey.h"

namespace xbase {

struct TagToBuild {
  std::string keyExpr;
  std::string forExpr;  // empty: every record
  CdxKeyRules rules;
  bool unique = false;
  ExpressionPtr key;        // compiled on the area
  ExpressionPtr condition;  // null: every record
};

// scratchPath: the stem of the sorts' scratch files; reportPath: the index file failures name.
// Returns a builder per tag, in the order of tags.
std::vector<std::unique_ptr<CdxBuilder>> buildTags(const KeyContext& context,
                                                   const std::vector<TagToBuild>& tags,
                                                   const std::string& scratchPath,
                                                   const std::string& reportPath);

}  // namespace xbase
