/*
 * Drives the source screen inside a real navigator, once per photo type, and checks whether it
 * offers a way on without photos and where that way leads. The outcome is read from the static
 * fields of IntakeHandOver, so these are reset before each case. The cases share one navigator, so
 * each pass has to take its own screens off and close its dialogs before the next one begins.
 */
#include "composer/ComposerScreen.h"
#include "platform/KvPlatformFakes.h"
#include "screens/ChooseSource.h"
#include "screens/widgets/common/AppButton.h"
#include "support/KvOpenDialogs.h"
#include "support/KvTestReset.h"
#include "widgets/Navigator.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ChooseSourceTest : public ::testing::Test {
protected:
    std::unique_ptr<Navigator> nav;

    void SetUp() override
    {
        kvResetForTests();
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 800);
        // A plain page at the bottom, so that something is left on top once the screen under test
        // is popped.
        nav->push(new QWidget);
        nav->show();
    }
    void TearDown() override
    {
        kvdialogs::closeAll();
        nav.reset();
    }

    ChooseSource *open(std::optional<qint64> photoType)
    {
        ChooseSource::Args args;
        args.variant.photoType = photoType;
        // Theme, sub-themes and fashion are empty but set: the composer case checks only whether
        // each is passed on, not what it holds.
        args.option = ProductOptionsModel{};
        args.theme = ThemeModel{};
        args.subThemes = std::vector<SubThemeDetails>{};
        args.fashion = std::vector<FashionItem>{};
        args.folderProject = QStringLiteral("cartella");
        auto *screen = new ChooseSource(args);
        nav->push(screen);
        return screen;
    }
};

TEST_F(ChooseSourceTest, ButtonsAndWayOnWithoutPhotosByPhotoType)
{
    // target and mode are what IntakeHandOver must hold after the press; mode -1 goes with the
    // cases where no composer opens.
    struct Case {
        std::optional<qint64> type;
        bool withoutPhotos;
        IntakeHandOver::Target target;
        int mode;
    };
    for (const Case &c :
         {Case{std::nullopt, false, IntakeHandOver::Target::None, -1}, Case{1, false, IntakeHandOver::Target::None, -1},
          Case{3, false, IntakeHandOver::Target::None, -1}, Case{4, true, IntakeHandOver::Target::Composer, 1},
          Case{5, true, IntakeHandOver::Target::Composer, 2}, Case{6, true, IntakeHandOver::Target::None, -1}}) {
        IntakeHandOver::resetForTests();
        ChooseSource *screen = open(c.type);
        EXPECT_NE(screen->cancelButton(), nullptr);
        ASSERT_EQ(screen->withoutPhotosButton() != nullptr, c.withoutPhotos) << c.type.value_or(-1);
        if (!c.withoutPhotos) {
            // Called directly, since there is no button to press: even then nothing may be handed
            // over.
            screen->goToScreen();
            EXPECT_EQ(IntakeHandOver::lastTarget, IntakeHandOver::Target::None);
            nav->pop();
            continue;
        }
        screen->withoutPhotosButton()->click();
        EXPECT_EQ(IntakeHandOver::lastTarget, c.target);
        EXPECT_EQ(IntakeHandOver::lastComposerMode, c.mode);
        if (c.target == IntakeHandOver::Target::Composer) {
            auto *editor = qobject_cast<ComposerScreen *>(nav->top());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->args().compositionMode, c.mode);
            EXPECT_EQ(editor->args().folderProject, QString("cartella"));
            EXPECT_FALSE(editor->args().productOptionsModel.has_value());
            EXPECT_TRUE(editor->args().selectedFashionOption.has_value());
            // Garments take only their choices; mode 1 takes theme and sub-themes too.
            EXPECT_EQ(editor->args().selectedTheme.has_value(), c.mode == 1);
            kvdialogs::closeAll();
            // The new project was never saved: leaving the editor asks, and
            // the customer leaves.
            nav->pop();
            for (QDialog *d : kvdialogs::open())
                for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
                    if (b->text() == QLatin1String("SI"))
                        b->click();
            QCoreApplication::processEvents();
        } else {
            // Type 6 shows the button yet leads to no composer; the press ends in a dialog, whose
            // title and body the helper joins with a bar.
            EXPECT_TRUE(kvdialogs::text().contains("composerVintageColor|Non disponibile."));
        }
        kvdialogs::closeAll();
        EXPECT_EQ(nav->top(), screen) << "the source screen stays below";
        screen->cancelButton()->click();
        EXPECT_NE(nav->top(), screen);
    }
}

} // namespace
