// ExprCompiler: turns an expression text into a compiled Expression (Expression.h).
//
// The text is parsed once into a tree of ExprNode; evaluating it reads the records loaded in
// the areas it names. Names are resolved at compile time: a bare name is a field of the home
// area, else a variable (bound by value); alias->name is a field of the named area (M->name a
// variable). Function and field names are case-insensitive.
#pragma once

#include <functional>
#include <string_view>

#include "xbase/expr/Expression.h"
#include "xbase/expr/RecordSource.h"

namespace xbase {

struct CompileScope {
  RecordSource* home = nullptr;  // may be null: no bare field names, no recno()/deleted()
  std::string homeAlias;         // the home area's alias, for alias->field naming itself
  std::function<RecordSource*(std::string_view alias)> area;  // null when no such open area
  const Variables* variables = nullptr;
  LetterCase letterCase = LetterCase::CodePage;
  // Whether test() may decide a condition of a simple shape on the record's bytes (see
  // RecordTest.h) instead of walking the tree; off only to compare the two.
  bool byteTests = true;
  bool* readsMemo = nullptr;  // when given, set when a memo field is named
};

// Raises "Error de sintaxis", "No existe la variable" or "Error de tipo de datos" (subsystem
// "BASE") and returns null when the handler lets the failure pass.
ExpressionPtr compileExpression(std::string_view text, const CompileScope& scope);

}  // namespace xbase
