/*
 * Builds the garment choice screen and fills it from one design request. The constructor lays out
 * three stacked areas that start on a waiting row; initScreen() then loads the design into
 * m_choices, builds the print options and lets refresh() turn the areas to their content. From
 * there a click goes through a tap method into m_choices, and refresh() redraws chips, checks and
 * both previews from it. pressFooter() hands the choices back to the editor or on to the photo
 * source.
 */
#include "composer/optionScreens/OptionsFashionScreen.h"

#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/Navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor kOptionsFashionScreenOrange = AppColors::color(AppColors::accent);
// Room for one print option and its spacing: the list never gets shorter.
constexpr int kShortestOptionsList = 40;

// The waiting row that stands in for an area while the design loads.
QWidget *waitingRow(QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->addStretch(1);
    auto *spinner = new AppLoader(w);
    spinner->setFixedSize(20, 20);
    row->addWidget(spinner);
    row->addWidget(ShopWidgets::label(QStringLiteral("Caricamento in corso..."), 20, QFont::Normal, w,
                                      AppColors::color(AppColors::placeholder)));
    row->addStretch(1);
    return w;
}

// Takes the first item until takeAt() returns null. Deleting an item does not delete its widget,
// so widgets are handled separately. Widgets inside a nested layout would not be reached; the
// callers here add only widgets and stretches.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Later: the chip being clicked is among them.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Returns the frame and, through inner, the row inside it. rebuildChips() later asks that row for
// its parentWidget() to get the parent for new chips.
QWidget *greyBox(QWidget *parent, QHBoxLayout **inner)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("fashionBox"));
    box->setStyleSheet(
        QStringLiteral("#fashionBox { background: %1; border-radius: 8px; }").arg(AppColors::css(AppColors::shade)));
    box->setFixedSize(300, 50);
    *inner = new QHBoxLayout(box);
    (*inner)->setContentsMargins(10, 0, 10, 0);
    (*inner)->setSpacing(10);
    return box;
}

} // namespace

GarmentPreview::GarmentPreview(QWidget *parent) : QWidget(parent)
{
    setFixedSize(200, 200);
}

// Repaints the ground colour at once; the print follows when its picture has loaded. A repeated
// address keeps the pixmap and starts no new load, so refresh() can call this after each tap.
void GarmentPreview::show(const QColor &ground, const QString &address)
{
    m_ground = ground;
    if (address != m_address) {
        m_address = address;
        // Dropped before the new print is there, or the previous one would stand on the garment
        // during the load.
        m_print = QPixmap();
        if (!address.isEmpty()) {
            QPointer<GarmentPreview> self(this);
            // Pointer and address are parameters because a coroutine copies those into its frame.
            // Captures would live in the lambda, a temporary that is gone after this statement
            // while the load may still be waiting.
            kvLaunch(
                [](QPointer<GarmentPreview> self, QString address) -> QCoro::Task<> {
                    const auto pm = co_await KvImageCache::load(address);
                    // The widget may be gone or have a new address by now. If A is asked for and
                    // then B, a late A fails the comparison and cannot replace B's print.
                    if (self && pm && self->m_address == address) {
                        self->m_print = *pm;
                        self->update();
                    }
                }(self, address),
                "GarmentPreview::load");
        }
    }
    update();
}

void GarmentPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel inwards centres the one pixel border on pixels: 200 by 200 becomes 0.5 to
    // 199.5, and the line is not cut at the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::color(AppColors::tileBorder), 1));
    p.setBrush(m_ground);
    p.drawRoundedRect(r, 10, 10);
    // Without a pixmap the plain colour is the whole picture. A print is stretched to the inner
    // area, whatever its proportions.
    if (!m_print.isNull())
        p.drawPixmap(r.adjusted(20, 20, -20, -20).toRect(), m_print);
}

