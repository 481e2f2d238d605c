/*
 * Runs a login through an outside account as one coroutine started by a click. It takes the
 * application's access token, opens the matching login page in the browser, waits in the polling
 * screen and then reads the outcome from a shared field of `ConstantsKv`. Google needs a further
 * server call before the login, while Apple's result goes straight to the confirm callback. The
 * shared fields are cleared before the page opens and read after the polling ends, and that order
 * must hold.
 */
#include "screens/widgets/login/LoginExternal.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "screens/KvOpen.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAccessToken.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvJson.h"
#include "widgets/Navigator.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

LoginExternal::LoginExternal(Provider provider, LoginKelvora::Confirm onConfirm, QWidget *parent)
    : QAbstractButton(parent), m_provider(provider), m_onConfirm(std::move(onConfirm))
{
    setFixedSize(300, 52);
    setCursor(Qt::PointingHandCursor);
    setText(provider == Provider::Google ? QStringLiteral("Accedi con Google") : QStringLiteral("Accedi con Apple"));
    // A tap starts an attempt and does not wait for it.
    connect(this, &QAbstractButton::clicked, this,
            [this] { kvLaunch(modalWebView(), m_provider == Provider::Google ? "LoginGoogle" : "LoginApple"); });
}

QString LoginExternal::providerText(Provider provider)
{
    return provider == Provider::Apple ? QStringLiteral("APPLE") : QString();
}

QString LoginExternal::noCacheText(const QTime &time)
{
    return QString::number(time.hour()) + QString::number(time.minute()) + QString::number(time.second());
}

QUrl LoginExternal::pageAddress(const QString &webSiteHost, Provider provider, const QString &accessToken,
                                const QString &noCache)
{
    QUrl url(webSiteHost);
    // The site may have a base path with or without a final slash: "/lab" and "/lab/" both lead to
    // "/lab/Services/...".
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += provider == Provider::Google ? QStringLiteral("Services/google_auth/get_auth.aspx")
                                         : QStringLiteral("Services/apple_signin/login_apple.aspx");
    url.setPath(path);
    // Each value encoded as a query component: a "+" or "&" in a token must
    // reach the page as itself.
    const auto encode = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // The values are already encoded here, a "+" being "%2B", and strict mode takes the text as it
    // stands instead of trying to correct it.
    url.setQuery(QStringLiteral("tk=") + encode(accessToken) + QStringLiteral("&noCache=") + encode(noCache),
                 QUrl::StrictMode);
    return url;
}

void LoginExternal::launchInWebView(const QUrl &address)
{
    // The token goes only to the lab's own site, over https (or to the
    // loopback in tests).
    const bool allowed = KvLinks::isOpenable(address) && KvLinks::isLabHost(address);
    // The address is checked first, so a refused one never reaches the launcher. A refusal and a
    // failed launch raise the same error.
    if (!allowed || !KvPlatform::urlLauncher().open(address))
        throw KvError(QStringLiteral("Could not launch ")
                      + address.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo));
}

