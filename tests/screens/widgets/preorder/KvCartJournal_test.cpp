#include "screens/widgets/preorder/CartTestBase.h"
#include "support/KvTestProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray journalFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

KvCartService::UploadState uploadedAs(const KvPhoto &photo, qint64 id)
{
    KvCartService::UploadState state;
    state.photos.insert(KvCartService::uploadKey(photo), {id, 0, QString()});
    return state;
}

// The crash test's line: a prints line with many photos, so that each write
// of the store takes a while and a kill often lands inside one.
constexpr int kCrashPhotos = 120;

ModelItemPreOrderPtr crashUploadLine()
{
    auto l = cartfx::line(QStringLiteral("U"), 2011, 1);
    for (int i = 0; i < kCrashPhotos; ++i)
        l->kv_photos->push_back(cartfx::photo(QStringLiteral("u%1").arg(i)));
    return l;
}

} // namespace

// An upload result is appended to the journal and leaves the store's file
// alone; a fresh read sees it, a record cut short by a crash is skipped, and
// the next write of the cart takes the results in and drops the journal.
TEST_F(CartTest, UploadResultsWaitInTheJournalUntilTheCartIsWritten)
{
    const KvCartRules::Cart fixture = cartfx::fixtureCart();
    storeCart(fixture);
    runTask(cart().reload());
    const QString storePath = docs.filePath(AppLocalStorage::storage);
    const QString journal = KvCartService::uploadJournalPath();
    const QByteArray storeBefore = journalFileBytes(storePath);
    const KvPhoto p2 = *(*fixture[1]->kv_photos)[1];
    const KvPhoto p3 = *(*fixture[1]->kv_photos)[2];

    ASSERT_TRUE(runTask(cart().setUploadState(QStringLiteral("P"), uploadedAs(p2, 77))).stored);
    EXPECT_EQ(journalFileBytes(storePath), storeBefore);
    const qint64 journalSize = QFileInfo(journal).size();
    EXPECT_GT(journalSize, 0);
    EXPECT_EQ((*cart().lines()[1]->kv_photos)[1]->photo_id, 77);
    // The same result once more adds nothing.
    EXPECT_FALSE(runTask(cart().setUploadState(QStringLiteral("P"), uploadedAs(p2, 77))).stored);
    EXPECT_EQ(QFileInfo(journal).size(), journalSize);
    EXPECT_EQ((*runTask(KvCartService::readStored()).lines[1]->kv_photos)[1]->photo_id, 77);

    // A record cut short by a crash; the one appended after it still counts.
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(journalFileBytes(journal).left(int(journalSize / 2)));
    }
    ASSERT_TRUE(runTask(cart().setUploadState(QStringLiteral("P"), uploadedAs(p3, 78))).stored);
    EXPECT_EQ(journalFileBytes(storePath), storeBefore);

    // A new run: its first read folds the journal into the store.
    KvCartService::resetForTests();
    runTask(cart().reload());
    EXPECT_FALSE(QFileInfo::exists(journal));
    auto stored = storedCart();
    ASSERT_EQ(cartfx::ids(stored), QStringList({"A", "P"}));
    EXPECT_EQ(cartfx::childIds(*stored[0]), QStringList({"A1", "A2"}));
    EXPECT_EQ((*stored[1]->kv_photos)[1]->photo_id, 77);
    EXPECT_EQ((*stored[1]->kv_photos)[2]->photo_id, 78);
    EXPECT_EQ((*stored[1]->kv_photos)[0]->photo_id, 0);

    // Within a run, any other change of the cart writes the results too.
    const KvPhoto p1 = *(*fixture[1]->kv_photos)[0];
    ASSERT_TRUE(runTask(cart().setUploadState(QStringLiteral("P"), uploadedAs(p1, 79))).stored);
    EXPECT_TRUE(QFileInfo::exists(journal));
    ASSERT_TRUE(runTask(cart().setCopies(QStringLiteral("A"), 5)).stored);
    EXPECT_FALSE(QFileInfo::exists(journal));
    stored = storedCart();
    EXPECT_EQ((*stored[1]->kv_photos)[0]->photo_id, 79);
    EXPECT_EQ((*stored[1]->kv_photos)[1]->photo_id, 77);
    EXPECT_EQ(stored[0]->num_cpy_composer, 5);
}

