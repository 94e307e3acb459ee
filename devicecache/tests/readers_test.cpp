/*
 * Checks the parsing and naming rules of the cache on plain strings and numbers, without server,
 * storage or loop. The list reader is fed single lines and one small list, the range check gets
 * limits and overflowing values, and the name check gets names with and without a digest part.
 */
#include "devicecache/bundle_reader.h"
#include "devicecache/cache_list.h"
#include "devicecache/md5_name.h"

#include <gtest/gtest.h>

using namespace devicecache;

namespace {
// Well formed is all it has to be; no content is compared with it here.
const std::string MD5 = "0123456789abcdef0123456789abcdef";
}

TEST(CacheListReader, AcceptsGoodLinesAndSkipsHostileOnes) {
    struct Case {
        std::string line;
        bool accepted;
    };
    // Fields are path, size and digest, parted by tabs. The NUL case passes its length, 3 + 1 + 8
    // + 1 + 2 + 1 = 16, because a plain literal would end at the NUL. The reserved names count at
    // the cache's root and in any case, so ui/index.txt is accepted but Kalici/Index.txt is not.
    const std::vector<Case> cases = {
        {"ui/a.png\t10\t" + MD5, true},
        {"UI/Upper.PNG\t10\t" + MD5 + "\r", true},
        {"two\tfields", false},
        {"../escape.png\t10\t" + MD5, false},
        {"ui/../../x.png\t10\t" + MD5, false},
        {"/etc/passwd\t10\t" + MD5, false},
        {"ui\\win.png\t10\t" + MD5, false},
        {std::string("nul\0byte.png\t10\t", 16) + MD5, false},
        {"ui//double.png\t10\t" + MD5, false},
        {"size.png\tten\t" + MD5, false},
        {"neg.png\t-5\t" + MD5, false},
        {"huge.png\t99999999999999999999\t" + MD5, false},
        {"md5.png\t10\tnot-a-digest", false},
        {"# comment\t10\t" + MD5, false},
        // The cache's own files.
        {"index.txt\t10\t" + MD5, false},
        {"Kalici/Index.txt\t10\t" + MD5, false},
        {"kalici/ui/a_12345678.png\t10\t" + MD5, false},
        {"lock.txt\t10\t" + MD5, false},
        {"dogrulanan.txt\t10\t" + MD5, false},
        {"ui/a.png.yaz123\t10\t" + MD5, false},
        {"ui/index.txt\t10\t" + MD5, true},
        {"ui/kalici.png\t10\t" + MD5, true},
    };
    for (const auto& c : cases) {
        CacheList list = parseCacheList(c.line + "\n");
        EXPECT_EQ(list.files.size(), c.accepted ? 1u : 0u) << c.line;
    }
    EXPECT_EQ(parseCacheList("UI/Upper.PNG\t10\t" + MD5).files.at(0).path, "ui/upper.png");
    // A refused reserved name is reported by the parser, not silently lost.
    EXPECT_EQ(parseCacheList("lock.txt\t10\t" + MD5 + "\n").reserved, std::vector<std::string>{"lock.txt"});
}

TEST(CacheListReader, BundleNumbersReferToBundlesAbove) {
    // Bundles are numbered from 0 in order of their P lines: a.pak 0, bad.pak 1, late.pak 2. A
    // file's last two fields are bundle number and offset.
    std::string text = "P\tpaket/a.pak\t30\n"
                       "P\tpaket/bad.pak\tlots\n"
                       "in/a.png\t10\t" + MD5 + "\t0\t20\n"
                       "later/b.png\t10\t" + MD5 + "\t2\t0\n"
                       "broken/c.png\t10\t" + MD5 + "\t1\t0\n"
                       "four/d.png\t10\t" + MD5 + "\t0\n"
                       "P\tpaket/late.pak\t10\tek\n";
    CacheList list = parseCacheList(text);
    ASSERT_EQ(list.bundles.size(), 3u);
    EXPECT_EQ(list.bundles[0].group, "temel");
    // The unusable line keeps its place with size -1; dropping it would shift the numbers of the
    // bundles after it.
    EXPECT_EQ(list.bundles[1].size, -1);
    EXPECT_TRUE(list.bundles[2].extra());
    // A bad bundle reference costs a file only its bundle, not its place in the list.
    ASSERT_EQ(list.files.size(), 4u);
    EXPECT_EQ(list.files[0].bundle, 0);
    EXPECT_EQ(list.files[0].offset, 20);
    EXPECT_EQ(list.files[1].bundle, -1); // declared further down
    EXPECT_EQ(list.files[2].bundle, -1); // its bundle line was unusable
    EXPECT_EQ(list.files[3].bundle, -1); // four fields: no bundle
}

TEST(BundleReader, MemberStretchStaysInsideTheBundle) {
    EXPECT_TRUE(memberStretch(0, 10, 10));
    EXPECT_TRUE(memberStretch(10, 0, 10));
    EXPECT_FALSE(memberStretch(1, 10, 10));
    EXPECT_FALSE(memberStretch(11, 0, 10));
    // Adding the two would overflow a signed 64-bit integer, so the check must not rely on their
    // plain sum.
    EXPECT_FALSE(memberStretch(INT64_MAX, INT64_MAX, 10));
    EXPECT_FALSE(memberStretch(-1, 5, 10));
}

TEST(Md5Name, PatternAndContentTest) {
    EXPECT_TRUE(isMd5Named("ui/tr/x_1a2b3c4d.png"));
    EXPECT_FALSE(isMd5Named("ui/tr/x_1A2B3C4D.png"));
    EXPECT_FALSE(isMd5Named("ui/tr/x-1a2b3c4d.png"));
    EXPECT_FALSE(isMd5Named("ui/tr/x_1a2b3c4.png"));
    EXPECT_FALSE(isMd5Named("ui/tr/x_1a2b3c4d."));
    EXPECT_FALSE(isMd5Named("x_1a2b3c4d.p-g"));
    std::string content = "hello";
    // md5("hello") = 5d41402abc4b2a76b9719d911017c592: characters 9 to 16 are "bc4b2a76".
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    EXPECT_TRUE(nameMatches("a/h_bc4b2a76.dat", bytes));
    EXPECT_FALSE(nameMatches("a/h_5d41402a.dat", bytes));
    // A name without a digest part has nothing to disagree with, so it passes; callers that need
    // proof must ask isMd5Named() first.
    EXPECT_TRUE(nameMatches("a/plain.dat", bytes));
}
