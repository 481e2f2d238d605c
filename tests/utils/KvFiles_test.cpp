/*
 * Checks the file, link and id helpers against real temporary folders and a table of addresses.
 * The folder tests plant symbolic links, siblings with a similar name and ".." steps, then check
 * both the answer and that the files outside the root are unchanged. Each file test builds its own
 * QTemporaryDir, so those tests do not depend on each other. The link test is different: it
 * changes the current settings, which the whole process shares, and has to put them back.
 */
#include "utils/KvFiles.h"
#include "utils/KvAddress.h"
#include "config/KvSettings.h"
#include "utils/KvIds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE returns from this helper and not from the test, so after a failed open the test goes
// on with the failure recorded. The data reaches the disk when f is destroyed.
void touch(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so compare the result with text that is not
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(KvFiles, IsInsideJudgesCanonicalPaths)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Root"));
    QDir().mkpath(root + QStringLiteral("/project"));
    // Shares the leading text "Root" with the root folder, so a comparison of bare path prefixes
    // would take it for inside.
    QDir().mkpath(tmp.filePath(QStringLiteral("RootSibling")));
    QDir().mkpath(tmp.filePath(QStringLiteral("outside")));
    QFile::link(tmp.filePath(QStringLiteral("outside")), root + QStringLiteral("/link"));
    // A link to what does not exist yet: a write through it would create its
    // target outside.
    QFile::link(tmp.filePath(QStringLiteral("outside/later.png")), root + QStringLiteral("/dangling.png"));
    QFile::link(tmp.filePath(QStringLiteral("nowhere")), root + QStringLiteral("/danglingFolder"));

    // The two accepted files do not exist yet, so the check must also work for a path about to be
    // written. "/project/../project/x" would end inside the root and is still refused, because of
    // its ".." step.
    struct Case {
        QString candidate;
        bool inside;
    } cases[] = {
        {root + QStringLiteral("/project/photo.jpg"), true},
        {root + QStringLiteral("/new/folder/file.png"), true},
        {root, false},
        {root + QStringLiteral("/../outside/x"), false},
        {root + QStringLiteral("/project/../project/x"), false},
        {tmp.filePath(QStringLiteral("RootSibling/x")), false},
        {root + QStringLiteral("/link/x"), false},
        {root + QStringLiteral("/dangling.png"), false},
        {root + QStringLiteral("/danglingFolder/x.png"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.candidate.toStdString());
        EXPECT_EQ(KvFiles::isInside(root, c.candidate), c.inside);
    }
    EXPECT_TRUE(KvFiles::isInside(root, root, /*allowRoot=*/true));
}

TEST(KvFiles, RemovesOnlyPlainFoldersDirectlyUnderTheRoot)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Root"));
    QDir().mkpath(root + QStringLiteral("/2026121412"));
    QDir().mkpath(tmp.filePath(QStringLiteral("keep")));
    touch(tmp.filePath(QStringLiteral("keep/file")));
    // The name is as plain as that of a real folder; just the kind of entry tells them apart.
    QFile::link(tmp.filePath(QStringLiteral("keep")), root + QStringLiteral("/link"));

    // In turn: two steps upwards, the root itself written as "." and as an empty name, an absolute
    // path, a link, and a name that does not exist.
    for (const QString &bad : {QStringLiteral(".."), QStringLiteral("../keep"), QStringLiteral("."), QString(),
                               tmp.filePath(QStringLiteral("keep")), QStringLiteral("link"), QStringLiteral("missing")})
        EXPECT_FALSE(KvFiles::removeFolderUnderRoot(root, bad)) << bad.toStdString();
    // Four of the names above, "..", "../keep", the absolute path and the link, could have taken
    // this file with them.
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("keep/file"))));

    EXPECT_TRUE(KvFiles::removeFolderUnderRoot(root, QStringLiteral("2026121412")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/2026121412")));
}

// A folder of the project's own: made when missing, kept when real, made
// anew where a link stood (what the link pointed to untouched), refused
// where a file stands or when the project itself is reached through a link.
TEST(KvFiles, AFolderOfItsOwnNeverLeadsOutside)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Root"));
    const QString outside = tmp.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    // This picture is the witness: its name and content are compared after every case, so a write
    // or a delete through a link would show.
    touch(outside + QStringLiteral("/pag_0000_old.png"), "old");
    QDir().mkpath(root + QStringLiteral("/linkedProject"));
    QFile::link(outside, root + QStringLiteral("/viaLink"));
    const struct {
        const char *what;
        QString project;
        // What stands at "preview" first: "" nothing, "dir", "file", "link", "dangling".
        QString standing;
        bool made;
    } cases[] = {
        {"missing", QStringLiteral("A"), QString(), true},
        {"a real folder", QStringLiteral("B"), QStringLiteral("dir"), true},
        {"a link to a folder outside", QStringLiteral("C"), QStringLiteral("link"), true},
        {"a link to nothing", QStringLiteral("D"), QStringLiteral("dangling"), true},
        {"a file", QStringLiteral("E"), QStringLiteral("file"), false},
        {"a project reached through a link", QStringLiteral("viaLink"), QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString project = root + QLatin1Char('/') + c.project;
        const QString preview = project + QStringLiteral("/preview");
        // viaLink already exists as a link to the outside folder; the other projects are made here
        // as real folders.
        if (c.project != QLatin1String("viaLink"))
            QDir().mkpath(project);
        if (c.standing == QLatin1String("dir")) {
            QDir().mkpath(preview);
            // Looked for after the loop, to show that an existing folder was kept and not made
            // anew.
            touch(preview + QStringLiteral("/kept.png"));
        } else if (c.standing == QLatin1String("file")) {
            touch(preview, "mine");
        } else if (c.standing == QLatin1String("link")) {
            ASSERT_TRUE(QFile::link(outside, preview));
        } else if (c.standing == QLatin1String("dangling")) {
            ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("gone")), preview));
        }
        const QString made = KvFiles::ownFolderIn(root, project, QStringLiteral("preview"));
        // An empty result means refused, so emptiness must be the opposite of c.made.
        EXPECT_EQ(made.isEmpty(), !c.made) << made.toStdString();
        if (c.made) {
            EXPECT_EQ(made, preview);
            EXPECT_TRUE(QFileInfo(preview).isDir());
            // isDir() follows links and would also be true for a link to the outside folder, so
            // the link itself has to be ruled out.
            EXPECT_FALSE(QFileInfo(preview).isSymLink());
        }
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("pag_0000_old.png")});
        EXPECT_EQ(readAll(outside + QStringLiteral("/pag_0000_old.png")), QByteArray("old"));
        // Making the folder through the dangling link would have created its target here.
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("gone"))));
    }
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/B/preview/kept.png")));
    EXPECT_EQ(readAll(root + QStringLiteral("/E/preview")), QByteArray("mine"));
    // The folder name is judged too: "../x" would land beside project A.
    EXPECT_TRUE(KvFiles::ownFolderIn(root, root + QStringLiteral("/A"), QStringLiteral("../x")).isEmpty());
    // Found again as it was left, through the root's own path as written
    // ("Root/" and "Root/./"); a project reached through a link stays
    // refused when its folder is already there, and so does one written
    // with a ".." step that the kernel resolves through a link.
    EXPECT_EQ(KvFiles::ownFolderIn(root + QLatin1Char('/'), root + QStringLiteral("/B/"), QStringLiteral("preview")),
              root + QStringLiteral("/B/preview"));
    EXPECT_EQ(KvFiles::ownFolderIn(root + QStringLiteral("/./"), root + QStringLiteral("/B"), QStringLiteral("preview")),
              root + QStringLiteral("/B/preview"));
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere + QStringLiteral("/inner/preview"));
    // Makes the last refusal below meaningful. As text, "viaLinkWithPreview/../B" shortens to
    // Root/B, which is fine; the kernel instead follows the link to elsewhere/inner, steps up to
    // elsewhere and finds this B. The folder exists, so the refusal cannot come from a missing
    // one.
    QDir().mkpath(elsewhere + QStringLiteral("/B/preview"));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/inner"), root + QStringLiteral("/viaLinkWithPreview")));
    EXPECT_TRUE(KvFiles::ownFolderIn(root, root + QStringLiteral("/viaLinkWithPreview"), QStringLiteral("preview"))
                    .isEmpty());
    EXPECT_TRUE(
        KvFiles::ownFolderIn(root, root + QStringLiteral("/viaLinkWithPreview/../B"), QStringLiteral("preview"))
            .isEmpty());
}

