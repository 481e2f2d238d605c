/*
 * Runs the crop screen with real tiles in a navigator and follows each click into the photo list.
 * Test and screen hold the same KvPhotoListPtr, so the effect of a button is read straight from
 * the photos, while counts(), the status text and the badges show what the screen makes of them.
 * Where the screen leads next is read from IntakeHandOver. The last test also goes through the
 * local store and has to wait until the removal has arrived there.
 */
#include "platform/KvPlatformFakes.h"
#include "screens/CropFillScreen.h"
#include "screens/IntakeHandOver.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/crop_fill/ItemCropFill.h"
#include "support/KvOpenDialogs.h"
#include "support/KvTestReset.h"
#include "support/KvTestUtil.h"
#include "utils/AppLocalStorage.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Navigator.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class CropFillScreenTest : public ::testing::Test {
protected:
    // Holds the thumbnail files. It is deleted with the fixture, after TearDown() has dropped the
    // screens that show them.
    QTemporaryDir dir;
    std::unique_ptr<Navigator> nav;
    ProductVariationsModel variant;
    ProductDetailsModel product;

    void SetUp() override
    {
        kvResetForTests();
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 800);
        nav->push(new QWidget);
        nav->show();
        variant.idProduct = 2011;
        // This page's ratio is 1.49, so in the tests below 3:2 photos are in ratio and 4:3 photos
        // are not.
        variant.pageWidth = 152;
        variant.pageHeight = 102;
        variant.aspectRatio = 1.5;
        product.description = QStringLiteral("Stampe 10x15");
    }
    void TearDown() override
    {
        kvdialogs::closeAll();
        nav.reset();
        AppLocalStorage::resetForTests();
    }

    // A photo with a real thumbnail of a tenth of its size.
    KvPhotoPtr photo(qint64 w, qint64 h)
    {
        // The counter runs on through all tests of the process, so no two photos share an id or a
        // thumbnail path.
        static int n = 0;
        const QString thumb = dir.filePath(QStringLiteral("t%1.jpg").arg(++n));
        QImage img(int(w / 10), int(h / 10), QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        img.save(thumb, "jpeg");
        // Only the thumbnail is written to disk; the full-size path names a file that does not
        // exist, which the rotation test relies on.
        auto p = std::make_shared<KvPhoto>(QStringLiteral("g%1").arg(n), dir.filePath(QStringLiteral("p%1.jpg").arg(n)),
                                           w, h, thumb, w / 10, h / 10);
        p->n_copy = 1;
        return p;
    }

    CropFillScreen *open(KvPhotoListPtr photos)
    {
        auto *screen = new CropFillScreen(CropFillScreen::Args{std::move(photos), variant, product});
        nav->push(screen);
        return screen;
    }
};

