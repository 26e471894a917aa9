/*
 * Asks the real dynamic loader for modules: a name without a file must give a Failure with the
 * path and the loader's reason, and the program's own modules must give a table.
 */
#include "base/modules.h"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"

namespace quorvel {
namespace {

TEST(ModulesTest, AModuleThatCannotBeLoadedIsAFailureNamingItsFileAndWhy) {
  try {
    moduleTable("missing", "the missing part");
    FAIL() << "a missing module was loaded";
  } catch (const Failure& f) {
    const std::string message = f.what();
    // A search backwards from position 0 can match just there, so this tests the prefix.
    EXPECT_EQ(message.rfind("cannot load the missing part (", 0), 0u) << message;
    EXPECT_NE(message.find("libquorvel-missing.so): "), std::string::npos) << message;
    EXPECT_NE(message.find("No such file"), std::string::npos) << message;
  }
}

TEST(ModulesTest, EachModuleOfTheProgramLoadsWithItsTable) {
  for (const char* name : {"pdf", "ipp", "workbook"})
    EXPECT_NE(moduleTable(name, name), nullptr) << name;
}

}  // namespace
}  // namespace quorvel
