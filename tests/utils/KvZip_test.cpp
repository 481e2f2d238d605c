/*
 * Exercises KvZip on real files in a temporary folder: packing and unpacking a tree, refusing
 * hostile or damaged archives, and writing an archive with a single sync. Archives to be refused
 * are mostly put together with KvRawZip, which lets a test choose entry names, modes and declared
 * sizes. After a refused extraction the tests look at the disk: a new target must be gone, an
 * empty one still empty, a filled one as it was. The sync tests count syncs, compare bytes with a
 * plainly written archive and make writing fail to see that the old archive stays.
 */
#include "support/KvTestReset.h"
#include "utils/KvError.h"
#include "utils/KvZip.h"

#include "support/KvFileSizeLimit.h"
#include "support/KvRawZip.h"
#include "support/KvSyncCount.h"
#include "support/KvTestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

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
    // The link points at a file that is packed under its own name. The link itself is left out, so
    // link.jpg is absent from the tree expected below, while the empty folder is kept.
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
        // Unix mode with the file type in its high bits: 0100644 is a regular file, 0120777 a
        // symbolic link and 0020644 a character device.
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
        // A zip stores a symbolic link's target as the entry's content, which is why the link case
        // holds a path.
        zip.add(c.name, c.mode == 0120777 ? QByteArray("/etc/passwd") : QByteArray("bad"), c.mode);
        ASSERT_TRUE(zip.write(path("bad.zip")));
        // The target lies one folder down, so a step to the parent would land in work/escaped.txt,
        // still inside the temporary folder, where the checks below can see it.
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
    // The limits are the number of entries, then the total unpacked bytes: two entries exceed 1,
    // and 600 + 600 = 1200 bytes exceed 1000. Each call breaks just one limit, so each check is
    // tested by itself.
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
    // This archive breaks no rule without the tight limits, so what is refused here is the filled
    // folder.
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
        // The message is checked too, because an archive refused for some other reason would also
        // throw and hide a missing size check.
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
    // Exactly enough is enough: 1200 bytes needed against 1200 available passes, while 1000 failed
    // above.
    tight.availableBytes = 1200;
    KvZip::extractSafely(path("two.zip"), path("t3"), tight);
    EXPECT_EQ(listTree(path("t3")), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(KvZipTest, ExistingEmptyTargetIsEmptiedButKeptOnFailure)
{
    // A folder that was there before the call stays, but ok.txt, whose entry comes before the bad
    // one, must not remain in it.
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
    // A backslash is an ordinary character in a POSIX file name, so no preview folder appears. A
    // parent step written with a backslash is refused all the same, as the hostile cases show.
    KvRawZip zip;
    zip.add("preview\\x.png", "png");
    ASSERT_TRUE(zip.write(path("bs.zip")));
    KvZip::extractSafely(path("bs.zip"), path("F"));
    EXPECT_EQ(listTree(path("F")), QStringList{"preview\\x.png"});
}

} // namespace

namespace {

// Gives the same bytes for the same size and seed on each run. The product wraps modulo 2^32 and
// the cast keeps bits 13 to 20 of it. Only i + seed counts, so the bytes of seed 2 are those of
// seed 1 moved on by one place.
QByteArray noiseOf(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(((quint32(i) + seed) * 2654435761u) >> 13);
    return bytes;
}

// The umask can only be read by setting it, so 022 is set for a moment and the old mask put
// straight back. The mask belongs to the whole process: a file another thread creates in between
// would get 022.
mode_t processUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

// An archive synced once is libzip's, the same bytes as it writes plainly,
// readable entry by entry, on the disk after one sync: pictures stored as
// they are, anything else deflated, names beyond ASCII kept, and the file's
// mode that of any new file of the process.
TEST_F(KvZipTest, AnArchiveSyncedOnceIsLibzipsOwnAfterOneSync)
{
    const auto in = [this](const QString &name) { return path(QStringLiteral("in/") + name); };
    const QByteArray big = noiseOf(3 * 1024 * 1024 + 17, 1);
    const QByteArray text(70000, 'n');
    // The list covers a large picture, a small one, an empty one, an upper-case extension, a name
    // beyond ASCII and a text that deflates well.
    const std::vector<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("pag_0000_a.png"), big},
        {QStringLiteral("pag_0001_b.png"), noiseOf(5000, 2)},
        {QStringLiteral("pag_0002_c.png"), {}},
        {QStringLiteral("photo.JPEG"), noiseOf(3000, 3)},
        {QStringLiteral("pagé.png"), noiseOf(700, 4)},
        {QStringLiteral("notes.txt"), text},
    };
    std::vector<KvZip::FileEntry> entries;
    for (const auto &[name, bytes] : files) {
        writeFile(in(name), bytes);
        entries.push_back({in(name), name});
    }
    QDir().mkpath(path(QStringLiteral("synced")));
    {
        // The inner scope limits the count to this one call; plain.zip is written outside it.
        const KvSyncCount counted;
        KvZip::zipFiles(entries, path(QStringLiteral("synced/a.zip")), KvZip::Sync::Once);
        EXPECT_EQ(counted.syncs(), 1);
    }
    KvZip::zipFiles(entries, path(QStringLiteral("plain.zip")));
    const QByteArray archive = readFile(path(QStringLiteral("synced/a.zip")));
    EXPECT_EQ(archive, readFile(path(QStringLiteral("plain.zip"))));
    EXPECT_EQ(listTree(path(QStringLiteral("synced"))), QStringList({"a.zip"}));
    EXPECT_TRUE(archive.contains(big)) << "a picture is stored as it is";
    EXPECT_FALSE(archive.contains(text)) << "a text is deflated";
    // The other pictures take 5000 + 3000 + 700 = 8700 bytes, which leaves 11300 for the text and
    // all headers; the 70000 bytes of text would not fit unless deflated.
    EXPECT_LT(archive.size(), qsizetype(big.size() + 20000));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("synced/a.zip"))).constData(), &st), 0);
    // With a mask of 022 this is 0644. A mode carried over from a private temporary file, such as
    // 0600, would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~processUmask());

    ASSERT_TRUE(KvZip::isReadable(path(QStringLiteral("synced/a.zip"))));
    KvZip::extractSafely(path(QStringLiteral("synced/a.zip")), path(QStringLiteral("out")));
    QStringList names;
    for (const auto &[name, bytes] : files) {
        names << name;
        EXPECT_EQ(readFile(path(QStringLiteral("out/") + name)), bytes) << name.toStdString();
    }
    names.sort();
    EXPECT_EQ(listTree(path(QStringLiteral("out"))), names);

    // Without entries it is the empty archive, synced once too.
    const KvSyncCount counted;
    KvZip::zipFiles({}, path(QStringLiteral("synced/empty.zip")), KvZip::Sync::Once);
    EXPECT_EQ(counted.syncs(), 1);
    EXPECT_TRUE(KvZip::isReadable(path(QStringLiteral("synced/empty.zip"))));
}

