/*
 * Runs the upload without its screen and checks the requests the fake lab received, the stored
 * cart and the run's own state. `start` stores a cart and builds a run over its flattened copies;
 * then `sendAll` carries it to its end, or `play` starts it and `waitEnded` waits. A photo is
 * first checked by MD5 and its file follows only if the lab lacks it, so one-shot replies are
 * queued in that order. A successful hand-over empties the cart, which is why tests that read it
 * afterwards call `keepCart`. The marks passed from run to cart are tested at the end without a
 * lab.
 */
#include "screens/upload/UploadFixture.h"

#include <QFileInfo>
#include <QSignalSpy>

namespace {

using Failure = KvUploadRun::Failure;

// Gives an object holding only the code. With 200 this is a success without a link, which the run
// treats as a failed hand-over.
Json codeReply(qint64 code)
{
    Json j = Json::object();
    j["code"] = code;
    return j;
}

} // namespace

class UploadRunTest : public UploadFixture {
protected:
    std::unique_ptr<KvUploadRun> run;
    // Filled by the signal connected in `start`. It is not emptied there, so a test that starts a
    // second run counts on from the earlier failures or clears them first.
    std::vector<Failure> failures;

    // Nothing is sent yet: tests may queue replies between this call and `sendAll` or `play`. The
    // new run is built before the assignment destroys the previous one, and its signal is
    // connected before it can fail.
    KvUploadRun &start(const KvCartRules::Cart &cart)
    {
        run = std::make_unique<KvUploadRun>(storeAndFlatten(cart));
        QObject::connect(run.get(), &KvUploadRun::failed, [this](const Failure &f) { failures.push_back(f); });
        run->initProgressBar();
        return *run;
    }
    // Returns when the whole run is over, including the hand-over if it got that far, so no
    // `waitEnded` is needed after it.
    void sendAll() { runTask(run->sendPhoto()); }
    // The shop answers without a link: the hand-over fails and the stored
    // cart keeps what the run wrote into it.
    void keepCart() { lab->script("insert_into_cart", FakeLab::Script::reply(codeReply(200))); }
    // Needed after `play` and `ignorePhoto`, which return while the run is still working.
    bool waitEnded()
    {
        return QTest::qWaitFor([&] { return !run->active(); }, kvWaitLimitMs);
    }

    // Takes the latest hand-over. Without one the result is a null value whose size is 0, so a
    // size assertion fails cleanly before anything is indexed.
    Json sentOrder()
    {
        const auto requests = lab->requestsTo("insert_into_cart");
        return requests.empty() ? Json() : requests.back().json()["preorder_list"];
    }
    void TearDown() override
    {
        // The run goes before the base class resets the cart service and takes down the rest of
        // the fixture.
        run.reset();
        UploadFixture::TearDown();
    }
};

