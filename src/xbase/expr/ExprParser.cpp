// Lexer and recursive-descent parser of the expression language.
//
// Precedence, lowest first: .or.; .and.; .not. and !; the comparisons = == <> # != < <= > >=
// and $; + and -; * / %; ** and ^; unary - and +.
#include <cctype>

#include "xbase/base/AsciiCase.h"
#include "xbase/base/Failure.h"
#include "xbase/expr/ExprCompiler.h"
#include "xbase/expr/ExprNode.h"
#include "xbase/expr/RecordTest.h"
#include "xbase/text/NumberText.h"

namespace xbase {

namespace {

// Turns expression text into a node tree and wraps it as an Expression. The parser holds one token
// of lookahead in tok_: each grammar method starts on its first token and leaves tok_ on the first
// one it did not use. Names are resolved against the scope while parsing, and type errors surface
// as null results from the make functions. A failure is raised first, then CompileAbort unwinds to
// compileExpression(), which returns null. The finished expression answers test() from the
// record's bytes when the whole tree could be lowered, and from the tree otherwise.
constexpr int kMaxDepth = 200;  // deeper nesting is refused rather than overflowing the stack

enum class Tok {
  End,
  Ident,
  Number,
  String,
  True,
  False,
  And,
  Or,
  Not,
  LParen,
  RParen,
  Comma,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,
  Eq,
  EqEq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Dollar,
  Arrow,
};

// text is a view into the source being parsed, so a token stays usable after the lexer moves on.
// String tokens keep their quotes.
struct Token {
  Tok kind = Tok::End;
  std::string_view text;
};

// The cast matters because passing a negative char to the character functions is undefined, and
// bytes above 127 may be negative.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct CompileAbort {};  // the failure was raised and the handler let it pass

// Good for one parse() only. It borrows both the text and the scope, which must outlive it, but
// the tree it returns does not point into the text.
class Parser {
 public:
  Parser(std::string_view text, const CompileScope& scope) : text_(text), scope_(scope) {}

  NodePtr parse() {
    advance();
    NodePtr n = orExpr();
    // Anything left after a complete expression is an error, so "a b" is refused instead of being
    // read as "a".
    if (tok_.kind != Tok::End) syntaxError();
    return n;
  }

 private:
  [[noreturn]] void fail(FailureKind kind, Subcode subcode, std::string operation) {
    Failure f;
    f.subsystem = "BASE";
    f.kind = kind;
    f.subcode = code(subcode);
    f.operation = std::move(operation);
    raise(f);
    // Reached when raise() returns. Without it a [[noreturn]] function would return, and callers
    // rely on never continuing after a failure.
    throw CompileAbort{};
  }
  [[noreturn]] void syntaxError() {
    fail(FailureKind::Syntax, Subcode::Syntax, std::string(text_));
  }
  [[noreturn]] void typeError() {
    fail(FailureKind::DataType, Subcode::ExpressionType, std::string(text_));
  }
  [[noreturn]] void unknownName(std::string_view name) {
    fail(FailureKind::NoVariable, Subcode::NoVariable, std::string(name));
  }

  // --- lexer ---
  std::string_view dottedWord(std::size_t at) const {
    // The word between '.' at `at` and the next '.', when it is one of the dotted operators.
    std::size_t j = at + 1;
    while (j < text_.size() && std::isalpha(static_cast<unsigned char>(text_[j]))) ++j;
    // Refuses a word with no closing dot, and also two dots with nothing between them.
    if (j >= text_.size() || text_[j] != '.' || j == at + 1) return {};
    const std::string w = asciiUppered(text_.substr(at + 1, j - at - 1));
    static constexpr std::string_view kWords[] = {"AND", "OR", "NOT", "T", "F", "Y", "N"};
    for (std::string_view k : kWords) {
      // The view includes both dots, so its length is how far the lexer must move. An empty view
      // means no operator.
      if (w == k) return text_.substr(at, j - at + 1);
    }
    return {};
  }

