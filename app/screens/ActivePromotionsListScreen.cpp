/*
 * Builds a page with a promotion code field above a grid of cards and switches its lower part
 * between a waiting indicator and that grid. The constructor schedules the first load, and a code
 * that is accepted with a message starts another, so both paths fill the grid through
 * LoadActivePromotions(). Each coroutine notes a failure in local variables, makes sure the screen
 * still exists once the request is over, and then updates the page and emits its finished signal.
 * Tile sizes follow the window and are worked out again on every resize.
 */
#include "screens/ActivePromotionsListScreen.h"

#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/common/KvHistoryGrid.h"
#include "screens/widgets/promotion/ItemPromotionScreen.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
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
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr QRgb kBorder = AppColors::hairline;

// Makes the page's three headings. The left margin of 40 matches that of the code row and the grid
// page, so that all of them start on the same vertical line.
QLabel *title(const QString &text, double size, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(KvFonts::font(KvFonts::fallbackFamily(), size, QFont::Bold));
    l->setContentsMargins(40, 8, 0, 4);
    return l;
}
} // namespace

ActivePromotionsListScreen::ActivePromotionsListScreen(Args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("activePromotionsListScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header =
        new Header({.logoGoesHome = true, .showProjects = true, .showAccount = true, .mode = HeaderMode::Full}, this);
    column->addWidget(m_header);
    column->addWidget(title(QStringLiteral("Promozioni"), 26, this));
    column->addWidget(title(QStringLiteral("Attiva la tua promozione"), 15, this));

    auto *codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(40, 6, 0, 10);
    codeRow->setSpacing(0);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("promotionCodeBox"));
    box->setFixedSize(400, 35);
    // The selector names this one frame, which keeps the border and the rounded corners off the
    // line edit inside it.
    box->setStyleSheet(
        QStringLiteral("#promotionCodeBox { border: 1px solid %1; border-radius: 4px; background: white; }")
            .arg(AppColors::css(AppColors::color(kBorder))));
    auto *boxLine = new QHBoxLayout(box);
    boxLine->setContentsMargins(4, 0, 4, 0);
    m_code = new QLineEdit(box);
    m_code->setObjectName(QStringLiteral("promotionCodeField"));
    m_code->setFrame(false);
    m_code->setPlaceholderText(codeHint);
    m_code->setFont(KvFonts::font(KvFonts::fallbackFamily(), 14, QFont::Normal));
    boxLine->addWidget(m_code);
    codeRow->addWidget(box);
    codeRow->addSpacing(30);
    AppButtonOptions pill;
    pill.width = 120;
    pill.height = 35;
    pill.fontSize = 12;
    pill.iconSize = 16;
    pill.iconData = KvGlyphs::icon(KvGlyphs::Glyph::Search, 16, Qt::white);
    // The button's action holds this guarded pointer instead of the bare this; it turns null when
    // the screen is destroyed, and a press handled after that does nothing.
    QPointer<ActivePromotionsListScreen> self(this);
    m_confirm = new AppButton(
        [self] {
            if (self)
                kvLaunch(self->confirmCode(), "ActivePromotionsListScreen::confirmCode");
        },
        QStringLiteral("CONFERMA"), pill, this);
    m_confirm->setObjectName(QStringLiteral("promotionConfirmButton"));
    codeRow->addWidget(m_confirm);
    codeRow->addStretch(1);
    column->addLayout(codeRow);
    column->addWidget(title(QStringLiteral("Offerte attivate"), 26, this));

    m_body = new QStackedWidget(this);
    m_loader = new AppLoader(m_body);
    // Must be added before the grid page: refresh() picks pages by number, 0 for the loader and 1
    // for the grid.
    m_body->addWidget(m_loader);
    auto *gridPage = new QWidget(m_body);
    auto *gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(40, 0, 40, 0);
    m_model = new PromotionsModel(this);
    m_delegate = new ItemActivePromotionScreen(this);
    m_grid = KvHistoryGrid::cardGrid(m_model, m_delegate, QStringLiteral("activePromotionsGrid"), gridPage);
    gridColumn->addWidget(m_grid, 0, Qt::AlignLeft | Qt::AlignTop);
    gridColumn->addStretch(1);
    m_body->addWidget(gridPage);
    column->addWidget(m_body, 1);

    connect(m_delegate, &ItemActivePromotionScreen::orderRequested, this,
            &ActivePromotionsListScreen::onTapItemPromotion);
    // Needs m_grid and m_delegate, so it has to stay below the lines that create them.
    applySizes();
    refresh();
    // Passed on to be started later and not called here, because whoever creates the screen can
    // connect to loadFinished no earlier than the constructor's return.
    kvLaunchNextTurn(
        this, [this] { return LoadActivePromotions(); }, "ActivePromotionsListScreen::LoadActivePromotions");
}

