// A cart line's archive: made once for the line, checked and removed by the
// real file, never by the text of a path.

#include "composer/ComposerPreviews.h"
#include "composer/KvLineCopies.h"
#include "support/KvTestFiles.h"
#include "support/KvTestProcess.h"
#include "utils/KvZip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>

using composerpreviews::archivePath;
using composerpreviews::packArchive;
using composerpreviews::previewFolder;

namespace {

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A documents folder with the project "P" and two page previews, a text
// rendering and an archive an earlier version kept for the whole project.
class LineCopiesTest : public ::testing::Test {
protected:
    QTemporaryDir docs;
    QString root;
    QString preview;
    QString legacy;

    void SetUp() override
    {
        root = docs.path() + QStringLiteral("/");
        preview = previewFolder(root, QStringLiteral("P"));
        ASSERT_TRUE(QDir().mkpath(preview));
        writeFile(preview + QStringLiteral("pag_0000_a.png"), QByteArray(3000, 'c'));
        writeFile(preview + QStringLiteral("pag_0001_b.png"), QByteArray(2000, 'o'));
        writeFile(preview + QStringLiteral("text_0001_t.png"), "text");
        legacy = archivePath(root, QStringLiteral("P"));
        ASSERT_EQ(packArchive(preview, legacy), legacy);
    }
    QString make(const QString &lineId) { return KvLineCopies::make(root, QStringLiteral("P"), lineId); }
};

// Each hand-over gets a folder of its own holding the archive alone, with
// the bytes the project's previews pack into; a second one of the same
// line leaves the first as it was.
TEST_F(LineCopiesTest, EachHandOverGetsItsOwnArchiveWrittenOnce)
{
    const QString first = make(QStringLiteral("line-1"));
    EXPECT_EQ(first, preview + QStringLiteral("cart_line-1/P.xps"));
    EXPECT_EQ(namesIn(preview + QStringLiteral("cart_line-1")), QStringList({"P.xps"}));
    QTemporaryDir other;
    const QString reference = packArchive(preview, other.filePath(QStringLiteral("P.xps")));
    EXPECT_EQ(readFile(first), readFile(reference)) << "the same archive bytes";
    QTemporaryDir out;
    KvZip::extractSafely(first, out.filePath(QStringLiteral("a")));
    EXPECT_EQ(namesIn(out.filePath(QStringLiteral("a"))), QStringList({"pag_0000_a.png", "pag_0001_b.png"}));
    // The editor's previews stay where the overview reads them.
    EXPECT_EQ(composerpreviews::pagePreviews(preview).size(), 2);

    const QByteArray firstBytes = readFile(first);
    ASSERT_TRUE(QFile::remove(preview + QStringLiteral("pag_0001_b.png")));
    EXPECT_EQ(make(QStringLiteral("line-1")), preview + QStringLiteral("cart_line-1_1/P.xps"));
    EXPECT_EQ(readFile(first), firstBytes);
    // An identifier that is no plain name still names a folder of its own.
    const QString odd = make(QStringLiteral("../x y"));
    EXPECT_TRUE(odd.startsWith(preview + QStringLiteral("cart_"))) << odd.toStdString();
    EXPECT_FALSE(odd.contains(QStringLiteral("..")));

    // No copy through a preview folder that is a link, nor for a project
    // that is no plain name.
    QTemporaryDir target;
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("L")));
    ASSERT_TRUE(QFile::link(target.path(), root + QStringLiteral("L/preview")));
    writeFile(target.filePath(QStringLiteral("pag_0000_a.png")), "x");
    EXPECT_TRUE(KvLineCopies::make(root, QStringLiteral("L"), QStringLiteral("line-2")).isEmpty());
    EXPECT_EQ(namesIn(target.path()), QStringList({"pag_0000_a.png"}));
    EXPECT_TRUE(KvLineCopies::make(root, QStringLiteral("../P"), QStringLiteral("line-2")).isEmpty());
}