  void advance() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n')) {
      ++pos_;
    }
    tok_ = Token{};
    if (pos_ >= text_.size()) return;
    const std::size_t start = pos_;
    const char c = text_[pos_];
    // Consumes n characters from start and makes them the current token, keeping pos_ and tok_ in
    // step.
    auto take = [&](Tok kind, std::size_t n) {
      pos_ += n;
      tok_ = Token{kind, text_.substr(start, n)};
    };
    // A zero stands for the character past the end, so two-character operators can be tested
    // without a bounds check. This local hides the method next() inside advance().
    const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (isIdentStart(c)) {
      std::size_t j = pos_;
      while (j < text_.size() && isIdentChar(text_[j])) ++j;
      take(Tok::Ident, j - pos_);
      // "table.field" names a field like "table->field".
      if (pos_ < text_.size() && text_[pos_] == '.' && pos_ + 1 < text_.size() &&
          isIdentStart(text_[pos_ + 1]) && dottedWord(pos_).empty()) {
        // Leaves pos_ on the dot, and next() delivers it as an Arrow. "cust.name" gives Ident,
        // Arrow, Ident, while in "a.and.b" the dot opens an operator and no arrow is pending. A
        // blank before the dot also prevents it.
        pendingArrow_ = true;
      }
      return;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && std::isdigit(static_cast<unsigned char>(next)))) {
      std::size_t j = pos_;
      while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) ++j;
      // A dot after digits is a decimal point unless it opens a dotted operator: "1.and.x" is 1,
      // .and., x, and "1.5" is one number.
      if (j < text_.size() && text_[j] == '.' && dottedWord(j).empty()) {
        ++j;
        while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) ++j;
      }
      take(Tok::Number, j - pos_);
      return;
    }
    if (c == '"' || c == '\'') {
      // The text runs to the next quote of the same kind and there is no escape, so a quote can
      // only appear inside the other kind, as in "it's".
      const std::size_t close = text_.find(c, pos_ + 1);
      if (close == std::string_view::npos) syntaxError();
      take(Tok::String, close + 1 - pos_);
      return;
    }
    if (c == '.') {
      const std::string_view w = dottedWord(pos_);
      if (w.empty()) syntaxError();
      const std::string u = asciiUppered(w);
      // dottedWord() lets through just seven words, so whatever is not tested here is .F. or .N.
      // and the last branch needs no check.
      const Tok kind = u == ".AND."                 ? Tok::And
                       : u == ".OR."                ? Tok::Or
                       : u == ".NOT."               ? Tok::Not
                       : (u == ".T." || u == ".Y.") ? Tok::True
                                                    : Tok::False;
      take(kind, w.size());
      return;
    }
    switch (c) {
      case '(':
        return take(Tok::LParen, 1);
      case ')':
        return take(Tok::RParen, 1);
      case ',':
        return take(Tok::Comma, 1);
      case '+':
        return take(Tok::Plus, 1);
      case '-':
        // Two characters are tried before one here and in the cases below; otherwise "->" would be
        // read as a minus and a greater-than.
        return next == '>' ? take(Tok::Arrow, 2) : take(Tok::Minus, 1);
      case '*':
        return next == '*' ? take(Tok::Power, 2) : take(Tok::Star, 1);
      case '/':
        return take(Tok::Slash, 1);
      case '%':
        return take(Tok::Percent, 1);
      case '^':
        return take(Tok::Power, 1);
      case '$':
        return take(Tok::Dollar, 1);
      case '#':
        return take(Tok::Ne, 1);
      case '=':
        return next == '=' ? take(Tok::EqEq, 2) : take(Tok::Eq, 1);
      case '!':
        return next == '=' ? take(Tok::Ne, 2) : take(Tok::Not, 1);
      case '<':
        if (next == '=') return take(Tok::Le, 2);
        if (next == '>') return take(Tok::Ne, 2);
        return take(Tok::Lt, 1);
      case '>':
        return next == '=' ? take(Tok::Ge, 2) : take(Tok::Gt, 1);
      default:
        syntaxError();
    }
  }

  // Grammar methods must move on through this and not through advance(), which does not look at a
  // pending arrow.
  void next() {
    if (pendingArrow_) {
      pendingArrow_ = false;
      ++pos_;  // the '.'
      tok_ = Token{Tok::Arrow, "."};
      return;
    }
    advance();
  }

  void expect(Tok kind) {
    if (tok_.kind != kind) syntaxError();
    next();
  }

  // --- parser ---
  struct DepthGuard {
    // Stands in each method through which the grammar can recurse, so no nesting escapes the
    // limit. A parenthesis costs one level and a call with arguments two, one for call() and one
    // for its argument's orExpr().
    explicit DepthGuard(Parser& p) : p_(p) {
      // If this throws, the destructor does not run and depth_ stays raised, which does not matter
      // because the parse is over.
      if (++p_.depth_ > kMaxDepth) p_.syntaxError();
    }
    ~DepthGuard() { --p_.depth_; }
    Parser& p_;
  };

  NodePtr combine(BinaryOp op, NodePtr l, NodePtr r) {
    // .and. and .or. take a null operand as false instead.
    const bool nulls = op != BinaryOp::And && op != BinaryOp::Or;
    // Taken before the moves, which leave l and r empty. The nodes themselves stay where they are
    // and belong to n afterwards.
    std::vector<const ExprNode*> operands{l.get(), r.get()};
    NodePtr n = makeBinary(op, std::move(l), std::move(r));
    // Has to precede propagateNulls(): with n null the operands are already destroyed.
    if (!n) typeError();
    return nulls ? propagateNulls(std::move(n), std::move(operands)) : std::move(n);
  }

  // The loop makes the operator group from the left, so a .or. b .or. c is (a .or. b) .or. c. The
  // other binary levels work the same way.
  NodePtr orExpr() {
    DepthGuard guard(*this);
    NodePtr l = andExpr();
    while (tok_.kind == Tok::Or) {
      next();
      l = combine(BinaryOp::Or, std::move(l), andExpr());
    }
    return l;
  }

  NodePtr andExpr() {
    NodePtr l = notExpr();
    while (tok_.kind == Tok::And) {
      next();
      l = combine(BinaryOp::And, std::move(l), notExpr());
    }
    return l;
  }

  // Calls itself, so .not. may be repeated, and its operand is a whole comparison: .not. a = b
  // means .not. (a = b). After a comparison operator .not. is a syntax error unless it stands in
  // parentheses.
  NodePtr notExpr() {
    if (tok_.kind == Tok::Not) {
      DepthGuard guard(*this);
      next();
      NodePtr a = notExpr();
      const ExprNode* operand = a.get();
      NodePtr n = makeNot(std::move(a));
      if (!n) typeError();
      return propagateNulls(std::move(n), {operand});
    }
    return relExpr();
  }

  // Comparisons chain from the left, so 1 < 2 < 3 compares a logical with a number and ends as a
  // type error.
  NodePtr relExpr() {
    NodePtr l = addExpr();
    for (;;) {
      BinaryOp op;
      switch (tok_.kind) {
        case Tok::Eq:
          op = BinaryOp::Eq;
          break;
        case Tok::EqEq:
          op = BinaryOp::ExactEq;
          break;
        case Tok::Ne:
          op = BinaryOp::Ne;
          break;
        case Tok::Lt:
          op = BinaryOp::Lt;
          break;
        case Tok::Le:
          op = BinaryOp::Le;
          break;
        case Tok::Gt:
          op = BinaryOp::Gt;
          break;
        case Tok::Ge:
          op = BinaryOp::Ge;
          break;
        case Tok::Dollar:
          op = BinaryOp::Contains;
          break;
        default:
          return l;
      }
      next();
      l = combine(op, std::move(l), addExpr());
    }
  }

  // Grouping from the left matters for minus: 10 - 3 - 2 is (10 - 3) - 2 = 5.
  NodePtr addExpr() {
    NodePtr l = mulExpr();
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      const BinaryOp op = tok_.kind == Tok::Plus ? BinaryOp::Add : BinaryOp::Sub;
      next();
      l = combine(op, std::move(l), mulExpr());
    }
    return l;
  }

  NodePtr mulExpr() {
    NodePtr l = powExpr();
    while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
      const BinaryOp op = tok_.kind == Tok::Star    ? BinaryOp::Mul
                          : tok_.kind == Tok::Slash ? BinaryOp::Div
                                                    : BinaryOp::Mod;
      next();
      l = combine(op, std::move(l), powExpr());
    }
    return l;
  }

  // Powers group from the left too, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64. Both operands come from unary(),
  // so a sign binds tighter: -2 ^ 2 is 4, and 2 ^ -1 needs no parentheses.
  NodePtr powExpr() {
    NodePtr l = unary();
    while (tok_.kind == Tok::Power) {
      next();
      l = combine(BinaryOp::Pow, std::move(l), unary());
    }
    return l;
  }

  NodePtr unary() {
    if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      DepthGuard guard(*this);
      const bool minus = tok_.kind == Tok::Minus;
      next();
      NodePtr a = unary();
      // Checked for plus as well, which adds no node and would otherwise let +"a" pass. It also
      // means makeNegate() cannot return null below.
      if (a->type() != ValueType::Number) typeError();
      if (!minus) return a;
      const ExprNode* operand = a.get();
      return propagateNulls(makeNegate(std::move(a)), {operand});
    }
    return primary();
  }

  NodePtr primary() {
    // A copy, because next() replaces tok_ before the token's text is used.
    const Token t = tok_;
    switch (t.kind) {
      case Tok::Number: {
        next();
        int decimals = 0;
        const double n = numberFromText(t.text, &decimals);
        // The width follows the decimals found: a number with 2 gets 13, a whole number gets 10.
        return makeConstant(Value::number(n, decimals > 0 ? 11 + decimals : 10, decimals));
      }
      case Tok::String:
        next();
        // Cuts off the two quotes. The lexer guarantees both, so an empty literal of size 2 gives
        // length 0.
        return makeConstant(Value::character(std::string(t.text.substr(1, t.text.size() - 2))));
      case Tok::True:
      case Tok::False:
        next();
        return makeConstant(Value::logical(t.kind == Tok::True));
      case Tok::LParen: {
        next();
        NodePtr n = orExpr();
        expect(Tok::RParen);
        return n;
      }
      case Tok::Ident:
        return name();
      default:
        syntaxError();
    }
  }

  // Resolves an identifier in a fixed order: a call when a parenthesis follows, an aliased name
  // when an arrow does, then a field of the home area, then a variable. A field therefore hides a
  // variable of the same name, which stays reachable through the M alias.
  NodePtr name() {
    const std::string_view first = tok_.text;
    next();
    if (tok_.kind == Tok::LParen) return call(first);
    if (tok_.kind == Tok::Arrow) {
      next();
      if (tok_.kind != Tok::Ident) syntaxError();
      const std::string_view field = tok_.text;
      next();
      return aliased(first, field);
    }
    if (scope_.home) {
      const int i = scope_.home->table().fieldIndex(first);
      if (i >= 0) return field(scope_.home, i);
    }
    if (NodePtr v = variable(first)) return v;
    unknownName(first);
  }

  NodePtr field(RecordSource* area, int index) {
    // The flag is only ever raised here, so the caller has to clear it before compiling.
    if (scope_.readsMemo && area->table().fields()[index].info.type == 'M')
      *scope_.readsMemo = true;
    return makeField(area, index);
  }

  NodePtr variable(std::string_view name) {
    if (!scope_.variables) return nullptr;
    for (const auto& [key, value] : *scope_.variables) {
      // Names match without regard to case and the first match wins. The value goes into the tree
      // as a constant, so changing the variable later does not affect an expression already
      // compiled.
      if (asciiUppered(key) == asciiUppered(name)) return makeConstant(value);
    }
    return nullptr;
  }

  NodePtr aliased(std::string_view alias, std::string_view field) {
    const std::string a = asciiUppered(alias);
    // These two aliases are tested first, so they always mean variables, even if an area bears
    // such a name. A name not found there is an error and is not looked for among fields.
    if (a == "M" || a == "MEMVAR") {
      if (NodePtr v = variable(field)) return v;
    } else {
      RecordSource* area = nullptr;
      // FIELD and the home alias lead to the home area without asking scope_.area(). FIELD without
      // a home area leaves area null and ends as an unknown name.
      if (a == "FIELD" || (scope_.home && a == asciiUppered(scope_.homeAlias))) {
        area = scope_.home;
      } else if (scope_.area) {
        area = scope_.area(alias);
      }
      if (area) {
        const int i = area->table().fieldIndex(field);
        // The parameter field hides the method of that name, hence this->.
        if (i >= 0) return this->field(area, i);
      }
    }
    unknownName(std::string(alias) + "->" + std::string(field));
  }

  NodePtr call(std::string_view fname) {
    DepthGuard guard(*this);
    next();  // '('
    std::vector<NodePtr> args;
    // An empty list is allowed, but a comma must be followed by an argument, since orExpr() fails
    // on a closing parenthesis.
    if (tok_.kind != Tok::RParen) {
      args.push_back(orExpr());
      while (tok_.kind == Tok::Comma) {
        next();
        args.push_back(orExpr());
      }
    }
    expect(Tok::RParen);
    CallError error = CallError::None;
    const std::string name = asciiUppered(fname);
    std::vector<const ExprNode*> operands;
    // iif() gives the branch it takes and empty() tells blanks, whatever their nulls.
    if (name != "IIF" && name != "EMPTY") {
      // The pointers are collected before args is moved into makeCall(). For the two functions
      // left out the list stays empty, and propagateNulls() then returns the call unwrapped.
      for (const NodePtr& a : args) operands.push_back(a.get());
    }
    NodePtr n = makeCall(name, std::move(args), scope_.home, scope_.letterCase, error);
    // Tested before the null result, because an unknown function also gives null and would
    // otherwise be reported as a type error.
    if (error == CallError::Unknown) unknownName(fname);
    if (!n) typeError();
    return propagateNulls(std::move(n), std::move(operands));
  }

  std::string_view text_;
  const CompileScope& scope_;
  std::size_t pos_ = 0;
  Token tok_;
  bool pendingArrow_ = false;
  int depth_ = 0;
};

