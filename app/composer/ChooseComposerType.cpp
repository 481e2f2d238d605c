/*
 * Lets the customer choose between automatic and manual composition, or skips the question when
 * the pages are already filled. The constructor builds a loading page and a choice page, then
 * queues checkPageNoPhoto, which sets the permission and the minimum message and may open the
 * editor directly. refresh brings the widgets in line with that state and ends in fitToWindow,
 * which also runs when the screen is shown or resized. Both choices and the direct route open the
 * editor through goToScreen.
 */
#include "composer/ChooseComposerType.h"

#include "composer/DragDropComposer.h"
#include "screens/IntakeHandOver.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/Header/Header.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kOrange = AppColors::color(AppColors::accent);

// Word wrap makes the label's height depend on its width, which is what fitToWindow measures when
// it sizes the tiles.
QLabel *text(const QString &value, int size, bool bold, const QColor &color = AppColors::color(AppColors::textStrong))
{
    auto *l = new QLabel(value);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return l;
}

// One of the two choices: orange while the pointer is over it.
class ChoiceTile : public QFrame {
public:
    ChoiceTile(const QString &title, int titleSize, const QString &lead, const QString &body, bool accentLead,
               std::function<void()> onPress)
        : m_onPress(std::move(onPress)), m_accentLead(accentLead)
    {
        setCursor(Qt::PointingHandCursor);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(30, 30, 30, 30);
        col->setSpacing(24);
        col->addStretch();
        m_title = text(title, titleSize, true);
        m_lead = text(lead, 22, true);
        m_body = text(body, 20, false);
        col->addWidget(m_title);
        col->addWidget(m_lead);
        col->addWidget(m_body);
        col->addStretch();
        // Has to come after the three labels exist, because setHover styles each of them.
        setHover(false);
    }

protected:
    void enterEvent(QEnterEvent *) override { setHover(true); }
    void leaveEvent(QEvent *) override { setHover(false); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The choice is made on release, and only inside the tile, so dragging off it before
        // letting go cancels the press.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onPress)
            m_onPress();
    }

private:
    // Picks the colours for both states. Hovered, a tile has an accent background and border with
    // white texts. At rest it is white with dark texts, and accentLead adds an accent border and
    // lead line: the automatic tile keeps both, the manual one has a plain border and a dark lead.
    void setHover(bool on)
    {
        const QString accent = AppColors::css(kOrange);
        const QString border = on || m_accentLead ? accent : AppColors::css(AppColors::border);
        setStyleSheet(QStringLiteral("ChoiceTile, QFrame { background: %1; border: 2px solid %2; border-radius: 8px; }")
                          .arg(on ? accent : QStringLiteral("white"), border));
        const QString base = on ? QStringLiteral("white") : AppColors::css(AppColors::textStrong);
        const QString lead =
            on ? QStringLiteral("white") : (m_accentLead ? accent : AppColors::css(AppColors::textStrong));
        // A QLabel is itself a QFrame, so the tile's rule above also reaches its labels; without
        // the transparent background and "border: none" each text would get a box of its own.
        for (auto [label, color] : {std::pair{m_title, base}, std::pair{m_lead, lead}, std::pair{m_body, base}})
            label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(color));
    }

    std::function<void()> m_onPress;
    bool m_accentLead;
    QLabel *m_title = nullptr;
    QLabel *m_lead = nullptr;
    QLabel *m_body = nullptr;
};

} // namespace

