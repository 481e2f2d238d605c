/*
 * Tests the crop dialog from its static rules up to its answers. The rules turn a ratio into a
 * held shape, a white-bands choice or a preset rectangle; KvCropController keeps the crop in image
 * pixels and gives it back as fractions; the dialog joins both behind its buttons. Answers leave
 * through the result signal as an optional area, empty for a preset or a cancel and filled for
 * Applica taglio, while closeRequested asks for the dialog to go.
 */
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/crop_fill/KvCropFill.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Area = std::optional<QRectF>;

TEST(KvCropFillRules, RatioWhiteBandsAndPresetRectangles)
{
    // 0 and 999 give no held ratio; other values are rounded to three decimals, so two thirds
    // becomes 0.667.
    EXPECT_FALSE(KvCropFill::controllerRatio(0));
    EXPECT_FALSE(KvCropFill::controllerRatio(999));
    EXPECT_EQ(KvCropFill::controllerRatio(1.3333333333333333), 1.333);
    EXPECT_EQ(KvCropFill::controllerRatio(0.6666666666666666), 0.667);
    EXPECT_EQ(KvCropFill::controllerRatio(1.5), 1.5);

    // 250 / 166.67 is about 1.49997, close enough to 1.5 to need no bands, so the comparison has a
    // tolerance. Against 1.3333 bands show, unless the last flag turns them off.
    EXPECT_FALSE(KvCropFill::showsWhiteBands(250, 166.67, 1.5, false));
    EXPECT_TRUE(KvCropFill::showsWhiteBands(250, 166.67, 1.3333, false));
    EXPECT_FALSE(KvCropFill::showsWhiteBands(250, 166.67, 1.3333, true));

    const QSize image(1000, 600);
    struct Case {
        double ratio;
        QRectF rect;
    };
    // The four real ratios get the largest rectangle that fits 80 % of the image, here 800x480,
    // centred on (410, 250): 1.5 gives 720x480, while 16:9 is held by the width at 800x450. 999
    // breaks the pattern with 432x336 from (20, 20).
    for (const Case &c : {Case{1.5, QRectF(QPointF(50, 10), QPointF(770, 490))},
                          Case{1.3333333333333333, QRectF(QPointF(90, 10), QPointF(730, 490))},
                          Case{1.7777777777777777, QRectF(QPointF(10, 25), QPointF(810, 475))},
                          Case{1, QRectF(QPointF(170, 10), QPointF(650, 490))},
                          Case{999, QRectF(QPointF(20, 20), QPointF(452, 356))}}) {
        const QRectF r = KvCropFill::presetRect(c.ratio, image);
        EXPECT_NEAR(r.left(), c.rect.left(), 1e-6) << c.ratio;
        EXPECT_NEAR(r.top(), c.rect.top(), 1e-6) << c.ratio;
        EXPECT_NEAR(r.right(), c.rect.right(), 1e-6) << c.ratio;
        EXPECT_NEAR(r.bottom(), c.rect.bottom(), 1e-6) << c.ratio;
    }
}

TEST(KvCropController, HeldShapeFreeShapeAndFractions)
{
    KvCropController held(1.5);
    held.setImageSize(QSize(1000, 1000));
    EXPECT_NEAR(held.cropRect().width() / held.cropRect().height(), 1.5, 1e-9);
    EXPECT_EQ(held.cropRect().width(), 1000);
    held.dragCorner(2, QPointF(600, 900));
    EXPECT_NEAR(held.cropRect().width() / held.cropRect().height(), 1.5, 1e-9) << "a drag keeps the shape";

    KvCropController free;
    free.setImageSize(QSize(800, 400));
    EXPECT_EQ(free.crop(), QRectF(0, 0, 1, 1));
    free.setCropSize(QRectF(QPointF(200, 100), QPointF(600, 300)));
    EXPECT_EQ(free.crop(), QRectF(QPointF(0.25, 0.25), QPointF(0.75, 0.75)));
    // The crop spans 200 to 600, so just 200 of the 1000 pixels asked for are left before the
    // edge.
    free.moveBy(QPointF(1000, 0));
    EXPECT_EQ(free.cropRect().right(), 800) << "the crop never leaves the image";
}

