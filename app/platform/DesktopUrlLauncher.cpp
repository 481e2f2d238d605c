#include "platform/DesktopUrlLauncher.h"

#include "utils/KvFiles.h"

#include <QDebug>
#include <QDesktopServices>

bool DesktopUrlLauncher::open(const QUrl &url)
{
    if (!KvLinks::isOpenable(url)) {
        // The address may carry a token: only its scheme and host are printed.
        qWarning().noquote() << "Refused to open a link with scheme" << url.scheme() << "to host" << url.host();
        return false;
    }
    return QDesktopServices::openUrl(url);
}
