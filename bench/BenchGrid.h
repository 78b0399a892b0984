// BenchGrid: the window-less stand-ins the benchmark programs drive the viewer's logic with: the
// grid's page of rows over the player table, as Browse_1 keeps it, the list opened with that
// page over it, and dialogs that answer nothing. Header only; each lives as long as the benchmark
// that makes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchList.h"
#include "app/core/ModuleState.h"
#include "app/core/Ports.h"
#include "app/core/TableAliases.h"
#include "data/GridPort.h"
#include "data/RowWindow.h"
#include "ui/GridColumns.h"
#include "xbase/area/Workspace.h"

namespace bench {

constexpr int kRowsPerPage = 11;

class PageGrid : public data::GridPort {
 public:
  explicit PageGrid(xbase::Workspace& ws,
                    std::vector<std::string> columns = ui::gridColumnSources())
      : rows_(ws, app::kPlayerAlias, std::move(columns), kRowsPerPage) {}
  std::uint32_t value() const override { return rows_.value(); }
  void setValue(std::uint32_t recNo) override { rows_.setValue(recNo); }
  void refresh() override { rows_.refresh(); }
  data::RowWindow& rows() { return rows_; }

 private:
  data::RowWindow rows_;
};

// The list opened as start-up opens it, with the grid's page over it, for one benchmark.
struct OpenedList {
  xbase::Workspace ws;
  app::ModuleState state;
  PageGrid grid{ws};

  explicit OpenedList(const std::filesystem::path& folder) { openList(ws, state, folder); }
  ~OpenedList() { ws.closeAll(); }
  OpenedList(const OpenedList&) = delete;
  OpenedList& operator=(const OpenedList&) = delete;
};

class NoDialogs : public app::Dialogs {
 public:
  void information(const std::string&, const std::string&) override {}
  void stop(const std::string&, const std::string&) override {}
  bool question(const std::string&, const std::string&) override { return false; }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
};

}  // namespace bench