class KvCropFillDialog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString image;

    void SetUp() override
    {
        image = dir.filePath("thumb.jpg");
        QImage pic(1000, 600, QImage::Format_RGB32);
        pic.fill(Qt::darkCyan);
        ASSERT_TRUE(pic.save(image, "jpeg"));
    }

    // The default 250x150 has the photo's own shape, 1.667, and so differs from 1.5.
    KvCropFill::Args args(double ratio, bool bandsOff, bool presets, double dw = 250, double dh = 150)
    {
        return KvCropFill::Args{bandsOff, presets, image, ratio, dw, dh};
    }
};

TEST_F(KvCropFillDialog, MiddleGroupByFlags)
{
    // Bands and presets are both allowed here: the bands win and the preset buttons are absent.
    KvCropFill bands(args(1.5, false, true));
    EXPECT_TRUE(bands.whiteBandsShown()) << "a 1.667 photo against 1.5";
    EXPECT_NE(bands.button(QStringLiteral("Applica bande bianche")), nullptr);
    EXPECT_EQ(bands.button(QStringLiteral("Quadrato")), nullptr);

    KvCropFill presets(args(0, true, true));
    EXPECT_FALSE(presets.controller()->aspectRatio().has_value()) << "ratio 0 is a free shape";
    EXPECT_EQ(presets.button(QStringLiteral("Applica bande bianche")), nullptr);
    for (const char *label : {"3:2", "4:3", "16:9", "Quadrato", "Libero"})
        EXPECT_NE(presets.button(QString::fromLatin1(label)), nullptr) << label;

    KvCropFill plain(args(1.5, true, false, 250, 166.67));
    EXPECT_EQ(plain.controller()->aspectRatio(), 1.5);
    EXPECT_EQ(plain.buttons().size(), 2) << "ANNULLA and Applica taglio only";
}

TEST_F(KvCropFillDialog, AnswersGoOutThroughTheResult)
{
    KvCropFill dialog(args(0, true, true));
    QSignalSpy results(&dialog, &KvCropFill::result);
    QSignalSpy closes(&dialog, &KvCropFill::closeRequested);

    dialog.button(QStringLiteral("4:3"))->click();
    // takeFirst empties the spy, so each later size counts new answers alone.
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.takeFirst().at(0).value<Area>().has_value());
    EXPECT_EQ(closes.size(), 0) << "a preset keeps the dialog open";
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.currentRatio(), 1.3333333333333333);
    EXPECT_EQ(dialog.button(QStringLiteral("4:3"))->options().bgColor, AppColors::color(AppColors::accent));
    EXPECT_NE(dialog.button(QStringLiteral("3:2"))->options().bgColor, AppColors::color(AppColors::accent));
    // A preset hands over its unrounded ratio, where controllerRatio would give 1.333.
    EXPECT_EQ(dialog.controller()->aspectRatio(), 1.3333333333333333);
    const QRectF rect = dialog.controller()->cropRect();
    EXPECT_NEAR(rect.left(), 90, 1e-6);
    EXPECT_NEAR(rect.right(), 730, 1e-6);

    dialog.button(QStringLiteral("Applica taglio"))->click();
    ASSERT_EQ(results.size(), 1);
    const Area area = results.takeFirst().at(0).value<Area>();
    ASSERT_TRUE(area.has_value());
    // 90 / 1000 and 730 / 1000: the preset's rectangle as fractions of the photo's width.
    EXPECT_NEAR(area->left(), 0.09, 1e-9);
    EXPECT_NEAR(area->right(), 0.73, 1e-9);
    EXPECT_EQ(closes.size(), 1);

    // closeRequested is just a signal, so the dialog still exists here and answers a second time.
    dialog.button(QStringLiteral("ANNULLA"))->click();
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.takeFirst().at(0).value<Area>().has_value()) << "cancel answers with no area";
    EXPECT_EQ(closes.size(), 2);
}

} // namespace