// A new archive takes the old one's place whole (a reader of the old one
// keeps reading it), or not at all: a file it cannot read, a folder where a
// picture must be, a disk that fills up, no folder to write in. The error
// names what failed; nothing is left beside the archive.
TEST_F(KvZipTest, AnArchiveSyncedOnceReplacesTheOldOneWholeOrNotAtAll)
{
    const QString target = path(QStringLiteral("synced/a.zip"));
    const auto picture = [this](const char *name, const QByteArray &bytes) {
        const QString file = path(QStringLiteral("in/") + QString::fromUtf8(name));
        writeFile(file, bytes);
        return KvZip::FileEntry{file, QString::fromUtf8(name)};
    };
    const std::vector<KvZip::FileEntry> old = {picture("old.png", noiseOf(4000, 5))};
    const std::vector<KvZip::FileEntry> pictures = {picture("pag_0000_a.png", noiseOf(2 * 1024 * 1024, 6)),
                                                    picture("pag_0001_b.png", noiseOf(9000, 7))};
    QDir().mkpath(path(QStringLiteral("synced")));
    KvZip::zipFiles(old, target, KvZip::Sync::Once);
    const QByteArray oldBytes = readFile(target);
    // Opened before the replacement, this handle goes on seeing the old file if the new archive
    // merely takes over its name; writing into the old file would change what readAll returns.
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    KvZip::zipFiles(pictures, target, KvZip::Sync::Once);
    EXPECT_EQ(reader.readAll(), oldBytes);
    reader.close();
    const QByteArray written = readFile(target);
    // Makes sure the archive really changed, since these bytes are what must survive the failures
    // below.
    EXPECT_NE(written, oldBytes);

    QDir().mkpath(path(QStringLiteral("in/folder.png")));
    const QString gone = path(QStringLiteral("in/gone.png"));
    const QString folder = path(QStringLiteral("in/folder.png"));
    const struct {
        const char *what;
        std::vector<KvZip::FileEntry> extra;
        rlim_t fileSizeLimit;
        // What the error names.
        QString named;
    } cases[] = {
        {"a file gone", {{gone, QStringLiteral("gone.png")}}, RLIM_INFINITY, gone},
        {"a folder in a picture's place", {{folder, QStringLiteral("folder.png")}}, RLIM_INFINITY, folder},
        {"a full disk", {}, 1024 * 1024, target},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KvZip::FileEntry> failing = pictures;
        failing.insert(failing.end(), c.extra.begin(), c.extra.end());
        std::optional<KvFileSizeLimit> full;
        if (c.fileSizeLimit != RLIM_INFINITY) {
            // The limit plays the part of a full disk: the first picture alone has 2 MiB against
            // the 1 MiB allowed, and as a picture it is stored without deflating. The optional
            // keeps the limit in force only for the case that needs it.
            full.emplace(c.fileSizeLimit);
            ASSERT_TRUE(full->active());
        }
        try {
            KvZip::zipFiles(failing, target, KvZip::Sync::Once);
            ADD_FAILURE() << "written";
        } catch (const KvException &e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(c.named), -1) << e.what();
        }
        // Lifted before the checks, so neither they nor the next case run under the limit.
        full.reset();
        EXPECT_EQ(listTree(path(QStringLiteral("synced"))), QStringList({"a.zip"}));
        EXPECT_EQ(readFile(target), written);
    }
    EXPECT_THROW(KvZip::zipFiles(pictures, path(QStringLiteral("nowhere/b.zip")), KvZip::Sync::Once), KvException);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
}
