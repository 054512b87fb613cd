// The host's automation objects by name: registered once, again without harm, and created.
#include <gtest/gtest.h>

#include "Application.h"
#include "HostObjects.h"

namespace {

TEST(HostObjectTest, RegisteringTwiceKeepsOneWorkingEntryForEachName) {
  auto& factory = com::ObjectFactory::Instance();
  host::RegisterHostObjects(factory);
  host::RegisterHostObjects(factory);
  EXPECT_EQ(factory.Create(host::kApplicationProgId), host::Application::Instance());
  auto graphic = std::dynamic_pointer_cast<host::Graphic>(factory.Create(host::kGraphicProgId));
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->TypeName(), "GRAPHIC");
  EXPECT_NE(factory.Create(host::kGraphicProgId), graphic);  // a new free graphic each time
}

TEST(HostObjectTest, AnEntryTheHostMadeIsKept) {
  auto& factory = com::ObjectFactory::Instance();
  auto mine = std::make_shared<host::Graphic>(nullptr, 0, "GRAPHIC", 7);
  com::ObjectFactory::ScopedRegistration own(host::kGraphicProgId, "", [mine] { return mine; });
  host::RegisterHostObjects(factory);
  EXPECT_EQ(factory.Create(host::kGraphicProgId), mine);
}

}  // namespace