QCoro::Task<> LoginExternal::modalWebView()
{
    // The button may be destroyed while the coroutine is suspended. What is needed later is copied
    // before the first wait, and `this` is used again only after `self` has been checked.
    QPointer<LoginExternal> self(this);
    const Provider provider = m_provider;
    const LoginKelvora::Confirm onConfirm = m_onConfirm;
    const Json stored = co_await KvAccessToken::get();
    // A stored value that is not a string counts as no token, and the attempt stops before any
    // page opens.
    const QString token = stored.is_string() ? kvjson::toQString(stored) : QString();
    if (token.isEmpty())
        throw KvError(QStringLiteral("Accesso esterno: nessun token di accesso dell'applicazione"));
    const QString noCache = noCacheText(QTime::currentTime());
    // Without this, a result left by an earlier attempt could be taken for the outcome of this
    // one.
    ConstantsKv::googleLoginResult.clear();
    if (provider == Provider::Apple)
        ConstantsKv::appleLoginResult.clear();
    launchInWebView(pageAddress(KvSettings::current().webSiteHost, provider, token, noCache));
    if (!self)
        co_return;
    if (!Navigator::of(this))
        co_return;
    QCoro::Task<QVariant> wait = KvOpen::loginPolling(this, providerText(provider));
    co_await std::move(wait);

    if (provider == Provider::Google) {
        // From here on only local copies and shared fields are used, since the button may have
        // gone during the polling. An empty code ends the attempt silently, without an error.
        const QString code = ConstantsKv::googleLoginResult;
        if (code.isEmpty())
            co_return;
        QCoro::Task<bool> auth = EndpointCall::doGoogleAuth(code);
        const bool granted = co_await std::move(auth);
        if (!granted)
            co_return;
        // The profile is read only after the grant, and supplies the e-mail and name for the
        // login.
        const UserInfoModel profile = co_await AppLocalStorage::getUserInfoModel();
        if (onConfirm) {
            QCoro::Task<> confirm = onConfirm(profile.email, QString(), profile.name, QStringLiteral("50"), QString());
            co_await std::move(confirm);
        }
        co_return;
    }
    const QString subject = ConstantsKv::appleLoginResult;
    if (subject.isEmpty() || !onConfirm)
        co_return;
    // Apple's login carries no e-mail or name: the account is identified by the subject alone, in
    // the last argument, which Google's login leaves empty.
    QCoro::Task<> confirm = onConfirm(QString(), QString(), QString(), QStringLiteral("50"), subject);
    co_await std::move(confirm);
}

void LoginExternal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the one-pixel frame falls on whole pixels and is not cut at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::color(AppColors::fieldFrame), 1));
    p.setBrush(isDown() ? AppColors::color(AppColors::paneFill) : QColor(Qt::white));
    p.drawRoundedRect(box, 26, 26);

    // The provider's mark, 30 x 30, drawn in code in the provider's own colours.
    const QRectF mark(24, (height() - 30) / 2.0, 30, 30);
    if (m_provider == Provider::Google) {
        const QColor colours[] = {QColor(0x42, 0x85, 0xF4), QColor(0x34, 0xA8, 0x53), QColor(0xFB, 0xBC, 0x05),
                                  QColor(0xEA, 0x43, 0x35)};
        const QRectF ring = mark.adjusted(4, 4, -4, -4);
        for (int i = 0; i < 4; ++i) {
            p.setPen(QPen(colours[i], 5, Qt::SolidLine, Qt::FlatCap));
            // Angles are in sixteenths of a degree, anticlockwise from three o'clock. The first
            // arc runs from 20 to 90 degrees (start 320, span 1120) and the others cover 90 each,
            // which leaves a gap from 0 to 20 above the bar of the "G".
            p.drawArc(ring, (i * 90 + (i == 0 ? 20 : 0)) * 16, (i == 0 ? 70 : 90) * 16);
        }
        p.setPen(QPen(colours[0], 5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(mark.center().x(), mark.center().y()), QPointF(ring.right() + 2, mark.center().y()));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        QPainterPath apple;
        apple.addEllipse(QRectF(mark.left() + 4, mark.top() + 8, 22, 21));
        p.drawPath(apple);
        p.drawEllipse(QRectF(mark.left() + 15, mark.top() + 1, 6, 8));
        p.setBrush(Qt::white);
        // Drawn last, in white over the black body, to cut the bite out of its right side.
        p.drawEllipse(QRectF(mark.right() - 7, mark.top() + 12, 9, 9));
    }

    QFont f = font();
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(AppColors::color(AppColors::outline));
    // The text begins 10 pixels after the mark, which ends at 54, and stops 8 before the right
    // edge: from 64 to 292 at the fixed width of 300.
    p.drawText(QRectF(64, 0, width() - 72, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
