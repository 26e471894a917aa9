// Print screen at the main menu: the screen is printed and the menu still
// answers.
#include <gtest/gtest.h>

#include "roru/main_menu.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class MainMenuPrintScreenTest : public ScenarioTest {};

TEST_F(MainMenuPrintScreenTest, CtrlPPrintsTheMenuAndIsNoMenuKey) {
  keys.type(Key{16, 0}).then([&] { EXPECT_EQ(screen.text(3, 35, 9), "MAIN MENU"); });
  EXPECT_THROW(runMainMenu(con), ScriptExhausted);
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_NE(printed.jobs[0].find(
                "\r\n(0) INITIAL INPUT FOR A NEW CLASS...(caution this will erase an existing "
                "class)\r\n"),
            std::string::npos)
      << visible(printed.jobs[0]);
  EXPECT_EQ(screen.text(3, 35, 9), "MAIN MENU");
}

}  // namespace
}  // namespace quorvel
