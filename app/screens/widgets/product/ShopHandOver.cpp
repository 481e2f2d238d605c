/*
 * Opens the photo source and cart screens through KvOpen, noting each hand-over in static fields
 * first, and builds the frame that shop screens share: ground, column and header.
 */
#include "screens/widgets/product/ShopHandOver.h"

#include "screens/KvOpen.h"
#include "utils/StaticClass.h"
#include "widgets/Header/Header.h"
#include "widgets/Navigator.h"

#include <QVBoxLayout>
#include <QWidget>

void ShopHandOver::openChooseSource(QWidget *from, ChooseSourceRequest request)
{
    lastTarget = Target::ChooseSource;
    // Copied before the request is moved away below; the other order would record a moved-from
    // one.
    lastChooseSource = request;
    KvOpen::chooseSource(from, std::move(request));
}

void ShopHandOver::openCart(QWidget *from, ModelItemPreOrderPtr line)
{
    lastTarget = Target::Cart;
    lastCartLine = line;
    KvOpen::cart(from, std::move(line));
}

QWidget *ShopHandOver::header(QWidget *parent, HeaderMode mode)
{
    Header::Args args;
    args.logoGoesHome = true;
    args.showProjects = true;
    args.showAccount = true;
    args.mode = mode;
    return new Header(args, parent);
}

QVBoxLayout *ShopHandOver::screenColumn(QWidget *screen, HeaderMode headerMode, const QColor &ground)
{
    paintGround(screen, ground);
    // Given the screen as parent, the layout installs itself there, so the screen must not have a
    // layout yet.
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(header(screen, headerMode));
    return column;
}

void ShopHandOver::paintGround(QWidget *screen, const QColor &ground)
{
    // A plain QWidget fills itself with its palette's Window colour only when this is on.
    screen->setAutoFillBackground(true);
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, ground);
    screen->setPalette(pal);
}

const QString ShopHandOver::failureTitle = QStringLiteral("Errore Prodotto");

void ShopHandOver::resetForTests()
{
    lastTarget = Target::None;
    lastChooseSource.reset();
    lastCartLine.reset();
}