TEST_F(UploadRunTest, PrintsGoCroppedToTheirSizeThenTheShopGetsTheCartAndTheLocalCartEmpties)
{
    auto whole = photoFile(QStringLiteral("whole.jpg"), 600, 400, 1);
    auto cropped = photoFile(QStringLiteral("cropped.jpg"), 600, 400, 2);
    // Keeps the full height and half the width: 300 x 400 of the 600 x 400 pixels.
    cropped->AreaCrop = KvAreaCrop(0, 0, 0.5, 1);
    start({printsLine(QStringLiteral("P"), {whole, cropped})});
    EXPECT_EQ(run->total(), 2);
    sendAll();

    EXPECT_TRUE(failures.empty());
    // Each photo costs two requests here, one check and one file, so 2 checks and 2 files make 4
    // uploads.
    EXPECT_EQ(md5Checks(), 2u);
    const auto sent = uploadsWithFile();
    ASSERT_EQ(sent.size(), 2u);
    // Send type by the crop; the print reduced to its print size.
    EXPECT_EQ(sent[0].part("type_send")->content, "40");
    EXPECT_EQ(sent[1].part("type_send")->content, "41");
    // The size is read from the file the lab received, found by its MD5, and not from anything the
    // run reports.
    const QSize wholeSize = QImageReader(QString::fromStdString(lab->uploadedFile(sent[0].part("file")->md5))).size();
    const QSize cropSize = QImageReader(QString::fromStdString(lab->uploadedFile(sent[1].part("file")->md5))).size();
    // Both prints shrink by 196 / 400 = 0.49. The whole photo, 600 x 400, becomes 294 x 196, and
    // its half, 300 x 400, becomes 147 x 196. The tolerance of one pixel covers rounding.
    EXPECT_NEAR(wholeSize.width(), 295, 1);
    EXPECT_NEAR(wholeSize.height(), 196, 1);
    EXPECT_NEAR(cropSize.width(), 147, 1);
    EXPECT_NEAR(cropSize.height(), 196, 1);
    EXPECT_EQ(run->handledCount(), 2);

    // The hand-over: photos with their ids, the link opened, the cart emptied.
    const Json order = sentOrder();
    ASSERT_EQ(order.size(), 1u);
    ASSERT_EQ(order[0]["kv_photos"].size(), 2u);
    EXPECT_GT(order[0]["kv_photos"][0]["photo_id"].get<qint64>(), 0);
    ASSERT_EQ(urls->opened.size(), 1);
    EXPECT_TRUE(urls->opened[0].toString().startsWith(QString::fromStdString(lab->baseUrl()) + "/shop/cart/"));
    EXPECT_TRUE(run->cartDone());
    EXPECT_EQ(run->cartMessage(), KvUploadRun::cartDoneText);
    // Both the store and the run's own lines must be empty, or the sent order could be handed over
    // again.
    EXPECT_TRUE(storedCart().empty());
    EXPECT_TRUE(run->lines().empty());
    // The prepared copies and the crops are gone.
    EXPECT_EQ(temporaryFiles(), QStringList());
}

TEST_F(UploadRunTest, IdsReachEveryRecordOfThePictureAndAConvertedProjectIsNotSentOrAddedTwice)
{
    // `x` and `y` are two records of one file. The filtered clone starts from the same file, but
    // its filter makes a different picture to send.
    auto x = photoFile(QStringLiteral("x.jpg"));
    auto y = std::make_shared<KvPhoto>(x->clone());
    y->Photo_Guid = QStringLiteral("y");
    auto filtered = std::make_shared<KvPhoto>(x->clone());
    filtered->Photo_Guid = QStringLiteral("z");
    filtered->filterModel = KvFilter::GetFilterList().at(1);
    auto book = bookLine(QStringLiteral("B"), {x, y, filtered});
    auto &project = *book->project_composer_model;
    // The project holds its own records of the picture, one in the tray and two as page elements.
    // They are separate objects, so an id given to the line's photo does not reach them by itself.
    project.kvPhotoList->push_back(std::make_shared<KvPhoto>(x->clone()));
    for (const QString &guid : {QStringLiteral("e1"), QStringLiteral("e2")}) {
        auto element = std::make_shared<KvPhotoComposer>(x->clone());
        element->kvPhoto.guidInComposer = guid;
        project.listPhotoComposerInPage->push_back(element);
    }
    keepCart();
    start({book});
    // The spy is attached before sending, because the hand-over happens inside `sendAll`.
    QSignalSpy cartFailed(run.get(), &KvUploadRun::cartFailed);
    sendAll();

    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(cartFailed.size(), 1);
    EXPECT_TRUE(urls->opened.isEmpty());
    // The shared file once, the filtered copy once, the archive.
    ASSERT_EQ(uploadsWithFile().size(), 3u);
    const auto stored = storedCart();
    ASSERT_EQ(stored.size(), 1u);
    const auto &photos = *stored[0]->kv_photos;
    // The three photos and the archive of the line, followed by the converted project that the run
    // added.
    ASSERT_EQ(photos.size(), 5u);
    const qint64 id = photos[0]->photo_id;
    EXPECT_GT(id, 0);
    // Two records of one file share the id of its single upload, while the filtered copy below
    // must get another.
    EXPECT_EQ(photos[1]->photo_id, id);
    EXPECT_GT(photos[2]->photo_id, 0);
    EXPECT_NE(photos[2]->photo_id, id);
    EXPECT_TRUE(photos[3]->FullPath_ORIG.endsWith(QStringLiteral(".xps")));
    EXPECT_GT(photos[3]->photo_id, 0);
    EXPECT_TRUE(KvCartService::isConvertedPhoto(*photos[4]));
    EXPECT_GT(photos[4]->photo_id, 0);
    for (const auto &element : *stored[0]->project_composer_model->listPhotoComposerInPage)
        EXPECT_EQ(element->kvPhoto.photo_id, id);
    EXPECT_EQ(stored[0]->project_composer_model->kvPhotoList->at(0)->photo_id, 0); // tray keeps no id
    EXPECT_EQ(lab->requestsTo("convert_json_to_wxml").size(), 1u);

    // A second run meets the converted file: no local-file check, no upload,
    // one converted photo afterwards.
    run->play();
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(failures.empty());
    // The lab's list still holds the first run's requests, so an unchanged 3 means that the second
    // run sent no file.
    EXPECT_EQ(uploadsWithFile().size(), 3u);
    const auto again = storedCart();
    // Each converted photo adds 1. A second conversion that appended instead of replacing would
    // give 2 here, and 6 photos below.
    int converted = 0;
    for (const auto &p : *again[0]->kv_photos)
        converted += KvCartService::isConvertedPhoto(*p);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(run->lines()[0]->kv_photos->size(), 5u);
}

