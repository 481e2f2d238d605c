#include "support/KvTestReset.h"
#include "utils/KvError.h"
#include "utils/KvZip.h"

#include "support/KvRawZip.h"
#include "support/KvTestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList listTree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

class KvZipTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    void SetUp() override { kvResetForTests(); }
    QString path(const QString &rel) const { return tmp.filePath(rel); }
};

TEST_F(KvZipTest, FolderRoundTripKeepsRelativeNames)
{
    writeFile(path("src/project_studio.json"), "abc:def");
    writeFile(path("src/IMG_1.jpg"), QByteArray(100000, 'x'));
    writeFile(path("src/preview/pag_0001_u.png"), "png");
    QDir().mkpath(path("src/empty"));
    QFile::link(path("src/IMG_1.jpg"), path("src/link.jpg"));

    KvZip::zipFolder(path("src"), path("a.zip"));
    KvZip::extractSafely(path("a.zip"), path("out"));
    EXPECT_EQ(listTree(path("out")),
              (QStringList{"IMG_1.jpg", "empty", "preview", "preview/pag_0001_u.png", "project_studio.json"}));
    EXPECT_EQ(readFile(path("out/IMG_1.jpg")), QByteArray(100000, 'x'));
}

TEST_F(KvZipTest, HostileArchivesAreRefusedAndLeaveNothing)
{
    struct Case {
        const char *what;
        QByteArray name;
        quint32 mode;
    };
    const Case cases[] = {
        {"parent step", "../escaped.txt", 0100644},
        {"nested parent step", "preview/../../escaped.txt", 0100644},
        {"backslash parent step", "..\\escaped.txt", 0100644},
        {"absolute", "/tmp/escaped.txt", 0100644},
        {"drive letter", "C:/escaped.txt", 0100644},
        {"symbolic link", "link", 0120777},
        {"device", "dev", 0020644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KvRawZip zip;
        zip.add("project_studio.json", "ok");
        zip.add(c.name, c.mode == 0120777 ? QByteArray("/etc/passwd") : QByteArray("bad"), c.mode);
        ASSERT_TRUE(zip.write(path("bad.zip")));
        const QString target = path("work/F");
        EXPECT_ANY_THROW(KvZip::extractSafely(path("bad.zip"), target));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(path("work/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(path("escaped.txt")));
    }
}

TEST_F(KvZipTest, LimitsAndDamageAreRefused)
{
    KvRawZip zip;
    zip.add("a.txt", QByteArray(600, 'a'));
    zip.add("b.txt", QByteArray(600, 'b'));
    ASSERT_TRUE(zip.write(path("two.zip")));
    EXPECT_ANY_THROW(KvZip::extractSafely(path("two.zip"), path("t1"), {1, 1 << 20}));
    EXPECT_ANY_THROW(KvZip::extractSafely(path("two.zip"), path("t2"), {10, 1000}));
    EXPECT_FALSE(QFileInfo::exists(path("t1")));
    EXPECT_FALSE(QFileInfo::exists(path("t2")));

    KvRawZip dup;
    dup.add("same.txt", "1");
    dup.add("same.txt", "2");
    ASSERT_TRUE(dup.write(path("dup.zip")));
    EXPECT_ANY_THROW(KvZip::extractSafely(path("dup.zip"), path("t3")));
    EXPECT_FALSE(QFileInfo::exists(path("t3")));

    writeFile(path("junk.zip"), "this is not a zip");
    EXPECT_ANY_THROW(KvZip::extractSafely(path("junk.zip"), path("t4")));
    EXPECT_FALSE(QFileInfo::exists(path("t4")));

    // An existing, non-empty target is never written into.
    writeFile(path("busy/keep.txt"), "keep");
    EXPECT_ANY_THROW(KvZip::extractSafely(path("two.zip"), path("busy")));
    EXPECT_EQ(listTree(path("busy")), QStringList{"keep.txt"});
}

TEST_F(KvZipTest, EntriesThatLieAndArchivesBeyondTheFreeSpaceAreRefused)
{
    // A stored entry whose headers claim 10 bytes while 64 KiB follow.
    KvRawZip liar;
    liar.add("ok.txt", "fine");
    liar.add("big.bin", QByteArray(64 * 1024, 'z'), 0100644, 10);
    ASSERT_TRUE(liar.write(path("liar.zip")));
    try {
        KvZip::extractSafely(path("liar.zip"), path("t1"));
        ADD_FAILURE() << "an entry larger than it declares was extracted";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("larger than it declares"), -1) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(path("t1")));

    KvRawZip honest;
    honest.add("a.txt", QByteArray(600, 'a'));
    honest.add("b.txt", QByteArray(600, 'b'));
    ASSERT_TRUE(honest.write(path("two.zip")));
    KvZip::ExtractLimits tight;
    tight.availableBytes = 1000;
    EXPECT_ANY_THROW(KvZip::extractSafely(path("two.zip"), path("t2"), tight));
    EXPECT_FALSE(QFileInfo::exists(path("t2")));
    tight.availableBytes = 1200;
    KvZip::extractSafely(path("two.zip"), path("t3"), tight);
    EXPECT_EQ(listTree(path("t3")), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(KvZipTest, ExistingEmptyTargetIsEmptiedButKeptOnFailure)
{
    QDir().mkpath(path("F"));
    KvRawZip zip;
    zip.add("ok.txt", "fine");
    zip.add("../x", "bad");
    ASSERT_TRUE(zip.write(path("bad.zip")));
    EXPECT_ANY_THROW(KvZip::extractSafely(path("bad.zip"), path("F")));
    EXPECT_TRUE(QFileInfo(path("F")).isDir());
    EXPECT_TRUE(listTree(path("F")).isEmpty());
}

TEST_F(KvZipTest, BackslashNamesStayOneFile)
{
    KvRawZip zip;
    zip.add("preview\\x.png", "png");
    ASSERT_TRUE(zip.write(path("bs.zip")));
    KvZip::extractSafely(path("bs.zip"), path("F"));
    EXPECT_EQ(listTree(path("F")), QStringList{"preview\\x.png"});
}

} // namespace

// An archive synced once is the same archive, byte for byte, as libzip
// writes it plainly: pictures (written by hand) of any size, the empty one
// and ones larger than a megabyte, any mode and date (before 1980 too),
// and what libzip alone writes (a text it deflates, a name beyond ASCII, a
// name twice). A failed one leaves no file behind.
TEST_F(KvZipTest, AnArchiveSyncedOnceHasTheSameBytes)
{
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 2654435761u) >> 13);
    const auto in = [this](const char *name) { return path(QStringLiteral("in/") + QString::fromUtf8(name)); };
    writeFile(in("pag_0000_a.png"), big);
    writeFile(in("pag_0001_b.png"), "small");
    writeFile(in("pag_0002_c.png"), {});
    // Sized so that the header after it meets the end of a megabyte, its
    // checksum on both sides.
    writeFile(in("pag_0003_d.png"), big.left(1024 * 1024 - 216));
    writeFile(in("old.jpg"), "old");
    writeFile(in("mine.JPEG"), "mine");
    writeFile(in("notes.txt"), QByteArray(70000, 'n'));
    QFile(in("mine.JPEG")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile old(in("old.jpg"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    old.setFileTime(QDateTime::fromSecsSinceEpoch(86400 * 365), QFileDevice::FileModificationTime);
    old.close();
    QFile odd(in("pag_0001_b.png"));
    ASSERT_TRUE(odd.open(QIODevice::ReadWrite));
    odd.setFileTime(QDateTime(QDate(2031, 7, 9), QTime(23, 59, 59)), QFileDevice::FileModificationTime);
    odd.close();

    const auto entry = [&](const char *file, const char *name) {
        return KvZip::FileEntry{in(file), QString::fromUtf8(name)};
    };
    const struct {
        const char *what;
        std::vector<KvZip::FileEntry> entries;
    } cases[] = {
        {"pictures",
         {entry("pag_0000_a.png", "pag_0000_a.png"), entry("pag_0001_b.png", "pag_0001_b.png"),
          entry("pag_0002_c.png", "pag 0002 (c).PNG"), entry("pag_0003_d.png", "pag_0003_d.png"),
          entry("old.jpg", "old.jpg"), entry("mine.JPEG", "mine.JPEG"), entry("pag_0000_a.png", "again.png")}},
        {"a text", {entry("pag_0000_a.png", "pag_0000_a.png"), entry("notes.txt", "notes.txt")}},
        {"a name beyond ASCII", {entry("pag_0001_b.png", "pag_0001_b.png"), entry("old.jpg", "pagé.png")}},
        {"a name twice", {entry("pag_0001_b.png", "x.png"), entry("old.jpg", "x.png")}},
    };
    QDir().mkpath(path(QStringLiteral("plain")));
    QDir().mkpath(path(QStringLiteral("synced")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KvZip::zipFiles(c.entries, path(QStringLiteral("plain/a.zip")));
        KvZip::zipFiles(c.entries, path(QStringLiteral("synced/a.zip")), KvZip::Sync::Once);
        const QByteArray plain = readFile(path(QStringLiteral("plain/a.zip")));
        EXPECT_FALSE(plain.isEmpty());
        EXPECT_EQ(readFile(path(QStringLiteral("synced/a.zip"))), plain);
        EXPECT_EQ(listTree(path(QStringLiteral("synced"))), QStringList({"a.zip"}));
        EXPECT_TRUE(KvZip::isReadable(path(QStringLiteral("synced/a.zip"))));
    }
    KvZip::extractSafely(path(QStringLiteral("synced/a.zip")), path(QStringLiteral("out")));
    EXPECT_EQ(listTree(path(QStringLiteral("out"))), QStringList({"x.png"}));

    // A file it cannot read, a folder in a picture's place, and no folder
    // to write in.
    const std::vector<KvZip::FileEntry> pictures = cases[0].entries;
    KvZip::zipFiles(pictures, path(QStringLiteral("synced/a.zip")), KvZip::Sync::Once);
    const QByteArray written = readFile(path(QStringLiteral("synced/a.zip")));
    QDir().mkpath(in("folder.png"));
    for (const auto &wrong : {entry("gone.png", "gone.png"), entry("folder.png", "folder.png")}) {
        std::vector<KvZip::FileEntry> failing = pictures;
        failing.push_back(wrong);
        EXPECT_THROW(KvZip::zipFiles(failing, path(QStringLiteral("synced/a.zip")), KvZip::Sync::Once), KvException);
    }
    EXPECT_THROW(KvZip::zipFiles(pictures, path(QStringLiteral("nowhere/b.zip")), KvZip::Sync::Once), KvException);
    EXPECT_EQ(listTree(path(QStringLiteral("synced"))), QStringList({"a.zip"}));
    EXPECT_EQ(readFile(path(QStringLiteral("synced/a.zip"))), written);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
}