TEST_F(CropFillScreenTest, CountsBulkActionsAndStatus)
{
    auto photos = std::make_shared<KvPhotoList>(
        KvPhotoList{photo(3000, 2000), photo(4000, 3000), photo(3000, 4000), photo(1000, 800)});
    CropFillScreen *screen = open(photos);
    // The first photo, at 1.5, is in ratio; the others, at 1.33, 1.33 and 1.25, are not, and none
    // is cropped yet, hence 3 and 3. Four photos with one copy each make 4, and 1000 x 800 falls
    // below the 1550400 pixels this page needs.
    EXPECT_EQ(screen->counts(), (CropFillRules::Counts{3, 3, 4, 1}));
    ASSERT_NE(screen->bulkButton(), nullptr);
    EXPECT_EQ(screen->bulkButton()->text(), QString("Ritaglio automatico"));
    // The wording follows the number: plural for the three photos out of ratio, singular for the
    // one of low quality.
    EXPECT_EQ(screen->statusText(),
              QString("Ci sono 3 foto non a rapporto; Nascondi le foto a rapporto; |"
                      "C'è una foto di bassa qualità; "));
    ASSERT_EQ(screen->tiles().size(), 4);
    // isVisibleTo() asks whether the badge would show if its tile did, so the answer does not
    // depend on the tile itself being on show.
    EXPECT_FALSE(screen->tiles()[0]->ratioBadge()->isVisibleTo(screen->tiles()[0]));
    EXPECT_TRUE(screen->tiles()[1]->ratioBadge()->isVisibleTo(screen->tiles()[1]));
    EXPECT_TRUE(screen->tiles()[3]->qualityBadge()->isVisibleTo(screen->tiles()[3]));

    screen->setHideInRatio(true);
    EXPECT_TRUE(screen->tiles()[0]->veil()->isVisibleTo(screen->tiles()[0]));
    EXPECT_FALSE(screen->tiles()[1]->veil()->isVisibleTo(screen->tiles()[1]));

    // The bulk crop takes in the whole list, the in-ratio first photo included; after it the same
    // place on the screen offers the way back.
    screen->bulkButton()->click();
    for (const auto &p : *photos) {
        EXPECT_TRUE(p->AreaCrop.has_value());
        EXPECT_EQ(p->type_send, 41);
    }
    EXPECT_EQ(screen->counts().uncroppedOutOfRatio, 0);
    EXPECT_FALSE(screen->hideInRatio()) << "nothing left to hide";
    ASSERT_NE(screen->bulkButton(), nullptr);
    EXPECT_EQ(screen->bulkButton()->text(), QString("Applica bande bianche"));

    screen->bulkButton()->click();
    for (const auto &p : *photos)
        EXPECT_FALSE(p->AreaCrop.has_value());
    EXPECT_EQ(screen->bulkButton()->text(), QString("Ritaglio automatico"));

    auto inRatio = std::make_shared<KvPhotoList>(KvPhotoList{photo(3000, 2000)});
    CropFillScreen *calm = open(inRatio);
    // With nothing out of ratio there is no bulk button at all, so bulkButton() can be null and
    // has to be tested before use.
    EXPECT_EQ(calm->bulkButton(), nullptr);
    EXPECT_EQ(calm->statusText(), QString());
    EXPECT_FALSE(calm->backButton()->isVisibleTo(calm)) << "no trail, no back arrow";
}

TEST_F(CropFillScreenTest, CartOnlyWithinTheCopyBoundsWithTheSameList)
{
    auto photos = std::make_shared<KvPhotoList>(KvPhotoList{photo(3000, 2000), photo(4000, 3000)});
    (*photos)[0]->n_copy = 100;
    CropFillScreen *screen = open(photos);
    // 100 copies and 1 more make 101, one over the limit that holds when the variant sets none.
    // The minus further down brings the total to exactly 100, which passes.
    screen->cartButton()->click();
    EXPECT_TRUE(
        kvdialogs::text().contains("Ops|Per il formato selezionato il numero massimo di foto da selezionare è 100"));
    // The refused click must leave no target behind, so the Cart target seen later can only come
    // from the second click.
    EXPECT_EQ(IntakeHandOver::lastTarget, IntakeHandOver::Target::None);
    kvdialogs::closeAll();

    ItemCropFill *tile = screen->tiles()[0];
    tile->copiesMinus();
    screen->cartButton()->click();
    ASSERT_EQ(IntakeHandOver::lastTarget, IntakeHandOver::Target::Cart);
    const auto line = IntakeHandOver::lastCartLine;
    // Shared pointers compare by address: a copy of the list with equal photos would fail here.
    EXPECT_EQ(line->kv_photos, photos) << "the cart line holds the screen's own list";
    // The uncropped 4000 x 3000 photo is the one that would print with white bands.
    EXPECT_EQ(line->qta_photos_white_bands, 1);
    EXPECT_EQ(line->product_variation.idProduct, 2011);
}