// Owns the tree and, when the whole of it could be lowered, an equivalent test on the record's
// bytes. evaluate(), textOf() and numberOf() use the tree in either case.
class CompiledExpression : public Expression {
 public:
  CompiledExpression(std::string text, NodePtr root, bool byteTests)
      : Expression(std::move(text)), root_(std::move(root)) {
    // Only a logical root that is never null answers as its bytes do; any other is the tree's.
    if (byteTests && root_->type() == ValueType::Logical && !root_->canBeNull()) {
      auto bytes = std::make_unique<RecordTest>();
      const int part = root_->lowerTo(*bytes);
      // The area must be known because test() takes the record from it. When either condition
      // fails, the partly filled RecordTest is dropped and bytes_ stays null.
      if (part >= 0 && bytes->area() != nullptr) {
        bytes->finish(part);
        bytes_ = std::move(bytes);
      }
    }
  }
  Value evaluate() const override { return root_->value(); }
  // A logical tree's answer without building a Value: filters ask it of every record.
  bool test() const override {
    if (bytes_) return bytes_->holds(bytes_->area()->loadedRecord());
    if (root_->type() == ValueType::Logical && !root_->isNull()) return root_->logic();
    // Left for a root that is null or not logical, which the base class decides from a full Value.
    return Expression::test();
  }
  const RecordTest* byteTest() const override { return bytes_.get(); }
  // Gives the text without building a Value. On false out is untouched and the caller has to use
  // evaluate(). On true it is a view that lasts only until the next evaluation or change of
  // record.
  bool textOf(std::string_view& out) const override {
    if (root_->type() != ValueType::Character || root_->isNull()) return false;
    out = root_->text();
    return true;
  }
  bool numberOf(double& out) const override {
    if (root_->type() != ValueType::Number || root_->isNull()) return false;
    out = root_->num();
    return true;
  }
  ValueType type() const override { return root_->type(); }
  bool canBeNull() const override { return root_->canBeNull(); }