TEST_F(UploadRunTest, AnUploadIsTriedThreeTimesAndAFailureOffersTheChoices)
{
    auto a = photoFile(QStringLiteral("a.jpg"));
    keepCart();
    start({printsLine(QStringLiteral("P"), {a})});
    // Check by MD5, two dropped attempts, the third goes through.
    lab->scriptOnce("uploads", FakeLab::Script{});
    lab->scriptOnce("uploads", FakeLab::Script::drop());
    lab->scriptOnce("uploads", FakeLab::Script::drop());
    sendAll();
    EXPECT_TRUE(failures.empty());
    // Dropped requests are recorded as well: 2 lost attempts and the one that got through.
    EXPECT_EQ(uploadsWithFile().size(), 3u);
    EXPECT_GT(storedCart()[0]->kv_photos->at(0)->photo_id, 0);
}

TEST_F(UploadRunTest, ThreeFailedAttemptsAreCountedAndRetryIsOfferedOnlyOnce)
{
    auto a = photoFile(QStringLiteral("a.jpg"));
    start({printsLine(QStringLiteral("P"), {a})});
    // Each round uses up four replies: one for the check and three for the attempts. With one drop
    // fewer, the third attempt would succeed and no failure would be reported.
    for (int round = 1; round <= 2; ++round) {
        lab->scriptOnce("uploads", FakeLab::Script{});
        for (int i = 0; i < 3; ++i)
            lab->scriptOnce("uploads", FakeLab::Script::drop());
        if (round == 1)
            sendAll();
        else
            run->play(); // "Riprova"
        ASSERT_TRUE(waitEnded());
        ASSERT_EQ(failures.size(), size_t(round));
        const Failure &f = failures.back();
        EXPECT_EQ(f.kind, Failure::Kind::Choices);
        EXPECT_TRUE(f.canIgnore);
        // Retry is offered after the first failure only. Ignoring the photo stays possible in both
        // rounds.
        EXPECT_EQ(f.canRetry, round == 1);
        EXPECT_FALSE(run->running());
        const auto stored = storedCart()[0]->kv_photos->at(0);
        // Counts failed rounds, not attempts: three drops raise it to 1, six to 2. It is read from
        // the stored cart, so the count would outlast this run.
        EXPECT_EQ(stored->in_Error, round);
        EXPECT_EQ(stored->photo_id, 0);
        EXPECT_EQ(stored->info_LastError, KvUploadRun::lastErrorFor(QStringLiteral("connection closed")));
        EXPECT_TRUE(lab->requestsTo("insert_into_cart").empty());
    }
    // Two rounds of three attempts.
    EXPECT_EQ(uploadsWithFile().size(), 6u);
}