ChooseComposerType::ChooseComposerType(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    // refresh and checkPageNoPhoto dereference the list without a test, so a missing one becomes
    // an empty one here.
    if (!m_args.photos)
        m_args.photos = std::make_shared<KvPhotoList>();
    // The panel is sized from the window (fitToWindow): its size must not
    // become the screen's minimum, or a window made smaller could not
    // shrink below the panel it showed before.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Header::Args header;
    header.logoGoesHome = true;
    header.mode = HeaderMode::Full;
    root->addWidget(new Header(header, this));
    root->addSpacing(50);
    auto *panel = new QFrame(this);
    m_panel = panel;
    panel->setObjectName(QStringLiteral("choicePanel"));
    panel->setStyleSheet(QStringLiteral("#choicePanel { background: %1; border: 1px solid %2; }")
                             .arg(AppColors::css(AppColors::paneFill), AppColors::css(AppColors::hairline)));
    root->addWidget(panel, 0, Qt::AlignHCenter | Qt::AlignTop);
    root->addStretch();

    auto *panelLayout = new QVBoxLayout(panel);
    m_stack = new QStackedWidget(panel);
    panelLayout->addWidget(m_stack);

    auto *loading = new QWidget();
    auto *lcol = new QVBoxLayout(loading);
    lcol->addStretch();
    auto *bar = new QProgressBar();
    // Equal limits turn the bar into a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setFixedWidth(200);
    lcol->addWidget(bar, 0, Qt::AlignHCenter);
    lcol->addWidget(text(QStringLiteral("Caricamento in corso!!!"), 28, false));
    lcol->addStretch();
    // The order of the pages matters: refresh and fitToWindow address loading as index 0 and the
    // choices as index 1.
    m_stack->addWidget(loading);

    auto *content = new QWidget();
    auto *col = new QVBoxLayout(content);
    col->setSpacing(12);
    auto *top = new QHBoxLayout();
    top->addStretch();
    m_unused = new QLabel();
    QFont f = m_unused->font();
    f.setPixelSize(30);
    m_unused->setFont(f);
    top->addWidget(m_unused);
    top->addSpacing(20);
    AppButtonOptions o;
    o.width = 100;
    o.height = 40;
    o.fontSize = 12;
    m_addPhotos = new AppButton([this] { addPhotos(); }, QStringLiteral("Aggiungi\r\naltre foto"), o);
    top->addWidget(m_addPhotos);
    top->addStretch();
    col->addLayout(top);
    auto *line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    col->addWidget(line);
    // A missing description and an empty one both give the generic word, so the dereference
    // happens only when there is a value. The text goes into an HTML label, hence the escaping
    // below.
    const QString description = m_args.product.description.value_or(QString()).isEmpty() ? QStringLiteral("prodotto")
                                                                                         : *m_args.product.description;
    auto *how = new QLabel(QStringLiteral("<span style='font-size:26px'>Come vuoi creare il tuo </span><span "
                                          "style='font-size:26px; color:%1'>%2</span>")
                               .arg(kOrange.name(), description.toHtmlEscaped()));
    how->setAlignment(Qt::AlignCenter);
    col->addWidget(how);
    col->addSpacing(20);
    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(30);
    tiles->addStretch();
    auto *automatic = new ChoiceTile(
        QStringLiteral("AUTOCOMPOSIZIONE"), 26,
        QStringLiteral("Le tue foto verranno automaticamente inserite nei layout"),
        QStringLiteral("Potrai comunque apportare le modifiche che preferisci ed utilizzare tutte le funzionalità"),
        true, [this] { chooseAutomatic(); });
    auto *manual = new ChoiceTile(
        QStringLiteral("CREA TU"), 24, QStringLiteral("Inserisci manualmente le tue foto in ciascun layout"),
        QStringLiteral("Crea un prodotto unico grazie a tutte le funzionalità presenti nel nostro composer."), false,
        [this] { chooseManual(); });
    m_automatic = automatic;
    m_manual = manual;
    tiles->addWidget(automatic);
    tiles->addWidget(manual);
    tiles->addStretch();
    col->addLayout(tiles);
    m_minimum = text(QString(), 20, false);
    m_minimum->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                                 .arg(AppColors::css(AppColors::shade), AppColors::css(AppColors::textStrong)));
    col->addSpacing(8);
    col->addWidget(m_minimum);
    col->addStretch();
    m_stack->addWidget(content);

    // Both calls use the panel, the stack, the tiles and the labels, so they must stay after the
    // last of these is created.
    fitToWindow();
    refresh();
    // Once the screen is on the navigator, so that it can open the editor.
    QTimer::singleShot(0, this, [this] { kvLaunch(checkPageNoPhoto(), "ChooseComposerType::checkPageNoPhoto"); });
}

