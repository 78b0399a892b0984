// Failure records and the one installable failure handler.
//
// Every failing engine operation fills a Failure and hands it to the handler through raise().
// The handler either lets the failure pass quietly (raise() then returns and the operation
// fails without a result) or raises it: raise() throws FailureError, which unwinds to the
// program's outermost level, the only place that shows failures. Nothing below ui/ and app/
// opens a window.
//
// A Failure is a plain value. The handler belongs to the process: the program installs its
// own at start-up, tests install theirs for a scope (FailureHandlerScope), and it stays until
// the next setFailureHandler().
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "xbase/base/FailureCodes.h"

namespace xbase {

enum class FailureKind {
  Argument,    // "Error de argumento"
  Syntax,      // "Error de sintaxis"
  NoVariable,  // "No existe la variable"
  Create,      // "Error de creación"
  Open,        // "Error de apertura"
  Close,       // "Error de cierre"
  Read,        // "Error de lectura"
  Write,       // "Error de escritura"
  Corruption,  // "Se detectó corrupción"
  DataType,    // "Error de tipo de datos"
  DataWidth,   // "Error de anchura de datos"
  NoTable,     // "Area de trabajo no usada"
  NoIndex,     // "Area de trabajo no indexada"
};

// The standard description of a kind, in Windows-1252 bytes.
const char* describe(FailureKind kind);

struct Failure {
  int severity = 2;       // 1 warning, 2 error
  std::string subsystem;  // "DBFCDX" table/index files, "DBCMD" table operations, "BASE" others
  FailureKind kind = FailureKind::Argument;
  int subcode = 0;          // code(Subcode::...); 0 if none
  std::string description;  // describe(kind) unless the raiser says more
  std::string fileName;     // as the operation named it; may be empty
  std::string operation;    // name of the failing operation; may be empty
  int osCode = 0;           // oscode::*; 0 if none
  bool mayDefault = false;  // the operation can carry on without a result
};

// A failure with the given fields; the severity is an error and the description is left for
// raise() to fill from the kind.
Failure makeFailure(std::string subsystem, FailureKind kind, Subcode subcode, std::string fileName,
                    std::string operation, int osCode = oscode::kNone, bool mayDefault = false);

// True for the one failure that passes quietly: a file that cannot be opened because it is
// held elsewhere (OS code 32) by an operation that may default.
bool isQuiet(const Failure& f);

class FailureError : public std::runtime_error {
 public:
  explicit FailureError(Failure f);
  const Failure& failure() const { return failure_; }

 private:
  Failure failure_;
};

// Returns normally when the failure is to pass quietly; throws to raise it.
using FailureHandler = std::function<void(const Failure&)>;

// Installs the handler for the whole process and returns the previous one. The default handler
// lets isQuiet() failures pass and throws FailureError for every other.
FailureHandler setFailureHandler(FailureHandler handler);

// Puts a handler in force while it lives and restores the previous one when it goes, also when
// the scope is left by an exception or a failed test assertion.
class FailureHandlerScope {
 public:
  explicit FailureHandlerScope(FailureHandler handler)
      : previous_(setFailureHandler(std::move(handler))) {}
  ~FailureHandlerScope() { setFailureHandler(std::move(previous_)); }
  FailureHandlerScope(const FailureHandlerScope&) = delete;
  FailureHandlerScope& operator=(const FailureHandlerScope&) = delete;

 private:
  FailureHandler previous_;
};

// Fills the description from the kind when it is empty and hands the failure to the handler.
// Returns only when the handler let it pass.
void raise(Failure f);

// While one lives on a thread, raise() there throws FailureError at once without asking the
// handler: for work on a thread of its own, whose failures the program's thread raises again.
class ThrowingFailures {
 public:
  ThrowingFailures();
  ~ThrowingFailures();
  ThrowingFailures(const ThrowingFailures&) = delete;
  ThrowingFailures& operator=(const ThrowingFailures&) = delete;
};

// Raises f and, when the handler lets it pass, throws it all the same: for operations that
// cannot go on after a failure.
[[noreturn]] void raiseAndThrow(const Failure& f);

}  // namespace xbase