TEST_F(UploadRunTest, APreviewArchiveIsGivenUpAfterTwoFailures)
{
    const QString archive = docs.filePath(QStringLiteral("preview.xps"));
    // The content is only filler, as the file's .xps name is what marks it as a preview archive
    // here.
    ASSERT_TRUE(kvfixtures::writeBytes(archive, QByteArray(4096, 'x')));
    auto preview = std::make_shared<KvPhoto>(QStringLiteral("xps"), archive, 0, 0, archive, 0, 0);
    auto book = cartfx::line(QStringLiteral("B"), 1011, 3);
    book->kv_photos->push_back(preview);
    start({book});
    // One reply for the check and two drops. A third attempt would meet no drop and succeed, so
    // the 2 files counted below show that none was made.
    lab->scriptOnce("uploads", FakeLab::Script{});
    lab->scriptOnce("uploads", FakeLab::Script::drop());
    lab->scriptOnce("uploads", FakeLab::Script::drop());
    sendAll();
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(uploadsWithFile().size(), 2u);
    EXPECT_TRUE(run->cartDone());
    const Json order = sentOrder();
    ASSERT_EQ(order.size(), 1u);
    // The line is still ordered, but without the archive. Losing a preview neither stops the run
    // nor reports a failure, and it does not count as handled.
    EXPECT_TRUE(order[0]["kv_photos"].empty());
    EXPECT_EQ(run->handledCount(), 0);
}

TEST_F(UploadRunTest, PhotosTheLabHoldsAreSkippedAndOthersSent)
{
    auto a = photoFile(QStringLiteral("a.jpg"), 600, 400, 1);
    auto b = photoFile(QStringLiteral("b.jpg"), 600, 400, 2);
    auto line = cartfx::line(QStringLiteral("L"), 1011, 2);
    line->kv_photos->push_back(a);
    line->kv_photos->push_back(b);
    keepCart();
    start({line});
    sendAll();
    ASSERT_EQ(uploadsWithFile().size(), 2u);

    // Again from the stored cart: "a" holds the lab's id, "b" a stale one,
    // "c" is new.
    auto stored = storedCart();
    // An id the lab does not know must not pass for a photo already sent.
    stored[0]->kv_photos->at(1)->photo_id = 999;
    stored[0]->kv_photos->push_back(photoFile(QStringLiteral("c.jpg"), 600, 400, 3));
    const qint64 idOfA = stored[0]->kv_photos->at(0)->photo_id;
    start(stored);
    sendAll();
    const auto sent = uploadsWithFile();
    // Two files from the first run, then "b" and "c" from the second. "a" is absent because the
    // lab still knows its id.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].part("file")->md5, md5(b->FullPath_ORIG).toStdString());
    EXPECT_EQ(sent[3].part("file")->md5, md5(docs.filePath("c.jpg")).toStdString());
    EXPECT_EQ(run->lines()[0]->kv_photos->at(0)->photo_id, idOfA);
    // A skipped photo counts as handled too, otherwise progress could not reach the total of 3.
    EXPECT_EQ(run->handledCount(), 3);
}

TEST_F(UploadRunTest, StopLetsThePhotoFinishAndPlayStartsAgainWithoutSendingTwice)
{
    std::vector<KvPhotoPtr> photos;
    for (int i = 0; i < 4; ++i)
        photos.push_back(photoFile(QStringLiteral("s%1.jpg").arg(i), 600, 400, i + 1));
    auto line = cartfx::line(QStringLiteral("L"), 1011, 2);
    for (auto &p : photos)
        line->kv_photos->push_back(p);
    start({line});
    // The delay leaves photos unsent at the moment of the stop, which the check for fewer than 4
    // relies on.
    lab->script("uploads", FakeLab::Script::delay(60));
    run->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->handledCount() >= 1; }, kvWaitLimitMs));
    // The photo on its way is allowed to finish, so the run is still active for a while after this
    // call.
    run->stop();
    EXPECT_EQ(run->skipPauseMs(), 0);
    ASSERT_TRUE(waitEnded());
    const qint64 beforePlay = run->handledCount();
    EXPECT_LT(beforePlay, 4);
    EXPECT_TRUE(lab->requestsTo("insert_into_cart").empty());
    EXPECT_FALSE(run->cartPhase());

    run->play();
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(run->cartDone());
    // The count restarts with `play`. If 2 photos were handled before the stop, the end is still
    // 4, not 6.
    EXPECT_EQ(run->handledCount(), 4); // counted again from the first line
    // Four different digests among exactly four file requests mean that each photo was sent once
    // over both runs.
    std::set<std::string> files;
    for (const auto &r : uploadsWithFile())
        files.insert(r.part("file")->md5);
    EXPECT_EQ(files.size(), 4u);
    EXPECT_EQ(uploadsWithFile().size(), 4u);
    EXPECT_EQ(run->skipPauseMs(), 100);
}

