// The editor's doors into its preview run (ComposerPreviewRun); the run ends
// in the hand-over to the cart (ComposerCartHandOver).

#include "composer/ComposerScreen.h"

#include "composer/ComposerPreviewRun.h"
#include "composer/parts/ComposerCartHandOver.h"

PreviewRun ComposerScreen::previewMode() const
{
    return m_previewRun ? m_previewRun->previewMode() : PreviewRun::None;
}

void ComposerScreen::stopPreview()
{
    m_previewRun->stopPreview();
}

QCoro::Task<> ComposerScreen::goToMultipleView(bool goToCart)
{
    return m_previewRun->goToMultipleView(goToCart);
}

QCoro::Task<> ComposerScreen::callBackAddCartGo(QString archive, QString lineId)
{
    QCoro::Task<> handOver = m_cart->callBackAddCartGo(std::move(archive), std::move(lineId));
    co_await std::move(handOver);
}