// Each stack gets its waiting row first and its content second; refresh() relies on that order
// when it picks page 0 or 1.
OptionsFashionScreen::OptionsFashionScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("OptionsFashionScreen"));
    auto *column = ShopHandOver::screenColumn(this, HeaderMode::Full);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(24, 0, 24, 0);
    titleRow->addWidget(ShopWidgets::label(QStringLiteral("Componi il tuo prodotto: "), 20, QFont::Bold, this));
    titleRow->addWidget(ShopWidgets::label(m_args.product.description.value_or(QString()), 20, QFont::Normal, this), 1);
    column->addLayout(titleRow);

    // Sizes and colours.
    m_sizeColourArea = new QStackedWidget(this);
    m_sizeColourArea->setFixedHeight(100);
    m_sizeColourArea->addWidget(waitingRow(m_sizeColourArea));
    auto *sc = new QWidget(m_sizeColourArea);
    auto *scRow = new QHBoxLayout(sc);
    auto *sizeCol = new QVBoxLayout;
    sizeCol->addWidget(ShopWidgets::label(QStringLiteral("Taglie"), 20, QFont::Normal, sc));
    sizeCol->addWidget(greyBox(sc, &m_sizeChips));
    auto *colourCol = new QVBoxLayout;
    colourCol->addWidget(ShopWidgets::label(QStringLiteral("Colori"), 20, QFont::Normal, sc));
    colourCol->addWidget(greyBox(sc, &m_colourChips));
    scRow->addStretch(1);
    scRow->addLayout(sizeCol);
    scRow->addSpacing(60);
    scRow->addLayout(colourCol);
    scRow->addStretch(1);
    m_sizeColourArea->addWidget(sc);
    column->addWidget(m_sizeColourArea);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::divider)));
    column->addWidget(line);

    // Front and back.
    m_printArea = new QStackedWidget(this);
    m_printArea->addWidget(waitingRow(m_printArea));
    auto *pa = new QWidget(m_printArea);
    auto *paRow = new QHBoxLayout(pa);
    paRow->addStretch(1);
    for (bool front : {true, false}) {
        auto *side = new QVBoxLayout;
        side->setSpacing(8);
        side->addWidget(
            ShopWidgets::label(front ? QStringLiteral("Fronte") : QStringLiteral("Retro"), 20, QFont::Medium, pa), 0,
            Qt::AlignHCenter);
        auto *preview = new GarmentPreview(pa);
        preview->setObjectName(front ? QStringLiteral("frontPreview") : QStringLiteral("backPreview"));
        side->addWidget(preview, 0, Qt::AlignHCenter);
        // The options' list is 150 high where the window leaves room for it;
        // a shorter window shortens the list, which scrolls, rather than
        // laying it over the preview.
        auto *scroll = new QScrollArea(pa);
        scroll->setFixedWidth(150);
        scroll->setMinimumHeight(kShortestOptionsList);
        scroll->setMaximumHeight(150);
        scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *listHost = new QWidget(scroll);
        auto *list = new QVBoxLayout(listHost);
        list->setAlignment(Qt::AlignTop);
        scroll->setWidget(listHost);
        side->addWidget(scroll, 0, Qt::AlignHCenter);
        side->addStretch(1);
        (front ? m_frontPreview : m_backPreview) = preview;
        (front ? m_frontList : m_backList) = list;
        paRow->addLayout(side);
        if (front)
            paRow->addSpacing(120);
    }
    paRow->addStretch(1);
    m_printArea->addWidget(pa);
    column->addWidget(m_printArea, 1);

    m_footer = new QStackedWidget(this);
    m_footer->setFixedHeight(60);
    m_footer->addWidget(waitingRow(m_footer));
    auto *foot = new QWidget(m_footer);
    auto *footRow = new QHBoxLayout(foot);
    footRow->addStretch(1);
    m_button = new ShopPillButton(QString(), 200, 40, 18, false, foot);
    m_button->setObjectName(QStringLiteral("fashionButton"));
    m_button->setRadius(8);
    connect(m_button, &QPushButton::clicked, this, &OptionsFashionScreen::pressFooter);
    footRow->addWidget(m_button);
    footRow->addStretch(1);
    m_footer->addWidget(foot);
    column->addWidget(m_footer);

    // The waiting rows first: the design may come back before the launch
    // returns, and its own refresh must be the last.
    refresh();
    kvLaunch(initScreen(), "OptionsFashionScreen::initScreen");
}

// What counts is whether previousChoices is set, even to an empty list. pressFooter() branches on
// the same test, so wording and action agree.
QString OptionsFashionScreen::footerText() const
{
    return m_args.previousChoices ? QStringLiteral("Continua") : QStringLiteral("Inizia a creare");
}