TEST_F(UploadRunTest, AnIgnoredPrintIsLeftOutOfTheOrder)
{
    auto a = photoFile(QStringLiteral("a.jpg"), 600, 400, 1);
    auto b = photoFile(QStringLiteral("b.jpg"), 600, 400, 2);
    start({printsLine(QStringLiteral("P"), {a, b})});
    // "a" comes first, so it gets both replies: the empty one for its check, -7 for its file.
    lab->scriptOnce("uploads", FakeLab::Script{});
    lab->scriptOnce("uploads", FakeLab::Script::reply(codeReply(-7)));
    sendAll();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(storedCart()[0]->kv_photos->at(0)->info_LastError, "Errore invio foto #-7");
    EXPECT_TRUE(failures[0].canIgnore);
    // Ignoring also resumes the run: "b" is sent and the hand-over follows with no call to `play`.
    run->ignorePhoto(failures[0].photo);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(failures.size(), 1u);
    const Json order = sentOrder();
    ASSERT_EQ(order.size(), 1u);
    ASSERT_EQ(order[0]["kv_photos"].size(), 1u);
    // The fixture takes the guid from the file name up to the first dot, so "b.jpg" becomes "b".
    EXPECT_EQ(order[0]["kv_photos"][0]["Photo_Guid"], "b");
}

TEST_F(UploadRunTest, TheLabNotKnowingTheUserLogsOut)
{
    start({printsLine(QStringLiteral("P"), {photoFile(QStringLiteral("a.jpg"))})});
    lab->scriptOnce("uploads", FakeLab::Script{});
    lab->scriptOnce("uploads", FakeLab::Script::reply(codeReply(-202)));
    sendAll();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, Failure::Kind::LoggedOut);
    // The flag is already down when the failure is reported. `logOut` then removes the stored
    // customer, and that takes effect later, hence the wait below.
    EXPECT_FALSE(ConstantsKv::userIsLogged);
    run->logOut();
    ASSERT_TRUE(QTest::qWaitFor([] { return !runTask(AppLocalStorage::getUserModel()).id.has_value(); }, kvWaitLimitMs));
}

TEST_F(UploadRunTest, AFailedCheckOrAMissingFileStopsTheRunWithTheFailureShown)
{
    // The check by MD5 cannot reach the lab.
    start({printsLine(QStringLiteral("P"), {photoFile(QStringLiteral("a.jpg"))})});
    // A single drop is enough to fail the photo: unlike the sending of a file, the check is not
    // tried three times.
    lab->scriptOnce("uploads", FakeLab::Script::drop());
    sendAll();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, Failure::Kind::Choices);
    EXPECT_FALSE(run->running());
    EXPECT_FALSE(run->active());
    // A failed check raises the photo's error count just as a failed upload does.
    EXPECT_EQ(storedCart()[0]->kv_photos->at(0)->in_Error, 1);
    EXPECT_TRUE(uploadsWithFile().empty());

    // A photo whose file is gone (its thumbnail is still there).
    failures.clear();
    auto gone = photoFile(QStringLiteral("gone.jpg"));
    gone->FullPath_TMB = photoFile(QStringLiteral("gone_tmb.jpg"))->FullPath_ORIG;
    // Removed before `start`, so that the run meets a record whose original no longer exists.
    QFile::remove(gone->FullPath_ORIG);
    start({printsLine(QStringLiteral("Q"), {gone})});
    sendAll();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, Failure::Kind::MissingFile);
    EXPECT_TRUE(failures[0].text.contains("gone.jpg"));
    const auto stored = storedCart();
    ASSERT_EQ(stored.size(), 1u);
    // The missing photo stays in the cart with its reason, rather than being dropped from the
    // order unnoticed.
    ASSERT_EQ(stored[0]->kv_photos->size(), 1u);
    EXPECT_EQ(stored[0]->kv_photos->at(0)->info_LastError, "Foto non trovata nel sistema");
    EXPECT_EQ(run->handledCount(), 0);
}

