#include "screens/IntakeHandOver.h"

#include "screens/CropFillScreen.h"

#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"
#include "utils/StaticClass.h"
#include "widgets/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

const QString IntakeHandOver::notAvailableTitle = QStringLiteral("Funzione non disponibile");
const QString IntakeHandOver::notAvailableText = QStringLiteral("Questa funzione non è ancora disponibile.");

void IntakeHandOver::openComposer(QWidget *from, int mode, const PhotoIntakeArgs &args, const QString &folder)
{
    lastTarget = Target::Composer;
    lastComposerMode = mode;
    lastFolder = folder;
    lastArgs = args;
    showNotAvailableYet(from);
}

void IntakeHandOver::openComposerType(QWidget *from, const PhotoIntakeArgs &args, const QString &folder)
{
    lastTarget = Target::ComposerType;
    lastFolder = folder;
    lastArgs = args;
    showNotAvailableYet(from);
}

void IntakeHandOver::openPrints(QWidget *from, const PhotoIntakeArgs &args)
{
    lastTarget = Target::Prints;
    lastArgs = args;
    if (Navigator *nav = Navigator::of(from))
        nav->push(new CropFillScreen(CropFillScreen::Args{args.photos, args.variant, args.product}));
}

void IntakeHandOver::openCart(QWidget *from, ModelItemPreOrderPtr line)
{
    lastTarget = Target::Cart;
    lastCartLine = std::move(line);
    showNotAvailableYet(from);
}

void IntakeHandOver::openHome(QWidget *from)
{
    lastTarget = Target::Home;
    if (Navigator *nav = Navigator::of(from))
        nav->pushNamed(QStringLiteral("/home"));
}

QWidget *IntakeHandOver::header(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("intakeHeader"));
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 0, 24, 0);
    AppTypographyOptions o;
    o.fontSize = 22;
    o.weight = QFont::Bold;
    o.color = AppColors::color(AppColors::accent);
    row->addWidget(new AppTypographyWidget(QStringLiteral("Kelvora Studio"), o, bar), 0, Qt::AlignVCenter);
    row->addStretch(1);
    return bar;
}

QVBoxLayout *IntakeHandOver::setUpPage(QWidget *screen)
{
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
    o.borderRadius = 20;
    o.fontSize = 14;
    o.height = 40;
    o.width = width;
    return o;
}

void IntakeHandOver::showNotAvailableYet(QWidget *from)
{
    StaticClass::kvMessageDialog(from, notAvailableTitle, notAvailableText);
}

void IntakeHandOver::resetForTests()
{
    lastTarget = Target::None;
    lastComposerMode = -1;
    lastFolder.clear();
    lastArgs.reset();
    lastCartLine.reset();
}