namespace {

// The writer the crash test kills, in a child process: from whatever the
// store holds, it adds lines "K<n>" one by one, marks the next photo of "U"
// as uploaded, and now and then changes the copies of "U", reporting on
// `reports` each change once it is stored. It never returns.
[[noreturn]] void writeCartUntilKilled(int reports)
{
    const auto report = [reports](const QByteArray &text) {
        const QByteArray line = text + '\n';
        if (::write(reports, line.constData(), size_t(line.size())) != line.size())
            ::_exit(4);
    };
    try {
        AppLocalStorage::resetForTests();
        KvCartService::resetForTests();
        KvCartService &cart = KvCartService::instance();
        runTask(cart.reload());
        int lines = 0;
        for (const auto &l : cart.lines())
            if (KvCartRules::idOf(*l).startsWith(QLatin1Char('K')))
                ++lines;
        for (qint64 op = 0;; ++op) {
            const ModelItemPreOrderConstPtr u = cart.lines().at(0);
            if (op % 3 == 0) {
                const QString id = QStringLiteral("K%1").arg(lines + 1);
                if (runTask(cart.merge(cartfx::line(id, 5000 + lines, 0))).stored)
                    report("line " + QByteArray::number(++lines));
            } else if (op % 7 == 1) {
                if (runTask(cart.setCopies(QStringLiteral("U"), u->num_cpy_composer % 50 + 1)).stored)
                    report("copies");
            } else {
                int next = 0;
                while (next < kCrashPhotos && (*u->kv_photos)[size_t(next)]->photo_id != 0)
                    ++next;
                if (next < kCrashPhotos
                    && runTask(cart.setUploadState(QStringLiteral("U"),
                                                   uploadedAs(*(*u->kv_photos)[size_t(next)], next + 1)))
                           .stored)
                    report("photo " + QByteArray::number(next));
            }
        }
    } catch (...) {
    }
    ::_exit(3);
}

// Starts this test program afresh as the writer, reporting on `reports`.
pid_t startCartWriter(int reports, const QString &documents)
{
    return kvStartTestProcess(
        "CartWriterProcess.DISABLED_WritesUntilKilled",
        {"KV_CART_WRITER_FD=" + std::to_string(reports), "KV_CART_WRITER_DOCS=" + documents.toStdString()});
}

} // namespace

// The writer's own program: does nothing unless the crash test below started
// it.
TEST(CartWriterProcess, DISABLED_WritesUntilKilled)
{
    const QByteArray reports = qgetenv("KV_CART_WRITER_FD");
    if (reports.isEmpty())
        GTEST_SKIP() << "started by the crash test only";
    kvResetForTests(QString::fromLocal8Bit(qgetenv("KV_CART_WRITER_DOCS")));
    writeCartUntilKilled(reports.toInt());
}

// A process changing the cart is killed 40 times at random moments; after
// each kill the store's file parses, no line is lost or doubled, and every
// change the writer reported as stored is there (store and journal read as
// the next run reads them).
TEST_F(CartTest, KilledWhileWritingLosesNothingStored)
{
    storeCart({crashUploadLine()});
    AppLocalStorage::resetForTests();
    int reportedLines = 0;
    int reportedPhoto = -1;
    QRandomGenerator random(35);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        ::fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
        const pid_t child = startCartWriter(pipeEnds[1], docs.path());
        ::close(pipeEnds[1]);
        ASSERT_GE(child, 0);
        const int opsBeforeKill = int(random.bounded(1, 4));
        QByteArray output;
        bool ended = false;
        const auto readReports = [&](int waitMs) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (::poll(&ready, 1, waitMs) <= 0)
                return false;
            char buffer[4096];
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0)
                ended = true;
            else
                output.append(buffer, qsizetype(got));
            return got > 0;
        };
        while (!ended && output.count('\n') < opsBeforeKill && readReports(kvWaitLimitMs)) { }
        // Somewhere inside the next change, or between two.
        QThread::usleep(random.bounded(0, 8000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        while (!ended && readReports(0)) { }
        ::close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself: " << status;
        ASSERT_GE(output.count('\n'), opsBeforeKill);
        for (const QByteArray &report : output.split('\n')) {
            if (report.startsWith("line "))
                reportedLines = std::max(reportedLines, report.mid(5).toInt());
            else if (report.startsWith("photo "))
                reportedPhoto = std::max(reportedPhoto, report.mid(6).toInt());
        }

        // The file as it lies: it parses, nothing had to be kept raw.
        QString problem;
        int rawItems = 0;
        const QByteArray bytes = journalFileBytes(docs.filePath(AppLocalStorage::storage));
        ASSERT_TRUE(KvKeyValueStore::readStoreText(bytes, problem, rawItems).has_value()) << problem.toStdString();
        EXPECT_EQ(rawItems, 0);

        // As the next run sees it.
        AppLocalStorage::resetForTests();
        KvCartService::resetForTests();
        const KvCartService::ReadResult read = runTask(KvCartService::readStored());
        EXPECT_EQ(read.unreadable, 0);
        QStringList expected = {QStringLiteral("U")};
        for (int n = 1; n <= reportedLines; ++n)
            expected << QStringLiteral("K%1").arg(n);
        const QStringList found = cartfx::ids(read.lines);
        // The line under way when the process died may have been stored.
        if (found.size() == expected.size() + 1 && found.last() == QStringLiteral("K%1").arg(reportedLines + 1)) {
            ++reportedLines;
            expected << found.last();
        }
        ASSERT_EQ(found, expected);
        const auto &photos = *read.lines[0]->kv_photos;
        ASSERT_EQ(photos.size(), size_t(kCrashPhotos));
        for (int i = 0; i < kCrashPhotos; ++i) {
            const qint64 id = photos[size_t(i)]->photo_id;
            // Reported ones are there; the one under way may be.
            if (i <= reportedPhoto || id != 0) {
                ASSERT_EQ(id, i + 1) << "photo " << i;
            }
        }
        AppLocalStorage::resetForTests();
        KvCartService::resetForTests();
    }
}