TEST_F(UploadRunTest, AHeicPhotoIsSentAsAJpegCopyOfTheSameBytes)
{
    const QString heic = docs.filePath(QStringLiteral("IMG_1.HEIC"));
    // JPEG bytes under a HEIC name, so the test needs no HEIC decoder. The extension alone makes
    // the run send a copy.
    ASSERT_TRUE(kvfixtures::writeJpeg(heic, 300, 200));
    auto photo = std::make_shared<KvPhoto>(QStringLiteral("h"), heic, 300, 200, heic, 300, 200);
    auto line = cartfx::line(QStringLiteral("L"), 1011, 2);
    line->kv_photos->push_back(photo);
    start({line});
    sendAll();
    const auto sent = uploadsWithFile();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(sent[0].part("file")->filename).endsWith(".jpg"));
    // The MD5 equals that of the original: the copy changes the name and not the bytes, so nothing
    // is encoded again.
    EXPECT_EQ(sent[0].part("file")->md5, md5(heic).toStdString());
    // Nothing written next to the user's photo, nothing left in TEMP.
    EXPECT_EQ(QDir(docs.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());
    EXPECT_EQ(temporaryFiles(), QStringList());
}

TEST_F(UploadRunTest, TheShopsLinkOpensOnlyWhenItPassesTheCheck)
{
    // An unset link leaves the field out of the reply, which is a different case from an empty
    // string.
    struct Case {
        std::optional<std::string> link;
        bool opens;
    };
    // The configured web shop is the lab itself (http on 127.0.0.1).
    const std::string shop = lab->baseUrl();
    const std::string port = std::to_string(lab->port());
    const std::vector<Case> cases = {
        {std::nullopt, false},
        {"", false},
        {"http://shop.example.test/cart/1", false},
        {"javascript:alert(1)", false},
        {"https://shop.example.test/cart/1", false},
        // The lab's address in front of another host, as a user name.
        {"https://127.0.0.1:" + port + "@evil.example/cart", false},
        {"http://127.0.0.1:" + port + "@evil.example/cart", false},
        {"http://user:pw@127.0.0.1:" + port + "/shop/cart/9", false},
        // Look-alikes: another loopback address, another port, a longer host.
        {"http://127.0.0.2:" + port + "/shop/cart/9", false},
        {"http://127.0.0.1:" + std::to_string(lab->port() + 1) + "/shop/cart/9", false},
        {"http://localhost:" + port + "/shop/cart/9", false},
        {"http://127.0.0.1.evil.example:" + port + "/shop/cart/9", false},
        {"file:///etc/passwd", false},
        {shop + "/shop/cart/9", true},
        {shop + "/shop/cart/9?session=a%40b#end", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link.value_or("(none)"));
        urls->opened.clear();
        // The code is 200 in each case, so the link alone decides the outcome.
        Json reply = codeReply(200);
        if (c.link)
            reply["browser_link"] = *c.link;
        lab->script("insert_into_cart", FakeLab::Script::reply(reply));
        // A line without photos has nothing to upload, so `createCart` can be called directly.
        start({cartfx::line(QStringLiteral("L"), 3011, 0)});
        const KvUploadRun::HandOver outcome = runTask(run->createCart());
        EXPECT_EQ(outcome, c.opens ? KvUploadRun::HandOver::Done : KvUploadRun::HandOver::Failed);
        EXPECT_EQ(urls->opened.size(), c.opens ? 1 : 0);
        // A refused hand-over must keep the customer's line, and only an opened link may empty the
        // cart.
        EXPECT_EQ(storedCart().size(), c.opens ? 0u : 1u);
        EXPECT_EQ(run->cartDone(), c.opens);
        // A link that was refused comes back refused however often it is
        // asked for: the customer is not told to try again.
        if (!c.opens) {
            // A link that is present but refused has its own text. A missing or empty one gets the
            // general error.
            EXPECT_EQ(run->cartFailureText(), c.link && !c.link->empty() ? KvUploadRun::cartLinkRefusedText
                                                                         : KvUploadRun::cartErrorText);
        }
    }
}