// load() comes before rebuildPrints(), which makes its buttons from m_choices, and refresh() comes
// last because it checks those buttons. A missing design is thrown as an empty KvError to share
// the failure path.
QCoro::Task<> OptionsFashionScreen::initScreen()
{
    // The screen can be destroyed during the wait; the pointer is then null, so it is tested
    // before any member is touched.
    QPointer<OptionsFashionScreen> self(this);
    try {
        const std::optional<Json> design =
            co_await EndpointCall::doGetProductDesign(m_args.variant.idProduct.value_or(0));
        if (!self)
            co_return;
        if (!design)
            throw KvError(QString());
        const std::vector<FashionItem> data =
            JsonIn(*design).list<FashionItem>("fashion_data", [](const JsonIn &f) { return FashionItem::fromJson(f); });
        m_choices.load(data, m_args.previousChoices);
        m_loading = false;
        rebuildPrints();
        refresh();
    } catch (...) {
        const QString error = kvCurrentErrorText();
        if (!self)
            co_return;
        // Nothing to choose from: the waiting rows give way to the message,
        // the footer stays hidden and the header leads away.
        m_failed = true;
        // m_loading stays true after a failure, so pressFooter() keeps doing nothing, while
        // isLoading() is false because it also looks at m_failed.
        m_sizeColourArea->hide();
        m_printArea->hide();
        m_footer->hide();
        StaticClass::kvFailureDialog(this, ShopHandOver::failureTitle, error);
    }
}

// Empty while this side has no chosen print, which makes the preview show only the garment colour.
QString OptionsFashionScreen::previewAddress(bool front) const
{
    const auto &print = front ? m_choices.front() : m_choices.back();
    if (!print)
        return {};
    return FashionChoices::previewAddress(KvSettings::current().imageHost, m_args.variant.idProduct.value_or(0), front,
                                          print->value.value_or(QString()));
}

// Makes both chip rows anew from m_choices, so the highlight of the old choice needs no separate
// clearing.
void OptionsFashionScreen::rebuildChips()
{
    clearLayout(m_sizeChips);
    m_singleSize = nullptr;
    const auto chip = [this](const FashionItem &item, bool colour, bool chosen, int index, QWidget *parent) {
        auto *b = new QPushButton(colour ? QString() : item.value.value_or(QString()), parent);
        b->setObjectName(colour ? QStringLiteral("colourChip") : QStringLiteral("sizeChip"));
        b->setFixedSize(40, 30);
        b->setCursor(Qt::PointingHandCursor);
        const QColor fill = colour ? FashionChoices::colourOf(item).value_or(Qt::white) : QColor(Qt::white);
        // The border alone marks the choice: 2 pixels of accent colour against 1 muted pixel.
        // Radius 15 is half the chip's height of 30, which rounds the ends fully.
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: %2px solid %3; border-radius: 15px; color: black; }")
                .arg(AppColors::css(fill))
                .arg(chosen ? 2 : 1)
                .arg(chosen ? AppColors::css(kOptionsFashionScreenOrange) : AppColors::css(AppColors::iconMuted)));
        connect(b, &QPushButton::clicked, this, [this, colour, index] { colour ? tapColour(index) : tapSize(index); });
        return b;
    };
    QWidget *sizeBox = m_sizeChips->parentWidget();
    const auto &sizes = m_choices.sizes();
    // One size or none leaves nothing to choose, so a label replaces the chips. Three sizes give
    // chips with the indices 0, 1 and 2.
    if (sizes.size() > 1) {
        for (int i = 0; i < int(sizes.size()); ++i)
            m_sizeChips->addWidget(chip(sizes[size_t(i)], false,
                                        m_choices.size() && m_choices.size()->id == sizes[size_t(i)].id, i, sizeBox));
        m_sizeChips->addStretch(1);
    } else {
        m_singleSize = ShopWidgets::label(QStringLiteral("taglia unica"), 16, QFont::Normal, sizeBox);
        m_singleSize->setObjectName(QStringLiteral("singleSize"));
        m_sizeChips->addWidget(m_singleSize);
    }
    clearLayout(m_colourChips);
    QWidget *colourBox = m_colourChips->parentWidget();
    const auto &colours = m_choices.colours();
    for (int i = 0; i < int(colours.size()); ++i)
        m_colourChips->addWidget(chip(colours[size_t(i)], true,
                                      m_choices.colour() && m_choices.colour()->id == colours[size_t(i)].id, i,
                                      colourBox));
    m_colourChips->addStretch(1);
}

