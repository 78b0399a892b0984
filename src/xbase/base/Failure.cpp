/*
 * Turns failure records into either a quiet return or a thrown FailureError. raise() completes the
 * description, then throws at once if the thread has a throwing scope open, and otherwise asks the
 * one process-wide handler, whose return means the failure passes. The default handler throws for
 * all but the quiet case.
 */
#include "xbase/base/Failure.h"

#include <utility>

namespace xbase {

// Texts are Windows-1252 bytes, \xF3 being the accented o. A hex escape swallows any hex digits
// after it, so check the next letter when editing.
const char* describe(FailureKind kind) {
  switch (kind) {
    case FailureKind::Argument:
      return "Error de argumento";
    case FailureKind::Syntax:
      return "Error de sintaxis";
    case FailureKind::NoVariable:
      return "No existe la variable";
    case FailureKind::Create:
      return "Error de creaci\xF3n";
    case FailureKind::Open:
      return "Error de apertura";
    case FailureKind::Close:
      return "Error de cierre";
    case FailureKind::Read:
      return "Error de lectura";
    case FailureKind::Write:
      return "Error de escritura";
    case FailureKind::Corruption:
      return "Se detect\xF3 corrupci\xF3n";
    case FailureKind::DataType:
      return "Error de tipo de datos";
    case FailureKind::DataWidth:
      return "Error de anchura de datos";
    case FailureKind::NoTable:
      return "Area de trabajo no usada";
    case FailureKind::NoIndex:
      return "Area de trabajo no indexada";
  }
  return "";
}

Failure makeFailure(std::string subsystem, FailureKind kind, Subcode subcode, std::string fileName,
                    std::string operation, int osCode, bool mayDefault) {
  Failure f;
  f.subsystem = std::move(subsystem);
  f.kind = kind;
  f.subcode = code(subcode);
  f.fileName = std::move(fileName);
  f.operation = std::move(operation);
  f.osCode = osCode;
  f.mayDefault = mayDefault;
  return f;
}

bool isQuiet(const Failure& f) {
  return f.kind == FailureKind::Open && f.osCode == oscode::kSharingViolation && f.mayDefault;
}

namespace {

// The file name wins over the operation, which corruption alone adds at the end. Subsystem DBCMD,
// subcode 7, an open failure on a.dbf and OS code 32 give "DBCMD/7  Error de apertura: a.dbf (DOS
// Error 32)".
std::string summary(const Failure& f) {
  std::string s = f.subsystem + "/" + std::to_string(f.subcode) + "  " + f.description;
  if (!f.fileName.empty()) {
    s += ": " + f.fileName;
  } else if (!f.operation.empty()) {
    s += ": " + f.operation;
  }
  if (f.osCode != 0) s += " (DOS Error " + std::to_string(f.osCode) + ")";
  if (f.kind == FailureKind::Corruption && !f.fileName.empty() && !f.operation.empty())
    s += "; " + f.operation;
  return s;
}

void defaultHandler(const Failure& f) {
  if (isQuiet(f)) return;
  throw FailureError(f);
}

FailureHandler& currentHandler() {
  static FailureHandler handler = defaultHandler;
  return handler;
}

// A count, not a flag, so that leaving a nested scope keeps the outer one in force.
thread_local int throwingScopes = 0;

}  // namespace

ThrowingFailures::ThrowingFailures() { ++throwingScopes; }
ThrowingFailures::~ThrowingFailures() { --throwingScopes; }

// The base is initialised before failure_, so summary() reads f before it is moved from.
FailureError::FailureError(Failure f) : std::runtime_error(summary(f)), failure_(std::move(f)) {}

FailureHandler setFailureHandler(FailureHandler handler) {
  // Calling an empty std::function would throw bad_function_call, so an empty handler means the
  // default one.
  if (!handler) handler = defaultHandler;
  return std::exchange(currentHandler(), std::move(handler));
}

void raise(Failure f) {
  if (f.description.empty()) f.description = describe(f.kind);
  if (throwingScopes > 0) throw FailureError(f);
  // Copied so that a handler may install another handler while it runs.
  const FailureHandler handler = currentHandler();
  handler(f);
}

void raiseAndThrow(const Failure& f) {
  raise(f);
  throw FailureError(f);
}

}  // namespace xbase