void ChooseComposerType::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from the photo import, the list may hold more photos.
    fitToWindow();
    refresh();
}

void ChooseComposerType::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWindow();
}

// Sizes the tiles first, then the panel around them. In a 1000 x 800 window the panel starts at
// 800 x 560 and each tile at 352 x 336; a tile whose texts need 380 at a width of 352 makes both
// tiles 380 high.
void ChooseComposerType::fitToWindow()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    const int panelWidth = qRound(window.width() * 0.8);
    const int panelHeight = qRound(window.height() * 0.7);
    // The cards keep their share of the panel, and grow where their texts,
    // wrapped at the card's width, need more (a small window wraps them on
    // more lines than the share holds).
    const int tileWidth = qRound(panelWidth * 0.44);
    int tileHeight = qRound(panelHeight * 0.6);
    for (QWidget *tile : {m_automatic, m_manual})
        tileHeight = qMax(tileHeight, tile->heightForWidth(tileWidth));
    const QSize tile(tileWidth, tileHeight);
    // setFixedSize sets the minimum too, so minimumSize tells the size applied last. Both tiles
    // get the same one, so testing the first is enough, and an unchanged size starts no new layout
    // work.
    if (m_automatic->minimumSize() != tile) {
        m_automatic->setFixedSize(tile);
        m_manual->setFixedSize(tile);
    }
    // The panel likewise: its share of the window, or what its content
    // needs at its width. Asked of the content itself: the stack around it
    // would answer with its pages' minimum, which wraps every text at its
    // narrowest and asks far more than the page needs at this width.
    QSize panel(panelWidth, panelHeight);
    QWidget *content = m_stack->widget(1);
    if (QLayout *layout = content ? content->layout() : nullptr; layout && layout->hasHeightForWidth()) {
        // Drops the sizes the layout has cached, so that the answer below counts the tiles as just
        // resized.
        layout->invalidate();
        const QMargins outer = m_panel->layout()->contentsMargins();
        // The content gets the panel's width less its margins, and the margins are added back to
        // the height. With margins of 11 on each side, a panel of 800 leaves 778; content needing
        // 600 there asks for 622, which wins over a share of 560.
        const int needed =
            layout->totalHeightForWidth(panelWidth - outer.left() - outer.right()) + outer.top() + outer.bottom();
        panel.setHeight(qMax(panelHeight, needed));
    }
    if (m_panel->minimumSize() != panel)
        m_panel->setFixedSize(panel);
}

// A page counts once if no photo is placed on it or if at least one of its boxes has no
// GuIdInComposer. With page 0 filled, page 1 holding a photo but one empty box, and page 2 bare,
// the result is 2. A page without an index is taken as page 0, null entries are skipped, and an
// empty document gives 0.
qint64 ChooseComposerType::pagesNeedingPhotos()
{
    qint64 count = 0;
    for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer) {
        if (!page)
            continue;
        const qint64 index = page->index.value_or(0);
        const bool hasPhoto = std::any_of(
            DragDropComposer::listPhotoComposerInPage->begin(), DragDropComposer::listPhotoComposerInPage->end(),
            [index](const KvPhotoComposerPtr &e) { return e && e->indexPageContained == index; });
        bool emptyBox = false;
        if (page->elements && page->elements->photos)
            for (const ElmentDimensionPtr &box : *page->elements->photos)
                emptyBox = emptyBox || (box && box->GuIdInComposer.isEmpty());
        if (!hasPhoto || emptyBox)
            ++count;
    }
    return count;
}