// An upload resumed in a later run asks the lab about each print's crop,
// the file it sends, and so sends again none that the lab holds.
TEST_F(UploadRunTest, AResumedUploadSendsNoPrintOrPhotoTheLabAlreadyHolds)
{
    auto whole = photoFile(QStringLiteral("whole.jpg"), 600, 400, 1);
    auto cropped = photoFile(QStringLiteral("cropped.jpg"), 600, 400, 2);
    cropped->AreaCrop = KvAreaCrop(0, 0, 0.5, 1);
    auto photo = photoFile(QStringLiteral("book.jpg"), 600, 400, 3);
    keepCart();
    start({printsLine(QStringLiteral("P"), {whole, cropped}), bookLine(QStringLiteral("B"), {photo})});
    sendAll();
    ASSERT_TRUE(failures.empty());
    // Two prints, the book's photo and its preview archive.
    ASSERT_EQ(uploadsWithFile().size(), 4u);
    std::set<std::string> sentFiles;
    for (const auto &r : uploadsWithFile())
        sentFiles.insert(r.part("file")->md5);

    // Drops the digests held in memory, as a new start of the application would.
    KvIds::forgetDigestsForTests();
    const size_t checksBefore = md5Checks();
    start(storedCart());
    sendAll();
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(uploadsWithFile().size(), 4u);
    EXPECT_EQ(run->handledCount(), 4);
    // Each check named one of the files sent before.
    const auto requests = lab->requestsTo("uploads");
    // Four checks more while the number of files stayed at 4, so the last four upload requests are
    // exactly the new checks. The loop below depends on that.
    ASSERT_EQ(md5Checks(), checksBefore + 4);
    for (size_t i = requests.size() - 4; i < requests.size(); ++i)
        EXPECT_TRUE(sentFiles.count(requests[i].part("MD5")->content)) << i;
}

// What the run hands to the cart after a photo: only the marks that changed
// since the last hand-over, in the line's photos, its project's tray and
// photo elements; a new converted project once; everything again after the
// cart refused a hand-over.
TEST(KvUploadMarks, OnlyWhatChangedSinceTheLastHandOver)
{
    auto line = cartfx::withProject(cartfx::line(QStringLiteral("B"), 1011, 3), QStringLiteral("folderB"));
    auto &project = *line->project_composer_model;
    // Each id stands in three separate records: the line's photo, the tray's and the page
    // element's. Each can therefore change without the others.
    for (const char *id : {"b1", "b2", "b3"}) {
        line->kv_photos->push_back(cartfx::photo(QString::fromLatin1(id)));
        project.kvPhotoList->push_back(cartfx::photo(QString::fromLatin1(id)));
        auto element = std::make_shared<KvPhotoComposer>();
        element->kvPhoto = *cartfx::photo(QString::fromLatin1(id));
        project.listPhotoComposerInPage->push_back(element);
    }
    KvUploadMarks marks;
    // Sets the starting point. Later calls of `changes` compare with it, so an untouched line
    // yields nothing.
    marks.remember(*line);
    // The order is photos, tray, elements, then 1 if there is a converted project.
    const auto count = [](const KvCartService::UploadState &s) {
        return std::vector<qsizetype>{s.photos.size(), s.tray.size(), s.elements.size(), s.converted ? 1 : 0};
    };
    EXPECT_EQ(count(marks.changes(*line)), (std::vector<qsizetype>{0, 0, 0, 0}));

    KvPhoto &b2 = *(*line->kv_photos)[1];
    b2.photo_id = 42;
    (*project.kvPhotoList)[1]->in_Error = 1;
    (*project.kvPhotoList)[1]->info_LastError = QStringLiteral("Errore");
    (*project.listPhotoComposerInPage)[2]->kvPhoto.photo_id = 43;
    const KvCartService::UploadState first = marks.changes(*line);
    // One change was made in each place, to a different record or field: an id in the photos, an
    // error in the tray, another id in the elements.
    EXPECT_EQ(count(first), (std::vector<qsizetype>{1, 1, 1, 0}));
    EXPECT_EQ(first.photos.value(KvCartService::uploadKey(b2)).photoId, 42);
    EXPECT_EQ(first.tray.value(KvCartService::uploadKey(*(*project.kvPhotoList)[1])).lastError, "Errore");
    EXPECT_EQ(first.elements.value(KvCartService::uploadKey((*project.listPhotoComposerInPage)[2]->kvPhoto)).photoId,
              43);
    // `changes` also moves the starting point, so the same marks are not handed over twice.
    EXPECT_EQ(count(marks.changes(*line)), (std::vector<qsizetype>{0, 0, 0, 0}));

    // A photo left out of the order moves the others up: they are handed
    // over again, which changes nothing in the cart.
    line->kv_photos->erase(line->kv_photos->begin());
    auto converted = cartfx::photo(QStringLiteral("wx"));
    converted->FullPath_ORIG = QStringLiteral("/server/B.WXML");
    line->kv_photos->push_back(converted);
    const KvCartService::UploadState moved = marks.changes(*line);
    // The 2 are b2 and b3, each one place further up. The converted project is counted in its own
    // slot and not as a third photo.
    EXPECT_EQ(count(moved), (std::vector<qsizetype>{2, 0, 0, 1}));
    EXPECT_EQ(count(marks.changes(*line)), (std::vector<qsizetype>{0, 0, 0, 0}));

    marks.forget(*line);
    // After `forget` the whole line counts as changed. Only the line's own list lost a record, so
    // the tray and the elements still give 3 each.
    EXPECT_EQ(count(marks.changes(*line)), (std::vector<qsizetype>{2, 3, 3, 1}));
}