TEST_F(CropFillScreenTest, TileCopiesAndCropDialogAnswers)
{
    auto photos = std::make_shared<KvPhotoList>(KvPhotoList{photo(4000, 3000)});
    CropFillScreen *screen = open(photos);
    ItemCropFill *tile = screen->tiles()[0];
    KvPhoto &p = *(*photos)[0];

    tile->copiesMinus();
    EXPECT_EQ(p.n_copy, 1) << "never below one";
    tile->copiesPlus();
    tile->copiesPlus();
    EXPECT_EQ(screen->counts().totalCopies, 3);
    tile->copiesTyped(QStringLiteral("0"));
    EXPECT_EQ(p.n_copy, 3) << "fewer than one copy is not taken";
    // An emptied field is treated differently from a typed 0: leaving it sets both the field and
    // the photo back to one copy.
    tile->copiesField()->clear();
    tile->copiesLeft();
    EXPECT_EQ(tile->copiesField()->text(), QString("1"));
    EXPECT_EQ(p.n_copy, 1);

    // The id plays an upload already made. ANNULLA is more than closing the dialog: it leaves the
    // photo without a crop, sets the send type to 40 and clears the id, so the photo is sent
    // again.
    p.photo_id = 9;
    tile->cropButton()->click();
    auto dialogs = kvdialogs::open(QStringLiteral("kvCropFillDialog"));
    ASSERT_EQ(dialogs.size(), 1);
    auto *cancel = dialogs[0]->findChild<AppButton *>(QStringLiteral("ANNULLA"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(p.AreaCrop.has_value());
    EXPECT_EQ(p.type_send, 40);
    EXPECT_EQ(p.photo_id, 0);
    EXPECT_TRUE(tile->ratioBadge()->isVisibleTo(tile));

    tile->cropButton()->click();
    dialogs = kvdialogs::open(QStringLiteral("kvCropFillDialog"));
    ASSERT_FALSE(dialogs.isEmpty());
    // The last dialog is taken, so the step works even if the cancelled one is still listed.
    dialogs.last()->findChild<AppButton *>(QStringLiteral("Applica taglio"))->click();
    EXPECT_TRUE(p.AreaCrop.has_value());
    EXPECT_EQ(p.type_send, 41);
    EXPECT_FALSE(tile->ratioBadge()->isVisibleTo(tile));

    p.in_Error = 1;
    // The error is set on the photo behind the tile's back, so the tile has to be told to read it
    // again.
    tile->refresh();
    EXPECT_TRUE(tile->errorBadge()->isVisibleTo(tile));
}

TEST_F(CropFillScreenTest, AFailedRotationShowsItsErrorAndTheTileRecovers)
{
    auto photos = std::make_shared<KvPhotoList>(KvPhotoList{photo(4000, 3000)});
    CropFillScreen *screen = open(photos);
    ItemCropFill *tile = screen->tiles()[0];
    // The full-size file does not exist, so the rotation fails.
    runTask(tile->rotate());
    // The busy state has to end on failure as well, or the tile would go on looking as if it were
    // still turning.
    EXPECT_FALSE(tile->isBusy());
    EXPECT_TRUE(kvdialogs::text().startsWith("Errore ruota foto|"));
}

TEST_F(CropFillScreenTest, DeletingTheLastPhotoOfAStoredLineRemovesTheLine)
{
    auto stored = std::make_shared<KvPhotoList>(KvPhotoList{photo(3000, 2000)});
    auto line = ModelItemPreOrder::make(
        {.product = product, .variant = variant, .photos = stored, .guidInPreOrder = QStringLiteral("line-1")});
    // A second line with another variant, which must survive the removal of the first.
    ProductVariationsModel other = variant;
    other.idProduct = 9;
    auto keep = ModelItemPreOrder::make({.product = product, .variant = other, .guidInPreOrder = QStringLiteral("line-2")});
    runTask(AppLocalStorage::setListPreOrders({line, keep}));

    // The screen gets a clone in a list of its own. Emptying that list cannot touch the stored
    // line through a shared pointer, so the removal has to go through the store.
    auto shown = std::make_shared<KvPhotoList>(KvPhotoList{std::make_shared<KvPhoto>((*stored)[0]->clone())});
    CropFillScreen *screen = open(shown);
    screen->onTapDelete(0);
    ASSERT_EQ(kvdialogs::open().size(), 1);
    EXPECT_TRUE(kvdialogs::text().contains("Conferma elimina foto|Elimino la foto selezionata?"));
    // "SI" confirms.
    for (auto *b : kvdialogs::open().first()->findChildren<QAbstractButton *>())
        if (b->text() == "SI")
            b->click();
    EXPECT_TRUE(shown->empty());
    EXPECT_EQ(IntakeHandOver::lastTarget, IntakeHandOver::Target::Home);
    // The click does not wait for the store, so the list is read again and again until one line is
    // left or the time runs out.
    ASSERT_TRUE(QTest::qWaitFor([] { return runTask(AppLocalStorage::getListPreOrders()).size() == 1; }, kvWaitLimitMs));
    EXPECT_EQ(runTask(AppLocalStorage::getListPreOrders()).front()->guidInPreOrder, QString("line-2"));
}

} // namespace