void ActivePromotionsListScreen::applySizes()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    m_columns = KvHistoryGrid::columnCount(window.width());
    // The 80 taken off the width is the grid page's left and right margin of 40 each. A window of
    // 1280 by 800 leaves 1200 by 500 for the tiles, while the column count above comes from the
    // full 1280.
    m_delegate->setTileSize(
        KvHistoryGrid::fitTiles(m_grid, QSize(window.width() - 80, window.height() - 300), m_columns));
}

void ActivePromotionsListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizes();
}

void ActivePromotionsListScreen::refresh()
{
    m_body->setCurrentIndex(m_state.loading ? 0 : 1);
}

QCoro::Task<> ActivePromotionsListScreen::LoadActivePromotions()
{
    QPointer<ActivePromotionsListScreen> self(this);
    std::vector<PromotionModel> promotions;
    QString failure;
    // The outcome is carried out of the try block in locals, so that success and failure both pass
    // the check for a closed screen before anything is shown.
    bool failed = false;
    try {
        promotions = co_await EndpointCall::doGetCustomPromotions();
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    // The user may have left while the request was out. From here on the code goes through self,
    // as this may point to a destroyed object.
    if (!self)
        co_return;
    if (failed) {
        // The list shown (or the waiting indicator) stays as it was.
        KvHistoryGrid::reportFailure(self, QStringLiteral("Errore Promozione"), failure,
                                     QStringLiteral("ActivePromotiosList"), QStringLiteral("LoadActivePromotios"));
        // Sent after a failure too, so a listener waiting for the load to end is not left hanging.
        Q_EMIT self->loadFinished();
        co_return;
    }
    // Copied here because the vector is moved into the model two lines below; in the opposite
    // order the state would be given what the move left behind.
    self->m_state.promotions = promotions;
    // Nothing here sets this back to true, so a reload after an activation leaves the old cards in
    // view until the new ones arrive.
    self->m_state.loading = false;
    self->m_model->setPromotions(std::move(promotions));
    self->refresh();
    Q_EMIT self->loadFinished();
}

QCoro::Task<> ActivePromotionsListScreen::confirmCode()
{
    QPointer<ActivePromotionsListScreen> self(this);
    // Read before the wait, so the code sent is the one in the field at the moment of the press,
    // whatever is typed afterwards.
    const QString code = m_code->text();
    std::optional<QString> message;
    QString failure;
    bool failed = false;
    try {
        message = co_await EndpointCall::doSetCustomPromotion(code);
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    if (failed) {
        // A failure leaves the code in the field, ready to be corrected or sent again. An absent
        // or empty message shows no dialog and starts no reload, yet codeFinished is still
        // emitted.
        StaticClass::kvFailureDialog(self, QStringLiteral("Errore attivazione"), failure);
    } else if (message && !message->isEmpty()) {
        self->m_code->clear();
        // Launched without being awaited, so the confirmation does not wait for the list;
        // codeFinished can therefore come before the loadFinished of this reload.
        kvLaunch(self->LoadActivePromotions(), "ActivePromotionsListScreen::LoadActivePromotions");
        StaticClass::kvMessageDialog(self, QStringLiteral("Conferma"), *message);
    }
    Q_EMIT self->codeFinished();
}

void ActivePromotionsListScreen::onTapItemPromotion(qint64 id)
{
    ItemPromotionScreen::openProductSheet(this, id, QStringLiteral("Errore ordina promozione"),
                                          QStringLiteral("ActivePromotionsListScreen"));
}
