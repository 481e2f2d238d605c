/*
 * Opens the screen that follows a photo screen and builds the widgets those screens share. Each
 * open function records its target and arguments in the static fields, then leaves the navigation
 * to KvOpen or KvNavigate. A hand-over overwrites only the fields it uses, so the others may still
 * hold values of an earlier one, and lastTarget tells which of them count.
 */
#include "screens/IntakeHandOver.h"

#include "screens/KvOpen.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"

#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"
#include "widgets/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

void IntakeHandOver::openComposer(QWidget *from, int mode, const PhotoIntakeArgs &args, const QString &folder)
{
    lastTarget = Target::Composer;
    lastComposerMode = mode;
    lastFolder = folder;
    lastArgs = args;
    KvOpen::editor(from, ComposerArgs::fromIntake(args, folder, mode));
}

void IntakeHandOver::openComposerType(QWidget *from, const PhotoIntakeArgs &args, const QString &folder)
{
    lastTarget = Target::ComposerType;
    lastFolder = folder;
    lastArgs = args;
    KvOpen::composerType(from, args, folder);
}

void IntakeHandOver::openPrints(QWidget *from, const PhotoIntakeArgs &args)
{
    // The record is made before the opening, so it reads Prints even when there is no navigator to
    // take the screen.
    lastTarget = Target::Prints;
    lastArgs = args;
    KvOpen::prints(from, args.photos, args.variant, args.product);
}

void IntakeHandOver::openCart(QWidget *from, ModelItemPreOrderPtr line)
{
    lastTarget = Target::Cart;
    // The line has to be recorded before the move below, which gives it away.
    lastCartLine = line;
    KvOpen::cart(from, std::move(line));
}

void IntakeHandOver::openHome(QWidget *from)
{
    lastTarget = Target::Home;
    KvNavigate::goHome(from);
}

QWidget *IntakeHandOver::header(QWidget *parent)
{
    Header::Args args;
    args.logoGoesHome = true;
    args.mode = HeaderMode::LogoAndContact;
    return new Header(args, parent);
}

QVBoxLayout *IntakeHandOver::setUpPage(QWidget *screen)
{
    // Without this the white set in the palette would not be painted as the page's background.
    screen->setAutoFillBackground(true);
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, Qt::white);
    screen->setPalette(pal);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header(screen));
    return layout;
}

AppTypographyWidget *IntakeHandOver::title(const QString &text, QWidget *parent)
{
    AppTypographyOptions o;
    o.fontSize = 24;
    o.weight = QFont::Bold;
    return new AppTypographyWidget(text, o, parent);
}

QLabel *IntakeHandOver::dialogTitle(const QString &text, int pixelSize, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont font = title->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    title->setFont(font);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::color(AppColors::accent))));
    title->setAlignment(Qt::AlignCenter);
    return title;
}

AppButtonOptions IntakeHandOver::pill(QRgb background, QRgb text, QRgb border, double width)
{
    AppButtonOptions o;
    o.bgColor = QColor::fromRgba(background);
    o.textColor = QColor::fromRgba(text);
    o.borderColor = QColor::fromRgba(border);
    o.borderWidth = 1;
    // A radius of 20 is half the height of 40, which makes the ends half circles; change the two
    // together. The colours carry alpha in their top byte, so 0 there makes a part transparent.
    o.borderRadius = 20;
    o.fontSize = 14;
    o.height = 40;
    o.width = width;
    return o;
}

void IntakeHandOver::resetForTests()
{
    lastTarget = Target::None;
    // The reset value is -1 because 0 is a real composition mode.
    lastComposerMode = -1;
    lastFolder.clear();
    lastArgs.reset();
    lastCartLine.reset();
}
