#include "screens/widgets/product/ShopHandOver.h"

#include "utils/StaticClass.h"

#include <QHBoxLayout>
#include <QWidget>

const QString ShopHandOver::notAvailableTitle = QStringLiteral("Funzione non disponibile");
const QString ShopHandOver::notAvailableText = QStringLiteral("Questa funzione non è ancora disponibile.");

void ShopHandOver::openChooseSource(QWidget *from, ChooseSourceRequest request)
{
    lastTarget = Target::ChooseSource;
    lastChooseSource = std::move(request);
    showNotAvailableYet(from);
}

void ShopHandOver::openCart(QWidget *from, ModelItemPreOrderPtr line)
{
    lastTarget = Target::Cart;
    lastCartLine = std::move(line);
    showNotAvailableYet(from);
}

QWidget *ShopHandOver::header(QWidget *parent, int mode)
{
    Q_UNUSED(mode);
    // Room for the application's top bar.
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("shopHeader"));
    bar->setFixedHeight(64);
    paintGround(bar);
    return bar;
}

void ShopHandOver::paintGround(QWidget *screen, const QColor &ground)
{
    screen->setAutoFillBackground(true);
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, ground);
    screen->setPalette(pal);
}

void ShopHandOver::showNotAvailableYet(QWidget *from)
{
    StaticClass::kvMessageDialog(from, notAvailableTitle, notAvailableText);
}

void ShopHandOver::resetForTests()
{
    lastTarget = Target::None;
    lastChooseSource.reset();
    lastCartLine.reset();
}
