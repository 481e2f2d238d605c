/*
 * Shows a wait panel while an external login is completed elsewhere, and asks the backend for its
 * result at intervals. The constructor starts the polling coroutine; the first non-empty answer
 * goes into a shared ConstantsKv field and the screen closes itself. Cancelling empties those
 * fields instead. Both ways end in closeSelf, which puts off the pop while another screen lies on
 * top.
 */
#include "screens/LoginScreenPolling.h"

#include "config/ConstantsKv.h"
#include "screens/widgets/common/AppButton.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "widgets/Header/Header.h"
#include "widgets/Navigator.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The pause before each request, counted from the previous answer. If the first answer takes 3
// seconds, the requests leave 2 and 7 seconds after the start.
constexpr int kPollEveryMs = 2000;
}

LoginScreenPolling::LoginScreenPolling(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header =
        new Header({.logoGoesHome = true, .showProjects = true, .showAccount = false, .mode = HeaderMode::Full}, this);
    column->addWidget(m_header);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pollingPanel"));
    panel->setFixedSize(600, 400);
    panel->setStyleSheet(QStringLiteral("#pollingPanel { background: %1; }").arg(AppColors::css(AppColors::shade)));
    auto *inner = new QVBoxLayout(panel);
    inner->addStretch();
    auto *text = new QLabel(waitText, panel);
    QFont f = text->font();
    f.setPixelSize(24);
    text->setFont(f);
    text->setAlignment(Qt::AlignCenter);
    inner->addWidget(text);
    inner->addSpacing(30);
    AppButtonOptions o;
    o.width = 100;
    o.height = 35;
    o.fontSize = 12;
    o.bgColor = AppColors::color(AppColors::fieldFrame);
    o.textColor = Qt::white;
    o.borderRadius = 6;
    o.iconData = KvGlyphs::icon(KvGlyphs::Glyph::ArrowBack, 16, Qt::white);
    o.iconSize = 14;
    QPointer<LoginScreenPolling> self(this);
    m_cancel = new AppButton(
        [self] {
            if (self)
                self->cancel();
        },
        QStringLiteral("Annulla"), o);
    inner->addWidget(m_cancel, 0, Qt::AlignHCenter);
    inner->addStretch();

    // The panel sits centred in a white area below the header.
    auto *area = new QFrame(this);
    area->setObjectName(QStringLiteral("pollingArea"));
    area->setStyleSheet(QStringLiteral("#pollingArea { background: white; }"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->addWidget(panel, 0, Qt::AlignCenter);
    column->addWidget(area, 1);

    // The coroutine begins with a wait, so no request leaves before the constructor has finished.
    kvLaunch(CallGooglePollingLogin(), "LoginScreenPolling::CallGooglePollingLogin");
}

LoginScreenPolling::~LoginScreenPolling()
{
    // A request still under way finds the screen gone and drops its answer.
    m_stopped = true;
}

// Status 1 means still asking, 2 means an answer was stored. Each await is followed by a test of
// the screen and of m_stopped, since either can change while the coroutine is suspended.
QCoro::Task<> LoginScreenPolling::CallGooglePollingLogin()
{
    QPointer<LoginScreenPolling> self(this);
    const QString provider = m_args.provider;
    m_pollStatus = 1;
    try {
        while (true) {
            co_await KvDelay::wait(kPollEveryMs);
            if (!self || self->m_stopped)
                co_return;
            QCoro::Task<QString> poll = EndpointCall::doPollingLogin(provider);
            const QString answer = co_await std::move(poll);
            if (!self || self->m_stopped)
                co_return; // closed meanwhile: the answer is not ours to keep
            // An empty answer means there is no result yet, so the loop waits and asks again.
            if (answer.isEmpty())
                continue;
            self->m_pollStatus = 2;
            (provider.isEmpty() ? ConstantsKv::googleLoginResult : ConstantsKv::appleLoginResult) = answer;
            break;
        }
    } catch (...) {
        qWarning().noquote() << "LoginScreenPolling: polling ended:" << kvCurrentErrorText();
    }
    // After an exception the status is still 1, so the page stays open until the customer cancels.
    if (self && self->m_pollStatus == 2)
        self->closeSelf();
}

// The results are emptied before the close, so whoever resumes when this screen goes finds neither
// filled. Setting m_stopped makes a request still under way drop its answer instead of filling one
// again.
void LoginScreenPolling::cancel()
{
    ConstantsKv::googleLoginResult.clear();
    ConstantsKv::appleLoginResult.clear();
    m_stopped = true;
    closeSelf();
}

void LoginScreenPolling::closeSelf()
{
    m_stopped = true;
    Navigator *navigator = Navigator::of(this);
    // pop removes whatever is on top, so it may run only when that is this screen.
    if (navigator && navigator->top() == this) {
        navigator->pop();
        return;
    }
    // Another screen was opened over this one: leave it alone and go when
    // the user comes back here.
    m_closeWhenShown = true;
}

void LoginScreenPolling::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_closeWhenShown)
        return;
    QPointer<LoginScreenPolling> self(this);
    // Put off to the next turn of the event loop, so that the screen is not popped while it is
    // still being shown. The conditions are tested again then, and closeSelf checks once more that
    // it is on top.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_closeWhenShown)
            self->closeSelf();
    });
}
