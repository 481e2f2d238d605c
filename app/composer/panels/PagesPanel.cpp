/*
 * Builds a column of four command buttons above a read-only description of the product's format.
 * Each button only emits its signal, through the event queue, and whoever is connected does the
 * work. The constructor creates the value labels empty and ends with refresh(), which fills them
 * from the shared controller; call refresh() again when the controller's data changes, as nothing
 * here watches it.
 */
#include "composer/panels/PagesPanel.h"

#include "composer/panels/PanelCommon.h"
#include "composer/panels/PanelImages.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *text(const QString &t, int size, bool bold, QWidget *parent)
{
    auto *l = new QLabel(t, parent);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::text)));
    return l;
}

QFrame *rule(QWidget *parent)
{
    auto *r = new QFrame(parent);
    r->setFixedHeight(1);
    r->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
    return r;
}

} // namespace

PagesPanel::PagesPanel(std::shared_ptr<const PagesPanelController> controller, int width, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("pagesPanel"));
    setFixedWidth(width);
    // A child widget does not paint its palette's window colour by itself; without this the white
    // set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 12, 8, 8);
    col->setSpacing(8);
    struct Command {
        QString caption;
        QString icon;
        // Pointer to the signal to emit, so that one loop can wire all four buttons.
        void (PagesPanel::*signal)();
        QString name;
    };
    const Command commands[] = {
        {QStringLiteral("Aggiungi Pagina"), QStringLiteral("add-page"), &PagesPanel::addPageRequested,
         QStringLiteral("pagesPanelAddPage")},
        {QStringLiteral("Elimina Pagina"), QStringLiteral("del-page"), &PagesPanel::deletePageRequested,
         QStringLiteral("pagesPanelDeletePage")},
        {QStringLiteral("Svuota Pagina"), QStringLiteral("clear-page"), &PagesPanel::clearPageRequested,
         QStringLiteral("pagesPanelClearPage")},
        {QStringLiteral("Elimina Sfondo"), QStringLiteral("del-page"), &PagesPanel::deleteBackgroundRequested,
         QStringLiteral("pagesPanelDeleteBackground")},
    };
    for (const Command &c : commands) {
        AppButtonOptions o;
        // Nine tenths of the panel: 180 px at a width of 200.
        o.width = 0.9 * width;
        o.height = 34;
        o.fontSize = 14;
        o.iconSize = 14;
        o.iconData = KvGlyphs::panelIcon(c.icon);
        o.textColor = AppColors::color(AppColors::text);
        o.bgColor = AppColors::color(AppColors::paneFill);
        // Copied out of the table because the click handler outlives both `c` and `commands`,
        // which are gone once the constructor returns.
        auto signal = c.signal;
        // Queued so that the button's own handler has returned before any connected slot runs;
        // calling the member pointer emits the signal.
        auto *b = new AppButton([this, signal] { panelcommon::later(this, [this, signal] { (this->*signal)(); }); },
                                c.caption, o, this);
        b->setObjectName(c.name);
        col->addWidget(b, 0, Qt::AlignHCenter);
    }
    col->addWidget(rule(this));
    col->addWidget(text(QStringLiteral("Proprietà formato"), 14, true, this));
    m_description = text(QString(), 14, false, this);
    m_description->setWordWrap(true);
    col->addWidget(m_description);
    auto *rows = new QGridLayout();
    rows->setHorizontalSpacing(6);
    // Adds a caption in column 0 and an empty bold label in column 1, and returns that label so
    // that refresh() can fill it later.
    auto row = [&](int r, const QString &caption) {
        rows->addWidget(text(caption, 11, false, this), r, 0);
        QLabel *value = text(QString(), 11, true, this);
        rows->addWidget(value, r, 1);
        return value;
    };
    m_cm = row(0, QStringLiteral("dimensioni (LxA) cm:"));
    m_px = row(1, QStringLiteral("dimensioni (LxA) px:"));
    m_dpi = row(2, QStringLiteral("dpi:"));
    m_cm->setObjectName(QStringLiteral("formatCm"));
    m_px->setObjectName(QStringLiteral("formatPx"));
    m_dpi->setObjectName(QStringLiteral("formatDpi"));
    col->addLayout(rows);
    col->addWidget(rule(this));
    col->addStretch();
    refresh();
}

void PagesPanel::refresh()
{
    // A panel made without a controller keeps its captions and leaves the values blank.
    if (!m_controller)
        return;
    const PagesPanelController::Format f = m_controller->format();
    m_description->setText(m_controller->productDetails.description.value_or(QString()));
    // Width comes first, so a format 21 cm wide and 30 cm high reads "21x30".
    m_cm->setText(QStringLiteral("%1x%2").arg(f.widthCm).arg(f.heightCm));
    m_px->setText(QStringLiteral("%1x%2").arg(f.widthPx).arg(f.heightPx));
    m_dpi->setText(QString::number(f.dpi));
}
