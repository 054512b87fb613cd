#include <gtest/gtest.h>

#include "ObjectFactory.h"

namespace {

class Widget : public com::Object {
 public:
  std::string ClassName() const override { return "Test.Widget"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    if (name == "Twice" && kind == com::InvokeKind::Method) {
      args.at(0) = com::Variant(args.at(0).ToI4() * 2);  // written back by reference
      return com::Variant(true);
    }
    return Object::Invoke(name, kind, args);
  }
};

constexpr const char* kWidgetClsid = "{12345678-9abc-def0-1234-56789ABCDEF0}";

TEST(ObjectFactory, CreatesByProgIdAndByClassIdAlike) {
  com::ObjectFactory::ScopedRegistration reg("Test.Widget.1", kWidgetClsid,
                                             [] { return std::make_shared<Widget>(); });
  auto& f = com::ObjectFactory::Instance();
  auto a = f.Create("Test.Widget.1");
  auto b = f.Create("{12345678-9ABC-DEF0-1234-56789abcdef0}");
  auto c = f.Create("test.widget");  // version-independent, any case
  EXPECT_NE(dynamic_cast<Widget*>(a.get()), nullptr);
  EXPECT_NE(dynamic_cast<Widget*>(b.get()), nullptr);
  EXPECT_NE(dynamic_cast<Widget*>(c.get()), nullptr);
  EXPECT_NE(a, b);  // a new object each time
  EXPECT_EQ(f.ProgIdFromClsid(kWidgetClsid), "Test.Widget.1");
  EXPECT_EQ(f.ClsidFromProgId("Test.Widget.1"), "{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
}

TEST(ObjectFactory, UnknownNameIsClassNotRegistered) {
  try {
    com::ObjectFactory::Instance().Create("Nobody.Here");
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::REGDB_E_CLASSNOTREG);
    EXPECT_NE(e.Description().find("Nobody.Here"), std::string::npos);
  }
}

TEST(ObjectFactory, ScopedRegistrationRestoresThePreviousClass) {
  auto& f = com::ObjectFactory::Instance();
  f.Register<Widget>("Test.Restore", "");
  {
    com::ObjectFactory::ScopedRegistration fake("Test.Restore", "",
                                                [] { return std::make_shared<com::Object>(); });
    EXPECT_EQ(dynamic_cast<Widget*>(f.Create("Test.Restore").get()), nullptr);
  }
  EXPECT_NE(dynamic_cast<Widget*>(f.Create("Test.Restore").get()), nullptr);
  f.Unregister("Test.Restore");
  EXPECT_FALSE(f.IsRegistered("Test.Restore"));
}

TEST(ObjectFactory, LateBindingByNameWritesBackAndRejectsUnknownNames) {
  auto w = std::make_shared<Widget>();
  std::vector<com::Variant> args{com::Variant(21)};
  EXPECT_TRUE(w->Invoke("Twice", com::InvokeKind::Method, args).ToBool());
  EXPECT_EQ(args[0].ToI4(), 42);
  try {
    w->Call("Nope");
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(e.Source(), "Test.Widget");
  }
}

TEST(ObjectFactory, QueryInterfaceRefusesAnUnrelatedClass) {
  std::shared_ptr<com::Object> plain = std::make_shared<com::Object>();
  EXPECT_THROW(com::QueryInterface<Widget>(plain), com::ComError);
  EXPECT_THROW(com::QueryInterface<Widget>(nullptr), com::ComError);
}

TEST(ObjectFactory, MalformedClassIdIsRefused) {
  EXPECT_THROW(com::ObjectFactory::Instance().Register<Widget>("Test.Bad", "{not-a-guid}"),
               com::ComError);
  EXPECT_EQ(com::ObjectFactory::CanonicalClsid("12345678-9abc-def0-1234-56789abcdef0"),
            "{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
}

TEST(ObjectFactory, AScopedRegistrationWithAMalformedClassIdKeepsTheEarlierClass) {
  auto& f = com::ObjectFactory::Instance();
  f.Register<Widget>("Test.Kept", kWidgetClsid);
  EXPECT_THROW(com::ObjectFactory::ScopedRegistration(
                   "Test.Kept", "{not-a-guid}", [] { return std::make_shared<com::Object>(); }),
               com::ComError);
  EXPECT_NE(dynamic_cast<Widget*>(f.Create("Test.Kept").get()), nullptr);
  EXPECT_NE(dynamic_cast<Widget*>(f.Create(kWidgetClsid).get()), nullptr);
  f.Unregister("Test.Kept");
}

}  // namespace