// Which archive a composed line may take to the lab: its own, by the real
// file.
TEST_F(LineCopiesTest, AnArchiveGoesOnlyWhenItIsTheLinesOwnRealFile)
{
    const QString own = make(QStringLiteral("A"));
    const QString again = make(QStringLiteral("A"));
    const QString other = make(QStringLiteral("B"));
    const QString broken = preview + QStringLiteral("cart_A_9/P.xps");
    writeFile(broken, "not a zip at all");
    const QString elsewhere = previewFolder(root, QStringLiteral("Q")) + QStringLiteral("cart_A/Q.xps");
    writeFile(elsewhere, readFile(own));
    // Planted links: one to line B's archive in A's folder, a preview
    // folder that points into another project's, and an archive outside the
    // documents folder laid out like a project's.
    ASSERT_TRUE(QDir().mkpath(preview + QStringLiteral("cart_A_7")));
    ASSERT_TRUE(QFile::link(other, preview + QStringLiteral("cart_A_7/P.xps")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("R")));
    ASSERT_TRUE(QFile::link(preview, root + QStringLiteral("R/preview")));
    QTemporaryDir outside;
    const QString foreign = outside.path() + QStringLiteral("/P/preview/cart_A/P.xps");
    writeFile(foreign, readFile(own));

    const struct {
        QString archive;
        QString project;
        QStringList others;
        bool goes;
    } cases[] = {
        {own, "P", {other}, true},
        {again, "P", {}, true},
        {legacy, "P", {}, true}, // a cart of an earlier version
        {legacy, "P", {legacy}, false}, // two lines of an earlier version sharing it
        {own, "P", {own}, false},
        {own, "P", {preview + QStringLiteral("cart_A/../cart_A/P.xps")}, false}, // the same file, written otherwise
        {other, "P", {}, false}, // line B's copy
        {QString(), "P", {}, false},
        {preview + QStringLiteral("cart_A/gone.xps"), "P", {}, false},
        {broken, "P", {}, false},
        {elsewhere, "P", {}, false}, // another project's folder
        {preview + QStringLiteral("cart_A_7/P.xps"), "P", {}, false}, // a link to B's
        {root + QStringLiteral("R/preview/cart_A/P.xps"), "R", {}, false}, // through a linked folder
        {foreign, "P", {}, false}, // outside the documents folder
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvLineCopies::fault(root, c.archive, c.project, QStringLiteral("A"), c.others).isEmpty(), c.goes)
            << c.archive.toStdString() << " "
            << KvLineCopies::fault(root, c.archive, c.project, QStringLiteral("A"), c.others).toStdString();
    // Without a documents folder nothing is the line's own.
    EXPECT_FALSE(KvLineCopies::fault(QString(), own, QStringLiteral("P"), QStringLiteral("A"), {}).isEmpty());
}

// A copy goes when nothing named lies in it, its folder with it; nothing
// else of the preview folder is touched, and no link is followed.
TEST_F(LineCopiesTest, ACopyGoesOnlyWhenNothingNamesIt)
{
    const QString first = make(QStringLiteral("line-1"));
    const QString second = make(QStringLiteral("line-1"));
    const QString third = make(QStringLiteral("line-3"));
    // Named by the cart: the second copy and the legacy archive.
    const QStringList named = {second, legacy};

    EXPECT_TRUE(KvLineCopies::removeUnnamed(root, {first, second, legacy}, named).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).path())) << "no line names it any more";
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(legacy));
    EXPECT_TRUE(QFileInfo::exists(third)) << "not among those that went";

    // A copy whose archive was removed by hand still goes as its folder.
    ASSERT_TRUE(QFile::remove(third));
    EXPECT_TRUE(KvLineCopies::removeUnnamed(root, {third}, named).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(third).path()));

    // Through a link nothing is removed: a preview folder that points
    // elsewhere, a copy folder that is a link, and a link inside a copy,
    // which keeps its folder.
    QTemporaryDir target;
    writeFile(target.filePath(QStringLiteral("cart_X/P.xps")), "theirs");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("L")));
    ASSERT_TRUE(QFile::link(target.path(), root + QStringLiteral("L/preview")));
    ASSERT_TRUE(QFile::link(target.filePath(QStringLiteral("cart_X")), preview + QStringLiteral("cart_Y")));
    const QString planted = make(QStringLiteral("line-4"));
    ASSERT_TRUE(QFile::link(target.filePath(QStringLiteral("cart_X/P.xps")),
                            QFileInfo(planted).path() + QStringLiteral("/extra.xps")));
    const QStringList errors = KvLineCopies::removeUnnamed(
        root, {root + QStringLiteral("L/preview/cart_X/P.xps"), preview + QStringLiteral("cart_Y/P.xps"), planted},
        named);
    EXPECT_EQ(errors.size(), 1) << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("cart_X/P.xps"))), "theirs");
    EXPECT_FALSE(QFileInfo::exists(planted));
    EXPECT_TRUE(QFileInfo(QFileInfo(planted).path() + QStringLiteral("/extra.xps")).isSymLink());

    // The sweep of a project's copies spares the named ones and everything
    // that is no copy.
    ASSERT_TRUE(QFile::remove(QFileInfo(planted).path() + QStringLiteral("/extra.xps")));
    const QString orphan = make(QStringLiteral("line-5"));
    EXPECT_TRUE(KvLineCopies::removeUnnamedOf(root, QStringLiteral("P"), named).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(orphan).path()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(planted).path()));
    EXPECT_TRUE(QFileInfo(preview + QStringLiteral("cart_Y")).isSymLink());
    EXPECT_EQ(namesIn(preview), QStringList({"P.xps", "cart_Y", "cart_line-1_1", "pag_0000_a.png", "pag_0001_b.png",
                                             "text_0001_t.png"}));
    // Nothing named: the legacy archive goes too.
    EXPECT_TRUE(KvLineCopies::removeUnnamedOf(root, QStringLiteral("P"), {}).isEmpty());
    EXPECT_EQ(namesIn(preview),
              QStringList({"cart_Y", "pag_0000_a.png", "pag_0001_b.png", "text_0001_t.png"}));
}