 private:
  NodePtr root_;
  std::unique_ptr<const RecordTest> bytes_;  // the tree's answer from the bytes, when simple
};

}  // namespace

// The tree keeps pointers to the scope's areas, so those must outlive the result, while the text
// is copied into it. Only CompileAbort is caught: an exception thrown by raise() itself passes
// through to the caller.
ExpressionPtr compileExpression(std::string_view text, const CompileScope& scope) {
  try {
    Parser parser(text, scope);
    NodePtr root = parser.parse();
    return std::make_shared<CompiledExpression>(std::string(text), std::move(root),
                                                scope.byteTests);
  } catch (const CompileAbort&) {
    return nullptr;
  }
}

// By default no shortcut is offered, here and in numberOf(), and false sends the caller to
// evaluate().
bool Expression::textOf(std::string_view&) const { return false; }

bool Expression::numberOf(double&) const { return false; }

bool Expression::test() const {
  const Value v = evaluate();
  if (v.isLogical()) return v.logical();
  Failure f;
  f.subsystem = "BASE";
  f.kind = FailureKind::DataType;
  f.subcode = code(Subcode::NotLogical);
  f.operation = text();
  raise(f);
  // Reached when raise() returns; a value that is not logical then counts as not passing the test.
  return false;
}

}  // namespace xbase
