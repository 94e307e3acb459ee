/*
 * Checks signed module containers from packing to inflating, along with the scrambled and
 * MD5-header forms that wrap them. A container is an 8-byte header, a compressed stream, in
 * version 2 also a name, and a 64-byte Ed25519 signature over all that precedes it. The tests pack
 * a fake shared object, change bytes or sign an odd payload, and expect one particular error for
 * each. Which signatures count depends on the process-wide ModuleTrust, so the fixture empties it
 * around each test and adds a key of its own.
 */
#include "runtime/core/error.h"
#include "runtime/modules/container.h"
#include "runtime/modules/module_trust.h"
#include "runtime/tests/modules_test_support.h"
#include "runtime/tests/support/run_program.h"
#include "runtime/util/zlib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using rt::Bytes;
using rt::ContainerError;

// Gives n bytes that start with the ELF magic and are otherwise a varying pattern (7, 138, 13 and
// so on before the magic overwrites the start), so lost or shifted bytes show up in a comparison.
// n must be at least 4, or the memcpy writes past the end.
Bytes fakeSharedObject(std::size_t n) {
    Bytes so(n);
    for (std::size_t i = 0; i < n; ++i)
        so[i] = std::uint8_t(i * 131 + 7);
    // The literal is split because E is a hex digit too: in one piece the escape would be read as
    // \x7fE.
    std::memcpy(so.data(),
                "\x7f"
                "ELF",
                4);
    return so;
}

// A container with any header and payload, correctly signed.
Bytes signedRaw(std::uint8_t version, std::uint32_t declared, const Bytes& stream, const std::string& pem) {
    Bytes c = {'C', 'W', 'S', version};
    // Low byte first: 5000 is 0x1388 and is stored as 88 13 00 00.
    for (int i = 0; i < 4; ++i)
        c.push_back(std::uint8_t(declared >> (8 * i)));
    c.insert(c.end(), stream.begin(), stream.end());
    // Signed before the signature is appended, so it covers the header and the stream but not
    // itself.
    Bytes sig = rt::signEd25519(c, pem);
    c.insert(c.end(), sig.begin(), sig.end());
    return c;
}

// Gives each test a new key pair, trusted before the body starts. The keys member is built with
// the fixture object, so it is ready when SetUp uses it.
class ModulesContainer : public ::testing::Test {
protected:
    void SetUp() override {
        rt::ModuleTrust::instance().clear();
        rt::ModuleTrust::instance().addTrustedKeyPem(keys.publicPem);
    }
    // The trust store outlives the fixture; a key left in it would change which containers later
    // tests can open.
    void TearDown() override { rt::ModuleTrust::instance().clear(); }

    ContainerError open(const Bytes& c) {
        ContainerError e = ContainerError::None;
        auto img = rt::openContainer(c, e);
        // Holds for every container opened this way: there is an image exactly when the error is
        // None.
        EXPECT_EQ(img.has_value(), e == ContainerError::None);
        return e;
    }

    modtest::KeyPair keys = modtest::makeKeyPair();
    Bytes so = fakeSharedObject(5000);
};

TEST_F(ModulesContainer, PackedModuleOpensToTheSameBytes) {
    Bytes c = rt::packContainer(so, keys.privatePem, "hello");
    ASSERT_GT(c.size(), 8u + 64u);
    EXPECT_EQ(Bytes(c.begin(), c.begin() + 4), (Bytes{'C', 'W', 'S', 2}));
    // The header declares the size of the shared object after inflation, not the size of the
    // stream.
    EXPECT_EQ(c[4] | c[5] << 8 | c[6] << 16 | c[7] << 24, 5000);
    ContainerError e;
    auto img = rt::openContainer(c, e);
    ASSERT_TRUE(img) << rt::describe(e);
    EXPECT_EQ(img->sharedObject, so);
}