TEST(KvFiles, FailedAtomicWriteKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("store"));
    ASSERT_TRUE(KvFiles::writeAtomic(path, QByteArray("old content")));
    // The writer reports failure after some bytes are out; those bytes must not reach the file
    // under its real name.
    EXPECT_FALSE(KvFiles::writeAtomic(path, [](QIODevice &dev) {
        dev.write("half of the new");
        return false;
    }));
    EXPECT_EQ(readAll(path), QByteArray("old content"));
    // An exception from the writer comes back as false and does not leave writeAtomic. The return
    // type is written out because a lambda without a return statement would be void.
    EXPECT_FALSE(KvFiles::writeAtomic(path, [](QIODevice &dev) -> bool {
        dev.write("new");
        throw std::runtime_error("disk gone");
    }));
    EXPECT_EQ(readAll(path), QByteArray("old content"));
    // Hidden files are listed as well, so a temporary file left behind under a dot name would fail
    // the test.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("store")});
    // Missing parent folders are not created; the write just fails.
    EXPECT_FALSE(KvFiles::writeAtomic(tmp.filePath(QStringLiteral("no/such/dir/file")), QByteArray("x")));
}

TEST(KvFiles, UniqueNameNeverReusesAName)
{
    QTemporaryDir tmp;
    EXPECT_EQ(KvFiles::uniqueName(tmp.path(), QStringLiteral("a.png")), QStringLiteral("a.png"));
    touch(tmp.filePath(QStringLiteral("a.png")));
    touch(tmp.filePath(QStringLiteral("a_1.png")));
    // a.png and a_1.png are taken, so the count goes on to 2 and stands before the extension.
    EXPECT_EQ(KvFiles::uniqueName(tmp.path(), QStringLiteral("a.png")), QStringLiteral("a_2.png"));
    QDir(tmp.path()).mkdir(QStringLiteral("2026"));
    // A folder blocks a name just as a file does.
    EXPECT_EQ(KvFiles::uniqueName(tmp.path(), QStringLiteral("2026")), QStringLiteral("2026_1"));
}

