#include "data/ListHandlers.h"

#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "data/FilterCondition.h"
#include "xbase/text/Text.h"

namespace data {

namespace {

constexpr const char* kNameTag = "jug";
// The search text is bound as a value, so any character in it is searched for as itself.
constexpr const char* kContainsCondition = "cBuscado$upper(listaelo->jug)";

std::string searchText(const std::string& text) { return xbase::upper(xbase::allTrim(text)); }

}  // namespace

ListHandlers::ListHandlers(xbase::Workspace& workspace, GridPort& grid, app::Dialogs& dialogs)
    : workspace_(workspace), grid_(grid), dialogs_(dialogs) {}

xbase::WorkArea& ListHandlers::players() const { return workspace_.require(app::kPlayerAlias); }

void ListHandlers::orderByColumn(const std::string& column) {
  app::Routine guard("CLICAB", __LINE__);
  orders_.apply(workspace_, column);
  xbase::WorkArea& area = players();
  area.goTop();
  grid_.setValue(area.recNo());
  grid_.refresh();
}

void ListHandlers::findByName(const std::string& text) {
  app::Routine guard("BUSCAR", __LINE__);
  xbase::WorkArea& area = players();
  area.setOrder(kNameTag);
  area.seek(xbase::Value::character(searchText(text)), true);
  // The grid rebuilds its page around the new value; no refresh of its own.
  grid_.setValue(area.recNo());
}

void ListHandlers::findNameContaining(const std::string& text) {
  app::Routine guard("BUSCARTEXTO", __LINE__);
  xbase::WorkArea& area = players();
  bool accepted = false;
  xbase::ExpressionPtr contains =
      area.compile(kContainsCondition, {{"cBuscado", xbase::Value::character(searchText(text))}});
  const std::uint32_t selected = grid_.value();
  bool found;
  if (selected > 0) {
    area.goTo(selected);
    found = area.locate(contains, true);
  } else {
    // An empty grid has no selected player: start at the first one of the active order.
    found = area.locate(contains, false);
  }
  while (found && !accepted) {
    const std::string name = xbase::allTrim(area.field("jug").text());
    // The name is the table's text, in its code page.
    const xbase::TableCodePage* page = area.codePage();
    if (dialogs_.questionAbout(app::translate("\xBF"), name, page ? &page->characters() : nullptr,
                               "?", app::translate("Es este?"))) {
      accepted = true;
      grid_.setValue(area.recNo());
      grid_.refresh();
    } else {
      found = area.continueLocate();
    }
  }
  if (!accepted) dialogs_.information(app::translate("Texto no encontrado"), "");
}

void ListHandlers::showAllPlayers() {
  app::Routine guard("RD_VERJUG", __LINE__);
  xbase::WorkArea& area = players();
  area.setFilter(area.compile(kBaseCondition));
  area.goTop();
  grid_.setValue(area.recNo());
  grid_.refresh();
}

}  // namespace data
