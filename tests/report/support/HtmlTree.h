// HtmlTree: a strict little HTML parser for the tests of the pages the program writes.
//
// parseHtml() builds the element tree of a page and fails (an error text, no tree) on what a
// page of ours must never hold: an element closed out of order or never closed, an attribute
// value with a quote mark inside or a bare "<" or "&" in text (unescaped table texts would show
// as one of these), a comment or script. Tag and attribute names are folded to lower case;
// void elements and "/>" need no end tag; entities stay as written. Header only; plain values.
#pragma once

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace htmltest {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::unique_ptr<Element>> children;
  std::string text;  // all the text directly inside, entities as written

  std::string attribute(const std::string& key) const {
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
  // Every element below this one (itself excluded) that satisfies match, in document order.
  std::vector<const Element*> find(const std::function<bool(const Element&)>& match) const {
    std::vector<const Element*> out;
    for (const auto& c : children) {
      if (match(*c)) out.push_back(c.get());
      for (const Element* e : c->find(match)) out.push_back(e);
    }
    return out;
  }
  std::vector<const Element*> byName(const std::string& n) const {
    return find([&](const Element& e) { return e.name == n; });
  }
  const Element* byId(const std::string& id) const {
    const auto found = find([&](const Element& e) { return e.attribute("id") == id; });
    return found.empty() ? nullptr : found.front();
  }
  // The text of this element and everything inside it.
  std::string allText() const {
    std::string out = text;
    for (const auto& c : children) out += c->allText();
    return out;
  }
};

struct ParseResult {
  std::unique_ptr<Element> root;  // a nameless element holding the document; null on error
  std::string error;
};

namespace detail {

inline std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

inline bool isVoid(const std::string& name) {
  static const char* const kVoid[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                      "input", "link", "meta", "param", "source", "track", "wbr"};
  for (const char* v : kVoid) {
    if (name == v) return true;
  }
  return false;
}

// Whether the text's "&"s all begin an entity ("&name;" or "&#digits;").
inline bool entitiesWellFormed(const std::string& text) {
  for (std::size_t i = text.find('&'); i != std::string::npos; i = text.find('&', i + 1)) {
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '#') ++j;
    const std::size_t start = j;
    while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j]))) ++j;
    if (j == start || j >= text.size() || text[j] != ';') return false;
  }
  return true;
}

}  // namespace detail

inline ParseResult parseHtml(const std::string& html) {
  auto root = std::make_unique<Element>();
  std::vector<Element*> open = {root.get()};
  // Texts of the raw-text elements are not markup.
  const auto rawEnd = [&](const std::string& name, std::size_t from) {
    return detail::lowered(html).find("</" + name, from);
  };
  std::size_t i = 0;
  const auto fail = [&](const std::string& what) {
    return ParseResult{nullptr, what + " at byte " + std::to_string(i)};
  };
  while (i < html.size()) {
    if (html[i] != '<') {
      const std::size_t next = html.find('<', i);
      const std::string text =
          html.substr(i, next == std::string::npos ? std::string::npos : next - i);
      if (!detail::entitiesWellFormed(text)) return fail("bare & in text");
      open.back()->text += text;
      i = next == std::string::npos ? html.size() : next;
      continue;
    }
    if (html.compare(i, 4, "<!--") == 0) return fail("comment");
    const bool closing = i + 1 < html.size() && html[i + 1] == '/';
    std::size_t j = i + (closing ? 2 : 1);
    const std::size_t nameStart = j;
    while (j < html.size() && (std::isalnum(static_cast<unsigned char>(html[j])) || html[j] == '-'))
      ++j;
    if (j == nameStart) return fail("bare <");
    const std::string name = detail::lowered(html.substr(nameStart, j - nameStart));
    if (name == "script") return fail("script");
    if (closing) {
      while (j < html.size() && html[j] == ' ') ++j;
      if (j >= html.size() || html[j] != '>') return fail("bad end tag");
      if (open.size() < 2 || open.back()->name != name) {
        return fail("</" + name + "> closes <" + open.back()->name + ">");
      }
      open.pop_back();
      i = j + 1;
      continue;
    }
    auto element = std::make_unique<Element>();
    element->name = name;
    bool selfClosed = false;
    for (;;) {
      while (j < html.size() && std::isspace(static_cast<unsigned char>(html[j]))) ++j;
      if (j >= html.size()) return fail("tag not ended");
      if (html[j] == '>') break;
      if (html.compare(j, 2, "/>") == 0) {
        selfClosed = true;
        ++j;
        break;
      }
      const std::size_t keyStart = j;
      while (j < html.size() && html[j] != '=' && html[j] != '>' && html[j] != '/' &&
             !std::isspace(static_cast<unsigned char>(html[j])))
        ++j;
      const std::string key = detail::lowered(html.substr(keyStart, j - keyStart));
      if (key.empty()) return fail("bad attribute");
      std::string value;
      if (j < html.size() && html[j] == '=') {
        ++j;
        if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
          const char quote = html[j];
          const std::size_t end = html.find(quote, j + 1);
          if (end == std::string::npos) return fail("attribute not ended");
          value = html.substr(j + 1, end - j - 1);
          if (value.find('<') != std::string::npos) return fail("< in an attribute");
          j = end + 1;
        } else {
          const std::size_t start = j;
          while (j < html.size() && !std::isspace(static_cast<unsigned char>(html[j])) &&
                 html[j] != '>')
            ++j;
          value = html.substr(start, j - start);
          if (value.find_first_of("\"'<=`") != std::string::npos) return fail("bad bare value");
        }
        if (!detail::entitiesWellFormed(value)) return fail("bare & in an attribute");
      }
      if (element->attributes.count(key) != 0) return fail("attribute twice: " + key);
      element->attributes[key] = value;
    }
    i = j + 1;
    Element* placed = element.get();
    open.back()->children.push_back(std::move(element));
    if (selfClosed || detail::isVoid(name)) continue;
    if (name == "style" || name == "title") {
      const std::size_t end = rawEnd(name, i);
      if (end == std::string::npos) return fail("<" + name + "> not ended");
      placed->text = html.substr(i, end - i);
      i = end + name.size() + 2;
      if (i >= html.size() || html[i] != '>') return fail("bad end tag");
      ++i;
      continue;
    }
    open.push_back(placed);
  }
  if (open.size() != 1) return ParseResult{nullptr, "<" + open.back()->name + "> never closed"};
  return ParseResult{std::move(root), {}};
}

}  // namespace htmltest