// Runs once after loading; later refreshes only change the checks. Button i must stay at layout
// position i, since refresh() and tapPrint() use that number as the index into the side's options.
void OptionsFashionScreen::rebuildPrints()
{
    for (bool front : {true, false}) {
        QVBoxLayout *list = front ? m_frontList : m_backList;
        clearLayout(list);
        const auto &options = front ? m_choices.fronts() : m_choices.backs();
        for (int i = 0; i < int(options.size()); ++i) {
            auto *r = new QRadioButton(options[size_t(i)].value.value_or(QString()), list->parentWidget());
            r->setObjectName(front ? QStringLiteral("frontOption") : QStringLiteral("backOption"));
            r->setFont(QFont(r->font().family(), 12));
            r->setStyleSheet(QStringLiteral("QRadioButton { font-size: 16px; } QRadioButton::indicator:checked { "
                                            "background: %1; border-radius: 7px; }")
                                 .arg(AppColors::css(kOptionsFashionScreenOrange)));
            // Auto-exclusive siblings would uncheck each other and refuse to be unchecked by a
            // click. Here m_choices decides, and refresh() sets each button, possibly leaving none
            // checked.
            r->setAutoExclusive(false);
            // The setChecked() calls in refresh() emit toggled but not clicked, so they do not
            // come back here as taps.
            connect(r, &QRadioButton::clicked, this, [this, front, i] { tapPrint(front, i); });
            list->addWidget(r);
        }
    }
}

// While loading, only the pages and the button text are set, since m_choices has nothing to show
// yet.
void OptionsFashionScreen::refresh()
{
    m_sizeColourArea->setCurrentIndex(m_loading ? 0 : 1);
    m_printArea->setCurrentIndex(m_loading ? 0 : 1);
    m_footer->setCurrentIndex(m_loading ? 0 : 1);
    m_button->setText(footerText());
    if (m_loading)
        return;
    rebuildChips();
    for (bool front : {true, false}) {
        QVBoxLayout *list = front ? m_frontList : m_backList;
        const auto &chosen = front ? m_choices.front() : m_choices.back();
        const auto &options = front ? m_choices.fronts() : m_choices.backs();
        for (int i = 0; i < list->count() && i < int(options.size()); ++i)
            if (auto *r = qobject_cast<QRadioButton *>(list->itemAt(i)->widget()))
                r->setChecked(chosen && chosen->id == options[size_t(i)].id);
    }
    const QColor ground =
        m_choices.colour() ? FashionChoices::colourOf(*m_choices.colour()).value_or(Qt::white) : QColor(Qt::white);
    m_frontPreview->show(ground, previewAddress(true));
    m_backPreview->show(ground, previewAddress(false));
}

void OptionsFashionScreen::tapSize(int index)
{
    if (index < 0 || index >= int(m_choices.sizes().size()))
        return;
    m_choices.tapSize(m_choices.sizes()[size_t(index)]);
    refresh();
}

void OptionsFashionScreen::tapColour(int index)
{
    if (index < 0 || index >= int(m_choices.colours().size()))
        return;
    m_choices.tapColour(m_choices.colours()[size_t(index)]);
    refresh();
}

// The index is checked against its own side: with three fronts and one back, 2 is valid only for
// the front.
void OptionsFashionScreen::tapPrint(bool front, int index)
{
    const auto &options = front ? m_choices.fronts() : m_choices.backs();
    if (index < 0 || index >= int(options.size()))
        return;
    if (front)
        m_choices.tapFront(options[size_t(index)]);
    else
        m_choices.tapBack(options[size_t(index)]);
    refresh();
}

// A screen opened with previousChoices pops itself and returns a QVariant holding
// std::vector<FashionItem>, the type its caller has to read back. Otherwise product, variant and
// choices travel on together in one request.
void OptionsFashionScreen::pressFooter()
{
    if (m_loading)
        return;
    const std::vector<FashionItem> list = m_choices.choiceList();
    if (m_args.previousChoices) {
        if (Navigator *nav = Navigator::of(this))
            nav->pop(QVariant::fromValue(list));
        return;
    }
    ChooseSourceRequest r;
    r.product = m_args.product;
    r.variant = m_args.variant;
    r.fashion = list;
    ShopHandOver::openChooseSource(this, std::move(r));
}