// Runs a hand-over that dies writing its archive (see below) and waits for
// it. The child's status.
int handOverKilledMidWrite(const QString &root)
{
    const pid_t child = kvStartTestProcess("LineCopyWriterProcess.DISABLED_DiesWritingTheArchive",
                                           {"KV_LINE_WRITER_ROOT=" + root.toStdString()});
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime)) << path.toStdString();
}

} // namespace

// The hand-over the sweep's test kills: a line's copy of "P" whose archive
// write the file size limit ends, as a kill or a power cut would, halfway.
TEST(LineCopyWriterProcess, DISABLED_DiesWritingTheArchive)
{
    const QByteArray root = qgetenv("KV_LINE_WRITER_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "started by the start-up sweep's test only";
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit small{256 * 1024, 256 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &small);
    KvLineCopies::make(QString::fromLocal8Bit(root), QStringLiteral("P"), QStringLiteral("line-1"));
    ::_exit(6);
}

namespace {

// What a hand-over killed in an earlier run left in its line's folder goes
// at the next start; the lines' archives, this run's hand-overs, look-alike
// names, files outside the lines' folders and whatever a link leads to stay.
TEST_F(LineCopiesTest, TheStartSweepsOnlyTheTemporariesKilledHandOversLeft)
{
    writeFile(preview + QStringLiteral("pag_0002_c.png"), QByteArray(1024 * 1024, 'p'));
    const int status = handOverKilledMidWrite(root);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const QString copy = preview + QStringLiteral("cart_line-1/");
    const QStringList left = namesIn(copy);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    const QString killed = copy + left.first();
    EXPECT_TRUE(KvZip::isSyncedArchiveTemporary(QStringLiteral("P.xps"), left.first())) << killed.toStdString();

    const QDateTime runStart = QDateTime::currentDateTime().addSecs(2);
    const QDateTime earlier = runStart.addSecs(-3600);
    const QString own = make(QStringLiteral("line-2"));
    const QString ownCopy = QFileInfo(own).path() + QLatin1Char('/');
    const QString thisRun = ownCopy + QStringLiteral("P.xps.4242_0");
    writeFile(thisRun, "this run's hand-over");
    setModified(thisRun, runStart.addSecs(1));
    QStringList kept = {own, legacy, preview + QStringLiteral("pag_0002_c.png")};
    for (const char *name : {"P.xps.4242_0.png", "P.xps.4242_x", "P.xps.4242_", "P.xps.4242", "P.xps.bak",
                             "P.xps.4242_0.part", "notes.txt.4242_0", ".xps.4242_0", "P.xps.4242_0_1"})
        kept << ownCopy + QString::fromLatin1(name);
    kept << preview + QStringLiteral("P.xps.4242_0") << root + QStringLiteral("P/P.xps.4242_0")
         << root + QStringLiteral("P/cart_line-9/P.xps.4242_0");
    // Links: to a file outside, a copy folder, a preview folder and a
    // project folder that lie outside, each holding a stale temporary.
    QTemporaryDir outside;
    const QString out = outside.path() + QLatin1Char('/');
    for (const char *name :
         {"file.xps.1_0", "copy/Q.xps.1_0", "preview/cart_q/Q.xps.1_0", "project/preview/cart_s/S.xps.1_0"})
        kept << out + QString::fromLatin1(name);
    for (const QString &path : kept)
        if (!QFileInfo::exists(path))
            writeFile(path, "kept");
    ASSERT_TRUE(QFile::link(out + QStringLiteral("file.xps.1_0"), ownCopy + QStringLiteral("L.xps.1_0")));
    ASSERT_TRUE(QFile::link(out + QStringLiteral("copy"), preview + QStringLiteral("cart_link")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("Q")));
    ASSERT_TRUE(QFile::link(out + QStringLiteral("preview"), root + QStringLiteral("Q/preview")));
    ASSERT_TRUE(QFile::link(out + QStringLiteral("project"), root + QStringLiteral("S")));
    for (const QString &path : kept + QStringList{killed})
        setModified(path, earlier);

    EXPECT_EQ(KvLineCopies::removeStaleTemporaries(root, runStart), QStringList{killed});
    EXPECT_FALSE(QFileInfo::exists(killed));
    for (const QString &path : kept + QStringList{thisRun})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(KvZip::isReadable(own));
    EXPECT_TRUE(QFileInfo(ownCopy + QStringLiteral("L.xps.1_0")).isSymLink());
    EXPECT_TRUE(KvLineCopies::removeStaleTemporaries(root, runStart).isEmpty());
    EXPECT_TRUE(KvLineCopies::removeStaleTemporaries(QString(), runStart).isEmpty());
}

} // namespace
