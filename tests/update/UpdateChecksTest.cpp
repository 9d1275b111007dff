// The pure checks: which names and destinations may be used, the signature,
// the digests, the version order, the packaged-program rule.
#include <gtest/gtest.h>

#include "tests/update/UpdateTestSupport.h"
#include "update/SafePaths.h"
#include "update/Signature.h"
#include "update/TWebUpdater.h"

namespace kv::update::test {
namespace {

// The cases below are written against this folder. It need not exist on the machine that runs the
// tests.
const QString kFolder = QStringLiteral("/opt/kelvora/");

// The expected folder is relative to the program folder and ends in a slash. An empty string is a
// valid result and means the program folder itself, so a refusal needs nullptr to be told apart
// from it.
struct DestinationCase {
    const char* destination;
    const char* expected;  // nullptr: refused
};

// GoogleTest finds this by argument lookup and prints the destination in place of the struct's raw
// bytes when a case fails.
void PrintTo(const DestinationCase& c, std::ostream* os) { *os << '"' << c.destination << '"'; }

class DestinationTest : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(DestinationTest, StaysInsideTheProgramFolder) {
    const auto& c = GetParam();
    const auto folder = ResolveDestination(QString::fromUtf8(c.destination), kFolder);
    // A refusal has to be an empty optional; an empty string would put the file into the program
    // folder.
    if (!c.expected) {
        EXPECT_FALSE(folder.has_value()) << c.destination << " -> " << folder.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(folder.has_value()) << c.destination;
        EXPECT_EQ(*folder, QString::fromUtf8(c.expected));
    }
}

// Backslashes count as separators and surrounding blanks are dropped. An absolute path passes only
// when it names the program folder, and /opt/kelvora-other/ shows that sharing its first letters
// is not enough. Two dots refuse a destination wherever they stand, even in res/../, which would
// stay inside, and in the harmless a..b/.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationTest,
    ::testing::Values(DestinationCase{"", ""}, DestinationCase{"\\", ""}, DestinationCase{"/", ""},
                      DestinationCase{"  \\  ", ""}, DestinationCase{"/opt/kelvora", ""},
                      DestinationCase{"/opt/kelvora/", ""}, DestinationCase{"res", "res/"},
                      DestinationCase{"res\\", "res/"}, DestinationCase{"res\\xslt\\", "res/xslt/"},
                      DestinationCase{"./res/", "res/"}, DestinationCase{"a b/c'd$(x)/", "a b/c'd$(x)/"},
                      DestinationCase{"..", nullptr}, DestinationCase{"..\\..\\", nullptr},
                      DestinationCase{"res\\..\\..\\etc\\", nullptr}, DestinationCase{"res/../", nullptr},
                      DestinationCase{"res\\..\\plugins\\", nullptr}, DestinationCase{"a..b/", nullptr},
                      DestinationCase{"/etc/", nullptr}, DestinationCase{"\\etc\\", nullptr},
                      DestinationCase{"/opt/kelvora-other/", nullptr}, DestinationCase{"C:\\Windows\\", nullptr},
                      DestinationCase{"c:relative", nullptr}));

TEST(UpdateChecksTest, FileNamesArePlainNames) {
    // Quotes, substitutions and a leading dash are allowed: a name only has to stay within its
    // folder, and keeping the shell from reading it is left to the quoting in the restart script.
    for (const char* name : {"kelvora", "SMART.xslt", "a b.txt", "it's $(here) `x`;.txt", "-rf"})
        EXPECT_TRUE(IsSafeFileName(QString::fromUtf8(name))) << name;
    // Both kinds of slash, a colon and two dots in a row are refused wherever they stand, and so
    // are the empty name and the single dot.
    for (const char* name :
         {"", ".", "..", "../evil", "..\\evil", "a..b", "sub/file", "sub\\file", "/etc/passwd", "C:evil", "c:\\evil"})
        EXPECT_FALSE(IsSafeFileName(QString::fromUtf8(name))) << name;
}

// The rule covers /usr/ except /usr/local/, which is by convention left to the administrator. The
// slash after usr matters, or /usrlocal would be taken for a packaged program as well.
TEST(UpdateChecksTest, ProgramsUnderUsrBelongToThePackageManager) {
    EXPECT_TRUE(IsSystemPackageInstall(QStringLiteral("/usr/bin/kelvora")));
    EXPECT_TRUE(IsSystemPackageInstall(QStringLiteral("/usr/lib/kelvora/kelvora")));
    EXPECT_FALSE(IsSystemPackageInstall(QStringLiteral("/usr/local/bin/kelvora")));
    EXPECT_FALSE(IsSystemPackageInstall(QStringLiteral("/opt/kelvora/kelvora")));
    EXPECT_FALSE(IsSystemPackageInstall(QStringLiteral("/home/user/kelvora/kelvora")));
    EXPECT_FALSE(IsSystemPackageInstall(QStringLiteral("/usrlocal/kelvora")));
}

TEST(UpdateChecksTest, OnlyTheKeysOwnSignatureOfTheseBytesPasses) {
    // Two independent key pairs, so that a well-formed signature by the wrong key can be tried
    // too.
    TestKey key, other;
    const QByteArray text = "<?xml version=\"1.0\"?><Updates/>";
    const QByteArray signature = key.Sign(text);
    // The checks below cut or extend the signature by one byte, which makes 63 and 65 bytes only
    // if it starts out at 64.
    ASSERT_EQ(signature.size(), kSignatureBytes);
    EXPECT_TRUE(VerifySignature(key.PublicKey(), text, signature));
    EXPECT_FALSE(VerifySignature(other.PublicKey(), text, signature));
    EXPECT_FALSE(VerifySignature(key.PublicKey(), text, other.Sign(text)));
    QByteArray changedText = text;
    // Replaces the blank after "xml", so the length stays the same and only the content differs.
    changedText[5] = 'X';
    EXPECT_FALSE(VerifySignature(key.PublicKey(), changedText, signature));
    QByteArray changedSignature = signature;
    // Flips a single bit, the smallest change a signature can have.
    changedSignature[10] = static_cast<char>(changedSignature[10] ^ 1);
    EXPECT_FALSE(VerifySignature(key.PublicKey(), text, changedSignature));
    EXPECT_FALSE(VerifySignature(key.PublicKey(), text, signature.left(63)));
    EXPECT_FALSE(VerifySignature(key.PublicKey(), text, signature + 'x'));
    // Keys of a wrong length, here 0 and 31 bytes, must make the check fail rather than be read
    // past their end.
    EXPECT_FALSE(VerifySignature(QByteArray(), text, signature));
    EXPECT_FALSE(VerifySignature(key.PublicKey().left(31), text, signature));
}

// Blanks around the text are tolerated, as the second check shows for leading ones. Whatever does
// not decode to exactly 32 bytes gives an empty key, and VerifySignature refuses that in turn. The
// 31-byte case is valid base64, so there it is the length alone that decides.
TEST(UpdateChecksTest, KeysAreThirtyTwoBytesOfBase64) {
    TestKey key;
    EXPECT_EQ(DecodePublicKey(QString::fromLatin1(key.PublicKey().toBase64())), key.PublicKey());
    EXPECT_EQ(DecodePublicKey(QStringLiteral("  ") + QString::fromLatin1(key.PublicKey().toBase64())), key.PublicKey());
    EXPECT_TRUE(DecodePublicKey(QString::fromLatin1(key.PublicKey().left(31).toBase64())).isEmpty());
    EXPECT_TRUE(DecodePublicKey(QStringLiteral("not base64 at all!")).isEmpty());
    EXPECT_TRUE(DecodePublicKey(QString()).isEmpty());
    EXPECT_EQ(BuiltInPublicKey().size(), kPublicKeyBytes);
}

TEST(UpdateChecksTest, DigestsAreLowerCaseSha256) {
    // A published test value for SHA-256. It also fixes the lower-case spelling, since the
    // comparison is byte for byte.
    EXPECT_EQ(Sha256Hex("abc"), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(IsSha256Hex(Sha256Hex("")));
    EXPECT_FALSE(IsSha256Hex(Sha256Hex("").left(63)));
    // The length is right here, so only the check of the characters can refuse it.
    EXPECT_FALSE(IsSha256Hex(Sha256Hex("").left(63) + 'g'));
    EXPECT_FALSE(IsSha256Hex(QByteArray()));
}

// Both versions are given in the order major, minor, release, build.
struct VersionCase {
    std::array<int32_t, 4> server, program;
    bool newer;
};

TEST(UpdateChecksTest, ServerVersionIsNewerOnlyWhenGreaterFromTheMajorNumberOn) {
    const VersionCase cases[] = {
        {{4, 0, 0, 1}, {4, 0, 0, 0}, true},   {{4, 1, 0, 0}, {4, 0, 9, 9}, true}, {{4, 0, 0, 0}, {4, 0, 0, 0}, false},
        {{3, 9, 9, 9}, {4, 0, 0, 0}, false},  {{5, 0, 0, 0}, {4, 9, 9, 9}, true}, {{4, 0, 1, 0}, {4, 0, 0, 9}, true},
        {{-1, 0, 0, 0}, {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        TVersion v;
        // Assigns the four fields in one go; the order within the tie must match the order within
        // the tuple.
        std::tie(v.NewMajorVersion, v.NewMinorVersion, v.NewReleaseVersion, v.NewBuildVersion) =
            std::tuple(c.server[0], c.server[1], c.server[2], c.server[3]);
        std::tie(v.MajorVersion, v.MinorVersion, v.ReleaseVersion, v.BuildVersion) =
            std::tuple(c.program[0], c.program[1], c.program[2], c.program[3]);
        EXPECT_EQ(v.IsNewer(), c.newer) << c.server[0] << "." << c.server[1] << "." << c.server[2] << "."
                                        << c.server[3];
    }
}

}  // namespace
}  // namespace kv::update::test