// Compares by Photo_Guid, so a photo placed several times is still one used photo: of four
// different photos with one placed twice, three are unused. Null entries are not counted.
qint64 ChooseComposerType::unusedPhotos(const KvPhotoList &photos)
{
    QSet<QString> used;
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (e)
            used.insert(e->kvPhoto.Photo_Guid);
    return std::count_if(photos.begin(), photos.end(),
                         [&](const KvPhotoPtr &p) { return p && !used.contains(p->Photo_Guid); });
}

QString ChooseComposerType::minimumMessage(qint64 minimum)
{
    return QStringLiteral("Per usare l'autocomposizione, devi selezionare un minimo di ") + QString::number(minimum)
        + QStringLiteral(" foto");
}

QCoro::Task<> ChooseComposerType::checkPageNoPhoto()
{
    try {
        // A variant without a minimum counts as 0, which allows automatic composition even with no
        // photos. With a minimum of 20, 19 photos are refused and 20 accepted.
        const qint64 minimum = m_args.variant.numMinPhotos.value_or(0);
        m_minimumMessage = minimumMessage(minimum);
        m_allowed = qint64(m_args.photos->size()) >= minimum;
        // The second test is needed because a document without pages also has no page needing
        // photos; at least one placed photo shows there is work to open. Mode 2 then opens the
        // pages without composing them again.
        if (pagesNeedingPhotos() == 0 && !DragDropComposer::listPhotoComposerInPage->empty())
            goToScreen(m_args.folderProject, 2);
    } catch (...) {
        KvDataLog::start(KvDataLog::CodeLogError_ChooseComposerType,
                         QStringLiteral("Eccezione durante il check [") + m_args.folderProject
                             + QStringLiteral("] - ecc: ") + kvCurrentErrorText() + QStringLiteral(" - stk: "),
                         QStringLiteral("ChooseComposerType"), QStringLiteral("checkPageNoPhoto"));
    }
    // Reached after a failure too, so the customer gets the choices instead of an endless loading
    // page. If the failure came before m_allowed was set, it is still false and automatic
    // composition stays refused.
    m_loading = false;
    refresh();
    co_return;
}

void ChooseComposerType::refresh()
{
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    // Counted anew at each refresh from the shared photo list and the placed photos, so neither
    // needs to notify this label.
    m_unused->setText(QStringLiteral("Hai <b>%1</b> foto non utilizzate").arg(unusedPhotos(*m_args.photos)));
    m_minimum->setText(m_minimumMessage);
    // Hidden while loading, since m_allowed starts out false and would show a refusal before the
    // check has run.
    m_minimum->setVisible(!m_loading && !m_allowed);
    // The message under the cards takes room of its own.
    fitToWindow();
}

// The tile stays clickable below the minimum; pressing it then explains the refusal in a dialog.
// The manual choice has no such condition.
void ChooseComposerType::chooseAutomatic()
{
    if (m_allowed)
        goToScreen(m_args.folderProject, 1);
    else
        StaticClass::kvMessageDialog(this, QStringLiteral("info Autocomposizione"), m_minimumMessage);
}

void ChooseComposerType::chooseManual()
{
    goToScreen(m_args.folderProject, 2);
}

// Hands over the arguments with the same photo list that refresh counts, garment options included.
void ChooseComposerType::addPhotos()
{
    KvOpen::choosePhotos(this, m_args);
}

// Works on a copy, so that m_args keeps its garment options for a later addPhotos. The reset
// matters for a new book only: when the intake continues an open one, fromIntake takes the choices
// from that book's own arguments, and `folder` only if the book has none.
void ChooseComposerType::goToScreen(const QString &folder, qint64 compositionMode)
{
    // The composition choice is reached without garment options.
    PhotoIntakeArgs intake = m_args;
    intake.fashion.reset();
    ComposerArgs args = ComposerArgs::fromIntake(intake, folder, compositionMode);
    // Emitted before the editor is opened, so directly connected slots run while this screen has
    // not yet handed over.
    Q_EMIT editorOpened(compositionMode);
    KvOpen::editor(this, std::move(args));
}
