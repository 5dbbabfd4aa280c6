/*
 * Tests that LayoutMemory keeps window geometry, column widths, column orders and combo choices in
 * the shared settings file, in one section per pair of identifiers, and that it reads back only
 * well-formed values. Each test gets a fresh temporary folder from the Layout fixture, and
 * SettingsPath gives the file inside it. Values are written through setNumbers or setChoice on one
 * instance and read through geometry, columnWidths, columnOrder or choice on a new instance, so
 * every round trip goes through the file.
 */
#include "shell/LayoutMemory.h"

#include "core/FileIo.h"
#include "shell/Settings.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvalis {
namespace {

// Gives each test its own folder, named from the process id and the test name, so separate tests
// and parallel runs never share a file.
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orvalis-layout-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        path = SettingsPath(dir.string() + "/");
    }
    // remove_all deletes the folder together with the settings file written inside it.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};

TEST_F(Layout, SavedValuesComeBackPerAccountBesideTheOtherSettings) {
    // A setting in another section is written first, so the end of the test can check that layout
    // writes keep it.
    WriteSetting(path, "Servidor", "URLRelay", "http://127.0.0.1:1/relay");
    const LayoutMemory recepcao(path, "DEMO", "RECEPCAO");
    const LayoutMemory medico(path, "DEMO", "DRJOAO");
    // setNumbers returns false when the file cannot be written, so each write is asserted before
    // anything is read.
    ASSERT_TRUE(recepcao.setNumbers("Principal", {10, -20, 1100, 720}));
    ASSERT_TRUE(recepcao.setNumbers("frmAgenda.gridAgenda.Larguras", {70, 220, 95, 1}));
    ASSERT_TRUE(recepcao.setNumbers("frmAgenda.gridAgenda.Ordem", {2, 0, 3, 1}));
    // The literal is split in two so the hex escape ends where intended; C and A are hex digits
    // and would otherwise be read into the escape.
    ASSERT_TRUE(recepcao.setChoice("frmAgenda.cmAgendaAtual", "DRA. L\xDA"
                                                              "CIA"));
    ASSERT_TRUE(medico.setNumbers("Principal", {0, 0, 800, 600}));

    // Read again from the file, as after a restart.
    const LayoutMemory again(path, "DEMO", "RECEPCAO");
    EXPECT_EQ(again.geometry("Principal"), (std::vector<int>{10, -20, 1100, 720}));
    EXPECT_EQ(again.columnWidths("frmAgenda.gridAgenda.Larguras", 4), (std::vector<int>{70, 220, 95, 1}));
    EXPECT_EQ(again.columnOrder("frmAgenda.gridAgenda.Ordem", 4), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(again.choice("frmAgenda.cmAgendaAtual"), std::string("DRA. L\xDA"
                                                                   "CIA"));
    // Same first identifier with a different second one: each account's values stay apart.
    EXPECT_EQ(LayoutMemory(path, "DEMO", "DRJOAO").geometry("Principal"), (std::vector<int>{0, 0, 800, 600}));
    // An unknown first identifier reads as nothing, so the section depends on both identifiers.
    EXPECT_FALSE(LayoutMemory(path, "OUTRO", "RECEPCAO").geometry("Principal"));
    EXPECT_EQ(ReadSetting(path, "Servidor", "URLRelay", ""), "http://127.0.0.1:1/relay");
    EXPECT_EQ(again.section(), "Layout DEMO RECEPCAO");
}

TEST_F(Layout, DamagedValuesReadAsNothing) {
    struct Case {
        const char* value;
        bool geometry, widths, order; // read as a geometry, as 4 widths, as an order of 4
    };
    // Read from the cases: a geometry needs exactly four comma-separated integers, no spaces,
    // values in range and a width large enough (30 fails, 300 passes). Widths need four positive
    // values. An order needs each of 0..3 exactly once, so "1,2,3,4" passes as widths but fails as
    // an order because 4 is not below the column count.
    const std::vector<Case> cases = {
        {"10,20,300,400", true, true, false},
        {"3,1,0,2", false, false, true}, // a width of 0: a column lost
        {"", false, false, false},
        {"10,20,300", false, false, false},       // too few
        {"10,20,300,400,5", false, false, false}, // too many
        {"10,20,300,", false, false, false},      // cut short
        {"10,20,abc,400", false, false, false},   // no number
        {"10, 20,300,400", false, false, false},  // spaces
        {"10;20;300;400", false, false, false},   // other separator
        {"10,20,30,400", false, true, false},     // a window too narrow to use
        {"10,20,300,99999", false, false, false}, // out of range
        {"0,0,0,2", false, false, false},         // an order naming one column twice
        {"1,2,3,4", false, true, false},          // an order beyond the columns
        {"99999999999999999999,1,1,1", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The file is rewritten whole on each round, so no value from an earlier case remains. The
        // section header is written by hand with the name section() gives.
        WriteFileAtomically(path, std::string("[Layout DEMO RECEPCAO]\r\nValor=") + c.value + "\r\n");
        const LayoutMemory memory(path, "DEMO", "RECEPCAO");
        EXPECT_EQ(memory.geometry("Valor").has_value(), c.geometry);
        EXPECT_EQ(memory.columnWidths("Valor", 4).has_value(), c.widths);
        EXPECT_EQ(memory.columnOrder("Valor", 4).has_value(), c.order);
    }
}

// The parent folders of this path do not exist, so both setters report false, and the later read
// shows that nothing was kept.
TEST_F(Layout, AFileThatCannotBeWrittenIsFalseAndLeavesNothing) {
    const LayoutMemory memory((dir / "no" / "such" / "Orvalis.ini").string(), "DEMO", "RECEPCAO");
    EXPECT_FALSE(memory.setNumbers("Principal", {1, 2, 300, 400}));
    EXPECT_FALSE(memory.setChoice("frmFinanceiro.PageVisao", "Extrato"));
    EXPECT_FALSE(memory.geometry("Principal"));
}

} // namespace
} // namespace orvalis