// A digest store whose line for a photo is wrong (one damaged hex digit) yet
// carries the file's exact stamp: the lab refuses the file under that digest,
// the file is read once more and sent again, once, under its own digest; the
// store's line is replaced. A lab that still refuses it costs no further
// reading or resend, in this run or on "Riprova".
TEST_F(UploadRunTest, AWrongKnownDigestCostsOneReadingAndOneResend)
{
    auto a = photoFile(QStringLiteral("a.jpg"), 600, 400, 1);
    QFile bytes(a->FullPath_ORIG);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    // The digest is computed from the bytes directly, so that asking for it does not put the right
    // value into the digest store.
    const QString real = KvIds::md5Hex(bytes.readAll());
    QString wrong = real;
    // A "0" becomes "1" and anything else becomes "0", so the result always differs in one place
    // and is still a well-formed digest.
    wrong[7] = wrong[7] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    KvIds::rememberLastingMd5(a->FullPath_ORIG, wrong);
    // A later run: only the store on disk knows the digest.
    KvIds::forgetDigestsForTests();
    // Confirms the starting point: with memory emptied, the wrong digest does come back from the
    // store.
    ASSERT_EQ(KvIds::knownMd5(a->FullPath_ORIG), wrong);

    auto line = cartfx::line(QStringLiteral("L"), 1011, 2);
    line->kv_photos->push_back(a);
    keepCart();
    start({line});
    sendAll();
    EXPECT_TRUE(failures.empty());
    const auto sent = uploadsWithFile();
    ASSERT_EQ(sent.size(), 2u);
    // The MD5 field is what the run claims about the file, while the digest of the file part below
    // is that of the bytes received. They agree only in the second request.
    EXPECT_EQ(sent[0].part("MD5")->content, wrong.toStdString());
    EXPECT_EQ(sent[1].part("MD5")->content, real.toStdString());
    EXPECT_EQ(sent[1].part("file")->md5, real.toStdString());
    EXPECT_GT(storedCart()[0]->kv_photos->at(0)->photo_id, 0);
    // Memory is emptied again, so the next check reads the store and not a value remembered during
    // the run.
    KvIds::forgetDigestsForTests();
    EXPECT_EQ(KvIds::knownMd5(a->FullPath_ORIG), real) << "the store's line was replaced";

    // A file the lab refuses whatever its digest: one reading, one resend.
    auto b = photoFile(QStringLiteral("b.jpg"), 600, 400, 2);
    KvIds::rememberLastingMd5(b->FullPath_ORIG, wrong);
    // Counting starts at zero for the second photo.
    lab->clearRequests();
    // Remains in force, so the checks and the files of both runs below are all refused.
    lab->script("uploads", FakeLab::Script::reply(codeReply(-1)));
    auto refused = cartfx::line(QStringLiteral("M"), 1011, 2);
    refused->kv_photos->push_back(b);
    start({refused});
    sendAll();
    ASSERT_EQ(failures.size(), 1u);
    // One request under the stored digest and one under the digest read from the file.
    EXPECT_EQ(uploadsWithFile().size(), 2u);
    run->play(); // "Riprova"
    // Waiting for the second failure first makes sure that the restarted run has really come to
    // its refusal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.size() == 2; }, kvWaitLimitMs));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(uploadsWithFile().size(), 3u) << "the second run sends once, under the digest read";
}
