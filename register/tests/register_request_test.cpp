// The heroes' table, the registration's variables and answers, and the publisher's
// notification.
#include "register/HeroTable.h"
#include "register/RegisterRequest.h"

#include <gtest/gtest.h>

using namespace creation;

// The icon sent is not the head id: head 2 goes out as sex 0 with icon 4. Titles belong to pairs
// of heads, so 1 and 2 share title 1.
TEST(HeroTable, HeadIdsSendSexIconAndRaiseTheirTitle) {
    struct Case { int headId, sex, icon, title; };
    const Case cases[] = {{1, 1, 1, 1}, {2, 0, 4, 1}, {3, 1, 3, 3}, {4, 0, 6, 3}, {5, 1, 2, 5}, {6, 0, 5, 5}};
    for (const auto& c : cases) {
        auto hero = HeroTable::byHeadId(c.headId);
        ASSERT_TRUE(hero) << c.headId;
        EXPECT_EQ(hero->sex, c.sex) << c.headId;
        EXPECT_EQ(hero->icon, c.icon) << c.headId;
        EXPECT_EQ(hero->title, c.title) << c.headId;
    }
    // Ids outside 1 to 6 have no hero, so a caller has to test the result before using it.
    EXPECT_FALSE(HeroTable::byHeadId(0));
    EXPECT_FALSE(HeroTable::byHeadId(7));
    // Each pair stands swapped on the screen: position 1 holds head 2 and position 2 holds head 1.
    // Positions count from 1, hence the index minus one.
    const int heads[] = {2, 1, 4, 3, 6, 5};
    for (int position = 1; position <= 6; ++position) EXPECT_EQ(HeroTable::headAt(position), heads[position - 1]);
}

TEST(RegisterRequest, VariablesInOrder) {
    rt::ValueMap account;
    account.set("userId", rt::Value(2002));
    account.set("user", rt::Value("yeni"));
    account.set("site", rt::Value("vorna"));
    account.set("key", rt::Value("k1"));
    // The true becomes jumpnovice=1, the false client=false and 0.5 the ran value; passing ran in
    // makes the whole string predictable.
    auto vars = RegisterRequest::variables(account, "Çağrı", true, *HeroTable::byHeadId(4), false, 0.5);
    EXPECT_EQ(vars->toString(),
              "client=false&userid=2002&nickname=%C3%87a%C4%9Fr%C4%B1&jumpnovice=1&camp=1&sex=0&icon=6"
              "&username=yeni&site=vorna&key=k1&ran=0.5");
}

// Success takes value='true' without the type 1 that marks a refusal; 0, 3 and a missing type
// pass. A body that is not whole XML is Unreadable and gives no message, which leaves the text to
// the caller.
TEST(RegisterRequest, AnswersRead) {
    using K = RegisterAnswer::Kind;
    struct Case { const char* body; K kind; const char* message; };
    const Case cases[] = {
        {"<Result value='true' type='0' message=''/>", K::Success, ""},
        {"<Result value='true' type='3'/>", K::Success, ""},
        {"<Result value='true'/>", K::Success, ""},                 // no type counts as 0
        {"<Result value='true' type='1' message='Ad alınmış'/>", K::Refusal, "Ad alınmış"},
        {"<Result value='false' type='0' message='Hayır'/>", K::Refusal, "Hayır"},
        {"<Result type='0' message='eksik'/>", K::Refusal, "eksik"}, // no value
        {"Internal Server Error", K::Unreadable, ""},
        {"", K::Unreadable, ""},
        {"<Result value='true'", K::Unreadable, ""},
    };
    for (const auto& c : cases) {
        auto a = RegisterRequest::read(c.body);
        EXPECT_EQ(a.kind, c.kind) << c.body;
        EXPECT_EQ(a.message, c.message) << c.body;
    }
}

// The code has to be pellor, an underscore and digits that run to the end or to the next
// underscore: pellor_7_tr gives 7, pellor_1a nothing.
TEST(PublisherNotice, OnlyForThePublishersSiteCodes) {
    struct Case { const char* site; std::optional<long long> n; };
    const Case cases[] = {
        {"pellor_12", 12}, {"pellor_7_tr", 7}, {"pellorx_12", std::nullopt}, {"pello_12", std::nullopt},
        {"pellor", std::nullopt}, {"pellor_", std::nullopt}, {"pellor_1a", std::nullopt}, {"vorna", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PublisherNotice::numberOf(c.site), c.n) << c.site;
}

TEST(PublisherNotice, AddressComesFromTheSetting) {
    // Only the setting's first line counts, blanks around it are dropped and each {N} is replaced.
    // An empty setting or a file address gives no address.
    EXPECT_EQ(PublisherNotice::addressFor(12, "https://asistan.test/{N}/\nignored"), "https://asistan.test/12/");
    EXPECT_EQ(PublisherNotice::addressFor(3, "  http://a.test/x{N}y{N}/  "), "http://a.test/x3y3/");
    EXPECT_FALSE(PublisherNotice::addressFor(12, ""));
    EXPECT_FALSE(PublisherNotice::addressFor(12, "file:///etc/{N}"));

    rt::ValueMap account;
    account.set("user", rt::Value("yeni"));
    account.set("site", rt::Value("pellor_12"));
    auto request = PublisherNotice::request(account, "https://asistan.test/{N}/", 0.25);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url, "https://asistan.test/12/playerNotify");
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->data.as<rt::HttpVariables>()->toString(), "username=yeni&site=pellor_12&type=4&rnd=0.25");
    EXPECT_FALSE(PublisherNotice::request(account, "", 0.25)); // no setting: off
    // The setting is the same one that worked above; the site code alone, having no number,
    // switches the notice off.
    account.set("site", rt::Value("pellorx_12"));
    EXPECT_FALSE(PublisherNotice::request(account, "https://asistan.test/{N}/", 0.25));
}
