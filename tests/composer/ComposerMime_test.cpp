/*
 * Sends a photo, a frame and a background through encode and decode and checks that each comes
 * back as its own type in the variant, with its identifying fields unchanged. The photo also
 * carries a hotspot. The second test covers data that must give no payload.
 */
#include "composer/ComposerMime.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

TEST(ComposerMime, EveryPayloadSurvivesTheTripThroughADrag)
{
    KvPhoto photo;
    photo.Photo_Guid = QStringLiteral("photo-1");
    ItemsDetailDesign frame;
    frame.id = 7;
    frame.id_design_type = 3;
    ThemeBackground background;
    background.background = QStringLiteral("https://lab.example/bg.jpg");

    // The unique_ptr frees the encoded object, since no drag takes it over in this test.
    const std::unique_ptr<QMimeData> photoData(composermime::encode(photo, QPoint(12, 30)));
    const auto photoBack = composermime::decode(*photoData);
    ASSERT_TRUE(photoBack && std::holds_alternative<KvPhoto>(*photoBack));
    EXPECT_EQ(std::get<KvPhoto>(*photoBack).Photo_Guid, photo.Photo_Guid);
    EXPECT_EQ(composermime::hotspot(*photoData), QPoint(12, 30));

    const std::unique_ptr<QMimeData> frameData(composermime::encode(frame));
    const auto frameBack = composermime::decode(*frameData);
    ASSERT_TRUE(frameBack && std::holds_alternative<ItemsDetailDesign>(*frameBack));
    EXPECT_EQ(std::get<ItemsDetailDesign>(*frameBack).id_design_type, 3);
    EXPECT_EQ(std::get<ItemsDetailDesign>(*frameBack).id, 7);

    const std::unique_ptr<QMimeData> backgroundData(composermime::encode(background));
    const auto backgroundBack = composermime::decode(*backgroundData);
    ASSERT_TRUE(backgroundBack && std::holds_alternative<ThemeBackground>(*backgroundBack));
    EXPECT_EQ(std::get<ThemeBackground>(*backgroundBack).background, background.background);
}

TEST(ComposerMime, ForeignOrDamagedDataIsNoPayload)
{
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_FALSE(composermime::carriesPayload(text));
    EXPECT_FALSE(composermime::decode(text));

    QMimeData damaged;
    // carriesPayload answers from the format name alone, while decode also has to parse the bytes.
    // Broken JSON under a known format therefore passes the first and fails the second, and a
    // caller must still check the result of decode.
    damaged.setData(QString::fromLatin1(composermime::kLayout), "{not json");
    EXPECT_TRUE(composermime::carriesPayload(damaged));
    EXPECT_FALSE(composermime::decode(damaged));
    EXPECT_EQ(composermime::hotspot(damaged), QPoint());
}