TEST(KvLinks, WebShopLinksAndPictureAddressesAreJudgedOnTheParsedHost)
{
    // Starts from the current settings and changes two hosts, so the other values stay as they
    // were.
    KvSettings s = KvSettings::current();
    s.webSiteHost = QStringLiteral("https://www.kelvora-lab.example");
    s.imageHost = QStringLiteral("https://img.kelvora-lab.example/base");
    KvSettings::setCurrent(s);
    struct Case {
        const char *address;
        bool shop;
        bool picture;
        bool imageHost;
    };
    const Case cases[] = {
        {"https://www.kelvora-lab.example/cart/1", true, true, false},
        {"https://WWW.Kelvora-Lab.example:443/cart/1", true, true, false},
        {"https://www.kelvora-lab.example:8443/cart/1", false, true, false},
        {"http://www.kelvora-lab.example/cart/1", false, false, false},
        {"https://www.kelvora-lab.example@evil.example/cart", false, true, false},
        {"https://www.kelvora-lab.example.evil.example/cart", false, true, false},
        {"https://www.kelvora-lab.example%2eevil.example/cart", false, true, false},
        {"https://www.kelvora-lab.exampl\u0435/cart", false, true, false},
        {"https://evil.example\\@www.kelvora-lab.example/cart", false, true, false},
        {"https://img.kelvora-lab.example/image/a.png", false, true, true},
        {"https://img.kelvora-lab.example:444/image/a.png", false, true, false},
        {"https://attacker.example/track.jpg", false, true, false},
        {"http://attacker.example/track.jpg", false, false, false},
        {"http://127.0.0.1:9/image/a.png", false, false, false},
        {"file:///etc/passwd", false, false, false},
        {"/image/a.png", false, false, false},
    };
    for (const Case &c : cases) {
        // fromUtf8 keeps the Cyrillic letter of one case as a single character; read as Latin-1 it
        // would become two others.
        const QUrl url(QString::fromUtf8(c.address));
        SCOPED_TRACE(c.address);
        EXPECT_EQ(KvLinks::isWebShopLink(url), c.shop);
        EXPECT_EQ(KvLinks::isPictureAddress(url), c.picture);
        EXPECT_EQ(KvLinks::isImageHostAddress(url), c.imageHost);
    }

    // A loopback image host may be reached over plain http, and only it.
    s.imageHost = QStringLiteral("http://127.0.0.1:8123");
    KvSettings::setCurrent(s);
    EXPECT_TRUE(KvLinks::isPictureAddress(QUrl(QStringLiteral("http://127.0.0.1:8123/image/a.png"))));
    EXPECT_TRUE(KvLinks::isImageHostAddress(QUrl(QStringLiteral("http://127.0.0.1:8123/image/a.png"))));
    EXPECT_FALSE(KvLinks::isPictureAddress(QUrl(QStringLiteral("http://127.0.0.2:8123/image/a.png"))));
    EXPECT_FALSE(KvLinks::isPictureAddress(QUrl(QStringLiteral("http://127.0.0.1:8124/image/a.png"))));
    // The checks above are EXPECT, which do not leave the test on failure, so this reset is
    // reached and later tests do not see these hosts.
    KvSettings::resetForTests();
}