TEST_F(ModulesContainer, DamagedOrForeignContainersAreRefused) {
    const Bytes good = rt::packContainer(so, keys.privatePem, "hello");
    const std::size_t n = good.size();
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        ContainerError expected;
    };
    // The expected errors also fix the order of the checks. Length, magic, version and declared
    // size are judged before the signature, so a bad version is named as such although it breaks
    // the signature too. Flipping a bit of c[4] turns 5000 into 5001, which is small enough to get
    // as far as the signature; 0x7f in c[7] declares over two billion bytes and is refused
    // earlier. Exactly 72 bytes leave no room for a stream and count as truncated.
    const Case cases[] = {
        {"magic", [](Bytes& c) { c[0] ^= 1; }, ContainerError::BadMagic},
        {"version", [](Bytes& c) { c[3] = 3; }, ContainerError::BadVersion},
        {"declared length", [](Bytes& c) { c[4] ^= 1; }, ContainerError::BadSignature},
        {"huge declared length", [](Bytes& c) { c[7] = 0x7f; }, ContainerError::TooLarge},
        {"stream byte", [n](Bytes& c) { c[n / 2] ^= 0x20; }, ContainerError::BadSignature},
        {"signature byte", [n](Bytes& c) { c[n - 1] ^= 0x01; }, ContainerError::BadSignature},
        {"one byte short", [](Bytes& c) { c.pop_back(); }, ContainerError::BadSignature},
        {"one byte more", [](Bytes& c) { c.push_back(0); }, ContainerError::BadSignature},
        {"header and signature only", [](Bytes& c) { c.resize(8 + 64); }, ContainerError::Truncated},
        {"two bytes", [](Bytes& c) { c.resize(2); }, ContainerError::Truncated},
        {"empty", [](Bytes& c) { c.clear(); }, ContainerError::Truncated},
    };
    for (const auto& tc : cases) {
        // Each case starts from a new copy, so damage does not add up.
        Bytes c = good;
        tc.damage(c);
        EXPECT_EQ(open(c), tc.expected) << tc.what;
    }
}

TEST_F(ModulesContainer, TheSignedNameMustBeTheNameItIsLoadedAs) {
    const Bytes named = rt::packContainer(so, keys.privatePem, "AndroidPerformance");
    const Bytes unnamed = signedRaw(1, 5000, rt::zlibCompress(so), keys.privatePem);
    Bytes renamed = named; // "AndroidPerformance" -> "AndroidPerformancf"
    // Counting back from the end come 64 signature bytes, one more byte, then the last letter of
    // the name. 'e' is 0x65, and 0x65 ^ 0x03 = 0x66 is 'f'.
    renamed[renamed.size() - 64 - 2] ^= 0x03;
    struct Case {
        const char* what;
        // Held by reference, so named, unnamed and renamed must outlive the table.
        const Bytes& container;
        const char* loadedAs;
        ContainerError expected;
    } cases[] = {
        {"its own name", named, "AndroidPerformance", ContainerError::None},
        {"no name checked", named, "", ContainerError::None},
        {"another name", named, "Loading-air", ContainerError::WrongName},
        {"a name with a changed letter", renamed, "AndroidPerformancf", ContainerError::BadSignature},
        {"old version, no name checked", unnamed, "", ContainerError::None},
        {"old version where the name counts", unnamed, "Loading-air", ContainerError::WrongName},
    };
    for (const auto& c : cases) {
        ContainerError e = ContainerError::None;
        // An empty third argument skips the name check. Version 1 carries no name, so there any
        // name asked for is a wrong one.
        auto img = rt::openContainer(c.container, e, c.loadedAs);
        EXPECT_EQ(e, c.expected) << c.what;
        if (img) {
            EXPECT_EQ(img->sharedObject, so) << c.what;
        }
    }
    // 256 is one more than a single byte can count.
    EXPECT_THROW(rt::packContainer(so, keys.privatePem, std::string(256, 'n')), rt::RangeError);
    EXPECT_EQ(rt::moduleNameOfFile("Loading-air.vmod"), "Loading-air");
    EXPECT_EQ(rt::moduleNameOfFile("/x/y/onbellek/pack.bvmod"), "pack");
}

