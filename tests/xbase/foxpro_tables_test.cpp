// Visual FoxPro's newer tables, laid byte by byte from the published table layout: an
// autoincrement field (0x31) takes its next value on append and its descriptor's counter
// advances by the step; a 0x32 table with varchar and varbinary fields opens, reads them by
// their stored length and null flags, and refuses edits of them with a clear reason.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/ByteOrder.h"
#include "xbase/base/Failure.h"

namespace xbase {
namespace {

using ::rankdesk::testing::fileBytes;
using testing_support::TempFolder;

struct Field {
  const char* name;
  char type;
  int length;
  std::uint8_t flags;
  std::uint32_t next = 0;  // autoincrement
  std::uint8_t step = 0;
};

// A Visual FoxPro table: header, descriptors (offsets as running sums), 0x0D, the 263-byte
// backlink, then the records as given (each with its deleted flag) and 0x1A.
std::string foxTable(std::uint8_t version, const std::vector<Field>& fields,
                     const std::vector<std::string>& records) {
  const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1 + 263;
  int recordLength = 1;
  for (const Field& f : fields) recordLength += f.length;
  std::string b(static_cast<std::size_t>(headerLength), '\0');
  auto* u = reinterpret_cast<std::uint8_t*>(b.data());
  u[0] = version;
  u[1] = 126;
  u[2] = 12;
  u[3] = 24;
  putLe32(u + 4, static_cast<std::uint32_t>(records.size()));
  putLe16(u + 8, static_cast<std::uint32_t>(headerLength));
  putLe16(u + 10, static_cast<std::uint32_t>(recordLength));
  u[29] = 0x03;
  int offset = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::uint8_t* d = u + 32 + 32 * i;
    std::string(fields[i].name).copy(reinterpret_cast<char*>(d), 10);
    d[11] = static_cast<std::uint8_t>(fields[i].type);
    putLe32(d + 12, static_cast<std::uint32_t>(offset));
    d[16] = static_cast<std::uint8_t>(fields[i].length);
    d[18] = fields[i].flags;
    putLe32(d + 19, fields[i].next);
    d[23] = fields[i].step;
    offset += fields[i].length;
  }
  u[32 + 32 * fields.size()] = 0x0D;
  for (const std::string& r : records) {
    EXPECT_EQ(static_cast<int>(r.size()), recordLength);
    b += r;
  }
  b += '\x1A';
  return b;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  putLe32(reinterpret_cast<std::uint8_t*>(s.data()), v);
  return s;
}

TEST(FoxProTablesTest, AutoincrementTakesTheNextValueAndAdvancesByItsStep) {
  TempFolder dir;
  const std::string path = dir.file("auto.dbf");
  // ID is autoincrement, next 12, step 5; the one record holds 7.
  write(path, foxTable(0x31, {{"ID", 'I', 4, 0x0C, 12, 5}, {"NAME", 'C', 6, 0}},
                       {" " + le32(7) + "ANA   "}));
  {
    Workspace ws;
    WorkArea* a = ws.use(path, "t");
    ASSERT_NE(a, nullptr);
    a->createTag("", "id", "id");  // kept in step with the appends
    for (int i = 0; i < 2; ++i) a->appendBlank();
    EXPECT_EQ(a->recCount(), 3u);
    std::vector<double> ids;
    for (std::uint32_t r = 1; r <= 3; ++r) {
      a->goTo(r);
      ids.push_back(a->field("ID").number());
    }
    EXPECT_EQ(ids, (std::vector<double>{7, 12, 17}));
    a->setOrder("id");
    EXPECT_EQ(a->seek(Value::number(17), false), SeekResult::Found);
    EXPECT_EQ(a->recNo(), 3u);
    ws.closeAll();
  }
  const std::string b = fileBytes(path);
  EXPECT_EQ(b.substr(32 + 19, 4), le32(22)) << "the counter the next append starts from";
  EXPECT_EQ(static_cast<std::uint8_t>(b[32 + 23]), 5);
  // Opened again, the counter goes on from where it stands.
  Workspace ws;
  WorkArea* a = ws.use(path, "t");
  a->appendBlank();
  EXPECT_EQ(a->field("ID").number(), 22);
}

class VarcharTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // NAME V(8) nullable, DATA Q(4), CLUB C(3), _NullFlags: bit 0 NAME's length, bit 1 NAME's
    // null, bit 2 DATA's length.
    const std::vector<Field> fields = {{"NAME", 'V', 8, 0x02},
                                       {"DATA", 'Q', 4, 0x04},
                                       {"CLUB", 'C', 3, 0},
                                       {"_NullFlags", '0', 1, 0x05}};
    write(path_, foxTable(0x32, fields,
                          {
                              // Shorter than the field: the length in its last byte.
                              std::string(" ANA") + std::string(4, '\0') + '\x03' +
                                  std::string("\x01\x02\0\x02", 4) + "C1 " + '\x05',
                              // The whole field, no length bit.
                              std::string(" GARAIZAR") + "abcd" + "C2 " + '\0',
                              // A null name.
                              std::string(" ") + std::string(8, ' ') + "    " + "C3 " + '\x02',
                          }));
  }
  TempFolder dir_;
  std::string path_ = dir_.file("var.dbf");
};

TEST_F(VarcharTableTest, OpensAndReadsValuesByTheirStoredLength) {
  Workspace ws;
  WorkArea* a = ws.use(path_, "v");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->recCount(), 3u);
  a->goTo(1);
  EXPECT_EQ(a->field("NAME").text(), "ANA");
  EXPECT_EQ(a->field("DATA").text(), std::string("\x01\x02", 2));
  EXPECT_EQ(a->field("CLUB").text(), "C1 ");
  EXPECT_EQ(a->compile("len(name)")->evaluate().number(), 3);
  a->goTo(2);
  EXPECT_EQ(a->field("NAME").text(), "GARAIZAR");
  EXPECT_EQ(a->field("DATA").text(), "abcd");
  a->goTo(3);
  EXPECT_TRUE(a->field("NAME").isNull());
  EXPECT_EQ(a->field("CLUB").text(), "C3 ");
  // The other fields are written as usual.
  a->writeField(a->fieldIndex("CLUB"), Value::character("C9"));
  EXPECT_EQ(a->field("CLUB").text(), "C9 ");
}

TEST_F(VarcharTableTest, AnEditOfSuchAFieldIsRefusedNamingItsType) {
  const std::string before = fileBytes(path_);
  Workspace ws;
  WorkArea* a = ws.use(path_, "v");
  ASSERT_NE(a, nullptr);
  a->goTo(1);
  for (const char* field : {"NAME", "DATA"}) {
    SCOPED_TRACE(field);
    try {
      a->writeField(a->fieldIndex(field), Value::character("X"));
      ADD_FAILURE() << "written";
    } catch (const FailureError& e) {
      EXPECT_EQ(e.failure().subcode, code(Subcode::ReadOnlyField));
      EXPECT_NE(e.failure().kind, FailureKind::Corruption);
      EXPECT_NE(e.failure().description.find(field), std::string::npos);
      EXPECT_NE(
          e.failure().description.find(std::string(field) == "NAME" ? "varchar" : "varbinary"),
          std::string::npos);
    }
  }
  ws.closeAll();
  EXPECT_EQ(fileBytes(path_), before);
}

}  // namespace
}  // namespace xbase