TEST(KvIds, UuidIsVersionOneWithTheStandardVariant)
{
    const QString a = KvIds::uuidV1();
    const QString b = KvIds::uuidV1();
    // Has to stop the test, because at(14) and at(19) below need the full length.
    ASSERT_EQ(a.size(), 36);
    EXPECT_NE(a, b);
    // In the 8-4-4-4-12 form index 14 opens the third group, which holds the version. Index 19
    // opens the fourth, whose top two bits are 10, so its digit is 8, 9, a or b.
    EXPECT_EQ(a.at(14), QLatin1Char('1'));
    EXPECT_TRUE(QStringLiteral("89ab").contains(a.at(19)));
    EXPECT_EQ(a, a.toLower());
}

TEST(KvIds, Md5AndBase64)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("f"));
    // The 17 extra bytes leave a short last piece for a reader that works in round blocks, and
    // that piece must be hashed too.
    QByteArray big(3 * 1024 * 1024 + 17, 'k');
    touch(path, big);
    EXPECT_EQ(KvIds::md5OfFile(path), KvIds::md5Hex(big));
    EXPECT_EQ(KvIds::md5Hex(""), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_FALSE(KvIds::md5OfFile(tmp.filePath(QStringLiteral("missing"))).has_value());
    EXPECT_EQ(KvIds::fromBase64(KvIds::toBase64("ciao")), QByteArray("ciao"));
    // "@" is not in the Base64 alphabet. QByteArray::fromBase64 skips such characters by default,
    // so the helper has to ask for strict decoding to return no value.
    EXPECT_FALSE(KvIds::fromBase64(QStringLiteral("@@@")).has_value());
}