TEST_F(ModulesContainer, TrustDecidesWhoMaySign) {
    auto other = modtest::makeKeyPair();
    Bytes foreign = rt::packContainer(so, other.privatePem, "hello");
    EXPECT_EQ(open(foreign), ContainerError::BadSignature);

    // A folder of keys: every PEM public key in it counts, anything else is logged and skipped.
    auto dir = std::filesystem::temp_directory_path() / ("vorna-keys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is read.
    std::ofstream(dir / "other.pem") << other.publicPem;
    std::ofstream(dir / "junk.pem") << "junk";
    // Holds a good key, but the .txt ending keeps it out: three files give one key.
    std::ofstream(dir / "other.txt") << keys.publicPem;
    std::vector<std::string> log;
    rt::setRuntimeLog([&](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(rt::ModuleTrust::instance().addTrustedKeyFolder(dir.string()), 1u);
    // The log function refers to the local vector and must be taken out before that goes.
    rt::setRuntimeLog(nullptr);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(open(foreign), ContainerError::None);
    std::filesystem::remove_all(dir);
    rt::ModuleTrust::instance().clear();
    // With no keys at all the answer differs from that for a signature by an unknown key.
    EXPECT_EQ(open(foreign), ContainerError::NoTrustedKey);
}

// These containers carry valid signatures, so each refusal comes from the steps after the
// signature check.
TEST_F(ModulesContainer, SignedButMalformedPayloadIsRefused) {
    Bytes z = rt::zlibCompress(so);
    EXPECT_EQ(open(signedRaw(1, 5000, z, keys.privatePem)), ContainerError::None);
    // The declared size has to match exactly: one byte too many or too few is refused alike.
    EXPECT_EQ(open(signedRaw(1, 5001, z, keys.privatePem)), ContainerError::BadPayload);
    EXPECT_EQ(open(signedRaw(1, 4999, z, keys.privatePem)), ContainerError::BadPayload);
    // A zlib stream ends in a 4-byte checksum, so cutting 5 bytes also takes the last byte of the
    // data.
    Bytes cut(z.begin(), z.end() - 5);
    EXPECT_EQ(open(signedRaw(1, 5000, cut, keys.privatePem)), ContainerError::BadPayload);
    Bytes garbage(100, 0x55);
    EXPECT_EQ(open(signedRaw(1, 5000, garbage, keys.privatePem)), ContainerError::BadPayload);
    // Inflates to just the declared 200 bytes, but they do not start with the ELF magic.
    Bytes text(200, 'a');
    EXPECT_EQ(open(signedRaw(1, 200, rt::zlibCompress(text), keys.privatePem)),
              ContainerError::NotSharedObject);
}

TEST_F(ModulesContainer, VerifyingChecksTheSignatureAndNameAndLeavesThePayloadToTheInflation) {
    ContainerError e;
    Bytes good = rt::packContainer(so, keys.privatePem, "hello");
    // The signature is good here, so only the name can be at fault.
    EXPECT_FALSE(rt::verifyContainer(good, e, "other"));
    EXPECT_EQ(e, ContainerError::WrongName);
    Bytes forged = good;
    // Byte 20 lies past the 8-byte header, inside the stream.
    forged[20] ^= 1;
    EXPECT_FALSE(rt::verifyContainer(forged, e, "hello"));
    EXPECT_EQ(e, ContainerError::BadSignature);
    // A payload that does not inflate passes the check: only its signature is looked at.
    auto corrupt = rt::verifyContainer(signedRaw(1, 5000, Bytes(100, 0x55), keys.privatePem), e);
    ASSERT_TRUE(corrupt) << rt::describe(e);
    EXPECT_FALSE(rt::inflateContainer(*corrupt, e));
    EXPECT_EQ(e, ContainerError::BadPayload);
    auto verified = rt::verifyContainer(good, e, "hello");
    ASSERT_TRUE(verified) << rt::describe(e);
    EXPECT_EQ(verified->name(), "hello");
    // Its own copy: what happens to the bytes it came from changes nothing.
    std::fill(good.begin(), good.end(), 0);
    // Inflation needs no trusted key any more: the signature was settled by verifyContainer, and
    // its result carries all that is needed.
    rt::ModuleTrust::instance().clear();
    auto image = rt::inflateContainer(*verified, e);
    ASSERT_TRUE(image) << rt::describe(e);
    EXPECT_EQ(image->sharedObject, so);
}

TEST_F(ModulesContainer, KeysThatAreNotEd25519AreRejected) {
    EXPECT_THROW(rt::ModuleTrust::instance().addTrustedKeyPem("not a key"), rt::IOError);
    // Each half of the pair is good for one task: a private key is not taken as a trusted one, and
    // a public key cannot sign.
    EXPECT_THROW(rt::ModuleTrust::instance().addTrustedKeyPem(keys.privatePem), rt::IOError);
    EXPECT_THROW(rt::packContainer(so, keys.publicPem, "hello"), rt::Error);
    EXPECT_THROW(rt::ModuleTrust::instance().addTrustedKeyFile("/nonexistent/key.pem"), rt::IOError);
    // A folder that does not exist adds no keys and does not throw, unlike the single file above.
    EXPECT_EQ(rt::ModuleTrust::instance().addTrustedKeyFolder("/nonexistent"), 0u);
}

TEST_F(ModulesContainer, TrustedKeysAreListedWithTheFingerprintOpensslGives) {
    auto dir = std::filesystem::temp_directory_path() / ("vorna-fp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto pem = dir / "release.pem", der = dir / "release.der";
    std::ofstream(pem) << keys.publicPem;
    rt::ModuleTrust::instance().addTrustedKeyFile(pem.string());
    // The fingerprint is the SHA-256 of the key's DER form, so the PEM is converted first and the
    // result is hashed.
    auto converted = rt::test::runProgram(
        {"/usr/bin/openssl", "pkey", "-pubin", "-in", pem.string(), "-outform", "DER", "-out", der.string()});
    auto digest = rt::test::runProgram({"/usr/bin/openssl", "dgst", "-sha256", "-r", der.string()});
    // Comes after both programs have read their files and before the asserts, so a failure leaves
    // no folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(converted && digest);

    auto listed = rt::ModuleTrust::instance().keys();
    // Keys are listed in the order they were added, and a repeated key is kept: the first is the
    // fixture's, the second the same key from the file.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].origin, "(given in memory)");
    EXPECT_EQ(listed[1].origin, pem.string());
    // With -r the digest comes first on the line; 64 hex digits are its 256 bits.
    EXPECT_EQ(listed[1].fingerprint, "SHA256:" + digest->substr(0, 64));
    // The same key given twice has one fingerprint; another key has its own.
    EXPECT_EQ(listed[0].fingerprint, listed[1].fingerprint);
    rt::ModuleTrust::instance().addTrustedKeyPem(modtest::makeKeyPair().publicPem);
    EXPECT_NE(rt::ModuleTrust::instance().keys()[2].fingerprint, listed[0].fingerprint);
}

TEST_F(ModulesContainer, ScrambledFormReadsBackForEverySize) {
    // Stream lengths below, at and above the 64-byte stretch.
    for (std::size_t soSize : {64u, 100u, 300u, 5000u}) {
        Bytes c = rt::packContainer(fakeSharedObject(soSize), keys.privatePem, "hello");
        Bytes s = rt::scrambleContainer(c);
        ASSERT_EQ(s.size(), c.size());
        EXPECT_NE(Bytes(s.begin(), s.begin() + 3), (Bytes{'C', 'W', 'S'})) << soSize;
        EXPECT_NE(s, c);
        EXPECT_EQ(rt::unscrambleContainer(s), c) << soSize;
        // Takes either form and gives back the plain container.
        EXPECT_EQ(rt::readModuleBytes(s), c);
        EXPECT_EQ(rt::readModuleBytes(c), c);
    }
    // The documented layout, on a container whose stream is longer than 64 bytes.
    Bytes c = rt::packContainer(so, keys.privatePem, "hello");
    Bytes s = rt::scrambleContainer(c);
    const std::size_t n = c.size();
    // The first 64 bytes after the header come first, then the signature, then the header, then
    // the rest: 64 + 64 + 8 + (n - 136) = n, so the size does not change.
    EXPECT_TRUE(std::equal(c.begin() + 8, c.begin() + 72, s.begin()));
    EXPECT_TRUE(std::equal(c.end() - 64, c.end(), s.begin() + 64));
    EXPECT_TRUE(std::equal(c.begin(), c.begin() + 8, s.begin() + 128));
    EXPECT_TRUE(std::equal(c.begin() + 72, c.begin() + (n - 64), s.begin() + 136));

    // 71 is one byte less than a header and a signature take together.
    EXPECT_FALSE(rt::unscrambleContainer(Bytes(71, 0)));
    EXPECT_FALSE(rt::unscrambleContainer(Bytes(200, 0))); // does not rebuild into "CWS"
}

TEST_F(ModulesContainer, Md5HeaderFormReadsBack) {
    Bytes c = rt::packContainer(so, keys.privatePem, "hello");
    Bytes h = rt::addMd5Header(c);
    // 37 bytes go in front: 5 of lead, 8 of name and 24 zeros.
    ASSERT_EQ(h.size(), c.size() + 37);
    const std::string name = rt::md5NameOf(c);
    EXPECT_EQ(name.size(), 8u);
    EXPECT_EQ(std::string(h.begin() + 5, h.begin() + 13), name);
    EXPECT_EQ(Bytes(h.begin(), h.begin() + 5), (Bytes{'V', 'M', 'D', '5', 1}));
    EXPECT_EQ(Bytes(h.begin() + 13, h.begin() + 37), Bytes(24, 0));

    auto form = rt::readMd5HeaderForm(h, name);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->md5Name, name);
    EXPECT_EQ(form->body, c);

    // The second argument is the name the caller expects; a header with another name is refused.
    // Left out, as below, no name is compared.
    EXPECT_FALSE(rt::readMd5HeaderForm(h, "00000000"));
    EXPECT_FALSE(rt::readMd5HeaderForm(Bytes(h.begin(), h.begin() + 36)));
    Bytes badLead = h;
    badLead[0] = 'X';
    EXPECT_FALSE(rt::readMd5HeaderForm(badLead));
    Bytes badName = h;
    // Index 7 is the third letter of the name, and G is not a hex digit.
    badName[7] = 'G';
    EXPECT_FALSE(rt::readMd5HeaderForm(badName));
    // Upper-case digits are refused as well: a name is eight lower-case hex digits.
    EXPECT_THROW(rt::addMd5Header(c, "ABCDEF12"), rt::ArgumentError);
    // The header may also carry a scrambled body.
    auto scrambled = rt::readMd5HeaderForm(rt::addMd5Header(rt::scrambleContainer(c)));
    ASSERT_TRUE(scrambled);
    // The two wrappings come off in reverse order: readMd5HeaderForm takes off the header, then
    // readModuleBytes undoes the scrambling.
    EXPECT_EQ(rt::readModuleBytes(scrambled->body), c);
}

} // namespace
