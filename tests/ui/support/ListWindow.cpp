/*
 * Puts real table files on disk, opens them through the program's data layer and drives the real
 * window over them. Set-up goes from files to tables to window, and the destructor goes back the
 * other way, since the window works on the open tables. Tests can then compare two views of a
 * player: names() and selectedName() read the rows the grid holds, while onDisk() decodes the
 * file's bytes.
 */
#include "ui/support/ListWindow.h"

#include <QApplication>
#include <QTest>
#include <fstream>
#include <iterator>

#include "app/i18n/Catalogue.h"
#include "data/Tables.h"
#include "ui/WindowRules.h"
#include "xbase/text/Text.h"

namespace uitest {

// The cell must be in view, because the point comes from its visible rectangle. Queue the editor's
// answer first: the double click opens a modal window.
void doubleClickCell(ui::Browse& grid, int row, int column) {
  const QPoint at = grid.visualRect(grid.model()->index(row, column)).center();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
}

std::vector<testlists::Player> samplePlayers() {
  // p[i] becomes record i + 1, so p[6] is record 7; tests name players by these numbers.
  std::vector<testlists::Player> p(7);
  p[0] = {.lic = "L1", .jug = "Zubia, Jon", .club = "C1", .elo = 2100, .nPar = 10};
  p[1] = {.lic = "L2", .jug = "Alonso, Ane", .club = "C2", .elo = 1900, .nPar = 30};
  p[2] = {.lic = "K3", .jug = "Kirol, Kepa", .club = "C1", .elo = 2500, .nPar = 5};
  p[3] = {.lic = "L4", .jug = "Ibarra, Iker", .club = "C1", .elo = 2300, .nPar = 20};
  p[4] = {.lic = "L5", .jug = "Etxeberria, Eneko", .club = "C2", .elo = 1800, .nPar = 40};
  p[5] = {.lic = "L6", .jug = "Bengoa, Bea", .club = "X9", .elo = 2000, .nPar = 0};
  p[6] = {.lic = "L7", .jug = "Ugarte, Unai", .club = "C1", .elo = 1700, .nPar = 15};
  return p;
}

std::vector<testlists::Club> sampleClubs() {
  return {{.clave = "C1", .club = "Donostia"}, {.clave = "C2", .club = "Bilbao"}};
}

ListWindow::ListWindow(const std::vector<testlists::Player>& playerList,
                       const std::vector<testlists::Club>& clubList, testlists::FedField fed,
                       std::uint8_t codePageMark) {
  testlists::writePlayers(dir_.path(), playerList, fed);
  if (codePageMark != 0x03) {
    // Opened for reading as well as writing, since writing alone would empty the file.
    std::fstream io(dir_.file("listaelo.dbf"), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(29);
    io.put(static_cast<char>(codePageMark));
  }
  testlists::writeClubs(dir_.path(), clubList);
  state_.dataFolder = dir_.path();
  state_.listTitle = "Lista Elo ZKF";
  state_.madeWithText = "g++ 12 & Qt 6";
  data::openTables(workspace_, state_);
  window_ = std::make_unique<ui::FrmLista>(workspace_, state_, dialogs_, shell_, nullptr);
  window_->grid()->setValue(players().recNo());
  window_->show();
  // Lets the pending show and layout events run, so that cells have their places before a test
  // clicks on them.
  QApplication::processEvents();
}

ListWindow::~ListWindow() {
  // The window goes before the tables it refers to are closed. The folder, being the first member,
  // is destroyed last.
  window_->done(0);
  window_.reset();
  workspace_.closeAll();
}

std::vector<std::string> ListWindow::names() {
  std::vector<std::string> out;
  for (const data::GridRow& r : grid().rowWindow().rows()) out.push_back(r.cells[1]);
  return out;
}

std::string ListWindow::selectedName() {
  const int row = grid().rowWindow().selectedRow();
  return row < 0 ? std::string()
                 : grid().rowWindow().rows()[static_cast<std::size_t>(row)].cells[1];
}

// dBase layout: header length at 8 (2 bytes), record length at 10 (2 bytes), 32-byte field
// descriptors from 32 (name 11 bytes, type, 4 reserved, length), records after the header,
// each opening with the deleted flag.
std::string ListWindow::onDisk(std::uint32_t recNo, const std::string& field) {
  std::ifstream in(dir_.file("listaelo.dbf"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Low byte first: 0x41 0x01 gives 0x41 + 0x100 = 321. The casts keep bytes from 0x80 up from
  // turning negative.
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes.at(at)) |
                                    static_cast<unsigned char>(bytes.at(at + 1)) << 8);
  };
  const std::size_t headerLength = u16(8);
  const std::size_t recordLength = u16(10);
  std::size_t offset = 1;
  for (std::size_t d = 32; d + 32 <= headerLength && bytes.at(d) != '\r'; d += 32) {
    // c_str() cuts the name at its first zero byte, dropping the padding.
    const std::string name = bytes.substr(d, 11).c_str();
    const auto length = static_cast<unsigned char>(bytes.at(d + 16));
    if (xbase::upper(name) == xbase::upper(field)) {
      // Records count from 1. With a header of 321 and records of 100, record 2's first field
      // starts at 321 + 100 + 1 = 422. The padding blanks are returned too.
      return bytes.substr(headerLength + (recNo - 1) * recordLength + offset, length);
    }
    offset += length;
  }
  return "<no field " + field + ">";
}

}  // namespace uitest
